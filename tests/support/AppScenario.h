#pragma once

// The real app on the headless host, started on a fresh data folder, with what the scenario
// tests around it share: stand-in screens, a record of what the app asked for (sounds, tracking,
// application requests), the screen navigation shows and waiting for one, taps and drags by a
// finger, the store as a restarted app reads it, and a tidy end for whichever test runs next.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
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
#include "src/model/Worry.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/core/Interfaces.h"
#include "src/view/AppView.h"
#include "src/view/IIntroView.h"
#include "src/view/Screens.h"
#include "src/view/ViewRegistry.h"
#include "tests/support/TempDir.h"

namespace frettle_test {

// A screen that is only its name: it stands in for a real one around the screens under test.
class StandInScreen : public frettle::AppView {
public:
    StandInScreen(frettle::DispatcherPtr d, const std::string& name)
        : AppView(std::move(d), rt::DisplayContainer::create(name)), _standsFor(name) {}
    StandInScreen(frettle::DispatcherPtr d, std::shared_ptr<const frettle::EventData>,
                  const std::string& name)
        : StandInScreen(std::move(d), name) {}
    // The screen it stands in for.
    const std::string& standsFor() const { return _standsFor; }

private:
    std::string _standsFor;
};

// An intro with its onboarding pages up, for the screens that come after it.
class IntroStandIn : public StandInScreen, public frettle::IIntroView {
public:
    using StandInScreen::StandInScreen;
    bool isDisplayingHelp() const override { return true; }
};

// One screen size of a test that runs at several; its cases are named after it ("375x667").
struct ScreenSize {
    int width, height;
};
inline void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
inline std::string sizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// The worries of a stored list (`{"worries": [...]}`) as JSON; empty when there is none.
inline nlohmann::json storedWorriesIn(const std::optional<rt::StoreValue>& value) {
    if (!value || !std::holds_alternative<std::string>(*value)) return nlohmann::json::array();
    return nlohmann::json::parse(std::get<std::string>(*value))
        .value("worries", nlohmann::json::array());
}

// One thing the app asked for, in order: a sound, a tracking event or an application request.
struct Heard {
    std::string type;
    std::string
        what;  // sound id, tracking name, screen name, event label or action; "" for app events
    std::shared_ptr<const frettle::EventData> data;
};

struct AppScenarioBase : ::testing::Test {
    TempDir dir;
    rt::HeadlessHost host;
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<frettle::Main> main;
    std::vector<Heard> heard;
    rt::log::Capture log;

    explicit AppScenarioBase(int width = 375, int height = 667) : host{width, height} {}

    void SetUp() override { openStore(); }
    void TearDown() override { quit(); }

    // ---- Life of the app

    // Empty registries and a new store connection on the data folder, as a fresh process has.
    void openStore() {
        frettle::AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
    }
    // The app on the stage, which starts it.
    void startApp() {
        main = frettle::Main::create();
        host.stage().addChild(main);
    }
    // The app started; `screens` registers the screens that win over the ones the app files as
    // it starts; then the start-up actions run (the splash is up afterwards).
    void startApp(const std::function<void()>& screens) {
        startApp();
        screens();
        host.advance(1300);
    }
    // A fresh process on the data folder: a store connection (kept when one is open) and the
    // app started.
    void launch() {
        if (!storage) openStore();
        startApp();
    }
    // The process ended: the app gone, and what it left in the process with it.
    void quit() {
        closeApp();
        forgetApp();
    }
    // Off the stage and gone.
    void closeApp() {
        if (main) main->removeFromParent();
        main.reset();
    }
    // The app gone, and a new process's store connection on the same data folder; nothing
    // heard yet.
    void restartProcess() {
        quit();
        openStore();
        heard.clear();
    }
    // The app gone and its data folder emptied, so that the next start is a first one.
    void startOverEmpty() {
        quit();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        openStore();
        heard.clear();
    }
    // What the app left behind in the process: the device, the registries, the store connection.
    void forgetApp() {
        frettle::Device::reset();
        frettle::AppComponent::clearRegistries();
        storage.reset();
    }
    // `StandIn` (a StandInScreen, built as StandIn(dispatcher, data, name)) is built whenever
    // the app asks for `Screen`; the screen may be one the app does not have yet.
    template <class Screen, class StandIn = StandInScreen>
    static void standIn() {
        frettle::ViewRegistry::add<Screen>(
            [](frettle::DispatcherPtr d, std::shared_ptr<const frettle::EventData> data) {
                return std::static_pointer_cast<frettle::IAppComponent>(std::make_shared<StandIn>(
                    std::move(d), std::move(data), frettle::screenName<Screen>()));
            });
    }
    // The stand-ins go, and the app's own screens come back.
    template <class... Screens>
    static void restoreRealScreens() {
        (frettle::ViewRegistry::remove<Screens>(), ...);
        frettle::registerScreens();
    }
    // The real screen `T`, remembered in `built` as navigation builds it (before it is
    // displayed).
    template <class T>
    static void registerWatched(std::weak_ptr<T>& built) {
        frettle::ViewRegistry::add<T>(
            [&built](frettle::DispatcherPtr d, std::shared_ptr<const frettle::EventData> data) {
                auto view = std::make_shared<T>(std::move(d), std::move(data));
                built = view;
                return std::static_pointer_cast<frettle::IAppComponent>(view);
            });
    }

