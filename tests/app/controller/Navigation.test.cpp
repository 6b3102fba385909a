/*
 * Runs NavigationController on a headless stage and checks which screens it builds, displays and
 * releases, and in what order. Test screens add a line to the shared g_log when they are built,
 * displayed, sent the back key or first released, and take() returns and empties that log so that
 * a check sees only what is new. host.advance() carries the transitions forward, which lets a test
 * stop half way through a fade or between two closings. Small components stand in for the app
 * lock, the menu panel and the senders of interface locks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/core/IAppLockState.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/view/AppView.h"

namespace frettle::navtest {

// Global because navigation builds the screens itself and may have destroyed them by the time a
// test looks; SetUp empties it.
std::vector<std::string> g_log;

// The name goes on the root so that a test can find the screen in the container with
// getChildByName().
rt::DisplayObjectPtr screenRoot(const std::string& name) {
    auto root = rt::DisplayContainer::create(name);
    auto bg = rt::Shape::create();
    bg->graphics().beginFill(0xFFFFFF);
    bg->graphics().drawRect(0, 0, 375, 667);
    root->addChild(bg);
    return root;
}

// What a test screen answers navigation and the back key.
struct Answers {
    std::optional<std::string> flurry, ga;
    bool leavesApp = false;
};

// A screen that records what happens to it, under the name `tag`.
class TestScreen : public AppView {
public:
    TestScreen(DispatcherPtr d, std::shared_ptr<const EventData> data, const std::string& tag,
               Answers answers = {})
        : AppView(std::move(d), screenRoot(tag)), tag(tag), answers(std::move(answers)) {
        if (data && data->has("fail")) throw std::runtime_error("screen built without its data");
        // Logged from the constructor, so a screen that is built but never displayed still leaves
        // a trace.
        g_log.push_back("build " + tag);
    }
    void onViewDisplayed() override {
        AppView::onViewDisplayed();
        g_log.push_back("displayed " + tag);
    }
    void onKeyboardBack() override { g_log.push_back("back " + tag); }
    std::optional<std::string> flurryTrackingId() const override { return answers.flurry; }
    std::optional<std::string> gaTrackingId() const override { return answers.ga; }
    bool leavesAppOnBack() const override { return answers.leavesApp; }
    void release() override {
        // Asked before the base class releases, so the first call is logged and a repeated one
        // adds nothing.
        if (!released()) g_log.push_back("release " + tag);
        AppView::release();
    }
    std::string tag;
    Answers answers;
};

// The home screen as far as navigation and the back key see it.
const Answers HOME = {"screen-home", "Home", true};

// A drop-down panel standing in for the menu.
class PanelView : public AppView {
public:
    explicit PanelView(DispatcherPtr d) : AppView(std::move(d), screenRoot("panel")) {}
    void onKeyboardBack() override { g_log.push_back("back panel"); }
};

// Can be constructed the way a screen is, but is no IAppView, so presentView() gets as far as
// building it and then has to refuse it.
class NotAScreen : public AppComponent {
public:
    NotAScreen(DispatcherPtr d, std::shared_ptr<const EventData>) : AppComponent(std::move(d)) {}
};

// Changing isLocked raises no event; a test dispatches APP_UNLOCKED itself.
class Lock : public AppComponent, public IAppLockState {
public:
    using AppComponent::AppComponent;
    bool locked() const override { return isLocked; }
    bool isLocked = false;
};

// Makes setUIEnabled public so that a test can call it from outside the component.
class Requester : public AppComponent {
public:
    using AppComponent::AppComponent;
    using AppComponent::setUIEnabled;
};

struct Navigation : ::testing::Test {
    rt::HeadlessHost host{375, 667};
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    rt::DisplayContainerPtr container = rt::DisplayContainer::create("viewContainer");
    std::shared_ptr<NavigationController> nav;

    void SetUp() override {
        g_log.clear();
        AppComponent::clearRegistries();
        Device::init(host.stage());
        host.stage().addChild(container);
        nav = std::make_shared<NavigationController>(dispatcher, container);
        nav->registerController(ControllerList::ROOT_NAV);
    }
    void TearDown() override {
        nav->release();
        // Registries and Device are shared state that would otherwise reach into the next test.
        AppComponent::clearRegistries();
        Device::reset();
    }
    // The factory runs inside navigation, so it holds its own copies of the tag and answers rather
    // than references to the caller's arguments.
    static ViewClass screen(const std::string& tag, Answers answers = {}) {
        return {tag, [tag, answers](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                    return std::static_pointer_cast<IAppComponent>(
                        std::make_shared<TestScreen>(std::move(d), std::move(data), tag, answers));
                }};
    }
    void present(const std::string& tag, const std::string& mode = PresentMode::REPLACE,
                 Answers answers = {}) {
        nav->presentView(screen(tag, std::move(answers)), mode);
    }
    void presentHome() { present("HomeView", PresentMode::REPLACE, HOME); }
    // Longer than the longest sequence used here: two closings of about 300 ms each, then an
    // opening of about 500 ms.
    void settle() { host.advance(2000); }
    std::vector<std::string> take() {
        auto out = g_log;
        g_log.clear();
        return out;
    }
    // Casts by reference, so a current view that is not a TestScreen throws instead of being
    // passed off as "none".
    std::string current() const {
        auto v = nav->currentView();
        return v ? dynamic_cast<TestScreen&>(*v).tag : "none";
    }
};

TEST_F(Navigation, PresentFadesTheScreenInAndPushesItWhenDisplayed) {
    presentHome();
    // The screen exists and is fading in, but it joins the stack only at the end of the fade.
    EXPECT_EQ(current(), "none");
    EXPECT_FALSE(nav->navEnabled());
    host.advance(250);
    auto root = container->getChildByName("HomeView");
    ASSERT_TRUE(root);
    EXPECT_GT(root->alpha(), 0);
    EXPECT_LT(root->alpha(), 1);
    EXPECT_TRUE(root->compositeAsLayer()) << "the screen fades as one layer";
    // 250 + 260 = 510 ms, just past the end of the fade.
    host.advance(260);
    EXPECT_DOUBLE_EQ(root->alpha(), 1);
    EXPECT_FALSE(root->compositeAsLayer());
    EXPECT_EQ(current(), "HomeView");
    EXPECT_TRUE(nav->navEnabled());
    EXPECT_EQ(take(), (std::vector<std::string>{"build HomeView", "displayed HomeView"}));
}

TEST_F(Navigation, PresentDuringATransitionBuildsNothing) {
    rt::log::Capture log;
    presentHome();
    // Well inside the fade, so navigation is still disabled when the second request arrives.
    host.advance(100);
    present("SettingsView");
    settle();
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(nav->controllerStack().size(), 1u);
    // Not even a "build" line may appear: the request is refused before the factory is called.
    for (const auto& line : g_log) EXPECT_EQ(line.find("SettingsView"), std::string::npos);
    EXPECT_TRUE(log.contains("because enabled false"));
}

TEST_F(Navigation, ReplaceOverAModalClosesTopFirstThenOpens) {
    presentHome();
    settle();
    present("SettingsView", PresentMode::MODAL);
    settle();
    ASSERT_EQ(nav->controllerStack().size(), 2u);
    take();
    present("HistoryView");
    host.advance(300);  // first close done
    // The new screen is built at once, before anything closes. After 300 ms the modal is gone,
    // while the home screen under it is still open.
    EXPECT_EQ(take(), (std::vector<std::string>{"build HistoryView", "release SettingsView"}));
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"release HomeView", "displayed HistoryView"}));
    ASSERT_EQ(nav->controllerStack().size(), 1u);
    EXPECT_EQ(current(), "HistoryView");
    // The closed screens have also left the display list, not just the stack.
    EXPECT_EQ(container->numChildren(), 1);
}

TEST_F(Navigation, CloseViewUnderAModalClosesBothTopFirst) {
    presentHome();
    settle();
    present("SettingsView", PresentMode::MODAL);
    settle();
    present("AboutView", PresentMode::MODAL);
    settle();
    take();
    // The stack runs from the bottom up: 0 is HomeView, 1 SettingsView, 2 AboutView.
    nav->closeView(nav->controllerStack()[1]->view().get());  // SettingsView, with AboutView above
    EXPECT_FALSE(nav->navEnabled());
    // Enough for one closing but not two, which shows that they run one after the other.
    host.advance(310);
    EXPECT_EQ(take(), (std::vector<std::string>{"release AboutView"}));
    EXPECT_FALSE(nav->navEnabled()) << "enabled again only when the named screen has closed";
    host.advance(310);
    EXPECT_EQ(take(), (std::vector<std::string>{"release SettingsView"}));
    EXPECT_TRUE(nav->navEnabled());
    EXPECT_EQ(current(), "HomeView");
}

TEST_F(Navigation, CloseViewOfNothingOrAStrangerOnlyLogs) {
    rt::log::Capture log;
    presentHome();
    settle();
    nav->closeView(nullptr);
    EXPECT_TRUE(log.contains("NavigationController error: Cannot close null view"));
    // Built directly and never presented, so it is a real view that the stack does not know.
    TestScreen stranger(dispatcher, nullptr, "OtherView");
    nav->closeView(&stranger);
    EXPECT_TRUE(log.contains("not found in open view controllers stack"));
    EXPECT_TRUE(nav->navEnabled());
    EXPECT_EQ(current(), "HomeView");
}

// Locks belong to components and are not a plain count. A count would reach 3 here and still stand
// at 1 after a and b had each lifted theirs once.
TEST_F(Navigation, InterfaceStaysLockedWhileAnyComponentHoldsALock) {
    Requester a(dispatcher), b(dispatcher);
    a.setUIEnabled(false);
    b.setUIEnabled(false);
    a.setUIEnabled(false);  // a second request counts once
    EXPECT_FALSE(nav->getUIEnabled());
    a.setUIEnabled(true);
    EXPECT_FALSE(nav->getUIEnabled());
    b.setUIEnabled(true);
    EXPECT_TRUE(nav->getUIEnabled());
    b.setUIEnabled(true);  // lifting a lock not held changes nothing
    EXPECT_TRUE(nav->getUIEnabled());
}

TEST_F(Navigation, DisplayWaitsForTheAppToBeUnlocked) {
    Lock lock(dispatcher);
    // Registered under APP_LOCK, where navigation can find it.
    lock.registerController(ControllerList::APP_LOCK);
    lock.isLocked = true;
    presentHome();
    settle();
    EXPECT_EQ(take(), (std::vector<std::string>{"build HomeView"}));
    EXPECT_EQ(current(), "HomeView") << "pushed, but not displayed";
    // Cleared before the event goes out, so a listener that asks locked() gets the new answer.
    lock.isLocked = false;
    dispatcher->dispatchEvent(AppEvent(AppEvent::APP_UNLOCKED));
    // The second event must not display the screen again; the log below holds a single line.
    dispatcher->dispatchEvent(AppEvent(AppEvent::APP_UNLOCKED));
    EXPECT_EQ(take(), (std::vector<std::string>{"displayed HomeView"}));
}

TEST_F(Navigation, BackKeyOnHomeIsLeftToThePlatformUnlessAPanelIsOpen) {
    rt::log::Capture log;
    presentHome();
    settle();
    take();
    // host.key() returns true when the key was left to the platform and false when the app used it
    // up.
    EXPECT_TRUE(host.key(rt::Keys::BACK)) << "the platform leaves the app";
    EXPECT_TRUE(log.contains("app start up or HomeView exit app, currentView"));
    PanelView menu(dispatcher);
    dispatcher->dispatchEvent(
        AppEvent(AppEvent::MENU_OPENING, EventData{{"view", static_cast<IAppView*>(&menu)}}));
    EXPECT_FALSE(host.key(rt::Keys::BACK));
    EXPECT_EQ(take(), (std::vector<std::string>{"back panel"}));
    dispatcher->dispatchEvent(
        AppEvent(AppEvent::MENU_CLOSED, EventData{{"view", static_cast<IAppView*>(&menu)}}));
    EXPECT_TRUE(host.key(rt::Keys::BACK));
    EXPECT_TRUE(host.key('x')) << "other keys are ignored";
    // No "back HomeView" line: a screen that leaves the app on back is not sent the key.
    EXPECT_TRUE(take().empty());
}

TEST_F(Navigation, BackKeyGoesToTheCurrentScreenOnceWithSeveralListening) {
    rt::log::Capture log;
    presentHome();
    settle();
    present("SettingsView", PresentMode::MODAL);
    settle();
    take();
    EXPECT_FALSE(host.key(rt::Keys::BACK));
    // A single line also shows that HomeView, still open under the modal, was not told.
    EXPECT_EQ(take(), (std::vector<std::string>{"back SettingsView"}));
    EXPECT_TRUE(log.contains("handling keyboard back in"));
}

TEST_F(Navigation, TracksTheScreenOnTopByWhatItAnswersNow) {
    EXPECT_EQ(nav->currentViewGATrackingId(), std::nullopt) << "no screen yet";
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), std::nullopt);
    presentHome();
    settle();
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), "screen-home");
    EXPECT_EQ(nav->currentViewGATrackingId(), "Home");
    present("Untracked", PresentMode::MODAL);
    settle();
    // An untracked screen on top gives no id; navigation does not fall back to the tracked one
    // below.
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), std::nullopt) << "the top screen counts";
    EXPECT_EQ(nav->currentViewGATrackingId(), std::nullopt);
    present("Changing", PresentMode::REPLACE, {"screen-a", "A"});
    settle();
    auto& top = dynamic_cast<TestScreen&>(*nav->currentView());
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), "screen-a");
    // Changed without telling navigation, so the new ids can only come from asking the screen
    // again.
    top.answers = {"screen-b", "B"};  // as the add-worry screen does once its worry is added
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), "screen-b");
    EXPECT_EQ(nav->currentViewGATrackingId(), "B");
}

TEST_F(Navigation, ProgrammingErrors) {
    try {
        nav->presentView(ViewClass::of<NotAScreen>(), PresentMode::REPLACE);
        // Reached only if nothing was thrown. It returns from the test body, so the catch below
        // cannot hide the failure.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Could not instantiate viewClass NotAScreen as IAppView");
    }
    // Never presented, so its root has no parent and close() is refused. Adding the root to the
    // container by hand then sets up the opposite case, where open() is refused.
    auto screen = std::make_shared<TestScreen>(dispatcher, nullptr, "OtherView");
    auto controller = screen->getViewTransitionController();
    try {
        controller->close();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "view is not on the display list");
    }
    container->addChild(screen->view());
    try {
        controller->open();
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "view is already on the display list");
    }
    screen->release();
    try {
        screen->view();
        FAIL();
    } catch (const std::logic_error& e) {
        // The message is compared in full, including the two spaces before the bracket.
        EXPECT_EQ(std::string(e.what()), "Cannot get view for [ TestScreen  ]");
    }
    controller->release();
}

}  // namespace frettle::navtest
