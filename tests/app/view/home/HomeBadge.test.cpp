// The Frettle badge on the real home screen, driven by the virtual clock and an injected local
// time: its three states, the ring, the start-time reveal, presses and the snapshot picture.

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <variant>

#include "runtime/display/Graphics.h"
#include "runtime/tween/MotionPreference.h"
#include "tests/app/view/home/HomeScenario.h"

namespace frettle::hometest {
namespace {

using HomeBadge = HomeScenario;

// The value is a fraction of the full ring from 0 to 1, not a number out of a hundred.
double ringPercent(HomeView& view) { return view.stateLocked()->worryRingPercent(); }

// Follows every clock report after the home screen has handled it.
struct ReportLog {
    // The two lists grow together in the handler, so the same index in both is the same report.
    std::vector<std::string> states;
    std::vector<bool> animating;
    // Declared last, so it is destroyed before the lists that the handler writes to by reference.
    rt::Connection connection;
};

TEST_F(HomeBadge, ThePeriodStartingWhileHomeShowsUnlocksWithinASecond) {
    bootHome(15, 0);
    ASSERT_EQ(stateName(), FrettleStateLocked::NAME);
    // The start itself changes nothing on the badge; the state turns with the next clock report,
    // which is why time is advanced well past the 100 ms.
    periodStartsIn(100);
    host.advance(1000);
    EXPECT_EQ(stateName(), FrettleStateUnlocked::NAME);
    // The title swaps while it is faded out, then the animation settles on a picture.
    host.advance(1000);
    EXPECT_EQ(badgeText("title"), "Start Frettle");
    EXPECT_FALSE(badge("lockIcon")->visible());
    EXPECT_FALSE(badge("ring")->visible());
    EXPECT_TRUE(badge("clockIcon")->visible());
    EXPECT_DOUBLE_EQ(badge("clockIcon")->alpha(), 1);
    EXPECT_DOUBLE_EQ(badge("clockIcon")->scaleX(), 1);
    EXPECT_DOUBLE_EQ(badge("greyCircle")->scaleX(), 1.367);
    EXPECT_EQ(badge("greyCircle")->colorTransform(), rt::ColorTransform::tint(0x0072CE, 1));
    EXPECT_NEAR(badge("title")->y(), 78, 1e-9);
    EXPECT_NE(home().cachedContent(), nullptr);
}

// What a part's alpha should be at a moment of an animation: exactly 0, exactly 1, or on its way.
enum class Alpha { Zero, Rising, One };

// The bounds for Rising are strict, so a part that has not begun or has already finished fails.
// That lets one sample show both the order of the parts and that each one takes time.
void expectAlpha(const rt::DisplayObject& item, Alpha expected, const std::string& what) {
    switch (expected) {
        case Alpha::Zero:
            EXPECT_DOUBLE_EQ(item.alpha(), 0) << what;
            break;
        case Alpha::One:
            EXPECT_DOUBLE_EQ(item.alpha(), 1) << what;
            break;
        case Alpha::Rising:
            EXPECT_GT(item.alpha(), 0) << what;
            EXPECT_LT(item.alpha(), 1) << what;
            break;
    }
}

TEST_F(HomeBadge, OnFirstDisplayTheBadgeFillsInPieceByPieceThenTheRing) {
    boot();
    setPeriod(19, 30);
    send(AppEvent::NAV_HOME);
    // Stopping at the change to the locked state makes it time zero for the moments below. The
    // expired() check comes first so that home() is asked for only once a screen has been built.
    advanceUntil(
        [this] { return !built.expired() && home().frettleState() == home().stateLocked(); });
    ASSERT_TRUE(home().stateLocked()->animatingIn());
    struct Moment {
        double atMs;  // from the state change
        Alpha disc, padlock, greyDisc, title;
        bool ringMoving;
    };
    // Each of the first four samples falls while one part is fading in, with those before it
    // finished and those after it untouched. The ring waits for all four.
    const Moment moments[] = {
        {80, Alpha::Rising, Alpha::Zero, Alpha::Zero, Alpha::Zero, false},
        {250, Alpha::One, Alpha::Rising, Alpha::Zero, Alpha::Zero, false},
        {450, Alpha::One, Alpha::One, Alpha::Rising, Alpha::Zero, false},
        {650, Alpha::One, Alpha::One, Alpha::One, Alpha::Rising, false},
        {1100, Alpha::One, Alpha::One, Alpha::One, Alpha::One, true},
    };
    // The ring shows how much of the day's wait has passed. With 21600 s still to go, a quarter of
    // the day, it would be (86400 - 21600) / 86400 = 0.75.
    const double target = (86400.0 - home().timeUntilFrettle()) / 86400.0;
    double elapsed = 0;
    for (const auto& m : moments) {
        // The moments count from the state change but advance() takes a step, so each pass moves
        // by the difference: 80, 170, 200, 200 and 450 ms.
        host.advance(m.atMs - elapsed);
        elapsed = m.atMs;
        const std::string at = " at " + std::to_string(int(m.atMs)) + " ms";
        expectAlpha(*badge("circle.fill"), m.disc, "disc" + at);
        expectAlpha(*badge("lockIcon.shape"), m.padlock, "padlock" + at);
        expectAlpha(*badge("greyCircle.fill"), m.greyDisc, "grey disc" + at);
        expectAlpha(*badge("title.label"), m.title, "title" + at);
        double ring = ringPercent(home());
        if (m.ringMoving) {
            EXPECT_GT(ring, 0) << at;
            EXPECT_LT(ring, target) << at;
        } else {
            EXPECT_EQ(ring, 0) << at;
        }
        EXPECT_EQ(home().cachedContent(), nullptr) << "no picture while it moves" << at;
    }
    host.advance(500);
    EXPECT_FALSE(home().stateLocked()->animatingIn());
    EXPECT_NEAR(ringPercent(home()), target, 1e-3);
    EXPECT_NE(home().cachedContent(), nullptr);
}

TEST_F(HomeBadge, TheUnlockAnimationSwapsThePadlockForTheClock) {
    bootHome(15, 0);
    // Lining up with a report first places the start, 500 ms later, halfway between two reports.
    syncToReport();
    periodStartsIn(500);
    host.advance(1000);
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    // The report came 500 ms after the start; the animation began with it.
    auto timeline = home().stateUnlocked()->timeline();
    ASSERT_NE(timeline, nullptr);
    // Waiting on the timeline's own time, not the clock, lands 0.35 s into the animation however
    // long the report took to come.
    advanceUntil([&] { return timeline->time() >= 0.35; }, 1000);
    EXPECT_FALSE(badge("lockIcon")->visible());
    EXPECT_FALSE(badge("ring")->visible());
    expectAlpha(*badge("clockIcon"), Alpha::Rising, "clock");
    // Caught on its way to the 1.367 it has when unlocked; the colour check below likewise shows
    // that the tint has begun.
    EXPECT_GT(badge("greyCircle")->scaleX(), 1.2);
    EXPECT_NE(badge("greyCircle")->colorTransform(), rt::ColorTransform());
    EXPECT_EQ(badgeText("title"), "Start Frettle");
    // Between fading out and coming back, the title waits up out of sight.
    EXPECT_DOUBLE_EQ(badge("title")->alpha(), 0);
    EXPECT_NEAR(badge("title")->y(), -72, 1e-9);
    EXPECT_EQ(home().cachedContent(), nullptr);
}

TEST_F(HomeBadge, AStartDuringTheLockedEntryWaitsForTheFirstReportAfterIt) {
    boot();
    setPeriod(15, 0);
    send(AppEvent::NAV_HOME);
    advanceUntil(
        [this] { return !built.expired() && home().frettleState() == home().stateLocked(); });
    ASSERT_TRUE(home().stateLocked()->animatingIn());
    // The period begins while the entry is still running, so reports that already say unlocked
    // arrive during the animation.
    periodStartsIn(0);
    ReportLog reports;
    // The handler notes the state and whether the entry is still running at the same instant, so
    // the loop below can tell reports held back from the one that is acted on.
    reports.connection =
        frettle().frettleSignal().connect([this, &reports](const FrettleSignalData&) {
            reports.states.push_back(stateName());
            reports.animating.push_back(home().stateLocked()->animatingIn());
        });
    host.advance(3000);
    ASSERT_GE(reports.states.size(), 2u);
    std::size_t firstAfter = 0;
    // Walks over the reports that came during the entry, each of which must have left the badge
    // locked. It stops at the first one after the animation, and that report has to unlock.
    while (firstAfter < reports.animating.size() && reports.animating[firstAfter]) {
        EXPECT_EQ(reports.states[firstAfter], FrettleStateLocked::NAME) << "report " << firstAfter;
        ++firstAfter;
    }
    // With no report during the entry the loop would check nothing and the test would pass without
    // showing any wait.
    ASSERT_GT(firstAfter, 0u) << "the entry animation should still be running at the first report";
    ASSERT_LT(firstAfter, reports.states.size());
    EXPECT_EQ(reports.states[firstAfter], FrettleStateUnlocked::NAME);
}

TEST_F(HomeBadge, ThePeriodEndingRelocksAndTheRingRefillsOverSevenTenths) {
    boot();
    // The period lasts 300 s from 15:00, so a clock at 15:01 opens the screen inside it and the
    // badge starts out unlocked.
    setPeriod(15, 0, 300);
    setLocalTime(15, 1);
    goHome();
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    ReportLog reports;
    bool relocked = false;
    reports.connection =
        frettle().frettleSignal().connect([this, &relocked](const FrettleSignalData&) {
            if (!relocked && stateName() == FrettleStateLocked::NAME) relocked = true;
        });
    periodEndsIn(0);
    // Steps of 10 ms stop the clock close to the report that relocks, so the times below can be
    // counted from it. After 200 steps, or 2 s, the loop gives up and the assertion fails.
    for (int i = 0; i < 200 && !relocked; ++i) host.advance(10);
    ASSERT_TRUE(relocked);
    reports.connection.disconnect();
    // Tomorrow's period is a day away less the five minutes: the ring's target.
    double target = std::min((86400.0 - home().timeUntilFrettle()) / 86400.0, 0.98);
    EXPECT_EQ(ringPercent(home()), 0);
    EXPECT_TRUE(home().stateLocked()->animatingIn());
    host.advance(700);
    // At 700 ms the ring has hardly left zero, so its refill belongs to the time after the badge's
    // other parts have changed.
    EXPECT_LT(ringPercent(home()), 0.05 * target);
    host.advance(400);
    // The day has only just begun again, so the target is small; halfway the ring is well on
    // its way to it.
    double middle = ringPercent(home());
    EXPECT_GT(middle, 0.3 * target);
    EXPECT_LT(middle, 0.99 * target);
    // This makes 1700 ms since the relock, by when the ring must have arrived and the badge must
    // be a picture again.
    host.advance(600);
    EXPECT_NEAR(ringPercent(home()), target, 1e-3);
    EXPECT_FALSE(home().stateLocked()->animatingIn());
    EXPECT_EQ(badgeText("title"), "Frettle");
    EXPECT_TRUE(badge("lockIcon")->visible());
    EXPECT_DOUBLE_EQ(badge("lockIcon")->scaleX(), 1);
    EXPECT_FALSE(badge("clockIcon")->visible());
    EXPECT_EQ(badge("greyCircle")->colorTransform(), rt::ColorTransform::tint(0x0072CE, 0));
    EXPECT_NE(home().cachedContent(), nullptr);
}

TEST_F(HomeBadge, ComingBackAfterTheReviewStartedFadesInTheUnlockedLookQuickly) {
    boot();
    setPeriod(15, 0);
    setLocalTime(15, 2);
    // Sent before the home screen exists, so the view is built with the review already started and
    // takes the short fade instead of the unlock animation.
    send(AppEvent::START_FRETTLE);
    ASSERT_TRUE(frettle().frettleStarted());
    send(AppEvent::NAV_HOME);
    advanceUntil(
        [this] { return !built.expired() && home().frettleState() == home().stateUnlocked(); });
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    // The title reads "Start Frettle" at once: no title animation.
    EXPECT_EQ(badgeText("title"), "Start Frettle");
    // After 20 ms the sizes and the missing padlock are already final and the alpha alone is still
    // moving.
    host.advance(20);
    EXPECT_DOUBLE_EQ(badge("greyCircle")->scaleX(), 1.367);
    EXPECT_FALSE(badge("lockIcon")->visible());
    EXPECT_LT(badge("circle")->alpha(), 1);
    host.advance(200);
    for (const char* part : {"circle", "title", "clockIcon", "greyCircle"})
        EXPECT_DOUBLE_EQ(badge(part)->alpha(), 1) << part;
    EXPECT_NEAR(badge("title")->y(), 78, 1e-9);
    EXPECT_NE(home().cachedContent(), nullptr);
}

TEST_F(HomeBadge, OneSecondBeforeThePeriodTheRingShowsNinetyEightPercent) {
    bootHome(15, 0);
    syncToReport();
    // The next report comes 1000 ms after the sync and finds 1500 ms left, which counts as 1 whole
    // second. Uncapped, the ring would be 86399 / 86400, as good as closed.
    periodStartsIn(2500);
    host.advance(1000);
    ASSERT_EQ(stateName(), FrettleStateLocked::NAME);
    EXPECT_EQ(home().timeUntilFrettle(), 1);
    EXPECT_DOUBLE_EQ(ringPercent(home()), 0.98);
}

struct PercentCase {
    int timeUntil;
    bool isFrettle;
    double percent;
};

TEST_F(HomeBadge, RingFractionFollowsTheTimeLeftAndNeverClosesWhileLocked) {
    bootHome(15, 0);
    auto& model = frettle();
    // The fraction is (86400 - wait) / 86400, held to 0.98 while locked. A wait of 1728 s is 2% of
    // the day and meets the cap exactly; 1729 s falls just under it and keeps its own value; 1 s
    // is capped. Inside the period the ring is full.
    const PercentCase cases[] = {
        {86400, false, 0},
        {43200, false, 0.5},
        {21600, false, 0.75},
        {1728, false, 0.98},
        {1729, false, 84671.0 / 86400},
        {1, false, 0.98},
        {0, true, 1},
    };
    for (const auto& c : cases) {
        // Starting from the model's own data keeps the other fields real, and dispatching by hand
        // tries each wait without moving the clock.
        FrettleSignalData report = model.frettleSignalData();
        report.isFrettle = false;
        report.timeUntilFrettle = c.timeUntil;
        model.frettleSignal().dispatch(report);
        if (c.isFrettle) {
            // Only the view's copy is read: check the fraction without leaving the locked state.
            report.isFrettle = true;
            // The ready state ignores reports, so the one below cannot unlock the badge. The view
            // is not put back afterwards, which suits this case because it is the last in the
            // table.
            home().setFrettleState(home().stateReady());
            model.frettleSignal().dispatch(report);
            EXPECT_DOUBLE_EQ(home().stateLocked()->calcFrettlePercent(), c.percent);
            continue;
        }
        EXPECT_DOUBLE_EQ(home().stateLocked()->calcFrettlePercent(), c.percent) << c.timeUntil;
    }
}

TEST_F(HomeBadge, TheRingIsSixtyFourStraightYellowSegmentsClockwiseFromTwelve) {
    bootHome(15, 0);
    home().stateLocked()->setWorryRingPercent(0.25);
    auto ring = std::static_pointer_cast<rt::DisplayContainer>(badge("ring"));
    const auto& commands = ring->graphics().commands();
    int lines = 0;
    const rt::Graphics::LineStyle* style = nullptr;
    const rt::Graphics::MoveTo* start = nullptr;
    const rt::Graphics::LineTo* end = nullptr;
    // Each command holds one kind of drawing step, so at most one test matches. The pointers end
    // on the last style, move and line, and they point into the command list, so they are read
    // before the ring is cleared below.
    for (const auto& c : commands) {
        if (auto* s = std::get_if<rt::Graphics::LineStyle>(&c)) style = s;
        if (auto* m = std::get_if<rt::Graphics::MoveTo>(&c)) start = m;
        if (auto* l = std::get_if<rt::Graphics::LineTo>(&c)) {
            ++lines;
            end = l;
        }
    }
    ASSERT_NE(style, nullptr);
    EXPECT_DOUBLE_EQ(style->thickness, 10);
    EXPECT_EQ(style->color, 0xEEEB83u);
    EXPECT_EQ(lines, 64);
    ASSERT_NE(start, nullptr);
    // The y axis runs downwards, so twelve o'clock on a circle of radius 79 is (0, -79), and a
    // quarter turn clockwise ends at (79, 0).
    EXPECT_NEAR(start->x, 0, 1e-9);
    EXPECT_NEAR(start->y, -79, 1e-9);
    // A quarter turn clockwise from twelve o'clock is three o'clock.
    ASSERT_NE(end, nullptr);
    EXPECT_NEAR(end->x, 79, 1e-9);
    EXPECT_NEAR(end->y, 0, 1e-9);

    home().stateLocked()->setWorryRingPercent(0);
    // A ring at zero leaves no commands at all, not even a line style.
    EXPECT_TRUE(ring->graphics().empty());
}

TEST_F(HomeBadge, TheRingMovesOnlyWhenTheTimeLeftCrossesAHundredSecondStep) {
    bootHome(19, 30);
    // The next report sees 50.5 s to go above a step.
    syncToReport();
    int until = home().timeUntilFrettle();
    // Integer division drops to the step below and 50 s is added: a wait of 17423 s becomes 17450
    // s. The extra 1500 ms covers the second until the next report, which then sees 17450.5 s.
    periodStartsIn((until / 100 * 100 + 50) * 1000LL + 1500);
    host.advance(1000);
    auto picture = home().cachedContent();
    double percent = ringPercent(home());
    ASSERT_NE(picture, nullptr);
    // Fifty reports inside the step: the same picture and no redraw.
    host.render();
    // The render just before takes in any change still waiting to be drawn, so the count compared
    // later starts from a settled screen.
    auto drawnBefore = host.renderer().stats().framesRendered;
    // In the same example 17401.5 s are left after this, still above the 17400 step. The 2000 ms
    // further down bring it to 17399.5 s and across.
    host.advance(49000);
    host.render();
    EXPECT_EQ(home().cachedContent(), picture);
    EXPECT_DOUBLE_EQ(ringPercent(home()), percent);
    EXPECT_EQ(host.renderer().stats().framesRendered, drawnBefore);
    // Crossing the step redraws the ring and takes a new picture.
    host.advance(2000);
    EXPECT_NE(home().cachedContent(), picture);
    EXPECT_GT(ringPercent(home()), percent);
    EXPECT_EQ(home().stateLocked()->lastApproxTimeUntil() % 100, 0);
}

TEST_F(HomeBadge, AtRestTheBadgeIsOnePictureInPlaceOfItsChildren) {
    bootHome(15, 0);
    auto clip = home().worryButton()->clip();
    auto picture = home().cachedContent();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(home().cachedContentData(), nullptr);
    EXPECT_EQ(picture->parent(), clip.get());
    for (const auto& child : clip->children()) {
        // The picture is itself a child of the clip, so it is the one child allowed to be visible.
        if (child == picture) continue;
        EXPECT_FALSE(child->visible()) << child->name();
    }
    // Drawn at the screen's own pixel density: as many pixels as the badge covers.
    auto bounds = clip->getBounds(nullptr);
    EXPECT_NEAR(home().cachedContentData()->width(), bounds.width, 1);
    // The picture shows what the live badge showed: the padlock's blue at its centre.
    rt::Point lock = centreOf(*badge("lockIcon"));
    auto withPicture =
        host.render().getPixel32(static_cast<int>(lock.x), static_cast<int>(lock.y) + 8);
    // A press swaps the picture for the live children at once. As the clock does not move before
    // the second render, nothing has been animated away from the compared pixel yet.
    pressBadge();
    EXPECT_EQ(home().cachedContent(), nullptr);
    for (const auto& child : clip->children()) EXPECT_TRUE(child->visible()) << child->name();
    auto live = host.render().getPixel32(static_cast<int>(lock.x), static_cast<int>(lock.y) + 8);
    EXPECT_EQ(withPicture, live);
}

TEST_F(HomeBadge, APressWhenLockedRevealsTheStartTimeAndSettlesBack) {
    bootHome(19, 30);
    heard.clear();
    pressBadge();
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::NOT_FRETTLE), 1);
    const Heard* tapped = last(TrackingEvent::GA_EVENT);
    ASSERT_NE(tapped, nullptr);
    EXPECT_EQ(tapped->what, "Frettle");
    // The value tells the two kinds of press apart: 0 while locked, 1 when the press opens the
    // review.
    EXPECT_EQ(tapped->data->number(TrackingEvent::VALUE), 0);
    EXPECT_EQ(tapped->data->text(TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(badgeText("titleWithFrettle"), "7.30pm");
    EXPECT_TRUE(home().stateLocked()->animatingIn());
    host.advance(1000);
    // The ring has risen by 54 from its resting -41, and the title by the same amount from 78.1 to
    // 24.1. That frees 78.1 for the start time.
    EXPECT_NEAR(badge("ring")->y(), -95, 1e-9);
    EXPECT_NEAR(badge("lockIcon")->y(), -97.2, 1e-9);
    EXPECT_NEAR(badge("circle")->y(), -95.5, 1e-9);
    EXPECT_NEAR(badge("title")->y(), 24.1, 1e-9);
    EXPECT_NEAR(badge("titleWithFrettle")->y(), 78.1, 1e-9);
    EXPECT_DOUBLE_EQ(badge("titleWithFrettle")->alpha(), 1);
    // At 2700 ms in all, the parts are back at rest, and the start time has faded out 14 below the
    // title's place.
    host.advance(1700);
    EXPECT_NEAR(badge("ring")->y(), -41, 1e-9);
    EXPECT_NEAR(badge("greyCircle")->y(), -41, 1e-9);
    EXPECT_NEAR(badge("title")->y(), 78.1, 1e-9);
    EXPECT_NEAR(badge("titleWithFrettle")->y(), 92.1, 1e-9);
    EXPECT_DOUBLE_EQ(badge("titleWithFrettle")->alpha(), 0);
    EXPECT_FALSE(home().stateLocked()->animatingIn());
    EXPECT_NE(home().cachedContent(), nullptr);
    EXPECT_EQ(count(AppEvent::NAV_REVIEW), 0);
}

// The reveal answers the press: reduced motion keeps its two readable seconds, where a
// decorative animation would have jumped to its end.
TEST_F(HomeBadge, WithReducedMotionTheStartTimeStillShowsForItsTwoSeconds) {
    // Stored before the boot so that the setting is in force when the home screen first appears.
    store(Settings::REDUCE_MOTION, std::int64_t{1});
    bootHome(19, 30);
    // Without this check a setting that did not take effect would leave an ordinary reveal, and
    // the rest of the test would pass for the wrong reason.
    ASSERT_TRUE(rt::MotionPreference::reduced());
    pressBadge();
    host.advance(1000);
    EXPECT_TRUE(home().stateLocked()->animatingIn());
    EXPECT_NEAR(badge("titleWithFrettle")->y(), 78.1, 1e-9);
    EXPECT_DOUBLE_EQ(badge("titleWithFrettle")->alpha(), 1);
    EXPECT_NEAR(badge("title")->y(), 24.1, 1e-9);
    host.advance(1700);
    EXPECT_DOUBLE_EQ(badge("titleWithFrettle")->alpha(), 0);
    EXPECT_NEAR(badge("title")->y(), 78.1, 1e-9);
    EXPECT_FALSE(home().stateLocked()->animatingIn());
}

TEST_F(HomeBadge, PressesDuringTheRevealOrTheEntryAreHeardButDoNotRestartIt) {
    boot();
    setPeriod(19, 45);
    send(AppEvent::NAV_HOME);
    advanceUntil(
        [this] { return !built.expired() && home().frettleState() == home().stateLocked(); });
    ASSERT_TRUE(home().stateLocked()->animatingIn());
    // Keeping the timeline itself lets the test compare identity: a restarted animation would show
    // up as a different one.
    auto entry = home().stateLocked()->timeline();
    heard.clear();
    pressBadge();
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::NOT_FRETTLE), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "Frettle"), 1);
    EXPECT_EQ(home().stateLocked()->timeline(), entry);
    // The start time's text is set when a reveal begins, so its absence shows that the press
    // during the entry started none.
    EXPECT_NE(badgeText("titleWithFrettle"), "7.45pm");
    host.advance(2000);

    pressBadge();
    host.advance(1000);
    auto reveal = home().stateLocked()->timeline();
    double titleY = badge("title")->y();
    pressBadge();
    // Nothing has been cleared since the first press, so the three are the one in the entry, the
    // one that began the reveal and the one during it.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::NOT_FRETTLE), 3);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "Frettle"), 3);
    EXPECT_EQ(home().stateLocked()->timeline(), reveal);
    // A reveal begun again would move the title from here; it stays put because the running one is
    // holding its raised position.
    host.advance(16);
    EXPECT_NEAR(badge("title")->y(), titleY, 1e-9);
    // The reveal ends when it would have without the second press.
    host.advance(1700);
    EXPECT_FALSE(home().stateLocked()->animatingIn());
}

