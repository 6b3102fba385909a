// The review screen in the real app: how it opens, the pages and their counter under real
// drags, the worry pages' text and badge, the period clock, the panels that end the review, and
// closing.

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/display/Graphics.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/tracking/TrackingValue.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/review/ReviewStateEmpty.h"
#include "src/view/review/ReviewStateFinished.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateListDrag.h"
#include "tests/app/view/review/ReviewScenario.h"
#include "tests/support/PixelTesting.h"
#include "tests/support/TextFitLoops.h"

namespace frettle::reviewtest {
namespace {

using ReviewOpening = ReviewScenario;
using ReviewPages = ReviewScenario;
using ReviewClock = ReviewScenario;
using ReviewEnding = ReviewScenario;

// Runs the review screen inside the whole app and judges it by its state name, its visible parts
// and the events and sounds recorded on the way. The four suite names are aliases of one scenario
// class, so they only group the tests and share all helpers. Each test boots first, then adds its
// worries, then opens the review, and after that moves time on with host.advance, since opening,
// settling and the period clock all need time to pass. Events are counted from the start of the
// test, so an expected count of 1 also proves that nothing was sent twice.
TEST_F(ReviewOpening, StartFrettleOnHomeOpensTheReviewAndStartsThePeriodOnceDisplayed) {
    boot();
    addWorry("The car makes a noise", 2);
    send(AppEvent::NAV_HOME);
    host.advance(3000);
    ASSERT_EQ(current(), "HomeView");
    auto* home = currentAs<HomeView>();
    tapOn(*home->worryButton()->asset());
    // Built, but not yet displayed: the period waits.
    host.advance(100);
    // The screen must already exist here; without this check the zero below would also pass if the
    // tap had opened nothing.
    ASSERT_FALSE(built.expired());
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0);
    host.advance(2000);
    ASSERT_EQ(current(), "ReviewView");
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    EXPECT_TRUE(frettle().frettleStarted());
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_TRUE(review().worriesListView()->visible());
    EXPECT_TRUE(part("pageCount")->visible());
    EXPECT_EQ(pageCount(), "1/1");
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_ITEM_SCREEN), 1);
    // The lookup gives a pointer that is tested before use, so a missing event ends the test here
    // instead of crashing on the next line.
    const auto* item = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN);
    ASSERT_TRUE(item);
    const auto& params = item->data->get<TrackingParams>(TrackingEvent::PARAMS);
    EXPECT_EQ(trackingText(params.at("STATE")), "ACTIVE");
    // This is the 2 given to addWorry above, which arrives in tracking as text and not as a
    // number.
    EXPECT_EQ(trackingText(params.at("TAPPED_COUNT")), "2");
}

TEST_F(ReviewOpening, WithNoWorriesTheEmptyPanelShowsAtOnceWithoutHelpAndThePeriodStillStarts) {
    // The help counts as unseen here, the setting under which a list with worries opens on the
    // help first. With no worries the empty state must win over it.
    boot(/*helpSeen=*/false);
    openReview();
    EXPECT_EQ(stateName(), ReviewStateEmpty::NAME);
    EXPECT_TRUE(part("noWorries")->visible());
    EXPECT_FALSE(review().worriesListView()->visible());
    EXPECT_FALSE(part("pageCount")->visible());
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::NO_WORRIES_SCREEN), 1);
    // No help on a first visit either: the help stays unseen.
    EXPECT_EQ(count(AppEvent::FRETTLE_HELP_VIEWED), 0);
    // With no help to wait for, the period starts on opening, unlike the first visit with a worry,
    // where it is held back until the help is gone.
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    EXPECT_TRUE(frettle().frettleStarted());
    // Nothing to track about a worry.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN), 0);
}

