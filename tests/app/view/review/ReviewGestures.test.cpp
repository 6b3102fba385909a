// The review's gestures in the real app, through the headless host's pointer input: tapping a
// page to expand it and back to contract it, taps while the list coasts, the tracking of swipes,
// back where it does nothing, the period running out in every state, and throws that measure
// the same at any rate of pointer moves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "runtime/event/InputEvents.h"
#include "src/controller/PaperAnimationController.h"
#include "src/model/WorryAction.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/tracking/TrackingValue.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/actionlist/ActionListWorryItem.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/review/ReviewStateEmpty.h"
#include "src/view/review/ReviewStateFinished.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewStateListDrag.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

// Shared by every suite below. The getters look the state, page and paper up afresh on each call,
// so they follow an action list that is dropped and made again. What was tracked or sounded is
// read from the events the base scenario has heard since the start, so a count is a running total
// unless a test subtracts an earlier one.
struct ReviewGestures : ReviewScenario {
    ReviewStateItemExpanded& expanded() { return *review().stateItemExpanded(); }
    // Null when the expanded state holds no action list, since casting a null pointer gives null,
    // so tests assert the result before using it. Holding the returned pointer keeps the old list
    // readable after the state has let go of it, which is how released() can still be asked.
    std::shared_ptr<ActionListView> actionList() {
        return std::dynamic_pointer_cast<ActionListView>(expanded().actionListView());
    }
    // A finger on the add-actions button of the action list's worry row.
    void tapAddActions(ActionListView& list) {
        // The worry row is the first child of the list. The assertion leaves only this helper, not
        // the calling test, so a missing row is reported here and the caller carries on.
        auto row = std::dynamic_pointer_cast<ActionListWorryItem>(list.list()->getChildItem(0));
        ASSERT_TRUE(row);
        tapOn(*row->addActionsButton());
    }
    PaperAnimationController& paper(int index) { return *page(index)->paperController(); }
    // The page's sheet is on the page (not replaced by the action list).
    bool sheetOnPage(int index) {
        // The parent is compared first, so the child index is asked for only when the sheet really
        // is a child of this page. It must also be the bottom child: a sheet put back above the
        // page's other children would fail.
        return paper(index).asset()->parent() == page(index).get() &&
               page(index)->getChildIndex(paper(index).asset().get()) == 0;
    }
    // Reads the latest event of that name, so after a second entry to a screen it describes the
    // second one. Without such an event it gives "(none)", which makes a comparison fail with a
    // readable message instead of a crash.
    std::string flurryParam(const std::string& name, const std::string& param) {
        const auto* e = last(TrackingEvent::FLURRY_EVENT, name);
        if (!e) return "(none)";
        return trackingText(e->data->get<TrackingParams>(TrackingEvent::PARAMS).at(param));
    }
    // A Google Analytics event is matched by its label, which is kept as the event's name, and by
    // category and action in its data. All events since the start are counted.
    int gaEvents(const std::string& category, const std::string& action, const std::string& label) {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == TrackingEvent::GA_EVENT && h.what == label &&
                h.data->text(TrackingEvent::CATEGORY) == category &&
                h.data->text(TrackingEvent::ACTION) == action)
                ++n;
        return n;
    }
    // The category tells which state was current when the button or key was tracked, so the same
    // "Back" label can be told apart between the expanded and the open page.
    std::string categoryOf(const std::string& label) {
        const auto* e = last(TrackingEvent::GA_EVENT, label);
        return e ? e->data->text(TrackingEvent::CATEGORY) : "(none)";
    }
    // Taps the centred page and lets it grow.
    void expandCentredPage() {
        // The index is taken before the tap, as the tapped point is worked out from the page that
        // is centred at that moment.
        int index = review().worryIndex();
        rt::Point p = sheetOf(index);
        host.tap(p.x, p.y);
        // Longer than the growth, so the interface must be unlocked again afterwards. Failed
        // assertions here end only the helper, and the calling test goes on.
        host.advance(600);
        ASSERT_EQ(stateName(), ReviewStateItemExpanded::NAME);
        ASSERT_TRUE(uiEnabled());
    }
    // Time on the host's clock, which the tests move with advance(). Dividing by 1000.0 keeps the
    // fraction, so frame lengths are not cut to whole milliseconds.
    double nowMs() { return host.clock().monotonicMicros() / 1000.0; }
    // A review of one worry, its page grown and its action list up.
    std::shared_ptr<ActionListView> openOneWorryExpanded() {
        // The worry is added before the review opens, so that there is a page to tap. The result
        // is null if the page did not expand, so callers must assert it.
        boot();
        addWorry("Exams next week");
        openReview();
        expandCentredPage();
        return actionList();
    }
};

