// The reduce-motion switch of the settings screen: what it shows before the user chose, what a
// press stores and how it overrides the desktop; what does not change with less motion; and the
// screen's records for a screen reader.

#include <optional>

#include "runtime/display/AccessibilityTree.h"
#include "runtime/tween/MotionPreference.h"
#include "tests/app/view/settings/SettingsScenario.h"

namespace frettle::settingstest {
namespace {

// Compares what the settings screen draws, what the settings and store hold, and what the records
// built from the stage say. A test opens the screen, acts by a tap or by a record's
// performDefault, advances the host's clock and then checks. The desktop's wish is held by the
// static MotionPreference rather than by the fixture, so tests set it before openSettings boots
// the app, and TearDown resets it once the base has closed the app. A tree shows the stage as it
// was when built, so a new one is built after the screen has changed.
struct SettingsReduceMotion : SettingsScenario {
    void TearDown() override {
        SettingsScenario::TearDown();
        rt::MotionPreference::reset();
    }

    // The records on the stage now: the first node with `name` and `role`, or -1.
    rt::AccessibilityTree tree() { return rt::AccessibilityTree::build(host.stage()); }
    // With two items of the same role and name the earlier node wins, so such items have to be
    // told apart by something else, such as the description. Nodes without a record are skipped.
    static int find(const rt::AccessibilityTree& t, rt::AccessibleRole role,
                    const std::string& name) {
        for (int i = 0; i < static_cast<int>(t.nodes().size()); ++i)
            if (auto* r = t.record(i); r && r->role() == role && r->name() == name) return i;
        return -1;
    }
    // Builds a new tree on each call, so it sees the stage as it is now. Use the returned pointer
    // at once: a record does not outlast its screen.
    rt::Accessible* record(rt::AccessibleRole role, const std::string& name) {
        auto t = tree();
        int i = find(t, role, name);
        return i < 0 ? nullptr : t.record(i);
    }
};

TEST_F(SettingsReduceMotion, UnsetTheSwitchShowsTheDesktopsWishAndAStoredChoiceWins) {
    // An empty `desktop` means its wish is unknown, and an empty `stored` that the user never
    // chose. A stored 0 asks for motion, 1 for less. `on` is the expected switch position and also
    // the expected reduced().
    struct Case {
        const char* what;
        std::optional<bool> desktop;
        std::optional<std::int64_t> stored;
        bool on;
    };
    const Case cases[] = {
        {"nothing known", std::nullopt, std::nullopt, false},
        {"desktop asks for less", true, std::nullopt, true},
        {"desktop animates", false, std::nullopt, false},
        {"user wants motion on a calm desktop", true, 0, false},
        {"user wants less on a lively desktop", false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::MotionPreference::setDesktopReduced(c.desktop);
        // Written before openSettings boots the app, so the choice is already there at start-up.
        // In the fourth row the desktop says true and the store 0, and the switch must open off.
        if (c.stored) store(Settings::REDUCE_MOTION, *c.stored);
        openSettings();
        // A switch part of the way through its move is neither on nor off, so the two checks
        // together prove that it rests at one end.
        EXPECT_EQ(switchOn(Switch::ReduceMotion), c.on);
        EXPECT_EQ(switchOff(Switch::ReduceMotion), !c.on);
        EXPECT_EQ(rt::MotionPreference::reduced(), c.on);
        auto* toggle = record(rt::AccessibleRole::ToggleButton, "Reduce motion");
        ASSERT_TRUE(toggle);
        EXPECT_EQ(toggle->checked(), c.on);
        // Each row boots an app of its own, so the last one and its preference are put away first.
        startOverEmpty();
        rt::MotionPreference::reset();
    }
}

TEST_F(SettingsReduceMotion, APressStoresTheChoiceWhichThenOverridesTheDesktop) {
    // The desktop's wish puts the switch on at the start, so the first press turns it off and the
    // choice differs from the desktop's.
    rt::MotionPreference::setDesktopReduced(true);
    openSettings();
    ASSERT_TRUE(switchOn(Switch::ReduceMotion));
    ASSERT_TRUE(host.saveScreenshot(shotPath("settings-reduce-motion")));
    EXPECT_FALSE(stored(Settings::REDUCE_MOTION)) << "nothing is stored before the user chose";

    // A bare tap instead of flip: the sound and the tracking event are due at the press, before
    // the 300 ms move has run.
    tapOn(*screen().row(Switch::ReduceMotion));
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, "SETTINGS_SWITCH"), 1);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->data->text(TrackingEvent::ACTION),
              "Set Reduce Motion");
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "OFF");
    host.advance(300);
    EXPECT_TRUE(switchOff(Switch::ReduceMotion));
    EXPECT_EQ(settings().reduceMotion(), false);
    EXPECT_FALSE(rt::MotionPreference::reduced()) << "the user's choice beats the desktop's";
    EXPECT_EQ(stored(Settings::REDUCE_MOTION), rt::StoreValue(std::int64_t{0}));

    // restart has already booted the app as far as the intro, so the event alone leads to the
    // screen; openSettings would boot once more.
    restart();
    send(AppEvent::NAV_SETTINGS);
    host.advance(1000);
    EXPECT_TRUE(switchOff(Switch::ReduceMotion)) << "kept across a restart";
    EXPECT_FALSE(rt::MotionPreference::reduced());

    // Turning it on again stores an explicit 1; the choice is not dropped for agreeing with the
    // desktop.
    flip(Switch::ReduceMotion);
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "ON");
    EXPECT_TRUE(rt::MotionPreference::reduced());
    EXPECT_EQ(stored(Settings::REDUCE_MOTION), rt::StoreValue(std::int64_t{1}));
}

