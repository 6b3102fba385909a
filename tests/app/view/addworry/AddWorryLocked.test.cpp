// The add-worry screen under the lock screen: the back key does nothing while locked, so the
// worry being typed survives until the PIN lets the user back to it.

#include "runtime/event/InputEvents.h"
#include "src/controller/AppLockController.h"
#include "src/view/LoginView.h"
#include "tests/app/view/addworry/AddWorryScenario.h"

namespace frettle::addworrytest {
namespace {

struct AddWorryLocked : AddWorryScenario {
    AppLockController& lock() {
        return *AppComponent::controllerAs<AppLockController>(ControllerList::APP_LOCK);
    }
    void typePin(const std::string& pin) {
        for (char c : pin) {
            tapOn(*lock().loginView()->keypad().numberKey(c - '0'));
            host.advance(50);
        }
    }
};

TEST_F(AddWorryLocked, TheBackKeyDoesNothingWhileLockedAndTheTypedWorryStays) {
    openAddWorry();
    type("The dentist on Friday");
    AppComponent::modelAs<Settings>(ModelList::SETTINGS)->setPin("4826");
    host.deactivate();
    host.advance(500);
    host.activate();
    ASSERT_TRUE(lock().appLocked());
    EXPECT_FALSE(fieldFocused()) << "no typing under the lock screen";

    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(host.key(rt::Keys::BACK)) << "kept from the screen and the platform";
        host.advance(500);
    }
    EXPECT_EQ(current(), "AddWorryView");
    EXPECT_EQ(field().text(), "The dentist on Friday");
    EXPECT_TRUE(activeList().getWorries().empty());

    typePin("4826");
    host.advance(1000);
    ASSERT_FALSE(lock().appLocked());
    EXPECT_TRUE(fieldFocused());
    EXPECT_EQ(field().text(), "The dentist on Friday");
    type(" at nine");
    EXPECT_EQ(field().text(), "The dentist on Friday at nine");
}

}  // namespace
}  // namespace frettle::addworrytest
