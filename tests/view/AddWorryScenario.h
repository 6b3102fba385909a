/*
 * A gtest fixture that starts the app, drives it with events and simulated input, and records what
 * it dispatches. SetUp prepares storage and clock, but a test must call boot or openAddWorry
 * itself before it uses the accessors, as these look up controllers, models and screens of a
 * running app. Listeners set in boot fill `heard`, which count and last search, while
 * storedWorries reads the result back from disk. Registries, platform and device are shared by the
 * whole process, so TearDown puts them back.
 */
#pragma once

// The real app on the headless host with the add-worry screen, reached as the home screen
// reaches it: the shared sheet unfolded to full size, then NAV_ADD_WORRY. The intro and home
// screens are stand-ins here (the whole road through the real home screen has its own test).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Platform.h"
#include "runtime/store/Storage.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/controller/PaperAnimationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "src/view/AppView.h"
#include "src/view/Screens.h"
#include "src/view/ViewRegistry.h"
#include "src/view/addworry/AddWorryView.h"
#include "tests/store/TempDir.h"

namespace frettle::addworrytest {

// A screen with an empty container for its content, enough for navigation to show it and for the
// sheet to be attached to it.
class StandInScreen : public AppView {
public:
    StandInScreen(DispatcherPtr d, const std::string& name)
        : AppView(std::move(d), rt::DisplayContainer::create(name)) {}
};
class IntroView : public StandInScreen {
public:
    // Takes the same two arguments as the registry's other factories; the event data is not used.
    IntroView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "IntroView") {}
};
class HomeView : public StandInScreen {
public:
    HomeView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "HomeView") {}
};

enum class Os { Linux, IOS, Android };

inline const char* osName(Os os) {
    switch (os) {
        case Os::IOS: return "iOS";
        case Os::Android: return "Android";
        default: return "Linux";
    }
}

// What the screen asked for, in order.
struct Heard {
    std::string type;
    std::string what;  // sound id or Flurry name; "" for app events
    // Null for sounds. Otherwise shared with the event, so it can still be read after the dispatch
    // is over.
    std::shared_ptr<const EventData> data;
};

struct AddWorryScenario : ::testing::Test {
    // Declared first and therefore destroyed last, after the members that work inside the folder.
    frettle_test::TempDir dir;
    rt::HeadlessHost host{375, 667};
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<Main> main;
    std::vector<Heard> heard;
    rt::log::Capture log;
    // Copied when the fixture is constructed, before usePlatform can change the shared value.
    rt::PlatformInfo savedPlatform = rt::PlatformInfo::current();
    // Weak, so that the fixture does not keep a screen alive that the app has let go.
    std::weak_ptr<AddWorryView> built;
    // Set to false before boot to leave the registration of HomeView as it is.
    bool standInHome = true;