TEST_F(ReviewGestures, ATapGrowsThePageWithTheInterfaceLockedAndBackShrinksItAgain) {
    boot();
    // The second argument is the worry's tapped count; it comes back as "2" in the TAPPED_COUNT
    // parameter checked below.
    addWorry("Exams next week", 2);
    openReview();
    ASSERT_EQ(stateName(), ReviewStateItemOpen::NAME);
    rt::Point p = sheetOf(0);
    host.tap(p.x, p.y);
    // Sound and tracking are checked before any time passes: they belong to the tap itself and do
    // not wait for a frame or for the growth.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::EXPAND_WORRY), 1);
    EXPECT_EQ(gaEvents("Frettle", "View", "Worry"), 1);
    host.advance(FRAME_MS * 2);
    ASSERT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    EXPECT_FALSE(uiEnabled());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN), 1);
    const std::string opened = FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN;
    EXPECT_EQ(flurryParam(opened, "WORRY_ID"), *page(0)->worry()->id());
    EXPECT_EQ(flurryParam(opened, "TAPPED_COUNT"), "2");
    EXPECT_EQ(flurryParam(opened, "ACTIONS_COUNT"), "0");
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_EXPANDED_SCREEN), 1);

    // Back, by key or button, is ignored while the page grows.
    host.advance(200);
    host.key(rt::Keys::BACK);
    pressBack();
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    // Strictly between 0 and 1, which proves that both back presses above landed in the middle of
    // the growth and not before or after it.
    EXPECT_GT(paper(0).expandedness(), 0);
    EXPECT_LT(paper(0).expandedness(), 1);

    // Together with the 200 ms above and the first two frames this makes a little over 550 ms
    // since the tap, by which time the growth must be complete.
    host.advance(350);
    EXPECT_TRUE(uiEnabled());
    EXPECT_DOUBLE_EQ(paper(0).expandedness(), 1);
    EXPECT_TRUE(page(0)->addActionsButton()->visible());
    // The counter would stand on the grown sheet's first line.
    EXPECT_FALSE(part("pageCount")->visible());

    // Opening the page may have tracked this screen already, so the return to it is checked as one
    // more than the count taken here.
    int frettleScreens = count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_SCREEN);
    host.key(rt::Keys::BACK);
    EXPECT_EQ(categoryOf("Back"), "Frettle Expanded");
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    // Part of the way through shrinking. With the 350 ms further down it makes 600 ms, enough for
    // the whole way back.
    host.advance(250);
    // Still expanded while it shrinks; open once it has.
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    EXPECT_LT(paper(0).expandedness(), 1);
    host.advance(350);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_DOUBLE_EQ(paper(0).openedness(), 1);
    EXPECT_DOUBLE_EQ(paper(0).expandedness(), 0);
    EXPECT_FALSE(page(0)->addActionsButton()->visible());
    EXPECT_TRUE(part("pageCount")->visible());
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_SCREEN),
              frettleScreens + 1);
    // And back now closes the review.
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

