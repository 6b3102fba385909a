#pragma once

// The real app on the headless host with the real settings screen and the real app lock, the
// intro and home screens stand-ins. Everything is done as a finger does it: taps on the keys,
// the switch rows and the Back button; the device back key; leaving and returning to the app.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/RecordingAlert.h"
#include "runtime/event/InputEvents.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/RecordingNotifications.h"
#include "runtime/sound/SoundManager.h"
#include "src/controller/AppLockController.h"
#include "src/model/WorryList.h"
#include "src/view/LoginView.h"
#include "src/view/home/HomeView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/settings/SettingsView.h"
#include "tests/support/AppScenario.h"

namespace frettle::settingstest {

using frettle_test::Heard;

// Whether `text` holds `pin` as a token of its own (no letter or digit right beside it), as a
// PIN written into a file or a log line would be; random bytes and longer numbers that merely
// contain the digits do not count.
inline bool holdsPin(const std::string& text, const std::string& pin) {
    auto alnum = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    };
    for (std::size_t at = text.find(pin); at != std::string::npos; at = text.find(pin, at + 1)) {
        bool before = at > 0 && alnum(text[at - 1]);
        bool after = at + pin.size() < text.size() && alnum(text[at + pin.size()]);
        if (!before && !after) return true;
    }
    return false;
}

struct SettingsScenario : frettle_test::AppScenarioBase {
    using Switch = SettingsView::Switch;
    std::weak_ptr<SettingsView> built;
    std::shared_ptr<rt::RecordingNotifications> notifications =
        std::make_shared<rt::RecordingNotifications>();
    std::shared_ptr<rt::RecordingAlert> alert = std::make_shared<rt::RecordingAlert>();
    bool standInIntro = true;

    SettingsScenario(int width = 375, int height = 667) : AppScenarioBase(width, height) {}

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
        rt::LocalNotifications::install(notifications);
        rt::NativeAlerts::install(alert);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, HomeView, SettingsView>();
        forgetApp();
        rt::LocalNotifications::reset();
        rt::NativeAlerts::reset();
    }

    void registerScreens() {
        if (standInIntro) standIn<IntroView>();
        standIn<HomeView>();
        registerWatched(built);
    }

    // A PIN stored before the app starts, as a run before this one left it.
    void storePin(const std::string& pin) {
        storage->encrypted().save(Settings::PIN, rt::Bytes(pin.begin(), pin.end()));
    }

    // Start-up through the splash; the intro (or the lock screen over it) is up afterwards.
    void boot() {
        startApp([this] { registerScreens(); });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents();
        hearRequests({AppEvent::NAV_HOME, AppEvent::APP_LOCKED, AppEvent::APP_UNLOCKED});
        host.advance(3000);
    }
    // From a fresh start to the settings screen, displayed.
    void openSettings() {
        boot();
        ASSERT_EQ(current(), "IntroView");
        frettle().setFrettle(Time(21, 30), 600);
        send(AppEvent::NAV_SETTINGS);
        host.advance(1000);
        ASSERT_EQ(current(), "SettingsView");
        ASSERT_TRUE(screen().settingsState());
    }
    // The app stopped and started again on the same data folder.
    void restart() {
        restartProcess();
        boot();
    }

    SettingsView& screen() {
        auto view = built.lock();
        if (!view) throw std::logic_error("the settings screen is gone");
        return *view;
    }
    std::string mode() {
        auto* state = screen().settingsState();
        return state ? state->name() : "none";
    }
    Settings& settings() { return *AppComponent::modelAs<Settings>(ModelList::SETTINGS); }
    AppLockController& lock() {
        return *AppComponent::controllerAs<AppLockController>(ControllerList::APP_LOCK);
    }
    LoginView& login() {
        if (!lock().loginView()) throw std::logic_error("the lock screen is not up");
        return *lock().loginView();
    }

    // ---- A finger on the settings screen

    void typeOn(const PinKeypad& keypad, const std::string& digits) {
        for (char c : digits) {
            if (c == '<')
                tapOn(*keypad.deleteKey());
            else
                tapOn(*keypad.numberKey(c - '0'));
            host.advance(50);
        }
    }
    void type(const std::string& digits) { typeOn(screen().keypad(), digits); }
    void typeOnLock(const std::string& digits) { typeOn(login().keypad(), digits); }
    void pressKeypadBack() { tapOn(*screen().keypad().backKey()); }
    // The button is the left end of its strip.
    void pressBackButton() { tapOn(*screen().backButton()->clip()->part("hit")); }
    // A switch row pressed, and its animation run to the end.
    void flip(Switch s) {
        tapOn(*screen().row(s));
        host.advance(300);
    }
    bool deviceBack() { return host.key(rt::Keys::BACK); }

    bool visible(const rt::DisplayObject& item) {
        for (const rt::DisplayObject* i = &item; i; i = i->parent())
            if (!i->visible()) return false;
        return true;
    }
    bool rowsShowing() { return visible(*screen().row(Switch::PinLock)); }
    bool keypadShowing() { return visible(*screen().keypadParts()[0]); }
    int switchFrame(Switch s) { return screen().switchTween(s)->frame(); }
    bool switchOn(Switch s) {
        return switchFrame(s) == screen().switchTween(s)->totalFrames() &&
               screen().switchTextTween(s)->frame() == screen().switchTextTween(s)->totalFrames();
    }
    bool switchOff(Switch s) {
        return switchFrame(s) == 1 && screen().switchTextTween(s)->frame() == 1;
    }
    std::string prompt() { return screen().pinDisplay().promptText()->text(); }
    std::string error() {
        auto& d = screen().pinDisplay();
        return d.errorShowing() ? d.errorText()->text() : "";
    }
    std::size_t dots() { return screen().pinDisplay().digitsShown(); }

    // A PIN the store holds, as a restarted app would find it.
    bool storedPinIs(const std::string& pin) {
        rt::Storage reopened(dir.path());
        auto bytes = reopened.encrypted().load(Settings::PIN);
        return bytes && std::string(bytes->begin(), bytes->end()) == pin;
    }
    bool noPinStored() {
        rt::Storage reopened(dir.path());
        auto bytes = reopened.encrypted().load(Settings::PIN);
        return !bytes || bytes->empty();
    }

    // Every file of the data folder, whole.
    std::vector<std::pair<std::string, std::string>> dataFiles() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            out.emplace_back(entry.path().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return out;
    }
    // The PIN is nowhere: not in a file of the data folder (the analytics journal among them),
    // not in the debug log, not in anything the app sent for tracking.
    void expectPinNowhere(const std::string& pin) {
        for (const auto& [path, content] : dataFiles())
            EXPECT_FALSE(holdsPin(content, pin)) << path;
        for (const auto& line : log.lines()) EXPECT_FALSE(holdsPin(line, pin)) << line;
        for (const auto& h : heard) EXPECT_FALSE(holdsPin(h.what, pin)) << h.type;
    }
};

}  // namespace frettle::settingstest