// Checks both sides of the skip: while the help is up the period has not started, and once it is
// gone the start, the viewed event, the stored flag and the worry tracking have each happened
// once.
TEST_F(ReviewOpening, OnAFirstVisitThePeriodStartsWhenTheHelpHasBeenSkipped) {
    boot(/*helpSeen=*/false);
    addWorry("Exams next week");
    openReview();
    EXPECT_EQ(stateName(), ReviewStateHelp::NAME);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 0);
    // helpView() hands out a more general type, and the cast gives null if another view is there,
    // so the check must come before skipButton() is used.
    auto* help = dynamic_cast<ReviewHelpView*>(review().helpView().get());
    ASSERT_NE(help, nullptr);
    tapOn(*help->skipButton());
    host.advance(1500);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(count(AppEvent::START_FRETTLE), 1);
    EXPECT_EQ(count(AppEvent::FRETTLE_HELP_VIEWED), 1);
    // The flag is kept as the integer 1, so the expected value is built from a 64-bit integer and
    // not from a bool.
    EXPECT_EQ(stored(Settings::FRETTLE_HELP_VIEWED), rt::StoreValue(std::int64_t{1}));
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN), 1);
}

TEST_F(ReviewOpening, SettingTheSameStateAgainOnlyWarns) {
    boot();
    addWorry("Exams next week");
    openReview();
    auto* open = review().reviewState();
    // Passing the very object that is already current must leave it in place. The log line, which
    // includes the state's own description, is the only trace the call leaves here.
    review().setReviewState(open);
    EXPECT_EQ(review().reviewState(), open);
    EXPECT_TRUE(log.contains("WARNING ReviewView ignored state change request to same review "
                             "state ([ ReviewState name=ReviewStateItemOpen ])"));
}

TEST_F(ReviewPages, TheCounterTurnsWithASwipeSoundOnceMoreThanHalfAPageIsThrough) {
    boot();
    // The counts fall in the order of adding, so the pages stand in this order whether they are
    // sorted by count or by age.
    addWorry("First", 3);
    addWorry("Second", 2);
    addWorry("Third", 1);
    openReview();
    ASSERT_EQ(pageCount(), "1/3");
    rt::Point from = onPage();
    double width = screenWidth();
    host.press(from.x, from.y);
    // 40 % of a page: still the first.
    for (int i = 1; i <= 8; ++i) {
        // Eight moves of 5 % of the width each, 16 ms apart, so the page follows a gradual drag
        // and not a single jump.
        host.advance(16);
        host.move(from.x - 0.4 * width * i / 8, from.y);
    }
    EXPECT_EQ(stateName(), ReviewStateListDrag::NAME);
    EXPECT_EQ(pageCount(), "1/3");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SWIPE_WORRY), 0);
    // The page folds as it leaves.
    EXPECT_LT(page(0)->paperController()->openedness(), 0.5);
    // 60 %: the second.
    for (int i = 1; i <= 4; ++i) {
        host.advance(16);
        // The moves go on from 40 % to 45, 50, 55 and 60 %, so the halfway point is crossed while
        // the finger is still down. Counter and sound must react then, not on release.
        host.move(from.x - (0.4 + 0.2 * i / 4) * width, from.y);
    }
    EXPECT_EQ(pageCount(), "2/3");
    // The index counts from 0 and the label from 1, so index 1 goes with "2/3".
    EXPECT_EQ(review().worryIndex(), 1);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SWIPE_WORRY), 1);
    for (int i = 0; i < 5; ++i) {
        host.advance(16);
        // The finger rests on the same spot for five steps, 80 ms, so the release is that of a
        // still finger and not a flick. Where the list settles then depends on the distance
        // dragged.
        host.move(from.x - 0.6 * width, from.y);
    }
    host.release(from.x - 0.6 * width, from.y);
    host.advance(1000);
    // Settled on the second page, open, and that worry tracked.
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_NEAR(review().worriesListView()->scrollIndexFloat(), 1, 1e-9);
    EXPECT_DOUBLE_EQ(page(1)->paperController()->openedness(), 1);
    EXPECT_DOUBLE_EQ(page(0)->paperController()->openedness(), 0);
    // Still one: settling on the page already shown by the counter must not play the sound again.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SWIPE_WORRY), 1);
    const auto* item = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN);
    ASSERT_TRUE(item);
    EXPECT_EQ(trackingText(item->data->get<TrackingParams>(TrackingEvent::PARAMS).at("WORRY_ID")),
              *page(1)->worry()->id());

    // A short drag back snaps back to the second page: no sound, no new tracking.
    int tracked = count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN);
    // A positive distance pulls towards the first page. At 20 % of the width it stays under the
    // halfway point, so the second page comes back.
    drag(from, 0.2 * width, 0, 5, 5);
    host.advance(1000);
    EXPECT_EQ(pageCount(), "2/3");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SWIPE_WORRY), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FRETTLE_ITEM_SCREEN), tracked);
}