TEST_F(ReviewGestures, TheActionListTakesTheSheetsPlaceWhenFullyGrownAndGivesItBackAsItShrinks) {
    boot();
    addWorry("Exams next week");
    addWorry("The car makes a noise");
    openReview();
    rt::Point p = sheetOf(0);
    host.tap(p.x, p.y);
    // Short of the full growth, so the list already exists but must not have replaced the sheet
    // yet.
    host.advance(250);
    // Made hidden at once, directly above the pages; the sheet grows on its page.
    auto list = actionList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->worry()->id(), page(0)->worry()->id());
    EXPECT_EQ(review().asset()->getChildIndex(list->view().get()),
              review().asset()->getChildIndex(review().worriesListView().get()) + 1);
    EXPECT_FALSE(list->view()->visible());
    EXPECT_FALSE(expanded().actionListShowing());
    EXPECT_TRUE(sheetOnPage(0));

    host.advance(300);
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_TRUE(list->view()->visible());
    // The sheet is taken off the page altogether, not merely hidden, so the paper and the list are
    // never both on show. The page's children also stop taking pointer input while the list stands
    // over them.
    EXPECT_EQ(paper(0).asset()->parent(), nullptr);
    EXPECT_FALSE(page(0)->mouseChildren());

    // The list's own add-actions button opens the add-action screen; coming back runs the
    // whole entry again, with the same list.
    tapAddActions(*list);
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ADD_ACTION_SCREEN), 1);
    EXPECT_TRUE(list->view()->visible());
    host.advance(2000);
    ASSERT_EQ(current(), "AddActionView");
    currentAs<AddActionStandIn>()->closeWith("back");
    EXPECT_EQ(categoryOf("back"), "Frettle Add Action");
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    // Coming back locks the interface and tracks the opened screen a second time, exactly as a tap
    // does, although the page already looks grown.
    EXPECT_FALSE(uiEnabled());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN), 2);
    // The growth starts from the grown look: the list stays up all through it.
    host.advance(250);
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_TRUE(list->view()->visible());
    host.advance(350);
    EXPECT_TRUE(uiEnabled());
    // Compares pointers: the second entry must reuse the list it finds and not build another over
    // it.
    EXPECT_EQ(actionList(), list);
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_FALSE(list->released());

    // Back: on the first frame below full size the list goes and the sheet returns.
    host.key(rt::Keys::BACK);
    // Two frames are enough for the expandedness to fall below 1, and that drop, not the end of
    // the shrinking, is what swaps list and sheet.
    host.advance(FRAME_MS * 2);
    // The local pointer keeps the old list alive so that its release can be seen, while the state
    // itself already holds none.
    EXPECT_TRUE(list->released());
    EXPECT_EQ(expanded().actionListView(), nullptr);
    EXPECT_FALSE(expanded().actionListShowing());
    EXPECT_TRUE(sheetOnPage(0));
    host.advance(600);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_TRUE(sheetOnPage(0));

    // Growing again makes a new list.
    expandCentredPage();
    ASSERT_TRUE(actionList());
    EXPECT_FALSE(actionList()->released());
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_TRUE(actionList()->view()->visible());
}

TEST_F(ReviewGestures, TimeUpWhileAddingAnActionKeepsTheListUntilTheFinishedPanelFollows) {
    auto list = openOneWorryExpanded();
    ASSERT_TRUE(list);
    tapAddActions(*list);
    host.advance(2000);
    ASSERT_EQ(current(), "AddActionView");
    // A further 900 s is enough to use up the whole period. The finished flag is set at once, but
    // the state stays with the add-action screen, so the user is not thrown out of it and the list
    // underneath must survive.
    host.advance(900 * 1000);
    ASSERT_TRUE(review().frettleFinished());
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    EXPECT_FALSE(list->released());
    // Closing normally leads back to the expanded page, as in the test above. With the period over
    // it must lead to the finished panel instead, which makes this the moment to drop the list.
    currentAs<AddActionStandIn>()->closeWith("OK");
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    // Not left behind the finished panel: the list goes and the sheet is back on its page.
    EXPECT_TRUE(list->released());
    EXPECT_FALSE(expanded().actionListShowing());
    EXPECT_TRUE(sheetOnPage(0));
    EXPECT_TRUE(uiEnabled());
    host.advance(2000);
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
}

struct HelpOverExpanded {
    const char* name;
    bool timeRunsOut;  // while the help is up; otherwise the help is closed with back
};

// Lets the test framework print the case by its name; without it a failure would show the raw
// bytes of the struct. The other parameter structs below do the same.
void PrintTo(const HelpOverExpanded& c, std::ostream* os) { *os << c.name; }

struct ReviewHelpOverExpanded : ReviewGestures, ::testing::WithParamInterface<HelpOverExpanded> {};

