// The app lock on the real app: the lock screen over whatever shows when the app starts or comes
// back with a PIN stored, typed on by a finger.

#include "src/view/intro/IntroView.h"
#include "tests/app/view/settings/SettingsScenario.h"

namespace frettle::settingstest {
namespace {

// Adds the steps the lock tests share: reading the PIN display, leaving the app and coming back,
// and typing a PIN and waiting until the lock screen has gone.
struct AppLock : SettingsScenario {
    // An empty string stands for no error showing, so a test can compare the text directly without
    // asking errorShowing() first.
    std::string lockError() {
        auto& d = login().pinDisplay();
        return d.errorShowing() ? d.errorText()->text() : "";
    }
    std::size_t lockDots() { return login().pinDisplay().digitsShown(); }
    // Away from the app and back, as the platform tells it.
    void leaveAndReturn() {
        // Each call makes exactly one activation. Tests that count APP_LOCKED rely on it: two
        // calls with a PIN set give a count of 2.
        host.deactivate();
        host.advance(1000);
        host.activate();
    }
    void unlockWith(const std::string& pin) {
        typeOnLock(pin);
        // 900 ms in all: the 300 ms step after the last digit, the 500 ms fade and 100 ms to
        // spare. A shorter wait could leave the lock still up when the caller checks it.
        host.advance(300 + 500 + 100);
    }
};

TEST_F(AppLock, WithoutAPinNothingLocks) {
    boot();
    EXPECT_FALSE(lock().appLocked());
    EXPECT_FALSE(lock().loginView());
    leaveAndReturn();
    EXPECT_FALSE(lock().loginView());
    // Covers both the start and the return, since nothing resets the count between them.
    EXPECT_EQ(count(AppEvent::APP_LOCKED), 0);
}

TEST_F(AppLock, ColdStartWithAPinHoldsTheIntroUntilTheRightPin) {
    // Set before boot(), because this test follows IntroView itself and its screen-intro event.
    standInIntro = false;
    // Stored before boot(), so that the app finds a PIN when it starts. Tests that call
    // settings().setPin() after boot() see the lock only from the next activation.
    storePin("5173");
    boot();
    ASSERT_EQ(current(), "IntroView");
    EXPECT_TRUE(lock().appLocked());
    EXPECT_EQ(count(AppEvent::APP_LOCKED), 1);
    EXPECT_EQ(login().pinDisplay().promptText()->text(), "Enter 4 digit PIN");
    EXPECT_EQ(lockDots(), 0u);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 0) << "the intro waits";
    ASSERT_TRUE(host.saveScreenshot(shotPath("lock-cold-start")));

    // Taps on the screen reach only the lock screen.
    host.tap(host.stage().stageWidth() / 2.0, 40);
    // Two seconds give the intro ample time to send its event if the tap or the clock had set it
    // going. After the unlock below, the event is there within one second of the last digit.
    host.advance(2000);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 0);

    typeOnLock("5173");
    EXPECT_TRUE(login().unlocking());
    // 550 ms after the last digit is past the 300 ms step and 250 ms into the 500 ms fade, so
    // alpha must lie strictly between 0 and 1.
    host.advance(300 + 250);
    EXPECT_TRUE(lock().appLocked()) << "the fade runs first";
    EXPECT_GT(login().root()->alpha(), 0.0);
    EXPECT_LT(login().root()->alpha(), 1.0);
    // Brings the total to 900 ms, the same wait that unlockWith() uses.
    host.advance(350);
    EXPECT_FALSE(lock().appLocked());
    EXPECT_FALSE(lock().loginView());
    EXPECT_EQ(count(AppEvent::APP_UNLOCKED), 1);
    // An empty container shows that the lock screen was taken off the display, not merely faded to
    // nothing while still lying over the app.
    EXPECT_EQ(Main::instance()->lockScreenContainer()->numChildren(), 0);
    host.advance(100);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-intro"), 1) << "displayed once unlocked";
    expectPinNowhere("5173");
}

TEST_F(AppLock, ReturningShowsTheLockOverTheSameScreenAndKeepsTheDigits) {
    boot();
    settings().setPin("3096");
    EXPECT_FALSE(lock().appLocked()) << "a new PIN locks from the next activation on";
    frettle().setFrettle(Time(21, 30), 600);
    send(AppEvent::NAV_HOME);
    host.advance(1000);
    ASSERT_EQ(current(), "HomeView");
    // The view itself is kept, because comparing current() afterwards would only show that a view
    // of the same name is up.
    auto home = currentView();

    leaveAndReturn();
    ASSERT_TRUE(lock().appLocked());
    typeOnLock("30");
    ASSERT_TRUE(host.saveScreenshot(shotPath("lock-two-digits")));
    // Leaves a second time while still locked, with two digits typed. APP_LOCKED goes out again,
    // yet the entry carries on, so 96 is enough to complete 3096.
    leaveAndReturn();
    EXPECT_EQ(count(AppEvent::APP_LOCKED), 2) << "sent again";
    EXPECT_EQ(lockDots(), 2u) << "the same lock screen, digits kept";
    EXPECT_EQ(login().pin(), "30");
    typeOnLock("96");
    host.advance(1000);
    EXPECT_FALSE(lock().appLocked());
    EXPECT_EQ(currentView(), home) << "the screen left is the screen found";
    expectPinNowhere("3096");
}

