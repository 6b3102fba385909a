#pragma once

// The real app on the headless host with the real home screen. The screens around it (intro,
// add worry, review, My Worries help) are stand-ins that only record that they were asked for;
// the real ones are put back afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/view/AppView.h"
#include "src/view/IIntroView.h"
#include "src/view/Screens.h"
#include "src/view/ViewRegistry.h"
#include "src/view/home/FrettleStateLocked.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeView.h"
#include "tests/store/TempDir.h"

namespace frettle::hometest {

class StandInScreen : public AppView {
public:
    StandInScreen(DispatcherPtr d, const std::string& name)
        : AppView(std::move(d), rt::DisplayContainer::create(name)) {}
};

// An intro whose onboarding pages are up (or not, when its sheet went straight home).
inline bool g_introShowsHelp = true;
class IntroView : public StandInScreen, public IIntroView {
public:
    IntroView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "IntroView") {}
    bool isDisplayingHelp() const override { return g_introShowsHelp; }
};
class AddWorryView : public StandInScreen {
public:
    AddWorryView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "AddWorryView") {}
};
class ReviewView : public StandInScreen {
public:
    ReviewView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "ReviewView") {}
};

struct Heard {
    std::string type;
    std::string what;  // sound id, tracking name or event label; "" for application events
    std::shared_ptr<const EventData> data;
};

struct HomeScenario : ::testing::Test {
    frettle_test::TempDir dir;
    rt::HeadlessHost host{375, 667};
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<Main> main;
    std::vector<Heard> heard;
    rt::log::Capture log;
    // The app's own intro instead of the stand-in.
    bool realIntro = false;
    // The home screen navigation built last.
    std::weak_ptr<HomeView> built;

    void SetUp() override {
        g_introShowsHelp = true;
        AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
        // 2026-03-10 14:37 local.
        setLocalTime(14, 37);
    }
    void TearDown() override {
        if (main) main->removeFromParent();
        main.reset();
        for (const char* name : {"IntroView", "AddWorryView", "ReviewView"}) ViewRegistry::remove(name);
        registerScreens();
        HomeView::setHelpOverlayFactory({});
        Device::reset();
        AppComponent::clearRegistries();
        storage.reset();
    }