TEST_P(ReviewHelpOverExpanded, TheActionListWaitsUnderTheHelpForTheWayBack) {
    const HelpOverExpanded& c = GetParam();
    auto list = openOneWorryExpanded();
    ASSERT_TRUE(list);
    auto* help = dynamic_cast<ReviewHelpView*>(review().helpView().get());
    ASSERT_TRUE(help);
    tapOn(*help->toggleButton());
    EXPECT_EQ(stateName(), ReviewStateHelp::NAME);
    // The help remembers the state it covered, which is where closing it leads. The pointer is
    // cleared again once the help has gone, as checked below.
    EXPECT_EQ(review().stateHelp()->oldState(), review().stateItemExpanded());
    host.advance(1500);
    ASSERT_TRUE(help->showing());
    ASSERT_TRUE(uiEnabled());
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_TRUE(list->view()->visible());
    // Taken while the help is up, so that entering the expanded page again shows as exactly one
    // more.
    int opened = count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN);
    if (c.timeRunsOut) {
        // Time keeps running under the help, so this alone must bring the finished panel, with no
        // back press, and clear away the list the help was covering.
        host.advance(901 * 1000);
        EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
        EXPECT_TRUE(list->released());
        EXPECT_FALSE(expanded().actionListShowing());
        EXPECT_TRUE(sheetOnPage(0));
        EXPECT_TRUE(uiEnabled());
        return;
    }
    // Back closes the overlay; once it has gone the expanded worry is entered again.
    host.key(rt::Keys::BACK);
    // Goes frame by frame and stops on the first frame after the help, because the interface is
    // locked only while the entry runs; one long advance could skip past that. The 5 s limit keeps
    // the loop finite if the help never closes.
    for (double since = nowMs(); stateName() == ReviewStateHelp::NAME && nowMs() - since < 5000;)
        host.advance(FRAME_MS);
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    EXPECT_EQ(review().stateHelp()->oldState(), nullptr);
    EXPECT_EQ(count(AppEvent::FRETTLE_HELP_VIEWED), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN),
              opened + 1);
    EXPECT_FALSE(uiEnabled());
    host.advance(600);
    EXPECT_TRUE(uiEnabled());
    EXPECT_EQ(actionList(), list);
    EXPECT_FALSE(list->released());
    EXPECT_TRUE(expanded().actionListShowing());
    EXPECT_FALSE(part("pageCount")->visible());
}

// The generator turns each case's name into the last part of the test name, so the names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Then, ReviewHelpOverExpanded,
                         ::testing::Values(HelpOverExpanded{"BackClosesIt", false},
                                           HelpOverExpanded{"TimeRunsOut", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewGestures, AnActionAddedWhileTheSheetShrinksBringsBackAnActionList) {
    boot();
    addWorry("Exams next week");
    openReview();
    expandCentredPage();
    host.key(rt::Keys::BACK);
    host.advance(FRAME_MS * 2);
    // Precondition: the old list is already gone, so any list found after the event was made by
    // the event.
    ASSERT_EQ(expanded().actionListView(), nullptr);
    auto action = std::make_shared<WorryAction>();
    action->setText("Read the first chapter again");
    action->timeStamp();
    // Adding an action to the worry on show needs a list to hold it, so a new one is made even
    // though the sheet is shrinking. It stays hidden, since the sheet is below full size and back
    // on its page.
    send(AppEvent::ADD_ACTION, EventData{{"worry", page(0)->worry()}, {"action", action}});
    auto list = actionList();
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->view()->visible());
    // Shrunk and open: it goes with the expanded worry.
    host.advance(600);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_TRUE(list->released());
    EXPECT_EQ(expanded().actionListView(), nullptr);
}

TEST_F(ReviewGestures, ATapOnABallWhileTheListCoastsSoundsButExpandsNothing) {
    boot();
    addWorry("First", 3);
    addWorry("Second", 2);
    addWorry("Third", 1);
    openReview();
    paper(1).saveUnscrunchRestoreFrame();
    // The second page is balled up directly, without a pinch, after its unscrunched frame has been
    // saved. Only this page changes; the one the flick starts from stays open.
    paper(1).setScrunchedness(1);
    ASSERT_TRUE(page(1)->isScrunched());
    double width = screenWidth();
    flick(onPage(), -0.35 * width, 6);
    host.advance(FRAME_MS * 3);
    ASSERT_TRUE(review().worriesListView()->throwing());
    // More than half way to the second page, with the list still moving, so its ball is on screen
    // and can be tapped while coasting.
    ASSERT_GT(review().worriesListView()->scrollIndexFloat(), 0.5);
    rt::Point ball = sheetOf(1);
    ASSERT_LT(ball.x, width);
    host.tap(ball.x, ball.y);
    // The tap sounds and is tracked just like one on an open page. Only the expansion is left out,
    // which the missing opened-screen event and the missing action list confirm.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::EXPAND_WORRY), 1);
    EXPECT_EQ(gaEvents("Frettle", "View", "Worry"), 1);
    host.advance(1000);
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    // The throw still settles exactly on the second page, so the tap has not stopped the list
    // between two pages.
    EXPECT_NEAR(review().worriesListView()->scrollIndexFloat(), 1, 1e-9);
    EXPECT_TRUE(page(1)->isScrunched());
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_OPENED_SCREEN), 0);
    EXPECT_EQ(expanded().actionListView(), nullptr);
}

