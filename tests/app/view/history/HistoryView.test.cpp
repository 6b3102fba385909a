/*
 * Drives the history list as a user would, with taps, drags, keys and the menu, and reads the
 * result from its rows, the archive model and the events heard. Most tests boot the app, archive
 * worries and then open the history. The gesture tests fix which way a drag is taken, sideways to
 * move one row or up and down to scroll the list, and where a row comes to rest. The last tests
 * check which updates the screen ignores and what it throws when built without its worries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/view/history/HistoryDetailWorryItem.h"
#include "src/view/menu/MenuView.h"
#include "tests/app/view/history/HistoryScenario.h"

namespace frettle::historytest {
namespace {

using HistoryList = HistoryScenario;

TEST_F(HistoryList, AnEmptyArchiveShowsItsPanelAndAnyTapGoesHome) {
    boot();
    openHistory();
    EXPECT_TRUE(history().noHistoryShowing());
    EXPECT_FALSE(history().backButton()->visible());
    EXPECT_EQ(history().worriesListView()->length(), 0);
    // The middle of the screen, away from any button: with the back button hidden, a tap on the
    // panel is the way out.
    host.tap(host.stage().stageWidth() / 2, host.stage().stageHeight() / 2);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
}

TEST_F(HistoryList, TheMenusHistoryEntryOpensIt) {
    boot();
    archive("one");
    send(AppEvent::NAV_HOME);
    host.advance(3000);
    ASSERT_EQ(current(), "HomeView");
    auto* menu = AppComponent::viewAs<MenuView>(ViewList::MENU);
    ASSERT_NE(menu, nullptr);
    tapOn(*menu->menuButton());
    // Gives the menu's panel time to open, so that its history button is in place before it is
    // tapped.
    host.advance(700);
    tapOn(*menu->menuPanel()->part("historyButton"));
    host.advance(3000);
    EXPECT_EQ(current(), "HistoryView");
    EXPECT_EQ(history().worries().size(), 1u);
}

// More rows than the window holds: each Tab brings the next one in, Delete on the last one
// deletes that worry and leaves the ring on the row before, and Shift+Tab goes back up.
TEST_F(HistoryList, TabReachesEveryRowOfALongListAndScrollsItIntoTheWindow) {
    boot();
    for (int i = 0; i < 14; ++i) archive("worry " + std::to_string(i));
    openHistory();
    auto& focus = host.runtime().keyboardFocus();
    const auto& list = history().worriesListView();
    const int rows = list->length();
    // The position comes from the list's bounds but the height from its scroll window, since the
    // visible part is what a focused row has to fit into.
    rt::Rect window = list->getBounds(nullptr);
    window.height = list->scrollWindow().height;
    // The precondition of the whole test: if all rows fitted, Tab would have nothing to scroll.
    ASSERT_GT(rows * list->spacing(), window.height) << "the rows must not all fit";
    // Index of the row that holds the keyboard focus, found by identity; -1 when the focus is
    // elsewhere. It uses the row count from before the delete, so call it after the delete only
    // while the focused row comes early enough to be found.
    auto focusedRow = [&]() -> int {
        for (int i = 0; i < rows; ++i)
            if (row(i).get() == focus.focused()) return i;
        return -1;
    };
    // The first Tab goes to row 0, so after Tab number i + 1 the focus stands on row i.
    for (int i = 0; i < rows; ++i) {
        host.key(rt::Keys::TAB);
        host.advance(20);
        ASSERT_EQ(focusedRow(), i) << "Tab " << i + 1;
        rt::Rect box = row(i)->getBounds(nullptr);
        EXPECT_GE(box.y, window.y - 0.5) << "row " << i;
        // By its slot: the last row's shadow hangs below it.
        EXPECT_LE(box.y + list->spacing(), window.y + window.height + 0.5) << "row " << i;
    }
    // A copy of the text, since the record it belongs to is about to leave the archive.
    const std::string last = archived().worries().back()->text();
    EXPECT_FALSE(host.key(rt::Keys::DELETE));
    host.advance(100);
    ASSERT_EQ(archived().worries().size(), 13u);
    EXPECT_NE(archived().worries().back()->text(), last);
    // The ring stays in the list, on the row that took the deleted one's place, and goes back
    // up from there.
    ASSERT_EQ(focusedRow(), rows - 2);
    EXPECT_TRUE(focus.ringVisible());
    // Begins at 11, the row above the focused one, and walks up to 0.
    for (int i = rows - 3; i >= 0; --i) {
        host.key(rt::Keys::TAB, rt::KeyMod::Shift);
        host.advance(20);
        ASSERT_EQ(focusedRow(), i) << "Shift+Tab to row " << i;
    }
}

TEST_F(HistoryList, RowsShowTheArchiveInItsOrderWithDateAndBadge) {
    boot();
    archive("first", 0);
    archive("second", 3);
    openHistory();
    EXPECT_FALSE(history().noHistoryShowing());
    EXPECT_TRUE(history().backButton()->visible());
    ASSERT_EQ(history().worriesListView()->length(), 2);
    EXPECT_EQ(row(0)->textField()->text(), "first");
    EXPECT_EQ(row(1)->textField()->text(), "second");
    EXPECT_EQ(row(0)->dateField()->text(), "March 10, 2026.");
    EXPECT_FALSE(row(0)->badge()->visible()) << "no badge at count 0";
    EXPECT_TRUE(row(1)->badge()->visible());
    EXPECT_EQ(row(1)->badge()->part<rt::TextField>("text")->text(), "3");
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::HISTORY_SCREEN), 1);
    const Heard* flurry = last(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::HISTORY_SCREEN);
    ASSERT_NE(flurry, nullptr);
    // The same count goes out in two forms: a 64-bit integer in this event's parameters, and the
    // string "2" in the screen view's custom dimension below. The type is part of the comparison.
    EXPECT_EQ(flurry->data->get<TrackingParams>(TrackingEvent::PARAMS).at("ITEM_COUNT"),
              TrackingValue(std::int64_t{2}));
    const Heard* view = last(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::HISTORY_SCREEN);
    ASSERT_NE(view, nullptr);
    const auto& dims = view->data->get<CustomDimensions>(TrackingEvent::CUSTOM_DIMENSIONS);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(dims[0].index, CustomDimensionIndex::WORRY_COUNT);
    EXPECT_EQ(dims[0].dimension, TrackingValue(std::string("2")));
}

TEST_F(HistoryList, ALongTextShowsItsLongestOneLinePrefix) {
    boot();
    std::string text;
    while (text.size() < 300) text += "what if the train is late again ";
    text.resize(300);
    archive(text);
    openHistory();
    const auto& field = row(0)->textField();
    const std::string& shown = field->text();
    // Protects the subtraction below: with fewer than three characters, size() - 3 would wrap
    // round and substr would throw. Four also means at least one character of the worry is left
    // before the dots.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    std::string prefix = shown.substr(0, shown.size() - 3);
    // The shown text is a true beginning of the worry, with nothing changed or skipped before the
    // dots.
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    EXPECT_EQ(field->numLines(), 1);
    EXPECT_LE(field->textWidth(), row(0)->designedTextWidth());
    // One character more would not fit.
    auto probe = rt::TextField::create();
    probe->setFormat(field->format());
    probe->setText(text.substr(0, prefix.size() + 1) + "...");
    EXPECT_GT(probe->textWidth(), row(0)->designedTextWidth());
}

// Sideways drags: where the row comes to rest.
TEST_F(HistoryList, ASwipeSettlesOpenPastHalfTheButtonElseShut) {
    boot();
    archive("one");
    openHistory();
    // Content offset of a fully open row in stage pixels. It is negative because the row moves
    // left to uncover the button; at a stage width of 375 the scale is 0.5, so it is half the
    // design width.
    const double open = -HistoryListItem::DELETE_BUTTON_WIDTH * scale();
    struct Case {
        double dx;
        double restsAt;
    } cases[] = {{open * 0.7, open}, {open * 0.3, 0}, {open * 2, open}, {-open * 0.5, 0}};
    // 0.7 of the button springs open and 0.3 falls shut; twice its width still rests at the open
    // position, not beyond it; and a swipe to the right from a shut row comes back to 0.
    for (const auto& c : cases) {
        swipe(0, c.dx);
        EXPECT_DOUBLE_EQ(row(0)->contentX(), c.restsAt) << "swiped by " << c.dx;
        // An open row is at a negative offset, so the negated value is a swipe to the right by
        // just the distance needed to shut it.
        if (row(0)->contentX() != 0) swipe(0, -row(0)->contentX());  // shut for the next case
        ASSERT_DOUBLE_EQ(row(0)->contentX(), 0);
        // A swipe must not also count as a tap and open the detail page.
        ASSERT_FALSE(history().detailView());
    }
}

TEST_F(HistoryList, ARowStretchesAtMostFiftyPixelsPastALimit) {
    boot();
    archive("one");
    openHistory();
    auto r = row(0);
    rt::Point at = onRow(0);
    host.press(at.x, at.y);
    // Ten moves of 60 take the finger 600 pixels to the left, with the limits checked after each
    // one and not just at the end.
    for (int i = 1; i <= 10; ++i) {
        host.advance(1000.0 / 60);
        host.move(at.x - 60 * i, at.y);
        EXPECT_GE(r->contentX(), r->openX() - HistoryListItem::MAX_OVERSHOOT);
        EXPECT_LE(r->contentX(), 0);
    }
    // Held past the limit the row does go further than open, by less than the finger does; the
    // release below brings it back to exactly open.
    EXPECT_LT(r->contentX(), r->openX()) << "the rubber band gives past the limit";
    host.release(at.x - 600, at.y);
    host.advance(300);
    EXPECT_DOUBLE_EQ(r->contentX(), r->openX());
    // No pull gives no stretch, and even a pull of 10000 stays within the maximum.
    EXPECT_DOUBLE_EQ(HistoryListItem::rubberBand(0), 0);
    EXPECT_LT(HistoryListItem::rubberBand(10000), HistoryListItem::MAX_OVERSHOOT + 1e-9);
}

TEST_F(HistoryList, ASidewaysDragOnAnotherRowFirstShutsTheOpenOne) {
    boot();
    archive("one");
    archive("two");
    openHistory();
    const double open = -HistoryListItem::DELETE_BUTTON_WIDTH * scale();
    swipe(0, open * 0.8);
    ASSERT_DOUBLE_EQ(row(0)->contentX(), open);
    rt::Point at = onRow(1);
    host.press(at.x, at.y);
    // One frame between the press and the move, so that the move is handled as a drag in progress.
    host.advance(1000.0 / 60);
    host.move(at.x - 20, at.y);
    // The finger is still down during this wait: the open row slides shut by itself while the new
    // row stays under the drag.
    host.advance(300);
    EXPECT_DOUBLE_EQ(row(0)->contentX(), 0) << "the open row slid shut";
    EXPECT_LT(row(1)->contentX(), 0) << "the new one follows the finger";
    host.release(at.x - 20, at.y);
    host.advance(300);
}

TEST_F(HistoryList, AMostlyDownwardDragScrollsAndNeverMovesARow) {
    boot();
    for (int i = 0; i < 14; ++i) archive("worry " + std::to_string(i));
    openHistory();
    auto list = history().worriesListView();
    ASSERT_TRUE(list->scrollingRequired());
    rt::Point at = onRow(3);
    host.press(at.x, at.y);
    // Each step adds 8 to the left and 20 upwards, so the vertical part is always two and a half
    // times the sideways one. After twelve steps the finger is 96 left and 240 up, which is where
    // it is released.
    for (int i = 1; i <= 12; ++i) {
        host.advance(1000.0 / 60);
        // Down and then up again, always more vertical than sideways, drifting left.
        host.move(at.x - 8 * i, at.y - 20 * i);
        for (int r = 0; r < list->length(); ++r)
            ASSERT_DOUBLE_EQ(row(r)->contentX(), 0) << "row " << r << " at step " << i;
    }
    // Read before the release: the direction chosen for this drag is still held, which is what
    // keeps the leftward drift from moving a row.
    EXPECT_EQ(history().lockedDragDirection(), HistoryView::DragDirection::Y);
    EXPECT_LT(list->scroll(), 0);
    host.release(at.x - 96, at.y - 240);
    host.advance(1000);
    for (int r = 0; r < list->length(); ++r) EXPECT_DOUBLE_EQ(row(r)->contentX(), 0);
    // Every row the scroll brought into the window has been built and shows.
    const double window = list->scrollWindow().height;
    for (int r = 0; r < list->length(); ++r) {
        double y = row(r)->y();
        // Rows wholly above or below the window are left out. They may be hidden or not built yet,
        // and row 0 is checked below as an example of a hidden one.
        if (y + list->spacing() <= 0 || y >= window) continue;
        EXPECT_TRUE(row(r)->revealed() && row(r)->visible()) << "row " << r;
    }
    EXPECT_FALSE(row(0)->visible()) << "scrolled out of the window";
}

TEST_F(HistoryList, WorryListUpdatesOfTheActiveListAreIgnored) {
    boot();
    archive("archived");
    openHistory();
    auto worry = Worry::create();
    worry->setText("still open");
    send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
    // Adding an open worry changes the other list, so the history must keep the one archived worry
    // it was showing.
    ASSERT_EQ(history().worries().size(), 1u);
    EXPECT_EQ(row(0)->textField()->text(), "archived");
    // An announcement without a sender, or without a list, changes nothing either.
    send(AppEvent::WORRY_LIST_UPDATED,
         EventData{{"worries", std::make_shared<const WorryList::Snapshot>(WorryList::Worries{})}});
    // The hand-made announcement carries an empty list; had it been accepted, the count would now
    // be 0.
    EXPECT_EQ(history().worries().size(), 1u);
}

TEST_F(HistoryList, WrongViewDataThrowsTheMessageAsSpelled) {
    boot();
    // Three ways of having no usable worries: no data at all, data without the entry, and an entry
    // of the wrong type. All must end in the same exception.
    for (const auto& data :
         {std::shared_ptr<const EventData>{}, std::make_shared<const EventData>(),
          std::make_shared<const EventData>(EventData{{"worries", std::string("no")}})}) {
        try {
            // Built directly, without the app's navigation, so that the exception reaches the
            // test. If the constructor returns, the next line records the failure.
            HistoryView view(main->dispatcher(), data);
            ADD_FAILURE() << "built without worries";
        } catch (const std::invalid_argument& e) {
            // The message is compared character by character, so any change to its wording in the
            // view has to be made here too.
            EXPECT_STREQ(e.what(), "REviewView expects a worry object in view data");
        }
    }
}

}  // namespace
}  // namespace frettle::historytest
