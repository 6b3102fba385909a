/*
 * Follows a history row to its detail page and back. A row tap builds the page from the archived
 * worry and slides it in over the list under an interface lock; Back slides it out and lets it go.
 * The tests advance the host's clock by 300 ms to look in the middle of a slide and by 700 ms in
 * total to see it finished. They also cover the page's layout, its scrolling, updates to the worry
 * while it is shown, and leaving the screen halfway through a slide.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/display/TextField.h"
#include "src/view/actionlist/ActionListActionItem.h"
#include "src/view/history/HistoryDetailWorryItem.h"
#include "tests/app/view/history/HistoryScenario.h"

namespace frettle::historytest {
namespace {

struct HistoryDetail : HistoryScenario {
    std::shared_ptr<HistoryDetailWorryItem> worryItem() {
        // The worry is item 0 of the page's list, with its actions after it. No page, or a page
        // without a list, throws; an item of another type comes back as null, which callers must
        // check.
        auto page = history().detailView();
        if (!page || !page->listView()) throw std::logic_error("no detail page");
        return std::dynamic_pointer_cast<HistoryDetailWorryItem>(page->listView()->getChildItem(0));
    }
    void openRow(int index) {
        // The tap point is read from the row's present bounds, and no time is advanced, so a
        // caller can look at the slide while it runs.
        rt::Point at = onRow(index);
        host.tap(at.x, at.y);
    }
};

TEST_F(HistoryDetail, ARowTapSlidesThePageInWithTheInterfaceLocked) {
    boot();
    auto worry = archive("a worry", 2);
    openHistory();
    openRow(0);
    auto page = history().detailView();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->worryId(), worry->id());
    double width = host.stage().stageWidth();
    // The first 300 ms stop mid-slide, with the page between the right edge and its place; 400
    // more complete it. By then the list has moved one full width to the left, to make room.
    host.advance(300);
    EXPECT_FALSE(uiEnabled());
    EXPECT_GT(page->view()->x(), 0);
    EXPECT_LT(page->view()->x(), width);
    host.advance(400);
    EXPECT_TRUE(uiEnabled());
    EXPECT_DOUBLE_EQ(page->view()->x(), 0);
    EXPECT_DOUBLE_EQ(history().worriesListView()->x(), -width);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::HISTORY_ITEM_SCREEN), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::HISTORY_ITEM_SCREEN), 1);
    EXPECT_NE(last(TrackingEvent::GA_EVENT, "Item"), nullptr);

    // Back slides it out, sends the list's screen view again, and lets the page go.
    int listViews = count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::HISTORY_SCREEN);
    pressBack();
    host.advance(300);
    EXPECT_FALSE(uiEnabled());
    pressBack();  // ignored while the page moves
    host.advance(400);
    EXPECT_TRUE(uiEnabled());
    EXPECT_FALSE(history().detailView());
    EXPECT_DOUBLE_EQ(history().worriesListView()->x(), 0);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::HISTORY_SCREEN), listViews + 1);
    EXPECT_NE(last(TrackingEvent::GA_EVENT, "Back"), nullptr);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 0) << "Back with the page showing stays on the list";
    EXPECT_TRUE(log.contains("HistoryView ignored back because uiEnabled false"));

    // With the page gone, the same button now leaves the history.
    pressBack();
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

TEST_F(HistoryDetail, ThePageShowsTheWholeTextStatusDateAndBadge) {
    boot();
    std::string text;
    while (text.size() < 300) text += "what if the train is late again ";
    // The phrase is 32 characters long, so ten rounds make 320, and the cut leaves exactly 300:
    // too long for one line in the list, and shown in full here.
    text.resize(300);
    archive(text, 0);
    archive("counted", 5);
    openHistory();
    openRow(0);
    host.advance(700);
    auto item = worryItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->worryText()->text(), text);
    EXPECT_FALSE(item->worryText()->overflows());
    EXPECT_EQ(item->statusText()->text(), "Scrunched\nMarch 10, 2026.");
    EXPECT_FALSE(item->badge()->visible()) << "no badge at count 0";
    // The status stands below the text, the backdrop ends below the status.
    EXPECT_GE(item->statusText()->y(),
              item->worryText()->y() + item->worryText()->height() + 31 - 1e-9);
    // The backdrop has a fixed height, so it is its y that has to move down when a long text
    // pushes the status down. The tiny allowance absorbs floating-point rounding.
    EXPECT_GE(item->bg()->y() + HistoryDetailWorryItem::BACKDROP_HEIGHT,
              item->statusText()->y() + item->statusText()->height() + 31 - 1e-9);

    pressBack();
    host.advance(700);
    openRow(1);
    host.advance(700);
    EXPECT_TRUE(worryItem()->badge()->visible());
    EXPECT_EQ(worryItem()->badge()->part<rt::TextField>("text")->text(), "5");
    // A short text does not pull the status up after it; the status stops at its minimum y.
    EXPECT_DOUBLE_EQ(worryItem()->statusText()->y(), HistoryDetailWorryItem::STATUS_MIN_Y);
}

TEST_F(HistoryDetail, ThePageListsTheWorryThenItsActionsNewestFirst) {
    boot();
    // archive() advances the clock a minute after each action, so their order by time is clear,
    // and the page shows the reverse of the order written.
    archive("with actions", 2, {"oldest step", "middle step", "newest step"});
    openHistory();
    openRow(0);
    host.advance(700);
    auto list = history().detailView()->listView();
    ASSERT_EQ(list->length(), 4);
    EXPECT_TRUE(worryItem());
    const char* expected[] = {"newest step", "middle step", "oldest step"};
    // Bottom edge of the item before, carried from one round to the next so that an overlap or a
    // wrong order shows up.
    double below = 0;
    for (int i = 1; i <= 3; ++i) {
        auto action = std::dynamic_pointer_cast<ActionListActionItem>(list->getChildItem(i));
        ASSERT_TRUE(action) << "item " << i;
        EXPECT_EQ(action->actionText()->text(), expected[i - 1]);
        EXPECT_FALSE(action->dateText()->text().empty());
        // Each stands below the one before it.
        EXPECT_GE(action->y(), below);
        below = action->y() + action->height();
    }
    // Taller than the room, the page scrolls; one drag up moves it, and it comes back.
    ASSERT_TRUE(list->scrollingRequired());
    rt::Point at = centreOf(*history().detailView()->asset()->part("bg"));
    drag(at, 0, -200, 8, 6);
    host.advance(1000);
    EXPECT_LT(list->scroll(), 0);
    // Scroll is negative once the list has moved up. 600 down is more than the 200 it was dragged
    // up, so the pull goes past the top and the list must settle back at exactly 0.
    drag(at, 0, 600, 8, 6);
    host.advance(1000);
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
}

TEST_F(HistoryDetail, TappingAHalfSwipedRowSettlesItThenOpensItsPage) {
    boot();
    archive("one");
    archive("two");
    openHistory();
    const double open = -HistoryListItem::DELETE_BUTTON_WIDTH * scale();
    struct Case {
        double dx;
        double settlesAt;
    } cases[] = {{open * 0.3, 0}, {open * 0.8, open}};
    for (const auto& c : cases) {
        drag(swipeStart(0), c.dx, 0, 6, 0);
        host.advance(50);  // still settling
        // Guards the timing: had the row already come to rest, the tap would not interrupt
        // anything.
        ASSERT_NE(row(0)->contentX(), c.settlesAt);
        openRow(0);
        host.advance(700);
        // The tap opens the page but must not leave the row stuck halfway: it still ends where the
        // swipe was taking it.
        EXPECT_DOUBLE_EQ(row(0)->contentX(), c.settlesAt) << "swiped by " << c.dx;
        ASSERT_TRUE(history().detailView());
        pressBack();
        host.advance(700);
        ASSERT_FALSE(history().detailView());
    }
}

TEST_F(HistoryDetail, ASecondRowTapWhileAPageIsOpenIsIgnored) {
    boot();
    archive("one");
    openHistory();
    openRow(0);
    auto page = history().detailView();
    host.advance(700);
    // The list has slid away; the tap lands on the page, which keeps it.
    openRow(0);
    // The same page object, so the second tap neither rebuilt the page nor tracked it again.
    EXPECT_EQ(history().detailView(), page);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::HISTORY_ITEM_SCREEN), 1);
}

TEST_F(HistoryDetail, AnUpdateOfTheShownWorryRebuildsThePage) {
    boot();
    auto worry = archive("before", 1);
    auto other = archive("other", 1);
    openHistory();
    openRow(0);
    host.advance(700);
    // Changes are made on a clone, so the archived record stays as it was until the update request
    // carries the new text in.
    auto changed = archived().getWorry(*worry->id())->clone();
    changed->setText("after");
    send(AppEvent::UPDATE_WORRY, EventData{{"worry", changed}});
    // Read with no time advanced: the page is rebuilt while the request is being sent.
    EXPECT_EQ(worryItem()->worryText()->text(), "after");
    auto elsewhere = archived().getWorry(*other->id())->clone();
    elsewhere->setText("not shown");
    // An update to a worry that is not on the page must leave the page alone.
    send(AppEvent::UPDATE_WORRY, EventData{{"worry", elsewhere}});
    EXPECT_EQ(worryItem()->worryText()->text(), "after");
}

TEST_F(HistoryDetail, LeavingWithThePageOpenReleasesEverything) {
    boot();
    archive("one");
    openHistory();
    openRow(0);
    host.advance(300);
    // Mid-slide, the app is asked to go home: the screen goes with its page and its lock.
    send(AppEvent::NAV_HOME);
    host.advance(3000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_TRUE(built.expired() || built.lock()->released());
    // The slide that took the lock was cut off, so the release of the screen has to give it back.
    EXPECT_TRUE(uiEnabled());
}

}  // namespace
}  // namespace frettle::historytest