struct NeighbourTap {
    const char* name;
    int tapped;          // the page tapped
    // With 0.0 the waiting loop ends at once, since the flick has already moved the list past that
    // index, and the tap comes straight after the finger lifts.
    double passedIndex;  // tapped once the coasting list has passed this index
};

void PrintTo(const NeighbourTap& c, std::ostream* os) { *os << c.name; }

struct ReviewNeighbourTap : ReviewGestures, ::testing::WithParamInterface<NeighbourTap> {};

TEST_P(ReviewNeighbourTap, ATapOnAPageWhileTheListCoastsCentresItThenExpandsIt) {
    const NeighbourTap& c = GetParam();
    boot();
    addWorry("First", 3);
    addWorry("Second", 2);
    addWorry("Third", 1);
    openReview();
    const auto& list = review().worriesListView();
    flick(onPage(), -0.3 * screenWidth(), 6);
    while (list->throwing() && list->scrollIndexFloat() < c.passedIndex) host.advance(FRAME_MS);
    // If the list had come to rest, the tap would be an ordinary one on a still page and the case
    // would prove nothing about coasting.
    ASSERT_TRUE(list->throwing());
    double from = list->scrollIndexFloat();
    rt::Point p = sheetOf(c.tapped);
    ASSERT_GT(p.x, 0);
    ASSERT_LT(p.x, screenWidth());
    double tappedAt = nowMs();
    host.tap(p.x, p.y);
    EXPECT_EQ(stateName(), ReviewStateListDrag::NAME);
    EXPECT_TRUE(review().stateListDrag()->centring());
    while (stateName() == ReviewStateListDrag::NAME && nowMs() - tappedAt < 1000)
        host.advance(FRAME_MS);
    double took = nowMs() - tappedAt;
    // Centring takes two seconds per page of distance, at most half a second. From 0.9 to page 1
    // that is 2 * 0.1 = 0.2 s, or 200 ms; from 0.55 it would be 0.9 s and is cut to 500 ms.
    double expected = std::min(2 * std::abs(from - c.tapped), 0.5) * 1000;
    // The loop looks at the state once a frame, so the measured time can be late by a frame; two
    // are allowed.
    EXPECT_NEAR(took, expected, 2 * FRAME_MS);
    EXPECT_LE(took, 500 + 2 * FRAME_MS);
    EXPECT_EQ(stateName(), ReviewStateItemExpanded::NAME);
    EXPECT_DOUBLE_EQ(list->scrollIndexFloat(), c.tapped);
    EXPECT_EQ(expanded().item(), page(c.tapped));
    host.advance(600);
    EXPECT_DOUBLE_EQ(paper(c.tapped).expandedness(), 1);
    EXPECT_TRUE(uiEnabled());
}

