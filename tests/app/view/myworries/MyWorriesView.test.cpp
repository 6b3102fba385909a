// My Worries through a finger on the screen: the rows and their order, counting a worry again
// (once per tap, whatever comes between), the one-line text, the panels keeping out of each
// other's way, the back key, and the first-time help.

#include "src/view/myworries/MyWorriesView.h"

#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/model/WorryList.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/myworries/MyWorriesListItem.h"
#include "src/view/myworries/MyWorriesOnboardingView.h"
#include "tests/app/view/menu/MenuScenario.h"

namespace frettle::menutest {
namespace {

// Drives the My Worries panel by taps and keys on the running app, then checks the rows, the worry
// list, the stored settings and the events sent. A typical test boots the home screen, adds
// worries through the same event the app uses, goes home so that the panel shows, and opens it by
// its toggle. Time moves only as the test advances the host, so a test can stop halfway through an
// animation and look. The helpers find the panel, the list and the rows afresh on each call,
// because the rows are rebuilt when a worry is added.
struct MyWorries : MenuScenario {
    MyWorriesView& panel() {
        auto* p = AppComponent::viewAs<MyWorriesView>(ViewList::MY_WORRIES);
        if (!p) throw std::logic_error("there is no My Worries panel");
        return *p;
    }
    WorryList& active() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }

    // A worry written on 2026-03-`day` at noon, counted `count` times; the clock is put back.
    WorryPtr addWorry(const std::string& text, int count = 0, int day = 10) {
        // The creation stamp is taken from the clock, so the clock has to be set before the worry
        // is stamped below.
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = day, .hour = 12, .minute = 0});
        auto w = Worry::create();
        w->setText(text);
        w->setWorryCount(count);
        w->timeStampCreation();
        send(AppEvent::ADD_WORRY, EventData{{"worry", w}});
        setLocalTime(14, 37);
        // Asks the list for the worry by its id, so the caller gets the entry the list holds and
        // not merely the object sent with the event.
        return active().getWorry(*w->id());
    }

    // Needs a closed panel, since the same tap would close an open one. It has to return void for
    // the fatal assertion, which leaves only this helper: the calling test goes on after a failure
    // here.
    void openPanel() {
        tapOn(*panel().toggleButton());
        host.advance(700);
        ASSERT_TRUE(panel().menuOpen());
    }
    // Gives the texts as shown, from the top row down, so a shortened worry comes back with its
    // dots. Without a list the result is empty.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        auto list = panel().worriesListView();
        for (int i = 0; list && i < list->length(); ++i)
            out.push_back(std::dynamic_pointer_cast<MyWorriesListItem>(list->getChildItem(i))
                              ->textField()
                              ->text());
        return out;
    }
    // The reference is good only as long as the list keeps this row. Adding a worry builds the
    // rows again, so look the row up anew after that.
    MyWorriesListItem& row(const WorryPtr& worry) {
        auto r = panel().rowOf(*worry->id());
        if (!r) throw std::logic_error("no row for " + worry->text());
        return *r;
    }
    void tapRow(const WorryPtr& worry) { tapOn(*row(worry).asset()->part("bg")); }
    // The placeholder lets a search for a stored count simply fail when nothing has been saved.
    std::string storedWorries() {
        auto v = stored(Settings::WORRIES);
        return v ? std::get<std::string>(*v) : "<none>";
    }
};

TEST_F(MyWorries, ShowsTheWorriesMostFrequentFirstAndTiesOldestFirst) {
    bootMenuHome();
    // Added out of order on purpose: the count of 5 goes first although it came last, and of the
    // two with 2 the one from the 9th goes before the one from the 10th, although it was added
    // after it.
    addWorry("Tuesday's", 2, 10);
    addWorry("Monday's", 2, 9);
    addWorry("The big one", 5, 10);
    // Shown with the home screen once there are worries.
    goHome();
    EXPECT_TRUE(panel().view()->visible());
    // Drops what booting and going home sent, so the counts below belong to the opening alone.
    heard.clear();
    openPanel();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"The big one", "Monday's", "Tuesday's"}));
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::MENU_OPEN), 1);
    EXPECT_EQ(count(AppEvent::MENU_OPENING), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::MY_WORRIES_SCREEN), 1);
    auto* opened = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::MY_WORRIES_SCREEN);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(trackingText(opened->data->get<TrackingParams>(TrackingEvent::PARAMS)
                               .at(MyWorriesView::WORRY_COUNT)),
              "3");
    rt::Rect header = panel().asset()->part("headerBackground")->getBounds(nullptr);
    EXPECT_NEAR(panel().panel()->getBounds(nullptr).y, header.y + header.height, 0.5);
    // Counting one again leaves the order; adding a worry refreshes it.
    addWorry("A new one");
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"The big one", "Monday's", "Tuesday's", "A new one"}));
}