    void setLocalTime(int hour, int minute, int second = 0) {
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = hour, .minute = minute, .second = second});
    }
    void standIns() {
        // The real home screen, remembered as it is built (before navigation shows it).
        ViewRegistry::add({"HomeView", [this](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                               auto view = std::make_shared<HomeView>(std::move(d), std::move(data));
                               built = view;
                               return std::static_pointer_cast<IAppComponent>(view);
                           }});
        if (!realIntro) ViewRegistry::add<IntroView>("IntroView");
        ViewRegistry::add<AddWorryView>("AddWorryView");
        ViewRegistry::add<ReviewView>("ReviewView");
    }

    // Start-up and the splash, up to the intro stand-in.
    void boot() {
        main = Main::create();
        host.stage().addChild(main);
        standIns();
        host.advance(1300);
        auto& d = *main->dispatcher();
        d.addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event& e) {
            heard.push_back({e.type(), e.as<AppEvent>().requireData().text(SoundEvent::ID), nullptr});
        });
        for (const auto& type : {TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW})
            d.addEventListener(type, [this](rt::Event& e) {
                const auto& t = e.as<TrackingEvent>();
                heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
            });
        d.addEventListener(TrackingEvent::GA_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->getOr<std::string>(TrackingEvent::LABEL, ""), t.dataPtr()});
        });
        for (const auto& type : {AppEvent::NAV_ADD_WORRY, AppEvent::NAV_REVIEW, AppEvent::NAV_MY_WORRIES_ONBOARDING})
            d.addEventListener(type, [this](rt::Event& e) { heard.push_back({e.type(), "", e.as<AppEvent>().dataPtr()}); });
        if (realIntro) return;
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // Stored values before the app starts.
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(Settings::STORE_NAME).save(key, std::move(value));
    }
    // The period, as the set-period screen would store it.
    void setPeriod(int hours, int minutes, int durationSeconds = 900) {
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(hours, minutes)}, {"duration", durationSeconds}});
    }
    // Presents the home screen and runs `ms` of the clock (by default until it is displayed and
    // the first badge animation has ended).
    void goHome(double ms = 3000) {
        send(AppEvent::NAV_HOME);
        host.advance(ms);
    }
    void bootHome(int hours = 15, int minutes = 0) {
        boot();
        setPeriod(hours, minutes);
        goHome();
        ASSERT_EQ(current(), "HomeView");
    }

    std::string current() {
        auto* c = dynamic_cast<AppComponent*>(currentView().get());
        return c ? c->className() : "none";
    }
    AppViewPtr currentView() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        return nav ? nav->currentView() : nullptr;
    }
    // The latest home screen, from the moment it is built.
    HomeView& home() {
        auto view = built.lock();
        if (!view || view->released()) throw std::logic_error("there is no home screen");
        return *view;
    }
    // Runs the clock until the period model has just reported.
    void syncToReport() {
        bool reported = false;
        auto c = frettle().frettleSignal().connect([&reported](const FrettleSignalData&) { reported = true; });
        for (int i = 0; i < 1100 && !reported; ++i) host.advance(1);
    }
    // Runs the clock in small steps until `done` holds (at most `ms`).
    template <class F>
    void advanceUntil(F done, double ms = 3000) {
        for (double t = 0; t < ms && !done(); t += 5) host.advance(5);
    }
    Frettle& frettle() { return *AppComponent::modelAs<Frettle>(ModelList::FRETTLE); }
    bool uiEnabled() {
        return AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV)->getUIEnabled();
    }
    std::string stateName() { return home().frettleState() ? home().frettleState()->name() : "none"; }

    // Moves the wall clock (not the monotonic one) so that the period starts in `ms`.
    void periodStartsIn(std::int64_t ms) {
        auto now = host.clock().epochMs();
        auto window = frettle().windowAt(now);
        auto start = window.inside ? frettle().windowAt(window.endMs + 1).startMs : window.startMs;
        host.clock().setEpochMs(start - ms);
    }
    // Moves the wall clock so that the running period ends in `ms`.
    void periodEndsIn(std::int64_t ms) {
        auto window = frettle().windowAt(host.clock().epochMs());
        ASSERT_TRUE(window.inside);
        host.clock().setEpochMs(window.endMs - ms);
    }

    // A part of the badge's content.
    rt::DisplayObjectPtr badge(const std::string& path) {
        return home().worryButton()->clip()->part<rt::DisplayContainer>("content")->part(path);
    }
    std::string badgeText(const std::string& path) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(badge(path + ".label.text"));
        return field ? field->text() : "<no text field>";
    }

    void send(const std::string& type, EventData data = {}) {
        AppEvent e(type, std::move(data));
        main->dispatcher()->dispatchEvent(e);
    }
    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void pressBadge() {
        rt::Point p = centreOf(*badge("greyCircle"));
        host.press(p.x, p.y);
        host.release(p.x, p.y);
    }
    void pressAddButton() {
        rt::Point p = centreOf(*home().addButton()->clip()->part("content"));
        host.press(p.x, p.y);
        host.release(p.x, p.y);
    }

    int count(const std::string& type, const std::string& what = "") const {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == type && h.what == what) ++n;
        return n;
    }
    const Heard* last(const std::string& type) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

    // Where screenshots go: $FRETTLE_SHOTS_DIR when set, else this test's own folder.
    std::string shotPath(const std::string& name) const {
        const char* out = std::getenv("FRETTLE_SHOTS_DIR");
        return (out && *out ? std::string(out) : dir.path()) + "/" + name + ".png";
    }
};

}  // namespace frettle::hometest
