#pragma once

// The real app on the headless host with the set-period screens and the prompt, and stand-ins
// for the intro and home screens: what a first-time user (or one with a stored period) sees.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
#include "src/view/ForceSetTimeView.h"
#include "src/view/LabelledListItem.h"
#include "src/view/SetFrettleView.h"
#include "src/view/ViewRegistry.h"
#include "tests/store/TempDir.h"

namespace frettle::setfrettletest {

// The screens around the ones under test.
class StandInScreen : public AppView {
public:
    StandInScreen(DispatcherPtr d, const std::string& name)
        : AppView(std::move(d), rt::DisplayContainer::create(name)) {}
};
class IntroView : public StandInScreen {
public:
    IntroView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "IntroView") {}
};
class HomeView : public StandInScreen {
public:
    HomeView(DispatcherPtr d, std::shared_ptr<const EventData>) : StandInScreen(std::move(d), "HomeView") {}
};

inline const std::vector<std::string> REGISTERED = {"IntroView", "HomeView", "SetFrettleView",
                                                    "ForceSetTimeView"};

// What the screens asked for, in order: sounds, tracking and application requests.
struct Heard {
    std::string type;
    std::string what;  // sound id, Flurry name, screen name, event label, or "" for app events
    std::shared_ptr<const EventData> data;
};

struct SetFrettleScenario : ::testing::Test {
    frettle_test::TempDir dir;
    rt::HeadlessHost host{375, 667};
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<Main> main;
    std::vector<Heard> heard;
    rt::log::Capture log;
    // The last set-period screen navigation built, also before it is displayed.
    std::weak_ptr<SetFrettleView> built;

    void SetUp() override {
        AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
        registerScreens();
        // A Tuesday afternoon, 14:37, unless a test says otherwise.
        setLocalTime(14, 37);
    }
    void TearDown() override {
        if (main) main->removeFromParent();
        main.reset();
        for (const auto& name : REGISTERED) ViewRegistry::remove(name);
        Device::reset();
        AppComponent::clearRegistries();
        storage.reset();
    }

    // Ours win over whatever the app files at start-up.
    void registerScreens() {
        ViewRegistry::add<IntroView>("IntroView");
        ViewRegistry::add<HomeView>("HomeView");
        ViewRegistry::add({"SetFrettleView", [this](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                               auto view = std::make_shared<SetFrettleView>(std::move(d), std::move(data));
                               built = view;
                               return std::static_pointer_cast<IAppComponent>(view);
                           }});
        ViewRegistry::add<ForceSetTimeView>("ForceSetTimeView");
    }
    void setLocalTime(int hour, int minute) {
        host.clock().setLocal(rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = hour, .minute = minute});
    }
    // Stored values before the app starts.
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(Settings::STORE_NAME).save(key, std::move(value));
    }
    // What the store holds, read through a second connection as a restarted app would.
    std::optional<rt::StoreValue> stored(const std::string& key) {
        rt::Storage reopened(dir.path());
        return reopened.local(Settings::STORE_NAME).load(key);
    }

    // Start-up, the splash, the intro stand-in.
    void boot() {
        main = Main::create();
        host.stage().addChild(main);
        registerScreens();
        host.advance(1300);
        auto& d = *main->dispatcher();
        d.addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event& e) {
            heard.push_back({e.type(), e.as<AppEvent>().requireData().text(SoundEvent::ID), nullptr});
        });
        d.addEventListener(TrackingEvent::FLURRY_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
        });
        d.addEventListener(TrackingEvent::GA_SCREEN_VIEW, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
        });
        d.addEventListener(TrackingEvent::GA_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->getOr<std::string>(TrackingEvent::LABEL, ""), t.dataPtr()});
        });
        for (const auto& type : {AppEvent::SET_FRETTLE, AppEvent::NAV_HOME, AppEvent::NAV_SET_TIME})
            d.addEventListener(type, [this](rt::Event& e) {
                heard.push_back({e.type(), "", e.as<AppEvent>().dataPtr()});
            });
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // From the intro through the prompt (no period yet) or straight to the set-period screen,
    // until its panels have opened.
    void openSetFrettle() {
        send(AppEvent::NAV_SET_TIME);
        host.advance(3000);
        ASSERT_EQ(current(), "SetFrettleView");
    }

    std::string current() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto v = nav ? nav->currentView() : nullptr;
        auto* c = dynamic_cast<AppComponent*>(v.get());
        return c ? c->className() : "none";
    }
    SetFrettleView& screen() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto* view = nav ? dynamic_cast<SetFrettleView*>(nav->currentView().get()) : nullptr;
        if (!view) throw std::logic_error("the set-period screen is not showing");
        return *view;
    }
    SetTimeView& timePanel() { return *screen().setTimeView(); }
    SetDurationView& durationPanel() { return *screen().setDurationView(); }
    Frettle& frettle() { return *AppComponent::modelAs<Frettle>(ModelList::FRETTLE); }
    bool uiEnabled() {
        return AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV)->getUIEnabled();
    }

    void send(const std::string& type, EventData data = {}) {
        AppEvent e(type, std::move(data));
        main->dispatcher()->dispatchEvent(e);
    }
    bool backKey() { return host.key(rt::Keys::BACK); }

    // Screen centre of a display item.
    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void tapOn(const rt::DisplayObject& item) {
        rt::Point p = centreOf(item);
        host.tap(p.x, p.y);
    }
    // A finger on the column's touch area, moved by `dy` screen pixels in `steps` even moves,
    // one frame apart, then lifted: at once (a flick at dy / steps pixels per move), or after
    // resting a few frames (no speed left).
    enum class Lift { Flick, AtRest };
    void drag(SetTimeView::Column column, double dy, int steps, Lift lift = Lift::AtRest) {
        rt::Point p = centreOf(*timePanel().gestures(column)->view());
        host.press(p.x, p.y);
        for (int i = 1; i <= steps; ++i) {
            host.advance(16);
            host.move(p.x, p.y + dy * i / steps);
        }
        if (lift == Lift::AtRest) {
            for (int i = 0; i < 5; ++i) {
                host.advance(16);
                host.move(p.x, p.y + dy);
            }
        }
        host.release(p.x, p.y + dy);
    }
    // One row of a centre list on the screen.
    double rowHeight(SetTimeView::Column column) {
        return timePanel().list(column)->spacing() * timePanel().picker()->scaleY();
    }

    // Where a column stands.
    double index(SetTimeView::Column column) { return timePanel().list(column)->scrollIndexFloat(); }
    std::string centreLabel(SetTimeView::Column column) {
        auto list = timePanel().list(column);
        int i = static_cast<int>(std::floor(list->scrollIndexFloat() + 0.5));
        auto item = std::dynamic_pointer_cast<LabelledListItem>(list->getChildItem(i));
        return item ? item->label()->text() : "<none>";
    }

    std::vector<std::string> what(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (h.type == type) out.push_back(h.what);
        return out;
    }
    int count(const std::string& type, const std::string& what) const {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == type && h.what == what) ++n;
        return n;
    }
    int clicks() const { return count(SoundEvent::PLAY_SFX, SoundEvent::SET_TIME_CLICK); }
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

}  // namespace frettle::setfrettletest