TEST_F(MyWorries, ATapOnAnUncountedWorryPopsItsBadgeInAndCountsIt) {
    bootMenuHome();
    auto worry = addWorry("The dentist");
    addWorry("Rent", 3);
    goHome();
    openPanel();
    ASSERT_FALSE(row(worry).badge()->visible());
    heard.clear();
    tapRow(worry);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::TAP_WORRY_COUNT), 1);
    EXPECT_TRUE(row(worry).badge()->visible());
    EXPECT_NEAR(row(worry).badge()->scaleX(), 0.1, 0.02);
    // The tap does not count at once: 150 ms in, the badge is still growing and the count is 0; by
    // 230 ms it is 1, and by 530 ms the badge has settled at full size.
    host.advance(150);
    EXPECT_EQ(active().getWorry(*worry->id())->worryCount(), 0);  // still growing
    host.advance(80);
    EXPECT_EQ(active().getWorry(*worry->id())->worryCount(), 1);
    EXPECT_EQ(row(worry).countField()->text(), "1");
    host.advance(300);
    EXPECT_NEAR(row(worry).badge()->scaleX(), 1, 1e-9);
    // Rent is stored with 3, so a stored count starting with 1 can only be the tapped worry's.
    EXPECT_NE(storedWorries().find("\"worryCount\":1"), std::string::npos);

    auto* tap = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::MY_WORRIES_TAP);
    ASSERT_NE(tap, nullptr);
    const auto& params = tap->data->get<TrackingParams>(TrackingEvent::PARAMS);
    // The reports carry the count after the tap, 1, not the 0 it started from.
    EXPECT_EQ(trackingText(params.at(MyWorriesView::TAPPED_COUNT)), "1");
    EXPECT_EQ(trackingText(params.at(MyWorriesView::WORRY_ID)), *worry->id());
    auto* ga = last(TrackingEvent::GA_EVENT, MyWorriesView::GA_WORRY);
    ASSERT_NE(ga, nullptr);
    EXPECT_EQ(field(ga, TrackingEvent::CATEGORY), "My Worries");
    EXPECT_EQ(ga->data->get<double>(TrackingEvent::VALUE), 1);
    const auto& dims = ga->data->get<CustomDimensions>(TrackingEvent::CUSTOM_DIMENSIONS);
    ASSERT_EQ(dims.size(), 4u);
    EXPECT_EQ(trackingText(dims[0].dimension), "2");
    EXPECT_EQ(trackingText(dims[1].dimension), *worry->id());
    EXPECT_EQ(trackingText(dims[2].dimension), "0");
    EXPECT_EQ(trackingText(dims[3].dimension), "0");
}

// However the taps and the list's changes fall, each tap counts once.
TEST_F(MyWorries, EveryTapCounts) {
    bootMenuHome();
    auto worry = addWorry("The dentist");
    addWorry("Rent", 3);
    goHome();
    openPanel();

    tapRow(worry);
    // Well before the count is made, which is later than 150 ms after a tap. The second tap
    // therefore arrives with the first still pending, and the total of 2 shows that cutting the
    // bump short does not lose it.
    host.advance(50);
    tapRow(worry);  // cuts the first bump short
    host.advance(500);
    EXPECT_EQ(active().getWorry(*worry->id())->worryCount(), 2);
    EXPECT_EQ(row(worry).countField()->text(), "2");
    auto* second = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::MY_WORRIES_TAP);
    EXPECT_EQ(trackingText(second->data->get<TrackingParams>(TrackingEvent::PARAMS)
                               .at(MyWorriesView::TAPPED_COUNT)),
              "2");

    tapRow(worry);
    host.advance(50);
    addWorry("Something new");  // the rows are built again mid-bump
    // The row that was tapped has been replaced by now, so the pending count must reach the worry
    // without it, and the new row must show 3.
    host.advance(500);
    EXPECT_EQ(active().getWorry(*worry->id())->worryCount(), 3);
    EXPECT_EQ(row(worry).countField()->text(), "3");
    EXPECT_NE(storedWorries().find("\"worryCount\":3"), std::string::npos);
}

