// Choosing, confirming and removing the PIN on the settings screen, by taps on the keys.

#include "src/Version.h"
#include "tests/app/view/settings/SettingsScenario.h"

namespace frettle::settingstest {
namespace {

// Walks the PIN flow by real taps through its modes: unlocked, newPIN, reenterPIN and locked when
// a PIN is set, then unlockPIN and back to unlocked when it is removed. The fourth digit does not
// act at once: the next step comes about 300 ms later, so tests advance time before they look at
// the mode, and some act inside that gap on purpose. A stored PIN outlives the screen, which is
// why tests with several rounds restart the app between them or leave no PIN behind.
struct SettingsPin : SettingsScenario {};

TEST_F(SettingsPin, FirstVisitShowsTheSwitchesAndTheVersionLine) {
    openSettings();
    EXPECT_EQ(mode(), "unlocked");
    EXPECT_TRUE(rowsShowing());
    EXPECT_FALSE(keypadShowing());
    EXPECT_TRUE(switchOff(Switch::PinLock));
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, "screen-settings"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Settings"), 1);
    EXPECT_EQ(nav().currentViewFlurryTrackingId(), "screen-settings");
    EXPECT_EQ(nav().currentViewGATrackingId(), "Settings");

    std::string version = screen().versionText();
    EXPECT_EQ(version, "v" + Version::buildNumber() + "    " + settings().userId());
    // The last eight characters are four spaces and the four-character user id, so the gap must
    // begin 8 from the end. In "v1.2.3    ab12", 14 characters long, it begins at 6.
    ASSERT_EQ(version.rfind("    "), version.size() - 8);
    EXPECT_EQ(settings().userId().size(), 4u);
    // v + three dotted numbers.
    std::string number = version.substr(1, version.size() - 9);
    EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
}

TEST_F(SettingsPin, SwitchingOnSlidesTheRowsOutAndTheKeypadIn) {
    openSettings();
    double width = host.stage().stageWidth();
    flip(Switch::PinLock);
    // The mode changes with the tap itself; the slide checked further down only catches up with
    // it.
    EXPECT_EQ(mode(), "newPIN");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "SETTINGS_SWITCH"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "ON"), 1);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::ACTION), "Set Pin Lock");
    EXPECT_EQ(prompt(), "Enter a 4 digit pin:");
    EXPECT_EQ(error(), "");
    EXPECT_EQ(dots(), 0u);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Settings - Pin Lock"), 1);
    // Halfway: the rows on their way left, the keypad on its way in from the right.
    host.advance(100);
    double rowsX = screen().row(Switch::PinLock)->x();
    double keypadX = screen().keypadParts()[0]->x();
    EXPECT_LT(rowsX, 0);
    EXPECT_GT(rowsX, -width);
    EXPECT_GT(keypadX, 0);
    EXPECT_LT(keypadX, width);
    ASSERT_TRUE(host.saveScreenshot(shotPath("settings-sliding")));
    // Together with the 100 ms above this makes half a second, after which the slide is over.
    host.advance(400);
    EXPECT_FALSE(rowsShowing());
    EXPECT_TRUE(keypadShowing());
    EXPECT_EQ(screen().keypadParts()[0]->x(), 0);
    EXPECT_EQ(screen().row(Switch::PinLock)->x(), 0) << "put back once hidden";
}

// Follows one wrong confirmation and then a right one. The first entry, 1357, has to survive the
// mismatch, since the retry is compared with it and the user is not sent back to choose again.
TEST_F(SettingsPin, AMismatchShowsTheErrorClearsTheDotsAndTheRetryStoresThePin) {
    openSettings();
    flip(Switch::PinLock);
    host.advance(500);
    type("1357");
    EXPECT_EQ(dots(), 4u);
    host.advance(300);
    EXPECT_EQ(mode(), "reenterPIN");
    EXPECT_EQ(prompt(), "Reenter your pin:");
    EXPECT_EQ(dots(), 0u);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, "Settings - Pin Confirm"), 1);

    type("1358");
    EXPECT_EQ(error(), "Pins don\u2019t match! Try again.");
    // The four dots stay for a moment, so the user sees the last digit arrive before they are
    // cleared.
    EXPECT_EQ(dots(), 4u);
    host.advance(450);
    EXPECT_EQ(dots(), 0u) << "cleared 500 ms after the fourth digit";
    EXPECT_EQ(error(), "Pins don\u2019t match! Try again.") << "until the next digit";
    ASSERT_TRUE(host.saveScreenshot(shotPath("settings-mismatch")));
    // This digit does two things: it removes the error and counts as the first of the retry, so
    // 357 is enough to complete 1357.
    type("1");
    EXPECT_EQ(error(), "");
    type("357");
    // Stops inside the 300 ms after the fourth digit. The further 100 ms below completes them, so
    // the two checks pin down when the PIN is stored.
    host.advance(200);
    EXPECT_TRUE(noPinStored()) << "not before the 300 ms";
    host.advance(100);
    EXPECT_EQ(mode(), "locked");
    EXPECT_TRUE(settings().secured());
    EXPECT_TRUE(storedPinIs("1357"));
    host.advance(500);
    EXPECT_TRUE(rowsShowing());
    EXPECT_FALSE(keypadShowing());
    EXPECT_TRUE(switchOn(Switch::PinLock));
    // Storing the PIN must not leave its digits readable anywhere the helper looks.
    expectPinNowhere("1357");
}