TEST_F(ReviewPages, WorryTextsAreFittedToThePageAsTheLoopsWouldFitThem) {
    boot();
    // The sentence has 68 characters with its closing space. Eight of them make 544, still under
    // 560, so the loop adds a ninth and the worry is 612 characters long, well over 500.
    std::string sentence = "I keep going over what I said at dinner and whether it upset anyone ";
    std::string longWorry;
    while (longWorry.size() < 560) longWorry += sentence;
    // One word of 640 letters with no space in it, so there is no word boundary to cut at until
    // long after the page is full.
    std::string longWord(640, 'W');
    std::string accents;
    while (accents.size() < 420) accents += "Ça m'inquiète énormément 😟 le résumé 📚 ";
    const std::vector<std::string> texts = {longWorry, longWord + " and more", accents,
                                            "Short and sweet"};
    for (const auto& text : texts) addWorry(text);
    openReview();
    // A separate field does the measuring, so trying out candidate texts never touches the field
    // whose result is being checked.
    auto scratch = rt::TextField::create();
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        // Each page in turn comes to the centre (and so is written).
        review().worriesListView()->setScrollIndexFloat(i);
        auto shown = page(i);
        ASSERT_TRUE(shown->prepared());
        auto field = shown->content()->part<rt::TextField>("text");
        // Format, box size, multiline and word wrap all decide whether a text overflows, so they
        // are copied from the page's field before anything is measured. Leave one out and the
        // expected text could differ from the page's for no real reason.
        scratch->setFormat(field->format());
        scratch->setBoxSize(field->boxWidth(), field->boxHeight());
        scratch->setMultiline(field->multiline());
        scratch->setWordWrap(field->wordWrap());
        // Writes the candidate into the scratch field and asks whether it still fits. Each call
        // replaces the text of the one before, so nothing carries over.
        auto fits = [&](const std::string& s) {
            scratch->setText(s);
            return !scratch->overflows();
        };
        // The source text is read from the page's own worry and not from the list above, so the
        // comparison holds whatever order the pages are in.
        const std::string& text = shown->worry()->text();
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(field->text(), frettle_test::loopLines(text, 500, 500, fits));
        EXPECT_FALSE(field->overflows());
    }
    EXPECT_EQ(page(3)->content()->part<rt::TextField>("text")->text(), "Short and sweet");
    // Over 500 characters: cut after the last whole word that fits.
    std::string first = page(0)->content()->part<rt::TextField>("text")->text();
    // Guards the subtraction below: sizes are unsigned, so taking 3 from a shorter text would wrap
    // round to a huge number.
    ASSERT_GT(first.size(), 3u);
    EXPECT_EQ(first.substr(first.size() - 3), "...");
    EXPECT_EQ(longWorry[first.size() - 3], ' ');
    // A first word too long is cut character by character.
    std::string word = page(1)->content()->part<rt::TextField>("text")->text();
    // The first character that is not a W must be the first dot, so everything before the dots is
    // part of the long word and no space or later word slipped in.
    EXPECT_EQ(word.find_first_not_of('W'), word.size() - 3);
}

TEST_F(ReviewPages, PagesAreMadeOnlyAsTheyComeNear) {
    boot();
    for (int i = 0; i < 8; ++i) addWorry("Worry number " + std::to_string(i), 8 - i);
    openReview();
    int near = ReviewView::PAGES_PREPARED_AHEAD;
    // The list opens on page 0, so exactly the pages up to the prepared distance exist. Checking
    // for equality also catches pages made too early.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(page(i)->prepared(), i <= near) << "page " << i;
    // No page shows unmade: one that comes into view makes itself.
    review().worriesListView()->setScrollIndexFloat(5.5);
    // At 5.5 the view stands halfway between pages 5 and 6, so both are partly on screen and must
    // be ready, while page 7 is still out of sight.
    EXPECT_TRUE(page(5)->prepared());
    EXPECT_TRUE(page(6)->prepared());
    EXPECT_FALSE(page(7)->prepared());
}