    // 2026-03-10 (a Tuesday), local time.
    void setLocalTime(int hour, int minute, int second = 0) {
        host.clock().setLocal(rt::LocalDateTime{
            .year = 2026, .month = 3, .day = 10, .hour = hour, .minute = minute, .second = second});
    }

    // ---- The store

    // Stored values before the app starts.
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(frettle::Settings::STORE_NAME).save(key, std::move(value));
    }
    // What the store holds, read through a second connection as a restarted app would.
    std::optional<rt::StoreValue> stored(const std::string& key) const {
        if (storage) storage->settle();
        rt::Storage reopened(dir.path());
        return reopened.local(frettle::Settings::STORE_NAME).load(key);
    }
    // The worries of the list stored under `key`, as a restarted app reads them.
    nlohmann::json storedList(const std::string& key) const { return storedWorriesIn(stored(key)); }
    // The worries of that list as the app's own reading of it makes them.
    std::vector<frettle::WorryPtr> storedWorries(
        const std::string& key = frettle::Settings::WORRIES) const {
        auto value = stored(key);
        if (!value || !std::holds_alternative<std::string>(*value)) return {};
        frettle::WorryList list(nullptr);
        list.fromJSON(std::get<std::string>(*value));
        return list.getWorries();
    }
    // The stored worry of that list with this text; null when there is none.
    nlohmann::json storedWorry(const std::string& key, const std::string& text) const {
        for (const auto& w : storedList(key))
            if (w.value("text", "") == text) return w;
        return nullptr;
    }

    // ---- What the app asked for, into `heard`

    void hearSounds() {
        main->dispatcher()->addEventListener(frettle::SoundEvent::PLAY_SFX, [this](rt::Event& e) {
            const auto& a = e.as<frettle::AppEvent>();
            heard.push_back({e.type(), a.requireData().text(frettle::SoundEvent::ID), a.dataPtr()});
        });
    }
    // Tracking events of `types`, by their name.
    void hearTracking(std::initializer_list<std::string> types) {
        for (const auto& type : types)
            main->dispatcher()->addEventListener(type, [this](rt::Event& e) {
                const auto& t = e.as<frettle::TrackingEvent>();
                heard.push_back(
                    {e.type(), t.data()->text(frettle::TrackingEvent::NAME), t.dataPtr()});
            });
    }
    // Analytics events, by the field `key` (their label unless told).
    void hearGaEvents(const std::string& key = frettle::TrackingEvent::LABEL) {
        main->dispatcher()->addEventListener(
            frettle::TrackingEvent::GA_EVENT, [this, key](rt::Event& e) {
                const auto& t = e.as<frettle::TrackingEvent>();
                heard.push_back({e.type(), t.data()->getOr<std::string>(key, ""), t.dataPtr()});
            });
    }
    // Application events of `types`, with their data.
    void hearRequests(std::initializer_list<std::string> types) {
        for (const auto& type : types)
            main->dispatcher()->addEventListener(type, [this](rt::Event& e) {
                heard.push_back({e.type(), "", e.as<frettle::AppEvent>().dataPtr()});
            });
    }