struct RevealCase {
    int hours, minutes;
    const char* text;
};

// GoogleTest finds this by the argument's namespace and prints a failing case as its text instead
// of raw bytes.
void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.text; }

class HomeReveal : public HomeScenario, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(HomeReveal, ShowsTheStartOnATwelveHourClock) {
    const auto c = GetParam();
    // The badge has to be locked for a reveal. For 13:05 the clock is set to 9:00, so the start is
    // still ahead that day; the other cases use 14:00, from which 12:40 and 0:15 next come round
    // the following day.
    setLocalTime(c.hours == 13 ? 9 : 14, 0);
    bootHome(c.hours, c.minutes);
    ASSERT_EQ(stateName(), FrettleStateLocked::NAME);
    pressBadge();
    EXPECT_EQ(badgeText("titleWithFrettle"), c.text);
}

// The cases cover the corners of a twelve-hour clock: hour 0 and hour 12 both read 12, with am and
// pm, and 13 becomes 1 with its minutes kept at two digits.
INSTANTIATE_TEST_SUITE_P(
    StartTimes, HomeReveal,
    ::testing::Values(RevealCase{12, 40, "12.40pm"}, RevealCase{0, 15, "12.15am"},
                      RevealCase{13, 5, "1.05pm"}, RevealCase{19, 30, "7.30pm"}),
    [](const auto& info) {
        // Test names may not contain a dot. It sits at index 1 after a one-digit hour and at index
        // 2 otherwise, so "1.05pm" becomes "1_05pm" and "12.40pm" becomes "12_40pm".
        return std::string(info.param.text).replace(info.param.text[1] == '.' ? 1 : 2, 1, "_");
    });