TEST_F(AppLock, AWrongPinShowsTheErrorAndClearsTheDigits) {
    storePin("1111");
    boot();
    typeOnLock("1112");
    EXPECT_EQ(lockError(), "Incorrect Pin. Try again.");
    EXPECT_TRUE(login().error());
    ASSERT_TRUE(host.saveScreenshot(shotPath("lock-wrong")));
    // The four dots are still there at 900 ms and gone at 1100 ms, so a test that types again
    // after a wrong PIN has to wait at least that long.
    host.advance(900);
    EXPECT_EQ(lockDots(), 4u);
    host.advance(200);
    EXPECT_EQ(lockDots(), 0u);
    EXPECT_EQ(lockError(), "Incorrect Pin. Try again.") << "until the next digit";
    typeOnLock("1");
    EXPECT_EQ(lockError(), "");
    // The < key takes back the last digit. One dot becomes none, and 1111 can be typed from an
    // empty entry.
    typeOnLock("<");
    EXPECT_EQ(lockDots(), 0u);
    unlockWith("1111");
    EXPECT_FALSE(lock().appLocked());
}

TEST_F(AppLock, AFifthKeyDuringTheStepBeforeTheFadeIsIgnored) {
    storePin("2222");
    boot();
    typeOnLock("2222");
    // No time is advanced after the fourth digit, so these keys fall in the step before the fade.
    // Neither the extra digit nor the < may change the PIN already accepted.
    typeOnLock("3<");
    EXPECT_EQ(login().pin(), "2222");
    host.advance(1000);
    EXPECT_FALSE(lock().appLocked());
}

TEST_F(AppLock, TheBackKeyOfTheKeypadIsPaintedOverAndSilent) {
    storePin("2222");
    boot();
    const auto& cover = login().keypad().backKeyCover();
    ASSERT_TRUE(cover);
    EXPECT_FALSE(login().keypad().backKey());
    // Taken as a starting value, so that the checks below count only the clicks made from here on.
    int clicks = count(SoundEvent::PLAY_SFX, "UI_CLICK");
    tapOn(*cover);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "UI_CLICK"), clicks);
    typeOnLock("2");
    // The counterpart of the silent tap: a digit key does click, so the silence over the cover is
    // not for want of sound events.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "UI_CLICK"), clicks + 1);
    // Yellow where the key was.
    const auto& pixels = host.render();
    rt::Point p = centreOf(*cover);
    // Positions are in stage units while the rendered image is in pixels, so the ratio of the two
    // widths converts one to the other.
    double scale = pixels.width() / static_cast<double>(host.stage().stageWidth());
    // The mask drops the alpha byte and leaves red, green and blue to compare.
    EXPECT_EQ(
        pixels.getPixel32(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)) & 0xFFFFFFu,
        0xFFF05Fu);
}

TEST_F(AppLock, TheDeviceBackKeyDoesNothingWhileLocked) {
    boot();
    settings().setPin("7777");
    frettle().setFrettle(Time(21, 30), 600);
    send(AppEvent::NAV_SETTINGS);
    host.advance(1000);
    ASSERT_EQ(current(), "SettingsView");
    leaveAndReturn();
    ASSERT_TRUE(lock().appLocked());
    // deviceBack() returns false here and after the unlock as well, so the return value alone does
    // not tell the two states apart. The current view and the NAV_HOME count do.
    EXPECT_FALSE(deviceBack()) << "kept from the platform too";
    host.advance(1000);
    EXPECT_EQ(current(), "SettingsView");
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    unlockWith("7777");
    EXPECT_FALSE(deviceBack());
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView") << "unlocked, the key works again";
}

TEST_F(AppLock, FiveWrongPinsMakeTheKeypadWaitAndARestartKeepsTheWait) {
    storePin("6060");
    boot();
    // Four wrong tries, each followed by 1100 ms so that the digits have cleared before the next
    // one. The fifth, below, starts the wait.
    for (int i = 0; i < 4; ++i) {
        typeOnLock("1234");
        host.advance(1100);
    }
    EXPECT_EQ(lockError(), "Incorrect Pin. Try again.");
    typeOnLock("1234");
    EXPECT_EQ(lockError(), "Too many tries. Try again in 30 seconds.");
    host.advance(1100);
    EXPECT_EQ(lockDots(), 0u);
    typeOnLock("6060");
    EXPECT_EQ(lockDots(), 0u) << "no digits taken while it waits";
    EXPECT_TRUE(lock().appLocked());
    // With the 1100 ms above, 10.1 of the 30 seconds have gone. The 19.9 left are shown as 20.
    host.advance(9000);
    EXPECT_EQ(lockError(), "Too many tries. Try again in 20 seconds.");
    ASSERT_TRUE(host.saveScreenshot(shotPath("lock-wait")));

    restart();
    ASSERT_TRUE(lock().appLocked());
    // The restart took its own seconds off the wait.
    EXPECT_TRUE(login().pinWait().waiting());
    typeOnLock("6060");
    EXPECT_EQ(lockDots(), 0u);
    // At most 19.9 seconds were left before the restart, so 20 more are sure to end the wait.
    host.advance(20000);
    EXPECT_FALSE(login().pinWait().waiting());
    EXPECT_EQ(lockError(), "");
    unlockWith("6060");
    EXPECT_FALSE(lock().appLocked());
    EXPECT_EQ(settings().pinFailures(), 0);
    // A second restart shows that the cleared count is what was stored, not only what was held in
    // memory.
    restart();
    typeOnLock("1234");
    EXPECT_EQ(lockError(), "Incorrect Pin. Try again.") << "the count started again";
    expectPinNowhere("6060");
}

}  // namespace
}  // namespace frettle::settingstest