// The far case starts early enough to reach the half-second limit; from 0.85 at most 0.15 of a
// page is left, so it takes no more than 300 ms and tests the part that depends on distance.
INSTANTIATE_TEST_SUITE_P(Pages, ReviewNeighbourTap,
                         ::testing::Values(NeighbourTap{"TheOneBeingLeft", 0, 0.0},
                                           NeighbourTap{"TheOneBeingReachedFarOff", 1, 0.55},
                                           NeighbourTap{"TheOneBeingReachedNearlyThere", 1, 0.85}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewGestures, AThrowTracksTheWorryItEndsOnUnlessItWasTheLastTracked) {
    boot();
    addWorry("First", 3);
    addWorry("Second", 2);
    openReview();
    const std::string item = FlurryTrackingId::FRETTLE_ITEM_SCREEN;
    // Opening the screen tracks the first worry once. That does not count as tracked by a throw,
    // which is why the first step below, ending on the same worry, still expects one new event.
    ASSERT_EQ(count(TrackingEvent::FLURRY_EVENT, item), 1);
    double width = screenWidth();
    // The steps run in order on one review and each relies on where the one before ended. A
    // negative dx drags left, towards the next page; 0.6 of the width is enough to change page,
    // 0.2 at this pace is not.
    struct Step {
        const char* name;
        double dx;
        int endsOn;
        int newlyTracked;
    } steps[] = {
        {"the first throw, back onto the worry shown", 0.2 * width, 0, 1},
        {"again onto the same worry", -0.2 * width, 0, 0},
        {"on to the next worry", -0.6 * width, 1, 1},
        {"back to the first", 0.6 * width, 0, 1},
        {"and onto it once more", 0.1 * width, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        int before = count(TrackingEvent::FLURRY_EVENT, item);
        int gaBefore = count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_SCREEN);
        drag(onPage(), s.dx, 0, 5, 5);
        host.advance(1000);
        EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
        EXPECT_EQ(review().worryIndex(), s.endsOn);
        EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, item) - before, s.newlyTracked);
        EXPECT_EQ(
            count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_SCREEN) - gaBefore,
            s.newlyTracked);
        EXPECT_EQ(flurryParam(item, "WORRY_ID"), *page(s.endsOn)->worry()->id());
        // The drag state keeps the id of the worry last tracked after a throw; comparing with it
        // is what keeps repeated throws onto one worry silent.
        EXPECT_EQ(review().stateListDrag()->lastTrackedItemId(), page(s.endsOn)->worry()->id());
    }
}

TEST_F(ReviewGestures, BackDoesNothingWhileTheListIsDraggedOrCoasts) {
    boot();
    addWorry("First", 3);
    addWorry("Second", 2);
    openReview();
    rt::Point from = onPage();
    double width = screenWidth();
    host.press(from.x, from.y);
    // Six moves of 5% of the width bring the finger 30% to the left. It stays down, so the first
    // back press meets a list that is being dragged.
    for (int i = 1; i <= 6; ++i) {
        host.advance(FRAME_MS);
        host.move(from.x - 0.05 * width * i, from.y);
    }
    ASSERT_EQ(stateName(), ReviewStateListDrag::NAME);
    host.key(rt::Keys::BACK);
    EXPECT_EQ(stateName(), ReviewStateListDrag::NAME);
    // Let go where the last move left it, so the speed of the moves carries the list on to the
    // second page, and the next back presses meet it coasting.
    host.release(from.x - 0.3 * width, from.y);
    ASSERT_TRUE(review().worriesListView()->throwing());
    host.key(rt::Keys::BACK);
    pressBack();
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    EXPECT_EQ(stateName(), ReviewStateListDrag::NAME);
    host.advance(2000);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(review().worryIndex(), 1);
    // The same key works again once the list rests, so the earlier presses were ignored because of
    // the movement and were not simply lost.
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

// The parameter is true to begin from an expanded page and false to begin from a finger on the
// list.
struct ReviewPinchBegins : ReviewGestures, ::testing::WithParamInterface<bool> {};

TEST_P(ReviewPinchBegins, APinchThatBeginsWhileDraggingOrExpandedHandsOverToPinching) {
    bool fromExpanded = GetParam();
    boot();
    addWorry("First", 3);
    openReview();
    rt::Point p = onPage();
    if (fromExpanded) {
        expandCentredPage();
    } else {
        // Pressing is enough to enter the drag state; the finger does not have to move first.
        host.press(p.x, p.y);
        host.advance(FRAME_MS);
        ASSERT_EQ(stateName(), ReviewStateListDrag::NAME);
    }
    // An update or an end without a beginning is no pinch.
    host.pinchUpdate(0.9);
    host.pinchEnd();
    EXPECT_NE(stateName(), ReviewStateItemPinching::NAME);
    host.pinchBegin(p.x, p.y);
    EXPECT_EQ(stateName(), ReviewStateItemPinching::NAME);
    // The pinch works on the sheet, so the action list must have given its place back by the time
    // pinching begins.
    if (fromExpanded) {
        EXPECT_FALSE(expanded().actionListShowing());
    }
}

INSTANTIATE_TEST_SUITE_P(From, ReviewPinchBegins, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "Expanded" : "ListDrag");
                         });

