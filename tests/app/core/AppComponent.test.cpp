/*
 * Pins down how components register, look each other up and talk through events. Models and
 * controllers sit in two process-wide registries keyed by text, which the fixture clears around
 * its tests. Registration stores a component under a name and release takes that name out again,
 * while lookups return null when nothing fits. The later tests cover the UI lock, which is
 * requested by event and answered by the registered navigation controller, and the order and
 * payload rules of the events themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/core/AppComponent.h"
#include "src/core/IUILockKeeper.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"

using namespace frettle;

namespace {

// The class name matters: toString() is expected to print it.
class FrettleModel : public AppComponent {
public:
    using AppComponent::AppComponent;
};

// Republishes the two UI lock methods as public so that a test can call them from outside.
class SoundController : public AppComponent {
public:
    using AppComponent::AppComponent;
    using AppComponent::setUIEnabled;
    using AppComponent::uiEnabled;
};

class LockKeeper : public AppComponent, public IUILockKeeper {
public:
    using AppComponent::AppComponent;
    bool getUIEnabled() const override { return answer; }
    // Set by the test to change what navigation replies.
    bool answer = true;
};

struct Registry : ::testing::Test {
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    void SetUp() override { AppComponent::clearRegistries(); }
    void TearDown() override { AppComponent::clearRegistries(); }
};

TEST_F(Registry, LookupBeforeRegistrationYieldsNone) {
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), nullptr);
    FrettleModel model(dispatcher);
    model.registerModel(ModelList::FRETTLE);
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), &model);
    EXPECT_EQ(AppComponent::modelAs<FrettleModel>(ModelList::FRETTLE), &model);
    // A component of another class yields null, not a wrongly typed pointer.
    EXPECT_EQ(AppComponent::modelAs<SoundController>(ModelList::FRETTLE), nullptr);
    EXPECT_EQ(AppComponent::getController(ModelList::FRETTLE), nullptr);
}

TEST_F(Registry, SameTextInTwoRegistriesDoesNotConflict) {
    FrettleModel model(dispatcher);
    SoundController controller(dispatcher);
    model.registerModel("SOUND");
    controller.registerController("SOUND");
    EXPECT_EQ(AppComponent::getModel("SOUND"), &model);
    EXPECT_EQ(AppComponent::getController("SOUND"), &controller);
    // Releasing the model must clear the name among the models and leave the controller of the
    // same name alone.
    model.release();
    EXPECT_EQ(AppComponent::getModel("SOUND"), nullptr);
    EXPECT_EQ(AppComponent::getController("SOUND"), &controller);
}

TEST_F(Registry, DuplicateNameReplacesAndTheFirstRemovesTheSecondOnRelease) {
    FrettleModel first(dispatcher);
    FrettleModel second(dispatcher);
    first.registerModel(ModelList::FRETTLE);
    second.registerModel(ModelList::FRETTLE);
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), &second);
    EXPECT_EQ(first.name(), ModelList::FRETTLE);  // still believes it is registered
    // Removal goes by name, not by owner, so releasing the first component also takes out the
    // second, which had replaced it.
    first.release();
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), nullptr);
}

TEST_F(Registry, ReleaseOfANeverRegisteredComponentOnlyDropsTheDispatcher) {
    FrettleModel registered(dispatcher);
    registered.registerModel(ModelList::FRETTLE);
    FrettleModel loose(dispatcher);
    // It never had a name, so there is no entry to remove, and the other model's registration
    // stays.
    loose.release();
    EXPECT_EQ(loose.dispatcher(), nullptr);
    EXPECT_EQ(AppComponent::getModel(ModelList::FRETTLE), &registered);
}

TEST_F(Registry, UnregisterRemovesTheNameWhateverItHeld) {
    FrettleModel a(dispatcher), b(dispatcher);
    a.registerModel(ModelList::SETTINGS);
    // The caller does not hold this name. The entry made by the other component goes all the same.
    b.unregisterModel(ModelList::SETTINGS);
    EXPECT_EQ(AppComponent::getModel(ModelList::SETTINGS), nullptr);
    EXPECT_EQ(b.name(), std::nullopt);
}

TEST_F(Registry, ToStringNamesClassAndName) {
    FrettleModel model(dispatcher);
    // Without a name its place stays empty, which leaves two spaces before the bracket.
    EXPECT_EQ(model.toString(), "[ FrettleModel  ]");
    model.registerModel(ModelList::FRETTLE);
    EXPECT_EQ(model.toString(), "[ FrettleModel FRETTLE ]");
}

TEST_F(Registry, UiEnabledWritesAreRequestsAndReadsAskNavigation) {
    SoundController c(dispatcher);
    LockKeeper nav(dispatcher);
    // Reads of the lock look for the keeper under this name, so it has to be registered before
    // uiEnabled() is called.
    nav.registerController(ControllerList::ROOT_NAV);
    // Pairs the requested state with the component that asked for it.
    std::vector<std::pair<bool, IAppComponent*>> requests;
    dispatcher->addEventListener(AppEvent::SET_UI_ENABLED, [&](rt::Event& e) {
        auto& app = e.as<AppEvent>();
        requests.push_back({app.requireData().boolean("enabled"), app.appComponent()});
    });
    c.setUIEnabled(false);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].first);
    EXPECT_EQ(requests[0].second, &c);
    EXPECT_TRUE(c.uiEnabled());  // nothing changes locally: navigation decides
    nav.answer = false;
    EXPECT_FALSE(c.uiEnabled());
}

// Dispatch is synchronous and nests: the inner event reaches its listener before the outer
// listener continues. Listeners of one type run in the order they were added, so "second" comes
// last, after the nested "saved".
TEST(AppEvents, DeliveryOrderAndNestedDispatch) {
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    std::vector<std::string> log;
    dispatcher->addEventListener(AppEvent::ADD_WORRY, [&](rt::Event&) {
        log.push_back("controller:add");
        AppEvent updated(AppEvent::WORRY_LIST_UPDATED);
        dispatcher->dispatchEvent(updated);
        log.push_back("controller:add done");
    });
    dispatcher->addEventListener(AppEvent::WORRY_LIST_UPDATED,
                                 [&](rt::Event&) { log.push_back("saved"); });
    dispatcher->addEventListener(AppEvent::ADD_WORRY, [&](rt::Event&) { log.push_back("second"); });
    AppEvent add(AppEvent::ADD_WORRY, EventData{{"worry", std::string("w")}});
    dispatcher->dispatchEvent(add);
    EXPECT_EQ(log, (std::vector<std::string>{"controller:add", "saved", "controller:add done",
                                             "second"}));
}

TEST(AppEvents, PayloadFieldsAreTypeChecked) {
    AppEvent none(AppEvent::START_UP_COMPLETE);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_THROW(none.requireData(), EventDataError);

    AppEvent e(AppEvent::SET_FRETTLE, EventData{{"duration", 900}, {"label", std::string("back")}});
    EXPECT_EQ(e.requireData().get<int>("duration"), 900);
    // number() accepts the stored integer and gives it as a double, while get() with the wrong
    // type throws instead of converting.
    EXPECT_DOUBLE_EQ(e.requireData().number("duration"), 900);
    EXPECT_EQ(e.requireData().text("label"), "back");
    EXPECT_THROW(e.requireData().get<std::string>("duration"), EventDataError);
    try {
        // The error text must name the missing field, so the exception is caught and read rather
        // than just expected.
        e.requireData().get<int>("frettle");
        FAIL();
    } catch (const EventDataError& err) {
        EXPECT_NE(std::string(err.what()).find("frettle"), std::string::npos);
    }
    // A copy shares the payload record and the sender.
    AppEvent copy = e.clone();
    EXPECT_EQ(copy.data(), e.data());
    EXPECT_EQ(copy.type(), e.type());
    EXPECT_FALSE(copy.bubbles());
}

TEST(AppEvents, ResizeTypeText) {
    // This type carries a prefix that the other one does not, so the exact text matters to
    // anything that compares it.
    EXPECT_EQ(AppEvent::RESIZE, "AppEvent.RESIZE");
    EXPECT_EQ(AppEvent::NAV_MY_WORRIES_ONBOARDING, "NAV_MY_WORRIES_ONBOARDING");
}

}  // namespace