TEST_F(ReviewPages, TheBadgeShowsCountsAboveZeroAndShrinksAWideNumberToItsDisc) {
    boot();
    addWorry("Counted often", 1234567);
    addWorry("Counted twice", 2);
    addWorry("Never counted", 0);
    openReview();
    struct Case {
        // The pages are numbered in the order of falling counts: 1234567 is too wide for the disc,
        // 2 fits at full size, and 0 hides the badge but leaves its text unscaled.
        int index;
        bool visible;
        bool shrunk;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    for (const auto& c : cases) {
        auto badge = page(c.index)->content()->part<rt::DisplayContainer>("count");
        auto text = badge->part<rt::TextField>("text");
        auto disc = badge->part("background");
        SCOPED_TRACE(text->text());
        EXPECT_EQ(badge->visible(), c.visible);
        // The width is measured in the disc's own coordinates, and the margin is what must stay
        // free of text.
        double room = disc->getBounds(disc.get()).width - ReviewWorryItem::BADGE_MARGIN;
        if (c.shrunk) {
            EXPECT_LT(text->scaleX(), 1);
            // The text must fill the room exactly, not merely fit: with 40 of room and a text 80
            // wide, only a scale of 0.5 passes.
            EXPECT_NEAR(text->textWidth() * text->scaleX(), room, 1e-6);
        } else {
            EXPECT_DOUBLE_EQ(text->scaleX(), 1);
        }
        // Centred on the disc.
        rt::Rect box = text->getBounds(badge.get());
        EXPECT_NEAR(box.x + box.width / 2, disc->x(), 0.5);
        EXPECT_NEAR(box.y + box.height / 2, disc->y(), 0.5);
    }
    // All the digits are kept; a wide number gets smaller and is never shortened.
    EXPECT_EQ(page(0)->content()->part<rt::TextField>("count.text")->text(), "1234567");
}

TEST_F(ReviewClock, TheHeaderClockFillsAndIsAFullDiscWithHandsWhenTimeIsUp) {
    boot();
    addWorry("Exams next week");
    openReview();
    auto timer = review().asset()->part<rt::DisplayContainer>("header.timer");
    host.advance(1000);
    EXPECT_TRUE(timer->visible());
    EXPECT_FALSE(timer->part("hands")->visible());
    // Half-way: the right half of the disc is yellow, the left half not yet.
    host.advance(450 * 1000);
    rt::Point centre = timer->localToGlobal({0, 0});
    // The first entry of the matrix is the horizontal scale, which turns the clock's radius into
    // screen pixels for the samples below.
    double r = ReviewView::CLOCK_RADIUS * timer->concatenatedMatrix().a;
    const auto& half = host.render();
    rt::pixeltest::keepPicture(half, "review-clock-half");
    // About 451 s have passed, just over half of 900, so a fill running clockwise from the top has
    // covered the right side. Both samples lie level with the centre, half a radius out on either
    // side.
    EXPECT_PIXEL(half, int(centre.x + r / 2), int(centre.y), 0xFFEEEB83);
    EXPECT_FALSE(rt::pixeltest::colorNear(half.getPixel32(int(centre.x - r / 2), int(centre.y)),
                                          0xFFEEEB83));
    // Time up: a full disc and the hands, and the finished panel.
    host.advance(460 * 1000);
    // 1 + 450 + 460 makes 911 s, safely past the end.
    EXPECT_TRUE(review().frettleFinished());
    EXPECT_TRUE(timer->visible());
    EXPECT_TRUE(timer->part("hands")->visible());
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    // Still full a minute later, when the period itself has ended.
    host.advance(60 * 1000);
    EXPECT_FALSE(frettle().frettleStarted());
    EXPECT_TRUE(timer->visible());
    EXPECT_TRUE(timer->part("hands")->visible());
    const auto& full = host.render();
    rt::pixeltest::keepPicture(full, "review-clock-full");
    // Both points lie on the left, the side that was empty at half time. At 0.6 of the radius
    // across and 0.6 down they are about 0.85 of it from the centre, so still inside the disc.
    EXPECT_PIXEL(full, int(centre.x - r * 0.6), int(centre.y - r * 0.6), 0xFFEEEB83);
    EXPECT_PIXEL(full, int(centre.x - r * 0.6), int(centre.y + r * 0.6), 0xFFEEEB83);
}

TEST_F(ReviewEnding, TimeUpShowsTheFinishedPanelAndATapAnywhereGoesHome) {
    boot();
    addWorry("Exams next week");
    openReview();
    host.advance(901 * 1000);
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    EXPECT_TRUE(part("finished")->visible());
    EXPECT_FALSE(review().backButton()->visible());
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::FINISH_FRETTLE), 1);
    EXPECT_EQ(count(TrackingEvent::FLURRY_END_TIMED, FlurryTrackingId::FRETTLE), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::FRETTLE_FINISHED_SCREEN), 1);
    host.advance(1000);
    // The extra second lets the panel fade in fully before it is tapped.
    EXPECT_DOUBLE_EQ(part("finished")->alpha(), 1);
    // The panel lets taps through to the background, whose tap closes the review.
    tapOn(*part("finished.okButton"));
    const auto* ok = last(TrackingEvent::GA_EVENT, "OK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->data->text(TrackingEvent::CATEGORY), "Frettle Finished");
    // One tap must close the review once, even though it lands where both the button and the
    // background are.
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    host.advance(3000);
    EXPECT_EQ(current(), "HomeView");
    // The order matters: once the screen is destroyed, review() must not be asked, and the first
    // half being true stops that.
    EXPECT_TRUE(built.expired() || review().released());
}

