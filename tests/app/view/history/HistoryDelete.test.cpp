/*
 * Deletes archived worries by swiping a row open and tapping its button, then checks that the
 * screen, the archive model and the stored data agree. A worry is archived first, the history is
 * opened next, and a restart on the same data folder shows whether a delete or an undo was really
 * stored. Undo travels as a restore request that carries the record and its index.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/app/view/history/HistoryScenario.h"

namespace frettle::historytest {
namespace {

using HistoryDelete = HistoryScenario;

TEST_F(HistoryDelete, DeletingTheOnlyWorryShowsThePanelAndStaysGoneAfterARestart) {
    boot();
    auto worry = archive("the only one");
    openHistory();
    // The button's width is in design units and scale() turns it into stage pixels; the minus sign
    // makes it a swipe to the left.
    swipe(0, -HistoryListItem::DELETE_BUTTON_WIDTH * scale());
    tapDelete(0);
    // archive() itself sends one REMOVE_WORRY to move the worry out of the open list, and the
    // delete sends the other.
    ASSERT_EQ(count(AppEvent::REMOVE_WORRY), 2) << "one flick, one delete";
    EXPECT_EQ(archived().size(), 0u);
    EXPECT_EQ(current(), "HistoryView") << "the screen stays";
    EXPECT_TRUE(history().noHistoryShowing());
    EXPECT_FALSE(history().backButton()->visible());
    EXPECT_EQ(history().worriesListView()->length(), 0);
    EXPECT_TRUE(history().undoShowing());
    const Heard* ga = last(TrackingEvent::GA_EVENT, "Delete");
    ASSERT_NE(ga, nullptr);

    restart();
    EXPECT_EQ(archived().size(), 0u);
    openHistory();
    EXPECT_TRUE(history().noHistoryShowing());
}

TEST_F(HistoryDelete, UndoPutsTheSameRecordBackInItsPlaceAndStoresIt) {
    boot();
    archive("first");
    auto middle = archive("middle", 4, {"call the bank", "write it down", "ask Sam"});
    archive("last");
    // Text and order are noted before the delete, so the undo is compared with the full stored
    // record, actions included, and not just with its text.
    const std::string before = archived().getWorry(*middle->id())->storedJson();
    const auto order = archived().getWorries();
    openHistory();
    swipe(1, -HistoryListItem::DELETE_BUTTON_WIDTH * scale());
    tapDelete(1);
    ASSERT_EQ(archived().size(), 2u);
    ASSERT_TRUE(history().undoShowing());
    // Still inside the five seconds of the strip.
    host.advance(4000);
    tapOn(*history().undoButton());
    host.advance(100);
    EXPECT_FALSE(history().undoShowing());
    ASSERT_EQ(archived().size(), 3u);
    EXPECT_EQ(archived().getWorry(*middle->id())->storedJson(), before);
    EXPECT_TRUE(WorryList::worryListsEqual(archived().getWorries(), order));
    ASSERT_EQ(history().worriesListView()->length(), 3);
    EXPECT_EQ(row(1)->textField()->text(), "middle");

    restart();
    ASSERT_EQ(archived().size(), 3u);
    EXPECT_TRUE(WorryList::worryListsEqual(archived().getWorries(), order));
    EXPECT_EQ(archived().getWorry(*middle->id())->storedJson(), before);
}

TEST_F(HistoryDelete, TheUndoStripGoesAfterFiveSecondsAndTheDeleteStands) {
    boot();
    archive("one");
    archive("two");
    openHistory();
    swipe(0, -HistoryListItem::DELETE_BUTTON_WIDTH * scale());
    tapDelete(0);
    ASSERT_TRUE(history().undoShowing());
    host.advance(HistoryView::UNDO_MS);
    EXPECT_FALSE(history().undoShowing());
    EXPECT_EQ(count(AppEvent::RESTORE_WORRY), 0);
    ASSERT_EQ(archived().size(), 1u);
    EXPECT_EQ(archived().worries()[0]->text(), "two");
    restart();
    EXPECT_EQ(archived().size(), 1u);
}

TEST_F(HistoryDelete, ARestoreOfAWorryStoredAlreadyChangesNothing) {
    boot();
    auto worry = archive("kept");
    // The worry is in the archive already, so restoring it at index 0 must not add a second copy.
    send(AppEvent::RESTORE_WORRY, EventData{{"worry", worry}, {"index", std::int64_t{0}}});
    EXPECT_EQ(archived().size(), 1u);
}

}  // namespace
}  // namespace frettle::historytest