struct TimeUp {
    const char* name;
    int worries;
    // From just after the second-last tick; done well before the last one, 1 s later.
    std::function<void(ReviewGestures&)> arrange;
    std::string stateBefore;
    // What holds just before the last tick.
    std::function<bool(ReviewGestures&)> holds;
    // True when arrange leaves the finger pressed; the test then lifts it after the finished panel
    // has come, to see that a late release changes nothing.
    bool fingerDown = false;
};

void PrintTo(const TimeUp& c, std::ostream* os) { *os << c.name; }

struct ReviewTimeUp : ReviewGestures, ::testing::WithParamInterface<TimeUp> {};

TEST_P(ReviewTimeUp, TheFinishedPanelComesAndNothingLateTakesItAway) {
    const TimeUp& c = GetParam();
    boot();
    // Tapped counts go down from 2, so two worries get 2 and 1. With none the loop does nothing
    // and the review opens in its empty state.
    for (int i = 0; i < c.worries; ++i) addWorry("Worry " + std::to_string(i), 2 - i);
    openReview();
    runToLastSecond();
    double start = nowMs();
    c.arrange(*this);
    // The arrangement has to fit before the last tick, otherwise the period would end during it
    // and the case would test something else.
    ASSERT_LT(nowMs() - start, 990);
    // Fills up to 990 ms after the start, whatever the arrangement used: after 700 ms it advances
    // 290. The loop further down then goes 1 ms at a time, so the checks after it see the very
    // moment the period ends.
    host.advance(start + 990 - nowMs());
    ASSERT_FALSE(review().frettleFinished());
    EXPECT_EQ(stateName(), c.stateBefore);
    EXPECT_TRUE(c.holds(*this));
    while (!review().frettleFinished() && nowMs() - start < 1100) host.advance(1);
    ASSERT_TRUE(review().frettleFinished());
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    // A growing page has the interface locked at this point, so the finished panel must unlock it
    // itself and not wait for the growth to end.
    EXPECT_TRUE(uiEnabled());
    EXPECT_FALSE(expanded().actionListShowing());
    // Whatever was under way ends without taking the finished panel away.
    if (c.fingerDown) host.release(0, 0);
    // Long enough for a throw, a centring, a growth or a shrinking begun before the end to run
    // out, so that whatever they do on ending has happened before the panel is checked again.
    host.advance(2000);
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    EXPECT_TRUE(part("finished")->visible());
    EXPECT_DOUBLE_EQ(part("finished")->alpha(), 1);
    // Exactly one sound in all: movements that end late must not enter the finished state a second
    // time.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::FINISH_FRETTLE), 1);
    EXPECT_EQ(expanded().actionListView(), nullptr);
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

// For cases where the name of the state says all that has to hold before the last tick.
bool timeUpAlways(ReviewGestures&) { return true; }
void timeUpNothing(ReviewGestures&) {}

INSTANTIATE_TEST_SUITE_P(
    During, ReviewTimeUp,
    ::testing::Values(
        TimeUp{"AnOpenPage", 2, timeUpNothing, ReviewStateItemOpen::NAME, timeUpAlways},
        TimeUp{"AFingerDraggingTheList", 2,
               [](ReviewGestures& t) {
                   rt::Point p = t.onPage();
                   t.host.press(p.x, p.y);
                   // Six moves of 3% of the width, 18% in all, with no release afterwards, so the
                   // drag is still going on when time runs out.
                   for (int i = 1; i <= 6; ++i) {
                       t.host.advance(ReviewGestures::FRAME_MS);
                       t.host.move(p.x - 0.03 * t.screenWidth() * i, p.y);
                   }
               },
               ReviewStateListDrag::NAME, timeUpAlways, true},
        TimeUp{"TheListCoasting", 2,
               [](ReviewGestures& t) {
                   // The throw must start late enough to be still coasting 990 ms after the start,
                   // which the last function of the case confirms.
                   t.host.advance(800);
                   t.flick(t.onPage(), -0.35 * t.screenWidth(), 6);
               },
               ReviewStateListDrag::NAME,
               [](ReviewGestures& t) { return t.review().worriesListView()->throwing(); }},
        TimeUp{"ATappedPageBeingCentred", 2,
               [](ReviewGestures& t) {
                   t.host.advance(600);
                   t.flick(t.onPage(), -0.3 * t.screenWidth(), 6);
                   const auto& list = t.review().worriesListView();
                   // Tapping at about 0.6 leaves 0.4 of a page, which would take 0.8 s and is cut
                   // to the full half second, so the centring that starts after 600 ms is still
                   // running at 990.
                   while (list->throwing() && list->scrollIndexFloat() < 0.6)
                       t.host.advance(ReviewGestures::FRAME_MS);
                   rt::Point p = t.sheetOf(1);
                   t.host.tap(p.x, p.y);
               },
               ReviewStateListDrag::NAME,
               [](ReviewGestures& t) { return t.review().stateListDrag()->centring(); }},
        TimeUp{"APageGrowing", 2,
               [](ReviewGestures& t) {
                   // Leaves at most 290 ms of growth before the check, less than it needs, so the
                   // interface is still locked.
                   t.host.advance(700);
                   rt::Point p = t.sheetOf(0);
                   t.host.tap(p.x, p.y);
               },
               ReviewStateItemExpanded::NAME, [](ReviewGestures& t) { return !t.uiEnabled(); }},
        TimeUp{"AnExpandedPageWithItsActionList", 2,
               [](ReviewGestures& t) { t.expandCentredPage(); }, ReviewStateItemExpanded::NAME,
               [](ReviewGestures& t) { return t.expanded().actionListShowing(); }},
        TimeUp{"APageShrinking", 2,
               [](ReviewGestures& t) {
                   // Growing takes 600 ms here and the wait another 100, so back comes at 700 ms
                   // and the page is still on its way down at 990.
                   t.expandCentredPage();
                   t.host.advance(100);
                   t.host.key(rt::Keys::BACK);
               },
               ReviewStateItemExpanded::NAME,
               [](ReviewGestures& t) { return t.paper(0).expandedness() < 1; }},
        TimeUp{"NoWorries", 0, timeUpNothing, ReviewStateEmpty::NAME, timeUpAlways}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewGestures, TheSameFlickThrowsTheSameAtAnyRateOfPointerMoves) {
    boot();
    addWorry("First", 3);
    addWorry("Second", 2);
    openReview();
    const auto& list = review().worriesListView();
    double width = screenWidth();
    std::vector<double> shortlyAfter;
    for (int movesPerFrame : {1, 2, 4}) {
        SCOPED_TRACE(movesPerFrame);
        // Each round must start from the same place, or the scroll positions compared at the end
        // would differ for that reason alone.
        ASSERT_DOUBLE_EQ(list->scroll(), 0);
        // A fifth of a page, quick enough to carry on to the next page.
        flick(onPage(), -0.2 * width, 6, movesPerFrame);
        // Sampled while the list still coasts. The page it ends on is the same for a wide range of
        // speeds, so only a position on the way shows whether the measured speed depends on the
        // number of moves.
        host.advance(FRAME_MS * 3);
        shortlyAfter.push_back(list->scroll());
        host.advance(2000);
        EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
        EXPECT_EQ(review().worryIndex(), 1);
        // Back to the first page, let go at rest.
        drag(onPage(), 0.6 * width, 0, 5, 5);
        host.advance(1000);
        ASSERT_EQ(review().worryIndex(), 0);
    }
    // The rounds with two and four moves per frame are compared with the round of one move, to
    // within half a unit of scroll.
    EXPECT_NEAR(shortlyAfter[1], shortlyAfter[0], 0.5);
    EXPECT_NEAR(shortlyAfter[2], shortlyAfter[0], 0.5);
}

TEST_F(ReviewGestures, TheExpandedStateCannotBeEnteredWithoutAPage) {
    boot();
    openReview();
    ASSERT_EQ(stateName(), ReviewStateEmpty::NAME);
    try {
        // With no worries there is no page to hand to the expanded state. The refusal comes as an
        // exception out of the call itself, so no time has to pass.
        review().setReviewState(review().stateItemExpanded());
        FAIL() << "entered without a page";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cannot enter expanded state without item");
    }
    // The refusal must come before anything is changed: the empty state stays current, and the
    // interface is not left locked by an entry that never finished.
    EXPECT_EQ(stateName(), ReviewStateEmpty::NAME);
    EXPECT_TRUE(uiEnabled());
}

}  // namespace
}  // namespace frettle::reviewtest