TEST_F(SettingsPin, RemovingThePinTakesTheRightOneAfterAWrongOne) {
    // Stored before the app starts, so it comes up locked and the PIN has to be typed on the lock
    // screen before settings can be reached.
    storePin("2468");
    boot();
    typeOnLock("2468");
    host.advance(1000);
    ASSERT_FALSE(lock().appLocked());
    frettle().setFrettle(Time(21, 30), 600);
    send(AppEvent::NAV_SETTINGS);
    host.advance(1000);
    ASSERT_EQ(current(), "SettingsView");
    EXPECT_EQ(mode(), "locked");
    EXPECT_TRUE(switchOn(Switch::PinLock));

    flip(Switch::PinLock);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "OFF"), 1);
    EXPECT_EQ(mode(), "unlockPIN");
    EXPECT_EQ(prompt(), "Enter your pin to make changes:");
    host.advance(500);
    // Only the last digit is wrong, so a check that compared just the first digits would let it
    // pass.
    type("2469");
    EXPECT_EQ(error(), "Incorrect Pin. Try again.");
    // After a wrong PIN the dots are cleared but the message stays until the next digit, and
    // neither the mode nor the stored PIN changes.
    host.advance(950);
    EXPECT_EQ(dots(), 0u);
    EXPECT_EQ(error(), "Incorrect Pin. Try again.");
    EXPECT_EQ(mode(), "unlockPIN");
    EXPECT_TRUE(storedPinIs("2468"));

    type("2468");
    EXPECT_EQ(error(), "");
    host.advance(350);
    EXPECT_EQ(mode(), "unlocked");
    EXPECT_FALSE(settings().secured());
    EXPECT_TRUE(noPinStored());
    host.advance(500);
    EXPECT_TRUE(switchOff(Switch::PinLock));
    EXPECT_TRUE(rowsShowing());
    EXPECT_EQ(settings().pinFailures(), 0) << "the right PIN clears the count";
    expectPinNowhere("2468");
}

TEST_F(SettingsPin, AFifthDigitIsIgnoredInEveryKeypadMode) {
    openSettings();
    flip(Switch::PinLock);
    type("12345");
    // Read before any time passes, while the first entry is still the current one: the 5 is
    // dropped and does not replace or shift a digit.
    EXPECT_EQ(screen().stateNewPin().pin(), "1234");
    host.advance(300);
    ASSERT_EQ(mode(), "reenterPIN");
    // The first entry is kept by the screen during confirmation, apart from the digits the
    // confirming state collects for itself.
    EXPECT_EQ(screen().enteredPin(), "1234");
    type("12345");
    EXPECT_EQ(screen().stateReenterPin().pin(), "1234");
    host.advance(400);
    ASSERT_EQ(mode(), "locked");
    EXPECT_TRUE(storedPinIs("1234"));
    host.advance(500);

    flip(Switch::PinLock);
    ASSERT_EQ(mode(), "unlockPIN");
    // A wrong PIN is used so that the mode stays where it is and the digits can be read.
    type("99995");
    EXPECT_EQ(screen().stateUnlockPin().pin(), "9999");
}