TEST_F(SettingsReduceMotion, ThePinStepKeepsIts300MsWithLessMotion) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        rt::MotionPreference::setDesktopReduced(reduced);
        openSettings();
        flip(Switch::PinLock);
        host.advance(500);
        ASSERT_EQ(mode(), SettingsView::MODE_NEW_PIN);
        // Tapped directly because typeOn advances the clock by 50 ms after each digit, which would
        // use up part of the step measured next.
        for (char c : std::string("2468")) tapOn(*screen().keypad().numberKey(c - '0'));
        // One millisecond short of the step the mode must still be the old one, and the next
        // millisecond must change it, so the wait can be neither shorter nor longer.
        host.advance(SettingsView::PIN_STEP_MS - 1);
        EXPECT_EQ(mode(), SettingsView::MODE_NEW_PIN);
        host.advance(1);
        EXPECT_EQ(mode(), SettingsView::MODE_REENTER_PIN);
        startOverEmpty();
        rt::MotionPreference::reset();
    }
}

TEST_F(SettingsReduceMotion, TheScreenReadsAsAFrameOfTogglesAndButtons) {
    openSettings();
    auto t = tree();
    int frame = find(t, rt::AccessibleRole::Frame, "Settings");
    // Fatal, because the index is used to reach into the nodes below.
    ASSERT_GE(frame, 0);
    struct Row {
        const char* name;
        Switch s;
    };
    const Row rows[] = {{"PIN lock", Switch::PinLock},
                        {"Reminders", Switch::Notifications},
                        {"Sound", Switch::Sounds},
                        {"Reduce motion", Switch::ReduceMotion}};
    std::vector<std::string> inOrder;
    for (int child : t.nodes()[frame].children) inOrder.push_back(t.record(child)->name());
    for (const auto& row : rows) {
        int i = find(t, rt::AccessibleRole::ToggleButton, row.name);
        ASSERT_GE(i, 0) << row.name;
        // The toggles are direct children of the frame, with no group between them.
        EXPECT_EQ(t.nodes()[i].parent, frame);
        EXPECT_EQ(t.record(i)->checked(), switchOn(row.s)) << row.name;
        EXPECT_FALSE(t.record(i)->description().empty()) << row.name;
    }
    // The frame's children come in reading order: child 0 is the instruction text, and children 1
    // to 4 are the switches.
    EXPECT_EQ(inOrder.front(), screen().root()->part<rt::TextField>("instructions.text")->text());
    EXPECT_EQ(std::vector<std::string>(inOrder.begin() + 1, inOrder.begin() + 5),
              (std::vector<std::string>{"PIN lock", "Reminders", "Sound", "Reduce motion"}));
    EXPECT_GE(find(t, rt::AccessibleRole::PushButton, "Back"), 0);
    EXPECT_GE(find(t, rt::AccessibleRole::Label, screen().versionText()), 0);
    EXPECT_LT(find(t, rt::AccessibleRole::PushButton, "1"), 0) << "the keypad is hidden";

    // Pressed through its record, a switch does what a finger does.
    ASSERT_TRUE(record(rt::AccessibleRole::ToggleButton, "Sound")->performDefault());
    // The record gives the new state straight after the press, while the setting is read after the
    // move. value_or(true) makes a missing state fail too.
    EXPECT_FALSE(record(rt::AccessibleRole::ToggleButton, "Sound")->checked().value_or(true));
    host.advance(300);
    EXPECT_TRUE(settings().muted());
    EXPECT_EQ(last(TrackingEvent::GA_EVENT)->what, "OFF");
}