TEST_F(HomeBadge, StartFrettleOpensTheReview) {
    boot();
    setPeriod(15, 0);
    setLocalTime(15, 1);
    goHome();
    ASSERT_EQ(stateName(), FrettleStateUnlocked::NAME);
    heard.clear();
    pressBadge();
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    const Heard* tapped = last(TrackingEvent::GA_EVENT);
    ASSERT_NE(tapped, nullptr);
    // The tracked name stays "Frettle" although the badge now reads "Start Frettle"; the value of
    // 1 marks the difference.
    EXPECT_EQ(tapped->what, "Frettle");
    EXPECT_EQ(tapped->data->number(TrackingEvent::VALUE), 1);
    EXPECT_EQ(count(AppEvent::NAV_REVIEW), 1);
    // The review starts the period's timer, not the badge.
    EXPECT_FALSE(frettle().frettleStarted());
}

TEST_F(HomeBadge, TheReadyStateIsAnEmptyOutlineThatIgnoresReportsAndPresses) {
    boot();
    setPeriod(15, 0);
    // The factory keeps a weak handle to the view it builds, so the test can reach the screen this
    // early without owning it.
    ViewRegistry::add<HomeView>([this](DispatcherPtr d, std::shared_ptr<const EventData> data) {
        auto view = std::make_shared<HomeView>(std::move(d), std::move(data));
        built = view;
        return std::static_pointer_cast<IAppComponent>(view);
    });
    send(AppEvent::NAV_HOME);
    // Long enough for the view to be built, yet short enough to catch it before it leaves the
    // ready state.
    host.advance(10);
    auto view = built.lock();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->frettleState(), view->stateReady());
    auto content = view->worryButton()->clip()->part<rt::DisplayContainer>("content");
    for (const char* part :
         {"circle.fill", "lockIcon.shape", "greyCircle.fill", "title.label", "clockIcon"})
        EXPECT_DOUBLE_EQ(content->part(part)->alpha(), 0) << part;
    // The outline under the ring stays.
    EXPECT_DOUBLE_EQ(content->part("circle.track")->alpha(), 1);
    heard.clear();
    FrettleSignalData report = frettle().frettleSignalData();
    report.isFrettle = true;
    frettle().frettleSignal().dispatch(report);
    // Calls the state's handler directly, so the silence checked below is the state's own answer
    // to a press.
    view->stateReady()->onButton(nullptr);
    EXPECT_EQ(view->frettleState(), view->stateReady());
    EXPECT_TRUE(heard.empty());
    // Gives up the test's own hold on the view before time moves on. The clock never entered the
    // period, as the report above was made by hand, so the badge goes on to locked.
    view.reset();
    host.advance(3000);
    EXPECT_EQ(stateName(), FrettleStateLocked::NAME);
}

}  // namespace
}  // namespace frettle::hometest