// Each keypad mode backs out by the keypad's back key and by the device back key.
TEST_F(SettingsPin, BackingOutOfEachKeypadMode) {
    struct Case {
        const char* name;
        bool deviceKey;
    };
    for (Case c : {Case{"keypad back", false}, Case{"device back", true}}) {
        SCOPED_TRACE(c.name);
        // Forgets the events of the round before, so the lookups below can only find this round's.
        heard.clear();
        // The first round ends on the open settings screen with no PIN stored, so the second
        // carries on with it instead of opening another.
        if (!built.lock()) openSettings();
        ASSERT_EQ(mode(), "unlocked");
        auto back = [&] {
            if (c.deviceKey)
                EXPECT_FALSE(deviceBack()) << "the screen takes the key";
            else
                pressKeypadBack();
        };
        int clicksBefore = count(SoundEvent::PLAY_SFX, "UI_CLICK");

        flip(Switch::PinLock);
        host.advance(500);
        type("12");
        // Two digits are already typed here; backing out must drop them and return to the list
        // without storing anything.
        back();
        EXPECT_EQ(mode(), "unlocked");
        EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::CATEGORY),
                  "Settings - Pin Lock");
        host.advance(500);
        EXPECT_TRUE(switchOff(Switch::PinLock));
        EXPECT_TRUE(rowsShowing());
        EXPECT_FALSE(keypadShowing());

        flip(Switch::PinLock);
        host.advance(500);
        type("1234");
        host.advance(300);
        ASSERT_EQ(mode(), "reenterPIN");
        type("56");
        // Read before going back, so the comparison below shows that the keypad stays put between
        // its two modes. It slides only when swapped with the list.
        double keypadX = screen().keypadParts()[0]->x();
        back();
        EXPECT_EQ(mode(), "newPIN");
        EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::CATEGORY),
                  "Settings - Pin Confirm");
        EXPECT_EQ(dots(), 0u);
        EXPECT_EQ(prompt(), "Enter a 4 digit pin:");
        EXPECT_EQ(screen().keypadParts()[0]->x(), keypadX) << "no slide";
        // From newPIN the same action now leads to the list, so backing out of the confirmation
        // takes two steps.
        back();
        host.advance(500);
        EXPECT_EQ(mode(), "unlocked");
        EXPECT_TRUE(noPinStored());

        // A device key makes no sound of its own; the keypad key clicks like any key.
        int keyTaps = 2 + 4 + 2;
        // The digits 12, 1234 and 56 make 8 clicks. The keypad's back key is pressed three times
        // in a round, giving 11; with the device key it stays at 8. Flipping the switch has its
        // own sound and is not counted.
        EXPECT_EQ(count(SoundEvent::PLAY_SFX, "UI_CLICK") - clicksBefore,
                  keyTaps + (c.deviceKey ? 0 : 3));
    }
}

TEST_F(SettingsPin, BackingOutOfUnlockPinKeepsThePinAndTheSwitchOn) {
    openSettings();
    // The PIN is set behind the open screen's back. Leaving and returning builds the screen anew,
    // and it then starts in the locked mode.
    settings().setPin("4321");
    send(AppEvent::NAV_HOME);
    host.advance(1000);
    send(AppEvent::NAV_SETTINGS);
    host.advance(1000);
    ASSERT_EQ(mode(), "locked");
    flip(Switch::PinLock);
    host.advance(500);
    type("43");
    pressKeypadBack();
    EXPECT_EQ(mode(), "locked");
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::CATEGORY),
              "Settings - Pin Unlock");
    host.advance(500);
    EXPECT_TRUE(switchOn(Switch::PinLock));
    EXPECT_TRUE(storedPinIs("4321"));
}

TEST_F(SettingsPin, TheBackButtonLeavesAtOnceAndStoresNothing) {
    openSettings();
    flip(Switch::PinLock);
    host.advance(500);
    type("1234");
    host.advance(300);
    ASSERT_EQ(mode(), "reenterPIN");
    type("12");
    int clicks = count(SoundEvent::PLAY_SFX, "UI_CLICK");
    // Unlike the keypad's back key, which would return to newPIN, this button leaves the whole
    // screen from any step, so the first entry is lost as well.
    pressBackButton();
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "UI_CLICK"), clicks + 1);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::CATEGORY), "Settings");
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "Back");
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
    // The screen object itself is gone, so no delayed PIN step can still be running on it.
    EXPECT_TRUE(built.expired());
    EXPECT_FALSE(settings().secured());
    EXPECT_TRUE(noPinStored());
}

TEST_F(SettingsPin, TheDeviceBackKeyInAListModeLeavesLikeTheBackButton) {
    openSettings();
    // False means the screen has taken the key, even though it uses it to leave.
    EXPECT_FALSE(deviceBack());
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "Back");
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
}