    std::vector<std::string> what(const std::string& type) const {
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (h.type == type) out.push_back(h.what);
        return out;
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
    const Heard* last(const std::string& type, const std::string& what) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type && it->what == what) return &*it;
        return nullptr;
    }

    // ---- The app's parts

    frettle::NavigationController& nav() {
        return *frettle::AppComponent::controllerAs<frettle::NavigationController>(
            frettle::ControllerList::ROOT_NAV);
    }
    frettle::AppViewPtr currentView() {
        auto* nav = frettle::AppComponent::controllerAs<frettle::NavigationController>(
            frettle::ControllerList::ROOT_NAV);
        return nav ? nav->currentView() : nullptr;
    }
    // The name of the screen navigation shows (of the screen a stand-in stands for), or "none".
    std::string current() {
        auto view = currentView();
        if (auto* s = dynamic_cast<StandInScreen*>(view.get())) return s->standsFor();
        auto* c = dynamic_cast<frettle::AppComponent*>(view.get());
        return c ? c->className() : "none";
    }
    // The screen navigation shows, when it is a `T`.
    template <class T>
    T* currentAs() {
        return dynamic_cast<T*>(currentView().get());
    }
    bool uiEnabled() { return nav().getUIEnabled(); }
    frettle::Frettle& frettle() {
        return *frettle::AppComponent::modelAs<frettle::Frettle>(frettle::ModelList::FRETTLE);
    }

    void send(const std::string& type, frettle::EventData data = {}) {
        frettle::AppEvent e(type, std::move(data));
        main->dispatcher()->dispatchEvent(e);
        // What the request wrote is stored, and the app has heard how that went.
        if (storage) storage->settle();
    }

    // A worry written down, counted `count` times, as the add-worry screen hands it over.
    frettle::WorryPtr addWorry(const std::string& text, int count = 0) {
        auto worry = frettle::Worry::create();
        worry->setText(text);
        worry->setWorryCount(count);
        worry->timeStampCreation();
        send(frettle::AppEvent::ADD_WORRY, frettle::EventData{{"worry", worry}});
        return worry;
    }

    // ---- Waiting for the app

    // The clock run on in small steps until `condition` holds (at most `limitMs`); whether it
    // did.
    template <class Condition>
    bool waitFor(Condition condition, double limitMs = 10000) {
        for (double t = 0; t < limitMs; t += 50) {
            if (condition()) return true;
            host.advance(50);
        }
        return condition();
    }
    bool waitForScreen(const std::string& name, double limitMs = 10000) {
        return waitFor([&] { return current() == name; }, limitMs);
    }
    // The screen navigation shows, which must be a `T`.
    template <class T>
    T& screen() {
        auto* view = currentAs<T>();
        if (!view) throw std::logic_error("not the screen expected; showing " + current());
        return *view;
    }

    // ---- A finger on the screen

    void press(const frettle::IUIControl& control) { tapOn(*control.asset()); }

    // Screen centre of a display item.
    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void tapOn(const rt::DisplayObject& item) {
        rt::Point p = centreOf(item);
        host.tap(p.x, p.y);
    }
    // A finger put down at `from`, moved by (dx, dy) in `steps` even moves a frame apart, held
    // still there for `restFrames` frames (none: lifted while moving), and lifted.
    void drag(rt::Point from, double dx, double dy, int steps, int restFrames) {
        constexpr double frameMs = 1000.0 / 60.0;
        host.press(from.x, from.y);
        for (int i = 1; i <= steps; ++i) {
            host.advance(frameMs);
            host.move(from.x + dx * i / steps, from.y + dy * i / steps);
        }
        for (int i = 0; i < restFrames; ++i) {
            host.advance(frameMs);
            host.move(from.x + dx, from.y + dy);
        }
        host.release(from.x + dx, from.y + dy);
    }

    // Two fingers put down at `at` (the first one first, as a touch always begins) and moved
    // apart or together to `total` of their distance in `steps` frames; still down afterwards.
    void pinchAt(rt::Point at, double total, int steps = 4) {
        host.press(at.x, at.y);
        host.pinchBegin(at.x, at.y);
        double step = std::pow(total, 1.0 / steps);
        for (int i = 0; i < steps; ++i) {
            host.advance(1000.0 / 60.0);
            host.pinchUpdate(step);
        }
    }
    // Both fingers of a pinch at `at` lifted.
    void liftPinch(rt::Point at) {
        host.pinchEnd();
        host.release(at.x, at.y);
    }

    // Frames one at a time until `done` holds, at most `limit` of them; how many ran.
    int framesUntil(const std::function<bool()>& done, int limit = 240) {
        int n = 0;
        for (; !done() && n < limit; ++n) host.advance(1000.0 / 60.0);
        return n;
    }

    // Where screenshots go: $FRETTLE_SHOTS_DIR when set, else this test's own folder.
    std::string shotPath(const std::string& name) const {
        const char* out = std::getenv("FRETTLE_SHOTS_DIR");
        return (out && *out ? std::string(out) : dir.path()) + "/" + name + ".png";
    }
};

}  // namespace frettle_test