    // Starts from empty registries and makes this test's storage the current one before any app
    // object exists. The fixed local time, 14:37 on 10 March 2026, keeps results independent of
    // the day the test runs.
    void SetUp() override {
        AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
        host.clock().setLocal(rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 14, .minute = 37});
    }
    void TearDown() override {
        // Main leaves the stage before the fixture gives up its own reference. It is null when a
        // test never booted.
        if (main) main->removeFromParent();
        main.reset();
        // Only the real screens again, for whichever test runs next.
        for (const char* name : {"IntroView", "HomeView", "AddWorryView"}) ViewRegistry::remove(name);
        frettle::registerScreens();
        Device::reset();
        AppComponent::clearRegistries();
        // Released only after the app and its registries are gone, since they were set up with
        // this storage as the current one.
        storage.reset();
        rt::PlatformInfo::current() = savedPlatform;
    }

    // Changes the process-wide platform info, so it has to run before Main is created; TearDown
    // restores the saved copy.
    static void usePlatform(Os os) {
        auto& p = rt::PlatformInfo::current();
        switch (os) {
            case Os::IOS:
                p.version = "IOS 30,0,0";
                p.manufacturer = "Apple iPhone";
                break;
            case Os::Android:
                p.version = "AND 30,0,0";
                p.manufacturer = "Android Linux";
                break;
            case Os::Linux:
                p.version = "LNX 30,0,0";
                p.manufacturer = "Linux";
                break;
        }
    }

    void registerScreens() {
        ViewRegistry::add<IntroView>("IntroView");
        if (standInHome) ViewRegistry::add<HomeView>("HomeView");
        // Builds the real screen but remembers it in `built` for screen(). The factory captures
        // this fixture, so it must not outlive it: TearDown removes the entry by name.
        ViewRegistry::add({"AddWorryView", [this](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                               auto view = std::make_shared<AddWorryView>(std::move(d), std::move(data));
                               built = view;
                               return std::static_pointer_cast<IAppComponent>(view);
                           }});
    }

    // Start-up through the splash to the intro, with a period set so that home is the home screen.
    void boot(Os os = Os::Linux) {
        usePlatform(os);
        main = Main::create();
        host.stage().addChild(main);
        registerScreens();
        host.advance(1300);
        auto& d = *main->dispatcher();
        // Listening starts only here, after the first 1300 of start-up, so earlier sounds and
        // events are not in `heard`.
        d.addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event& e) {
            heard.push_back({e.type(), e.as<AppEvent>().requireData().text(SoundEvent::ID), nullptr});
        });
        d.addEventListener(TrackingEvent::FLURRY_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
        });
        for (const auto& type : {AppEvent::ADD_WORRY, AppEvent::NAV_HOME})
            d.addEventListener(type, [this](rt::Event& e) {
                heard.push_back({e.type(), "", e.as<AppEvent>().dataPtr()});
            });
        host.advance(3000);
        // A failed ASSERT leaves only this method, not the test that called it, and it needs a
        // method that returns void.
        ASSERT_EQ(current(), "IntroView");
        AppComponent::modelAs<Frettle>(ModelList::FRETTLE)->setFrettle(Time(21, 0), 600);
    }

    // What the home screen leaves behind when its add button has unfolded the sheet: its scale
    // and poses, and the sheet at full size on the screen being left.
    void unfoldSheetAsHomeDoes() {
        auto& p = paper();
        const Device& device = Device::currentDevice();
        p.setScale(device.scaleX());
        p.setIcon(PaperAnimationController::ICON_ADD);
        // The heights are layout units times appScale: at an appScale of 2, 300 becomes 600. The
        // expanded pose ends in 1, 1, the full size.
        p.closedPosition = {device.centerX(), 300 * device.appScale(), 0.24, 0.9};
        p.openPosition = {device.centerX(), 300 * device.appScale(), 0.5, 0.553};
        p.expandedPosition = {device.centerX(), 465 * device.appScale(), 1, 1};
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto screen = std::static_pointer_cast<rt::DisplayContainer>(nav->currentView()->view());
        // The child count as index puts the sheet above everything already on that screen.
        p.attach(screen, screen->numChildren(), PaperAnimationController::STATE_EXPANDED);
    }

    // From the intro to the add-worry screen, displayed and editing.
    void openAddWorry(Os os = Os::Linux) {
        boot(os);
        // Has to come before the navigation, because the add-worry screen is reached with the
        // sheet already expanded.
        unfoldSheetAsHomeDoes();
        send(AppEvent::NAV_ADD_WORRY);
        // Gives the change of screen time to finish before its result is checked.
        host.advance(1000);
        ASSERT_EQ(current(), "AddWorryView");
        ASSERT_TRUE(screen().nativeText());
    }

    // Gives "none" when there is no controller, no view, or a view that is not an AppComponent, so
    // comparisons fail cleanly instead of crashing.
    std::string current() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto v = nav ? nav->currentView() : nullptr;
        auto* c = dynamic_cast<AppComponent*>(v.get());
        return c ? c->className() : "none";
    }
    // The reference is good only while the app keeps the screen, so fetch it again after
    // navigating. Once the screen is gone this throws, which gtest reports as a failure.
    AddWorryView& screen() {
        auto view = built.lock();
        if (!view) throw std::logic_error("the add-worry screen is gone");
        return *view;
    }
    // This and the accessors below dereference the lookup unchecked, so they need a booted app.
    NavigationController& nav() {
        return *AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    }
    PaperAnimationController& paper() {
        return *AppComponent::controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
    }
    WorryList& activeList() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }
    rt::TextInputService& textInput() { return host.runtime().textInput(); }
    NativeText& field() { return *screen().nativeText(); }
    bool fieldFocused() { return field().nativeField()->focused(); }

    // Uses the dispatcher that boot listens on, so an ADD_WORRY or NAV_HOME sent from here is
    // recorded in `heard` too.
    void send(const std::string& type, EventData data = {}) {
        main->dispatcher()->dispatchEvent(AppEvent(type, std::move(data)));
    }
    void type(const std::string& text) { ASSERT_TRUE(host.typeText(text)) << "no field has the focus"; }
    void lineBreak() { host.key(rt::Keys::ENTER); }

    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // Goes through the host's input rather than calling the button's handler, so the item must be
    // where a tap can reach it.
    void tapOn(const rt::DisplayObject& item) {
        rt::Point p = centreOf(item);
        host.tap(p.x, p.y);
    }
    void pressOk() { tapOn(*screen().okButton()); }
    void pressBack() { tapOn(*screen().backButton()); }

    // Both parts must match exactly. Leaving out `what` suits app events, recorded with ""; for a
    // sound or Flurry event it would count only those with an empty name.
    int count(const std::string& type, const std::string& what = "") const {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == type && h.what == what) ++n;
        return n;
    }
    int clicks() const { return count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP); }
    // Points into `heard`, so read it before anything more is recorded: a growing vector may move
    // its elements. Null when there was no such event.
    const Heard* last(const std::string& type) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

    // The active list as a restarted app reads it from the store.
    std::vector<WorryPtr> storedWorries() {
        // A second Storage on the same folder, so that only what was really written is seen, not
        // what the running app holds in memory.
        rt::Storage reopened(dir.path());
        auto value = reopened.local(Settings::STORE_NAME).load(Settings::WORRIES);
        // Nothing stored, or a value that is not a string, counts as an empty list.
        if (!value || !std::holds_alternative<std::string>(*value)) return {};
        WorryList list(nullptr);
        list.fromJSON(std::get<std::string>(*value));
        return list.getWorries();
    }

    // Where screenshots go: $FRETTLE_SHOTS_DIR when set, else this test's own folder.
    std::string shotPath(const std::string& name) const {
        const char* out = std::getenv("FRETTLE_SHOTS_DIR");
        // A variable set to nothing counts as unset; otherwise the path would start at the root
        // folder.
        return (out && *out ? std::string(out) : dir.path()) + "/" + name + ".png";
    }
};

}  // namespace frettle::addworrytest