// What the user backs out of within the 300 ms after a fourth digit never happens.
TEST_F(SettingsPin, BackingOutDuringTheStepAfterTheFourthDigitStoresNothing) {
    struct Case {
        const char* name;
        std::function<void(SettingsPin&)> out;
        // Null where the way out destroys the settings screen, since there is then no mode left to
        // ask for.
        const char* modeAfter;
    };
    const std::vector<Case> cases = {
        {"keypad back", [](SettingsPin& t) { t.pressKeypadBack(); }, "newPIN"},
        {"device back", [](SettingsPin& t) { t.deviceBack(); }, "newPIN"},
        {"Back button", [](SettingsPin& t) { t.pressBackButton(); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openSettings();
        flip(Switch::PinLock);
        host.advance(500);
        type("8080");
        host.advance(300);
        ASSERT_EQ(mode(), "reenterPIN");
        type("8080");
        // The matching PIN is complete and its step is due, but only 100 of the 300 ms have passed
        // when the user backs out.
        host.advance(100);
        c.out(*this);
        if (c.modeAfter) {
            EXPECT_EQ(mode(), c.modeAfter);
        }
        // Far longer than the step needs, so if it were still pending it would have stored the PIN
        // by now.
        host.advance(2000);
        EXPECT_FALSE(settings().secured());
        EXPECT_TRUE(noPinStored());
        if (c.modeAfter) {
            EXPECT_EQ(mode(), c.modeAfter);
        }
        // Each round starts with a fresh app, because the last way out ends on the home screen and
        // the others in newPIN.
        restartProcess();
    }
}

}  // namespace
}  // namespace frettle::settingstest

namespace frettle::settingstest {
namespace {

// A drop-down panel over the screen holds the step after the fourth digit: it happens when the
// panel closes over the same screen, and never when the user goes elsewhere from it.
TEST_F(SettingsPin, ThePinStepWaitsWhileAPanelIsOpen) {
    struct Case {
        const char* name;
        bool leaves;
    };
    // Leaving first: the other case stores a PIN in the one data folder.
    for (Case c : {Case{"left for home", true}, Case{"closed again", false}}) {
        SCOPED_TRACE(c.name);
        openSettings();
        auto panel = std::make_shared<frettle_test::StandInScreen>(main->dispatcher(), "Panel");
        flip(Switch::PinLock);
        host.advance(500);
        type("4455");
        host.advance(300);
        type("445");
        send(AppEvent::MENU_OPENING, {{"view", static_cast<IAppView*>(panel.get())}});
        // The fourth digit comes after the panel has opened, so its step falls due while the panel
        // is over the screen. A full second later nothing may have happened.
        type("5");
        host.advance(1000);
        EXPECT_EQ(mode(), "reenterPIN");
        EXPECT_TRUE(noPinStored());
        // Sent before the panel reports that it has closed, so the close finds the user on the way
        // to another screen and must not release the held step.
        if (c.leaves) send(AppEvent::NAV_HOME);
        send(AppEvent::MENU_CLOSED, {{"view", static_cast<IAppView*>(panel.get())}});
        host.advance(1000);
        if (c.leaves) {
            EXPECT_EQ(current(), "HomeView");
            EXPECT_TRUE(noPinStored());
        } else {
            EXPECT_EQ(mode(), "locked");
            EXPECT_TRUE(storedPinIs("4455"));
        }
        panel->release();
        restartProcess();
    }
}

}  // namespace
}  // namespace frettle::settingstest

namespace frettle::settingstest {
namespace {

// Removing the PIN takes no more guesses than the lock screen: the same count, the same wait.
TEST_F(SettingsPin, FiveWrongPinsWhenRemovingTheLockMakeTheKeypadWait) {
    openSettings();
    settings().setPin("9182");
    send(AppEvent::NAV_HOME);
    host.advance(1000);
    send(AppEvent::NAV_SETTINGS);
    host.advance(1000);
    ASSERT_EQ(mode(), "locked");
    flip(Switch::PinLock);
    host.advance(500);
    for (int i = 0; i < 5; ++i) {
        type("0000");
        // Long enough for a wrong entry to be judged and its dots cleared; digits typed sooner
        // could be ignored because four are already there.
        host.advance(1100);
    }
    EXPECT_EQ(settings().pinFailures(), 5);
    // Searching backwards from position 0 tests only the start of the message, so the remaining
    // time after it may be any value.
    EXPECT_EQ(error().rfind("Too many tries. Try again in ", 0), 0u) << error();
    // Even the right PIN is refused during the wait, so it cannot be used to get round it.
    type("9182");
    EXPECT_EQ(dots(), 0u) << "no digits taken while it waits";

    // Backing out and in again: still waiting.
    pressKeypadBack();
    host.advance(500);
    flip(Switch::PinLock);
    host.advance(500);
    // The wait does not belong to one visit to the keypad: leaving the mode and coming back does
    // not end it.
    EXPECT_TRUE(screen().pinWait().waiting());
    // With the second already spent backing out and in, this takes the clock past the end of the
    // wait, and the message goes away by itself.
    host.advance(30000);
    EXPECT_EQ(error(), "");
    type("9182");
    host.advance(400);
    EXPECT_EQ(mode(), "unlocked");
    EXPECT_TRUE(noPinStored());
    // The right PIN sets the count back to zero, so later mistakes start from a full set of tries.
    EXPECT_EQ(settings().pinFailures(), 0);
}

}  // namespace
}  // namespace frettle::settingstest