TEST_F(MyWorries, AVeryLongWorryShowsOnOneLineEndingInDots) {
    bootMenuHome();
    // The phrase is 44 characters long: nine copies make 396, so a tenth is added and the text
    // ends at 440.
    std::string longText;
    while (longText.size() < 400) longText += "What if everything goes wrong at once again ";
    auto worry = addWorry(longText);
    addWorry("Short");
    goHome();
    openPanel();
    auto& r = row(worry);
    const std::string shown = r.textField()->text();
    // Guards the line below, where the unsigned size minus 3 would wrap round for a shorter text.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_LE(r.textField()->textWidth(), r.designedTextWidth());
    EXPECT_EQ(r.textField()->numLines(), 1);
    // A text that fits is shown as it is, without dots.
    EXPECT_EQ(row(active().worries().back()).textField()->text(), "Short");
}

TEST_F(MyWorries, ThePanelsKeepOutOfEachOthersWay) {
    bootMenuHome();
    addWorry("One");
    goHome();
    openPanel();
    // With My Worries open, a tap on the menu button must do nothing; the second half of the test
    // tries the same the other way round.
    tapOn(*menu().menuButton());
    host.advance(700);
    EXPECT_FALSE(menu().menuOpen());
    tapOn(*panel().toggleButton());
    host.advance(700);
    ASSERT_FALSE(panel().menuOpen());

    tapMenuButton();
    ASSERT_TRUE(menu().menuOpen());
    tapOn(*panel().toggleButton());
    host.advance(700);
    EXPECT_FALSE(panel().menuOpen());
    tapMenuButton();
    EXPECT_FALSE(menu().menuOpen());
    // Both take taps again.
    openPanel();
}

TEST_F(MyWorries, TheBackKeyClosesThePanelAndGoesNoFurther) {
    bootMenuHome();
    addWorry("One");
    goHome();
    openPanel();
    heard.clear();
    // False means the key was consumed. On the bare home screen it would be true and the key would
    // leave the app, so this shows the panel got it first.
    EXPECT_FALSE(host.key(rt::Keys::BACK));
    host.advance(700);
    EXPECT_FALSE(panel().menuOpen());
    EXPECT_FALSE(panel().panel()->visible());
    EXPECT_EQ(current(), "HomeView");
    auto* closed = last(TrackingEvent::GA_EVENT, GATrackingId::MY_WORRIES_SCREEN);
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(field(closed, TrackingEvent::CATEGORY), "Home");
    EXPECT_EQ(field(closed, TrackingEvent::ACTION), "Close");
    EXPECT_EQ(count(AppEvent::MENU_CLOSED), 1);
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{"Home"});
}

TEST_F(MyWorries, AfterAResizeTheClosedPanelSitsJustAboveTheScreen) {
    bootMenuHome();
    addWorry("One");
    goHome();
    host.resize(600, 800);
    host.advance(100);
    rt::Rect closed = panel().panel()->getBounds(nullptr);
    // The bottom edge at -1 leaves the closed panel one pixel clear of the screen, so no strip of
    // it shows at the new size.
    EXPECT_NEAR(closed.y + closed.height, -1, 0.01);
    rt::Rect toggle = panel().toggleButton()->getBounds(nullptr);
    // The toggle has moved to the right edge of the new width, and opening the panel below shows
    // that it takes taps there.
    EXPECT_NEAR(toggle.x + toggle.width, 600, 0.5);
    openPanel();
}

