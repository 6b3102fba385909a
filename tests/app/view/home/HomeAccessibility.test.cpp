// The home screen as a keyboard and a screen reader meet it: its frame, the two buttons named
// as they read, the ring's value in words, and presses that do what taps do.

#include <gtest/gtest.h>

#include "src/view/help/HomeHelpView.h"
#include "src/view/home/TimeLeftWords.h"
#include "tests/app/view/home/HomeScenario.h"
#include "tests/support/AccessibleItems.h"

namespace frettle::hometest {
namespace {

using frettle_test::AccessibleItems;
using Role = rt::AccessibleRole;

// A reading is built afresh on each call to items(), so a test that changes the screen calls it
// again instead of trusting an earlier one.
struct HomeAccessibility : HomeScenario {
    AccessibleItems items() { return AccessibleItems(host.stage()); }
};

TEST_F(HomeAccessibility, TheScreenIsAFrameWithItsButtonsAndTheArtLeftOut) {
    bootHome(15, 0);
    auto seen = items();
    EXPECT_EQ(seen.topFrameName(), "Frettle") << seen.listing();
    auto& add = seen.get(Role::PushButton, "Add worry");
    EXPECT_EQ(add.description(), "Write it down and let it wait");
    EXPECT_TRUE(add.enabled());
    EXPECT_TRUE(seen.has(Role::PushButton, "Frettle"));
    EXPECT_TRUE(seen.has(Role::ToggleButton, "Help"));
    EXPECT_TRUE(seen.has(Role::Label, "23 minutes until your Frettle time")) << seen.listing();
    // Drawn-only parts: the sheet's art, the badge with its ring, the hidden header.
    EXPECT_TRUE(home().addButton()->clip()->accessibilityHidden());
    EXPECT_TRUE(home().worryButton()->clip()->accessibilityHidden());
    EXPECT_TRUE(home().asset()->part("page")->accessibilityHidden());
    // An index of -1 means the tree has no entry for the ring; its value reaches a reader through
    // the time label checked above.
    EXPECT_EQ(seen.tree.indexOf(badge("ring").get()), -1);
    EXPECT_FALSE(seen.has(Role::Label, "A new worry"));
}

TEST_F(HomeAccessibility, TheRingsWordsFollowTheClockOnlyWhenTheMinuteChanges) {
    bootHome(15, 0);
    syncToReport();
    ASSERT_EQ(home().timeLeftLabel()->accessible()->name(), "23 minutes until your Frettle time");
    // Reports come every second; the tree changes only when the words do.
    auto version = host.stage().accessibilityVersion();
    host.advance(10000);
    EXPECT_EQ(host.stage().accessibilityVersion(), version);
    // Both waits are in milliseconds and read rounded up: 90 s is one and a half minutes and gives
    // "2 minutes", while 30 s below gives "1 minute" in the singular. The label is written on a
    // report, hence the sync before each check.
    periodStartsIn(90000);
    syncToReport();
    EXPECT_EQ(home().timeLeftLabel()->accessible()->name(), "2 minutes until your Frettle time");
    periodStartsIn(30000);
    syncToReport();
    EXPECT_EQ(home().timeLeftLabel()->accessible()->name(), "1 minute until your Frettle time");
}

TEST_F(HomeAccessibility, PressingAddWorryDoesWhatATapDoes) {
    bootHome(15, 0);
    // Booting has already recorded events. Without this the whole-list comparisons below would see
    // them as well as the press's own, and those lists fail on a duplicate too.
    heard.clear();
    ASSERT_TRUE(items().get(Role::PushButton, "Add worry").performDefault());
    host.advance(3000);
    EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::OPEN_ADD_WORRY});
    EXPECT_EQ(what(TrackingEvent::GA_EVENT), std::vector<std::string>{HomeView::GA_ADD_WORRY});
    EXPECT_EQ(count(AppEvent::NAV_ADD_WORRY), 1);
    EXPECT_EQ(current(), "AddWorryView");
}

TEST_F(HomeAccessibility, TheBadgeIsNamedByItsStateAndPressesAsATap) {
    bootHome(15, 0);
    heard.clear();
    ASSERT_TRUE(items().get(Role::PushButton, "Frettle").performDefault());
    EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::NOT_FRETTLE});
    EXPECT_EQ(count(AppEvent::NAV_REVIEW), 0);

    // The badge's name changes with its state, so the screen is read again once the period has
    // begun and the old name must be gone.
    periodStartsIn(500);
    host.advance(3000);
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    auto seen = items();
    EXPECT_FALSE(seen.has(Role::PushButton, "Frettle")) << seen.listing();
    heard.clear();
    ASSERT_TRUE(seen.get(Role::PushButton, "Start Frettle").performDefault());
    EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
    // No time passes between the press and this count: the review is asked for during the press
    // itself.
    EXPECT_EQ(count(AppEvent::NAV_REVIEW), 1);
}

