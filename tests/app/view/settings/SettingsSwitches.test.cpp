// The reminder and sound switches of the settings screen, pressed by a finger.

#include "src/controller/SoundController.h"
#include "src/model/FrettleNotifications.h"
#include "tests/app/view/settings/SettingsScenario.h"

namespace frettle::settingstest {
namespace {

// Follows a press on a switch row through its two stages. The tracking event goes out at the
// press, and the setting changes when the 300 ms move is over, taking the store and the reminder
// or the master volume with it. Tests that look between the stages use tapOn and advance the clock
// themselves, while flip runs the move to its end. The scenario's recording notifications and
// alert take the platform's place, so the tests can read what was scheduled or shown.
struct SettingsSwitches : SettingsScenario {
    // A period and a worry, so that a reminder is due whenever notifications are on.
    void openWithReminder() {
        // openSettings has already set the period, so only the worry is missing. The reminder is
        // checked here because a later test for its absence would otherwise pass without anything
        // having been cancelled.
        openSettings();
        auto* list = AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST);
        auto worry = Worry::create();
        worry->setText("The boiler");
        list->add(worry);
        ASSERT_TRUE(notifications->find(FrettleNotifications::REMINDER_ID));
    }
    bool reminderPending() { return notifications->find(FrettleNotifications::REMINDER_ID); }
};

TEST_F(SettingsSwitches, NotificationsOffCancelsTheReminderAndOnSchedulesItAgain) {
    openWithReminder();
    EXPECT_TRUE(switchOn(Switch::Notifications));

    tapOn(*screen().row(Switch::Notifications));
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "SETTINGS_SWITCH"), 1);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::ACTION),
              "Set Notifications");
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "OFF");
    EXPECT_TRUE(reminderPending()) << "the setting changes when the switch has moved";
    host.advance(300);
    EXPECT_TRUE(switchOff(Switch::Notifications));
    EXPECT_FALSE(reminderPending());
    // The setting is the reverse of the switch: off is stored as 1 under DISABLE_NOTIFICATIONS.
    EXPECT_TRUE(settings().disableNotifications());
    EXPECT_EQ(stored(Settings::DISABLE_NOTIFICATIONS), rt::StoreValue(std::int64_t{1}));

    flip(Switch::Notifications);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "ON");
    EXPECT_TRUE(switchOn(Switch::Notifications));
    EXPECT_TRUE(reminderPending());
    EXPECT_FALSE(settings().disableNotifications());
    EXPECT_TRUE(alert->shown().empty()) << "the app may notify";
}

TEST_F(SettingsSwitches, NotificationsOnWhileThePlatformRefusesShowsTheAlertAndKeepsItOn) {
    // Refused before the screen opens, so the switch starts off even though the user has not
    // disabled notifications.
    notifications->setPermissionGranted(false);
    openWithReminder();
    EXPECT_TRUE(switchOff(Switch::Notifications)) << "the platform does not let the app notify";
    flip(Switch::Notifications);
    EXPECT_TRUE(switchOn(Switch::Notifications));
    EXPECT_FALSE(settings().disableNotifications());
    // Fatal, because the first request is read next.
    ASSERT_EQ(alert->shown().size(), 1u);
    const rt::AlertRequest& shown = alert->shown()[0];
    EXPECT_EQ(shown.id, 0);
    EXPECT_EQ(shown.title, "Notifications are disabled");
    EXPECT_EQ(shown.message, "Please enable notifications for Frettle in device settings");
    EXPECT_EQ(shown.cancelLabel, "OK");
    EXPECT_TRUE(shown.otherLabels.empty());
    EXPECT_TRUE(alert->answer(0));
    EXPECT_EQ(current(), "SettingsView");
}

TEST_F(SettingsSwitches, SoundOffSilencesAndOnBringsTheDefaultVolumeBack) {
    openSettings();
    auto& manager = rt::SoundManager::current();
    EXPECT_TRUE(switchOn(Switch::Sounds));
    EXPECT_DOUBLE_EQ(manager.masterVolume(), SoundController::DEFAULT_VOLUME);

    flip(Switch::Sounds);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "SETTINGS_SWITCH"), 0) << "switching off is silent";
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::ACTION), "Set Sound");
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "OFF");
    EXPECT_TRUE(switchOff(Switch::Sounds));
    EXPECT_TRUE(settings().muted());
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.0);
    EXPECT_EQ(stored(Settings::MUTED), rt::StoreValue(std::int64_t{1}));

    // The press sends its sound at once, but the volume stays at 0 until the move ends and the
    // setting is no longer muted.
    tapOn(*screen().row(Switch::Sounds));
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "SETTINGS_SWITCH"), 1);
    EXPECT_DOUBLE_EQ(manager.masterVolume(), 0.0) << "sent while still muted";
    host.advance(300);
    EXPECT_FALSE(settings().muted());
    EXPECT_DOUBLE_EQ(manager.masterVolume(), SoundController::DEFAULT_VOLUME);
}

TEST_F(SettingsSwitches, ASwitchLeftMidWayStillTakesEffect) {
    openSettings();
    tapOn(*screen().row(Switch::Sounds));
    // Leaves the screen 50 ms into the 300 ms move. The setting must still change, or it would
    // contradict the OFF already tracked.
    host.advance(50);
    pressBackButton();
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_TRUE(settings().muted()) << "the press was tracked as OFF; the setting follows it";
}

TEST_F(SettingsSwitches, APressWhileTheSwitchMovesDoesNothingMore) {
    openSettings();
    tapOn(*screen().row(Switch::Sounds));
    host.advance(50);
    // The second tap falls within the move and must be dropped, neither turning the switch round
    // nor waiting its turn. Had it counted, an ON event would follow.
    tapOn(*screen().row(Switch::Sounds));
    // Together with the 50 ms before, this is enough for the first press to finish its move.
    host.advance(300);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "OFF"), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "ON"), 0);
    EXPECT_TRUE(switchOff(Switch::Sounds));
    EXPECT_TRUE(settings().muted());
}

}  // namespace
}  // namespace frettle::settingstest