// The help shows over the home screen only once the user has more than one worry, and only until
// it has been seen.
TEST_F(MyWorries, FirstTimeHelp) {
    bootMenuHome();
    addWorry("One");
    heard.clear();
    goHome();
    EXPECT_EQ(current(), "HomeView");
    // The request for the help goes out with a single worry too, yet the home screen stays: the
    // number of worries is judged after the request, not before it.
    EXPECT_EQ(count(AppEvent::NAV_MY_WORRIES_ONBOARDING), 1);

    addWorry("Two");
    heard.clear();
    goHome();
    ASSERT_EQ(current(), "MyWorriesOnboardingView");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::CONTEXTUAL_HELP), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::MY_WORRIES_HELP_SCREEN), 1);
    EXPECT_NEAR(currentView()->view()->y(), 0, 1e-9);

    heard.clear();
    // A tap anywhere, here on the middle of the sheet.
    host.tap(host.stage().stageWidth() / 2.0, host.stage().stageHeight() * 0.75);
    host.advance(1000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 1);
    auto* gotIt = last(TrackingEvent::GA_EVENT, MyWorriesOnboardingView::GA_GOT_IT);
    ASSERT_NE(gotIt, nullptr);
    EXPECT_EQ(field(gotIt, TrackingEvent::CATEGORY), "My Worries First Time Help");
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW), std::vector<std::string>{"Home"});
    // The flag is in the store, not only in memory. It is what keeps the help away below, where
    // three worries would otherwise be enough to bring it up.
    ASSERT_TRUE(stored(Settings::MY_WORRIES_HELP_VIEWED));

    addWorry("Three");
    goHome();
    EXPECT_EQ(current(), "HomeView");
}

// A long list builds only the rows near its window. A row built later shows the worry as it is
// then, counts from while it was off the window included; a tap counts on a row just built.
TEST_F(MyWorries, ALongListBuildsItsRowsAsTheyComeIntoViewWithTheirCurrentCounts) {
    bootMenuHome();
    std::vector<WorryPtr> worries;
    for (int i = 0; i < 60; ++i) worries.push_back(addWorry("Worry " + std::to_string(i)));
    goHome();
    openPanel();
    auto list = panel().worriesListView();
    ASSERT_EQ(list->length(), 60);
    auto rowAt = [&](int i) {
        return std::dynamic_pointer_cast<MyWorriesListItem>(list->getChildItem(i));
    };
    int built = 0;
    // Each built row adds 1. The bounds are loose, more than 3 and fewer than 30 of the 60, so
    // they do not depend on the exact row height, and row 50 lies well outside the window.
    for (int i = 0; i < list->length(); ++i) built += rowAt(i)->revealed();
    EXPECT_GT(built, 3);
    EXPECT_LT(built, 30);
    const int farIndex = 50;
    // This row object is kept through the counting and the scrolling. That works because counting
    // leaves the order alone and no worry is added from here on.
    auto far = rowAt(farIndex);
    ASSERT_FALSE(far->revealed());
    EXPECT_FALSE(far->visible());
    // Counted while off the window, through the controller as a tap elsewhere would.
    send(AppEvent::INCREMENT_WORRY_COUNT, EventData{{"worryId", *far->worryId()}});
    send(AppEvent::INCREMENT_WORRY_COUNT, EventData{{"worryId", *far->worryId()}});
    // The spoken description follows the count, from 0 to 2, even while the row itself is not
    // built.
    EXPECT_EQ(far->accessible()->description(), "2");

    // Scrolls to 48, so that row 50 comes two rows below the top of the window and row 0 falls
    // outside it.
    list->setScrollIndexFloat(farIndex - 2);
    ASSERT_TRUE(far->revealed());
    EXPECT_TRUE(far->visible());
    EXPECT_FALSE(rowAt(0)->visible());
    EXPECT_EQ(far->countField()->text(), "2");
    EXPECT_TRUE(far->badge()->visible());
    EXPECT_EQ(far->textField()->text(), active().getWorry(*far->worryId())->text());
    host.advance(100);
    tapOn(*far->asset()->part("bg"));
    // Long enough for the bump to finish and the count to be made: the 2 from before plus this tap
    // give 3.
    host.advance(600);
    EXPECT_EQ(active().getWorry(*far->worryId())->worryCount(), 3);
    EXPECT_EQ(far->countField()->text(), "3");
}

}  // namespace
}  // namespace frettle::menutest