TEST_F(ReviewEnding, TimeUpWhileTheAddActionScreenIsOpenWaitsUntilItCloses) {
    boot();
    WorryPtr worry = addWorry("Exams next week");
    openReview();
    review().addAction(review().worries().front());
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::OPEN_ADD_ACTION), 1);
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 1);
    host.advance(2000);
    ASSERT_EQ(current(), "AddActionView");
    // Asked again while it is open: nothing more.
    review().addAction(review().worries().front());
    EXPECT_EQ(count(AppEvent::NAV_ADD_ACTION), 1);

    host.advance(900 * 1000);
    // The time has run out and is remembered, but the state stays as it is, so the panel does not
    // appear behind the add action screen.
    EXPECT_TRUE(review().frettleFinished());
    EXPECT_EQ(stateName(), ReviewStateItemAddAction::NAME);
    EXPECT_FALSE(part("finished")->visible());

    currentAs<AddActionStandIn>()->closeWith("OK");
    // No time is advanced after closing, so the waiting finished panel must follow directly from
    // the close.
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME);
    EXPECT_TRUE(part("finished")->visible());
    const auto* tracked = last(TrackingEvent::GA_EVENT, "OK");
    ASSERT_TRUE(tracked);
    EXPECT_EQ(tracked->data->text(TrackingEvent::CATEGORY), "Frettle Add Action");
    host.advance(2000);
    // Closing the add action screen leads back to the review and not home, even though time is up.
    EXPECT_EQ(current(), "ReviewView");
}

TEST_F(ReviewEnding, BackClosesTheReviewUnlessTheInterfaceIsLocked) {
    boot();
    addWorry("Exams next week");
    openReview();
    // Locked: neither the button nor the key does anything.
    struct Locker : AppComponent {
        using AppComponent::AppComponent;
        using AppComponent::setUIEnabled;
    } locker(main->dispatcher());
    // The locker is a component of its own that shares only the app's dispatcher, so the review
    // has to respect a lock set by somebody else.
    locker.setUIEnabled(false);
    pressBack();
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0);
    locker.setUIEnabled(true);
    host.key(rt::Keys::BACK);
    // Exactly one, so the two presses made while locked were dropped and not saved up for later.
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    // The device key makes no click, and the button pressed while locked made none either.
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 0);
    const auto* back = last(TrackingEvent::GA_EVENT, "Back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data->text(TrackingEvent::CATEGORY), "Frettle");
    host.advance(3000);
    EXPECT_EQ(current(), "HomeView");
}

TEST_F(ReviewEnding, TheBackButtonClicksAndClosesTheEmptyReview) {
    boot();
    openReview();
    ASSERT_EQ(stateName(), ReviewStateEmpty::NAME);
    pressBack();
    EXPECT_GE(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

}  // namespace
}  // namespace frettle::reviewtest