TEST_F(HomeAccessibility, TheHelpToggleOpensAnOverlayFrameThatKeepsItsCardsAndClosesAgain) {
    bootHome(15, 0);
    ASSERT_TRUE(items().get(Role::ToggleButton, "Help").performDefault());
    host.advance(2000);
    auto open = items();
    EXPECT_EQ(open.topFrameName(), "Help") << open.listing();
    EXPECT_TRUE(open.has(Role::Label, "Add a worry"));
    EXPECT_TRUE(open.has(Role::Label, "Your Frettle time"));
    // The toggle keeps its role and name while the overlay is the top frame, so the control that
    // opened the help can also close it.
    auto& toggle = open.get(Role::ToggleButton, "Help");
    // Comparing with an engaged optional also fails when the toggle reports no checked state at
    // all.
    EXPECT_EQ(toggle.checked(), std::optional<bool>(true));
    ASSERT_TRUE(toggle.performDefault());
    host.advance(2000);
    auto closed = items();
    EXPECT_EQ(closed.topFrameName(), "Frettle") << closed.listing();
    EXPECT_EQ(closed.get(Role::ToggleButton, "Help").checked(), std::optional<bool>(false));
    EXPECT_FALSE(closed.has(Role::Label, "Add a worry"));
}

TEST_F(HomeAccessibility, ARecordOutlivingTheScreenRunsNothing) {
    bootHome(15, 0);
    auto stale = items();
    int add = stale.find(Role::PushButton, "Add worry");
    // A miss here would make the null check at the end prove nothing, so the test stops unless the
    // button was found.
    ASSERT_GE(add, 0);
    send(AppEvent::NAV_ADD_WORRY);
    host.advance(3000);
    ASSERT_EQ(current(), "AddWorryView");
    // The old reading still has the index, but looking it up gives null once its screen is gone,
    // so a late press finds nothing to run.
    EXPECT_EQ(stale.tree.record(add), nullptr) << "the released screen's button lost its record";
}

struct TimeLeftCase {
    FrettleSignalData data;
    const char* words;
};

// Both times are in seconds. A remaining time of -1 goes with a period that is not running, and
// the fixed 21:30 start makes the period count as set.
FrettleSignalData signal(bool inside, bool started, int until, int remaining) {
    FrettleSignalData d;
    d.frettle = Time(21, 30);
    d.isFrettle = inside;
    d.frettleStarted = started;
    d.timeUntilFrettle = until;
    d.frettleRemaining = remaining;
    return d;
}

TEST(TimeLeftWords, SayTheWaitOrWhatIsLeftRoundedUpToTheMinute) {
    FrettleSignalData unset = signal(false, false, 100, -1);
    // A start of -1:-1 is a period nobody has set. The wait of 100 s would otherwise read "2
    // minutes", so the empty result must come from the missing start.
    unset.frettle = Time(-1, -1);
    // Rounding up comes before the split into hours: 3661 s is just over 61 minutes, so it counts
    // as 62 and reads "1 hour 2 minutes". An exact hour drops its minutes. Inside an unstarted
    // period, or with nothing or less than nothing remaining, there are no words.
    const TimeLeftCase cases[] = {
        {signal(false, false, 7 * 60, -1), "7 minutes until your Frettle time"},
        {signal(false, false, 1, -1), "1 minute until your Frettle time"},
        {signal(false, false, 3600, -1), "1 hour until your Frettle time"},
        {signal(false, false, 2 * 3600 + 5 * 60, -1), "2 hours 5 minutes until your Frettle time"},
        {signal(false, false, 3600 + 61, -1), "1 hour 2 minutes until your Frettle time"},
        {signal(true, false, 0, -1), ""},
        {signal(true, true, 0, 7 * 60), "7 minutes left"},
        {signal(true, true, 0, 59), "1 minute left"},
        {signal(true, true, 0, 0), ""},
        {signal(true, true, 0, -5), ""},
        {unset, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLeftWords::forSignal(c.data), c.words)
            << "until " << c.data.timeUntilFrettle << " remaining " << c.data.frettleRemaining;
}

}  // namespace
}  // namespace frettle::hometest