TEST_F(SettingsReduceMotion, TheKeypadReadsAsKeysWithTheDigitsCounted) {
    openSettings();
    ASSERT_TRUE(record(rt::AccessibleRole::ToggleButton, "PIN lock")->performDefault());
    host.advance(800);
    ASSERT_EQ(mode(), SettingsView::MODE_NEW_PIN);
    EXPECT_FALSE(record(rt::AccessibleRole::ToggleButton, "PIN lock"))
        << "the rows are hidden with the keypad up";
    EXPECT_TRUE(record(rt::AccessibleRole::Label, "Enter a 4 digit pin:"));
    EXPECT_TRUE(record(rt::AccessibleRole::Label, "0 of 4 digits"));
    for (const char* key : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Delete", "Back"})
        EXPECT_TRUE(record(rt::AccessibleRole::PushButton, key)) << key;
    auto t = tree();
    int counts = 0;
    for (int i = 0; i < static_cast<int>(t.nodes().size()); ++i)
        if (t.record(i)->name().find("of 4 digits") != std::string::npos) ++counts;
    EXPECT_EQ(counts, 1) << "the four dots read as one count";

    // Keys pressed through their records type, with the keypad's click.
    const int clicks = count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP);
    // The digit count goes 1, 2, 1, 2, so two dots remain, yet Delete clicks as well and four
    // clicks are added.
    for (const char* key : {"1", "3", "Delete", "7"})
        ASSERT_TRUE(record(rt::AccessibleRole::PushButton, key)->performDefault()) << key;
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), clicks + 4);
    EXPECT_EQ(dots(), 2u);
    EXPECT_TRUE(record(rt::AccessibleRole::Label, "2 of 4 digits"));

    // The keypad's own back key steps back to the switches.
    int back = -1;
    // The earlier tree dates from before the keys were pressed. The description picks out the
    // keypad's key, since the name "Back" alone does not say which button it is.
    t = tree();
    for (int i = 0; i < static_cast<int>(t.nodes().size()); ++i)
        if (t.record(i)->name() == "Back" &&
            t.record(i)->description() == PinKeypad::BACK_DESCRIPTION)
            back = i;
    ASSERT_GE(back, 0);
    ASSERT_TRUE(t.record(back)->performDefault());
    host.advance(800);
    EXPECT_EQ(mode(), SettingsView::MODE_UNLOCKED);
    // Backing out before a PIN was complete leaves the lock off.
    EXPECT_FALSE(record(rt::AccessibleRole::ToggleButton, "PIN lock")->checked().value_or(true));
}

// Items someone still holds keep no record whose press would reach the released screen.
TEST_F(SettingsReduceMotion, NoRecordOutlivesTheScreen) {
    // The shared pointers keep the items alive after the screen has gone, so they can still be
    // asked for a record. Each must have one at first, or the later check would prove nothing.
    openSettings();
    std::shared_ptr<rt::DisplayObject> key = screen().keypad().numberKey(1);
    std::shared_ptr<rt::DisplayObject> row = screen().row(Switch::Sounds);
    std::shared_ptr<rt::DisplayObject> back = screen().backButton();
    for (const auto& item : {key, row, back}) ASSERT_TRUE(item->accessible());
    pressBackButton();
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
    for (const auto& item : {key, row, back}) EXPECT_FALSE(item->accessible()) << item->name();
}

}  // namespace
}  // namespace frettle::settingstest
