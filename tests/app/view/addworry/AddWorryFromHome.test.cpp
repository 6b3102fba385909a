// The whole road of a worry through the real home screen: the add button unfolds the shared
// sheet, the add-worry screen takes over, the user types and presses OK, the sheet folds up with
// a tick, the confirmation panel leads home, and the worry is in the store.

#include "tests/app/view/addworry/AddWorryScenario.h"

#include "src/view/home/HomeView.h"

namespace frettle::addworrytest {
namespace {

struct AddWorryFromHome : AddWorryScenario {
    void SetUp() override {
        AddWorryScenario::SetUp();
        standInHome = false;
    }
    frettle::HomeView& home() {
        auto* view = dynamic_cast<frettle::HomeView*>(nav().currentView().get());
        if (!view) throw std::logic_error("the home screen is not showing");
        return *view;
    }
    void goHome() {
        send(AppEvent::NAV_HOME);
        host.advance(3000);
        ASSERT_EQ(current(), "HomeView");
    }
};

TEST_F(AddWorryFromHome, AWorryWrittenDownIsStored) {
    boot();
    goHome();
    auto& p = paper();
    ASSERT_EQ(p.asset()->parent(), home().asset().get());
    EXPECT_EQ(p.icon(), PaperAnimationController::ICON_ADD);

    tapOn(*home().addButton());
    host.advance(3000);
    ASSERT_EQ(current(), "AddWorryView");
    ASSERT_TRUE(screen().nativeText());
    EXPECT_TRUE(fieldFocused());
    // The page took over the unfolded sheet and left it empty.
    EXPECT_EQ(p.contentHolder()->numChildren(), 0);
    ASSERT_TRUE(host.saveScreenshot(shotPath("addworry-from-home")));

    type("  The car makes a strange noise when it brakes ");
    lineBreak();
    pressOk();
    EXPECT_EQ(p.asset()->parent(), screen().root().get());
    host.advance(500);
    ASSERT_TRUE(host.saveScreenshot(shotPath("addworry-from-home-folding")));
    host.advance(1500);
    ASSERT_TRUE(host.saveScreenshot(shotPath("addworry-from-home-saved")));
    EXPECT_EQ(p.anim()->currentFrame(), 1);
    EXPECT_EQ(p.icon(), PaperAnimationController::ICON_TICK);
    EXPECT_TRUE(screen().addWorryCompleteShowing());

    tapOn(*screen().completeButton());
    host.advance(3000);
    ASSERT_EQ(current(), "HomeView");
    EXPECT_TRUE(built.expired());
    // Home has its folded sheet with the plus back.
    EXPECT_EQ(p.asset()->parent(), home().asset().get());
    EXPECT_EQ(p.icon(), PaperAnimationController::ICON_ADD);
    EXPECT_EQ(p.contentHolder()->numChildren(), 0);
    ASSERT_TRUE(host.saveScreenshot(shotPath("addworry-from-home-back-home")));

    ASSERT_EQ(activeList().size(), 1u);
    auto stored = storedWorries();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->text(), "The car makes a strange noise when it brakes");
    EXPECT_TRUE(stored[0]->createdDateString());
    EXPECT_EQ(stored[0]->id(), activeList().getWorries()[0]->id());
}

// A quick typist starts while the sheet unfolds and the page opens: every key arrives, in order;
// what was typed on the home screen before the tap was nobody's.
TEST_F(AddWorryFromHome, KeysTypedWhileThePageOpensReachTheField) {
    boot();
    goHome();
    EXPECT_FALSE(host.typeText("onhome "));
    tapOn(*home().addButton());
    double at = 0;
    for (auto [ms, typed] :
         {std::pair{50.0, "at0.05 "}, {600.0, "at0.6 "}, {1200.0, "at1.2 "}, {1800.0, "at1.8"}}) {
        host.advance(ms - at);
        at = ms;
        EXPECT_TRUE(host.typeText(typed)) << ms;
    }
    host.advance(3000);
    ASSERT_EQ(current(), "AddWorryView");
    EXPECT_TRUE(fieldFocused());
    EXPECT_EQ(field().text(), "at0.05 at0.6 at1.2 at1.8");
    EXPECT_FALSE(screen().placeholder()->visible());
    EXPECT_TRUE(screen().okButton()->enabled());
}

TEST_F(AddWorryFromHome, BackLeavesNothingStoredAndTheSheetOnHome) {
    boot();
    goHome();
    tapOn(*home().addButton());
    host.advance(3000);
    ASSERT_EQ(current(), "AddWorryView");
    type("Never mind");
    pressBack();
    host.advance(3000);
    ASSERT_EQ(current(), "HomeView");
    EXPECT_EQ(paper().asset()->parent(), home().asset().get());
    EXPECT_EQ(activeList().size(), 0u);
    EXPECT_TRUE(storedWorries().empty());
}

}  // namespace
}  // namespace frettle::addworrytest
