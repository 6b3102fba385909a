/*
 * Drives a scrolling list view on a test host and checks its layout, scrolling, signals,
 * resetting, item classes, linked lists, hit testing and release. The spacing picks the layout: a
 * positive value puts rows at that distance, 0 stacks them by their own size, and no value
 * measures the first entry with a throwaway item. Scroll is a pixel offset that goes negative as
 * the list moves forward, and the index comes from dividing it by the spacing. A scroll change is
 * announced before the index change it causes. Item life cycles are read from a journal, which
 * tests clear to look at one later step alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/util/Log.h"
#include "tests/app/view/ScrollingListFixture.h"
#include "tests/support/PixelTesting.h"

using namespace frettle;
using namespace frettle::listtest;

namespace {

using Lists = ListHost;

// Needs a valid item index, since getChildItem gives null outside the list and the result is
// dereferenced here.
double axisPosition(const ScrollingListViewPtr& list, int i) {
    auto v = list->getChildItem(i)->asVisualItem();
    return list->axis() == Axis::Y ? v->y() : v->x();
}

// Compares both the computed childOffset and the real position of the placed item with the same
// numbers, so the two cannot drift apart.
TEST_F(Lists, ItemsAreLaidOutAtTheSpacingAlongTheAxis) {
    struct Case {
        const char* name;
        Axis axis;
        // No value means auto, 0 means variable, and a positive number is a fixed distance.
        std::optional<double> spacing;
        std::vector<EventData> entries;
        std::vector<double> offsets;
        double contentSize;
    };
    // Builds entries whose size along the scrolling axis is given; for a horizontal list a height
    // of 10 is added, which plays no part in the offsets.
    auto sized = [](std::vector<double> sizes, Axis axis) {
        std::vector<EventData> out;
        for (double s : sizes)
            out.push_back(axis == Axis::Y ? EventData{{"h", s}} : EventData{{"w", s}, {"h", 10.0}});
        return out;
    };
    // Auto applies the first size to the whole list: 55, 10, 10 gives offsets 0, 55, 110 and a
    // content size of 3 * 55 = 165. Variable adds up the sizes instead: 50, 120, 30 gives 0, 50,
    // 170 and ends at 200.
    const std::vector<Case> cases = {
        {"fixed, vertical", Axis::Y, 120, boxes(3), {0, 120, 240}, 360},
        {"fixed, horizontal", Axis::X, 90, boxes(3), {0, 90, 180}, 270},
        {"auto measures the first item",
         Axis::Y,
         std::nullopt,
         sized({55, 10, 10}, Axis::Y),
         {0, 55, 110},
         165},
        {"auto along x", Axis::X, std::nullopt, sized({70, 10}, Axis::X), {0, 70}, 140},
        {"variable stacks by size", Axis::Y, 0, sized({50, 120, 30}, Axis::Y), {0, 50, 170}, 200},
        {"variable along x", Axis::X, 0, sized({40, 60}, Axis::X), {0, 40}, 100},
        {"empty", Axis::Y, 100, {}, {}, 0},
    };
    for (const Case& c : cases) {
        auto list = makeList(c.entries, {.axis = c.axis, .spacing = c.spacing});
        // Has to stop the test on a mismatch, because the loop below indexes c.offsets by the
        // list's length.
        ASSERT_EQ(list->length(), int(c.offsets.size())) << c.name;
        EXPECT_EQ(list->itemsLength(), int(c.entries.size())) << c.name;
        for (int i = 0; i < list->length(); ++i) {
            EXPECT_DOUBLE_EQ(list->childOffset(i), c.offsets[i]) << c.name << " item " << i;
            EXPECT_DOUBLE_EQ(axisPosition(list, i), c.offsets[i]) << c.name << " item " << i;
        }
        EXPECT_DOUBLE_EQ(list->contentSize(), c.contentSize) << c.name;
        EXPECT_DOUBLE_EQ(list->scroll(), 0) << c.name;
        list->release();
    }
}

// An item stands at scroll plus its offset, so item 2 ends up at -130 + 200 = 70, while the cross
// axis stays at 0.
TEST_F(Lists, ScrollMovesEveryItemAlongTheAxisOnly) {
    auto list = makeList(boxes(4), {.axis = Axis::X, .spacing = 100});
    list->setScroll(-130);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(list->getChildItem(i)->asVisualItem()->x(), -130 + 100.0 * i);
        EXPECT_DOUBLE_EQ(list->getChildItem(i)->asVisualItem()->y(), 0);
    }
}

TEST_F(Lists, IndexFollowsTheScrollWithinTheItems) {
    struct Case {
        double scroll;
        double indexFloat;
        int index;
    };
    auto list = makeList(boxes(5), {.spacing = 100});
    for (const Case& c : {Case{0, 0, 0}, Case{-99, 0.99, 0}, Case{-100, 1, 1}, Case{-250, 2.5, 2},
                          Case{-900, 9, 4}, Case{80, -0.8, 0}}) {
        list->setScroll(c.scroll);
        EXPECT_DOUBLE_EQ(list->scrollIndexFloat(), c.indexFloat) << c.scroll;
        EXPECT_EQ(list->scrollIndex(), c.index) << c.scroll;
    }
    list->setScrollIndexFloat(3);
    EXPECT_DOUBLE_EQ(list->scroll(), -300);
    // With variable spacing there is no single row size to divide by, so the fractional index is
    // NaN and the whole index stays 0. Callers have to test for NaN before calculating with it.
    auto variable = makeList(boxes(5), {.spacing = 0});
    variable->setScroll(-150);
    EXPECT_TRUE(std::isnan(variable->scrollIndexFloat()));
    EXPECT_EQ(variable->scrollIndex(), 0);
}

// The default window is 400 high. Five rows of 80 fill it exactly and need no scrolling; six make
// 480 and do.
TEST_F(Lists, ScrollingIsRequiredOnlyWhenTheContentExceedsTheWindow) {
    struct Case {
        int rows;
        bool required;
    };
    for (const Case& c : {Case{5, false}, Case{6, true}, Case{0, false}}) {
        auto list = makeList(boxes(c.rows), {.spacing = 80});
        EXPECT_EQ(list->scrollingRequired(), c.required) << c.rows;
        list->release();
    }
}

// Each delta counts from the marked -200, not from the previous delta: -200 + 500 is 300, although
// the list stood at -230 just before. The x part is ignored on a vertical list, and neither end of
// the content stops the drag.
TEST_F(Lists, DraggingIsRelativeToTheMarkAndUnclamped) {
    auto list = makeList(boxes(10), {.spacing = 100});
    list->setScroll(-200);
    list->markOffset();
    list->applyDelta({40, -30});
    EXPECT_DOUBLE_EQ(list->scroll(), -230);
    list->applyDelta({0, 500});
    EXPECT_DOUBLE_EQ(list->scroll(), 300);
    list->applyDelta({0, -2000});
    EXPECT_DOUBLE_EQ(list->scroll(), -2200);
}

TEST_F(Lists, SignalsAnnounceEveryScrollButEachIndexOnce) {
    auto list = makeList(boxes(10), {.spacing = 100});
    std::vector<double> scrolls;
    std::vector<int> indices;
    list->scrollSignal.add([&](double s) { scrolls.push_back(s); });
    list->scrollIndexSignal.add([&](int i) { indices.push_back(i); });
    list->markOffset();
    // Makes 25 moves of 10 pixels. The index changes at -100 and at -200 only, and the starting
    // index 0 is not announced.
    for (int d = 10; d <= 250; d += 10) list->applyDelta({0, -double(d)});
    EXPECT_EQ(scrolls.size(), 25u);
    EXPECT_DOUBLE_EQ(scrolls.back(), -250);
    EXPECT_EQ(indices, (std::vector<int>{1, 2}));
    // Setting the scroll to its present value is silent on both signals.
    list->setScroll(-250);
    EXPECT_EQ(scrolls.size(), 25u);
    EXPECT_EQ(indices.size(), 2u);
    // A jump announces just the index it lands on: from 2 straight to 0, without a 1 in between.
    list->setScroll(0);
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 0}));
}

// Unlike a jump, a throw moves over many frames. Starting from index 0, the announced indices must
// run 1, 2, 3 and so on without gaps or repeats, and the last one must match where the list
// stands.
TEST_F(Lists, AThrowAnnouncesEachIndexItPassesOnce) {
    auto list = makeList(boxes(20), {.spacing = 100});
    std::vector<int> indices;
    int scrolls = 0;
    list->scrollSignal.add([&](double) { ++scrolls; });
    list->scrollIndexSignal.add([&](int i) { indices.push_back(i); });
    list->markOffset();
    list->startThrow({0, -40});
    host.advance(3000);
    ASSERT_FALSE(indices.empty());
    for (std::size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], int(i) + 1);
    EXPECT_EQ(indices.back(), list->scrollIndex());
    // Frames that stay within one row still announce their scroll, so there must be more scrolls
    // than indices.
    EXPECT_GT(scrolls, int(indices.size()));
}

// A reset is heard in two steps. The list first goes to 0, which is announced only if that is a
// change, and then the final position is announced even if it is the same. From -700 without
// restoring, that gives 0 twice; from 0 it gives a single 0.
TEST_F(Lists, ResetRebuildsAndRestoresTheIndex) {
    struct Case {
        const char* name;
        std::optional<double> spacing;
        int before;
        double scrollBefore;
        int after;
        bool restore;
        int index;
        std::vector<double> scrollsHeard;
        std::vector<int> indicesHeard;
    };
    // In the first case index 7 does not exist among 5 items, so it is held to 4 and the scroll
    // becomes -400. With variable spacing the index was 0 all along, so the first step is heard as
    // a scroll but not as an index.
    const std::vector<Case> cases = {
        {"index 7 of 10, now 5 items", 100, 10, -700, 5, true, 4, {0, -400}, {0, 4}},
        {"index 3 kept", 100, 10, -300, 8, true, 3, {0, -300}, {0, 3}},
        {"without restoring", 100, 10, -700, 8, false, 0, {0, 0}, {0, 0}},
        {"at 0 the restore is still announced", 100, 10, 0, 8, true, 0, {0}, {0}},
        {"empty after reset", 100, 10, -700, 0, true, 0, {0, 0}, {0, 0}},
        {"variable spacing returns to the start", 0, 10, -700, 8, true, 0, {0, 0}, {0}},
    };
    for (const Case& c : cases) {
        auto list = makeList(boxes(c.before, 100, 100), {.spacing = c.spacing, .snap = false});
        // Done before the listeners are added, so that they hear the reset alone.
        list->setScroll(c.scrollBefore);
        std::vector<double> scrolls;
        std::vector<int> indices;
        list->scrollSignal.add([&](double s) { scrolls.push_back(s); });
        list->scrollIndexSignal.add([&](int i) { indices.push_back(i); });
        list->reset(boxes(c.after, 100, 100), c.restore);
        EXPECT_EQ(list->length(), c.after) << c.name;
        EXPECT_EQ(list->scrollIndex(), c.index) << c.name;
        EXPECT_DOUBLE_EQ(list->scroll(), -100.0 * c.index) << c.name;
        EXPECT_EQ(scrolls, c.scrollsHeard) << c.name;
        EXPECT_EQ(indices, c.indicesHeard) << c.name;
        list->release();
    }
}

// The journal is cleared after creation, so it shows the reset's own order. Both old items must be
// released before the new one is initialised, and the holder must keep no leftover child.
TEST_F(Lists, ResetReleasesTheOldItemsBeforeMakingTheNew) {
    auto list = makeList(boxes(2), {.spacing = 100});
    journal().clear();
    list->reset(boxes(1));
    EXPECT_EQ(journal(), (std::vector<std::string>{"release 0", "release 1", "init 0", "stage 0"}));
    EXPECT_EQ(list->itemHolder()->numChildren(), 1);
}

// The measuring item carries index -1. It is initialised and released without a stage entry, and
// this is finished before item 0 is made. The real items are then all initialised before the first
// is staged.
TEST_F(Lists, TheAutoProbeIsNeverShownAndGoesBeforeTheRealItems) {
    auto list = makeList(boxes(2, 100, 64));
    EXPECT_DOUBLE_EQ(list->spacing(), 64);
    EXPECT_EQ(journal(), (std::vector<std::string>{"init -1", "release -1", "init 0", "init 1",
                                                   "stage 0", "stage 1"}));
    EXPECT_EQ(list->itemHolder()->numChildren(), 2);
}

TEST_F(Lists, AnAutoListWithoutEntriesMeasuresAnEmptyEntryAndWarns) {
    // Must exist before the list, because the warning is logged while the list is being created.
    rt::log::Capture log;
    auto list = makeList({});
    EXPECT_TRUE(log.contains("WARNING ScrollingListView.getSpacing - items list empty"));
    EXPECT_DOUBLE_EQ(list->spacing(), 80);  // the box of an entry without sizes
    EXPECT_EQ(journal(), (std::vector<std::string>{"init -1", "release -1"}));
    // Rows that arrive later are laid out at that same 80, so item 2 starts at 160.
    list->reset(boxes(3));
    EXPECT_DOUBLE_EQ(list->childOffset(2), 160);
}

// Creating a list without items differs from giving it an empty vector: until reset supplies a
// vector, setScroll has no effect.
TEST_F(Lists, AListWithoutAnItemListIgnoresScrolling) {
    auto list =
        ScrollingListView::create(dispatcher, boxClass(), {0, 0, 100, 400}, {.spacing = 100});
    list->setScroll(-100);
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
    EXPECT_EQ(list->length(), 0);
    list->reset(boxes(3));
    list->setScroll(-100);
    EXPECT_DOUBLE_EQ(list->scroll(), -100);
}

// An itemClass in the entry wins over the list's default, for that entry alone. Such an item still
// gets its index, entry, owner, dispatcher and the list's window like the others.
TEST_F(Lists, EntriesMayNameTheirOwnItemClass) {
    std::vector<EventData> entries = boxes(3);
    entries[1].set("itemClass", ScrollingListItemClass::of<OtherItem>("OtherItem"));
    auto list = makeList(entries, {.spacing = 100});
    EXPECT_EQ(dynamic_cast<OtherItem*>(list->getChildItem(0).get()), nullptr);
    EXPECT_NE(dynamic_cast<OtherItem*>(list->getChildItem(1).get()), nullptr);
    auto& item = dynamic_cast<ScrollingListItem&>(*list->getChildItem(1));
    EXPECT_EQ(item.index, 1);
    EXPECT_TRUE(item.item.has("itemClass"));
    EXPECT_EQ(item.owner(), list);
    EXPECT_EQ(item.dispatcher(), dispatcher);
    EXPECT_EQ(item.displayRect(), (rt::Rect{0, 0, 100, 400}));
    EXPECT_EQ(item.toString(), "[ ScrollingListItem at 1 ]");
    // Without a default, every entry names its class.
    std::vector<EventData> pages = {EventData{{"itemClass", boxClass()}},
                                    EventData{{"itemClass", boxClass()}}};
    auto paged = ScrollingListView::create(dispatcher, {}, {0, 0, 100, 100},
                                           {.axis = Axis::X, .spacing = 100, .items = pages});
    EXPECT_EQ(paged->length(), 2);
}

// Creation itself throws std::logic_error, so a bad entry shows up at once. The messages are
// matched in part, to tell the four causes apart.
TEST_F(Lists, AnEntryWhoseClassCannotMakeAnItemIsAProgrammingError) {
    struct Case {
        const char* name;
        ScrollingListItemClass defaultClass;
        EventData entry;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"not a class", boxClass(), EventData{{"itemClass", std::string("BoxItem")}},
         "not a list item class"},
        {"a class that makes nothing", boxClass(),
         EventData{{"itemClass", ScrollingListItemClass{"Empty", {}}}}, "makes nothing"},
        {"a factory returning null", boxClass(),
         EventData{
             {"itemClass", ScrollingListItemClass{"Null", [] { return ScrollingListItemPtr(); }}}},
         "does not make a list item"},
        {"no class at all", {}, EventData{}, "names no item class"},
    };
    for (const Case& c : cases) {
        try {
            ScrollingListView::create(dispatcher, c.defaultClass, {0, 0, 100, 400},
                                      {.spacing = 100, .items = std::vector<EventData>{c.entry}});
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

// What is passed on is the fractional index, not the pixels: -250 at spacing 100 is 2.5, which is
// -125 at spacing 50. Adding the same slave twice must not disturb this.
TEST_F(Lists, SlavesFollowTheMastersIndex) {
    auto master = makeList(boxes(10), {.spacing = 100});
    auto slave = makeList(boxes(10), {.spacing = 50});
    master->addSlaveList(slave);
    master->addSlaveList(slave);
    master->setScroll(-250);
    EXPECT_DOUBLE_EQ(slave->scrollIndexFloat(), 2.5);
    EXPECT_DOUBLE_EQ(slave->scroll(), -125);
    slave->setScroll(-50);
    EXPECT_DOUBLE_EQ(master->scroll(), -250);  // the slave does not lead
}

// Covers a pair that follow each other and a list that follows itself. Passing the index on
// without a stop would recurse forever, yet a move of either list must still reach the other.
TEST_F(Lists, ListsFollowingEachOtherDoNotLoop) {
    auto a = makeList(boxes(10), {.spacing = 100});
    auto b = makeList(boxes(10), {.spacing = 100});
    a->addSlaveList(b);
    b->addSlaveList(a);
    a->addSlaveList(a);
    a->setScroll(-300);
    EXPECT_DOUBLE_EQ(b->scroll(), -300);
    b->setScroll(-100);
    EXPECT_DOUBLE_EQ(a->scroll(), -100);
}

// The slave's only pointer in this test ends with the block, and the master must then scroll
// without reaching for it.
TEST_F(Lists, AGoneSlaveIsDropped) {
    auto master = makeList(boxes(10), {.spacing = 100});
    {
        auto slave = ScrollingListView::create(dispatcher, boxClass(), {0, 0, 100, 400},
                                               {.spacing = 100, .items = boxes(3)});
        master->addSlaveList(slave);
    }
    master->setScroll(-100);
    EXPECT_DOUBLE_EQ(master->scroll(), -100);
}

// An index outside the list gives null, and an item that belongs to no list gives -1, through
// either lookup.
TEST_F(Lists, ItemLookupByIndexAndBack) {
    auto list = makeList(boxes(3), {.spacing = 100});
    auto second = list->getChildItem(1);
    EXPECT_EQ(list->getChildItemIndex(second.get()), 1);
    EXPECT_EQ(list->indexOfVisualItem(second->asVisualItem().get()), 1);
    EXPECT_EQ(list->getChildItem(3), nullptr);
    EXPECT_EQ(list->getChildItem(-1), nullptr);
    auto stranger = ScrollingListItem::create();
    EXPECT_EQ(list->getChildItemIndex(static_cast<IScrollingListItem*>(stranger.get())), -1);
    EXPECT_EQ(list->indexOfVisualItem(stranger.get()), -1);
}

// Rows of 100 at a spacing of 50 overlap by half.
TEST_F(Lists, TheItemUnderThePointerIsTheFirstInListOrder) {
    struct Case {
        double x, y;
        int index;  // -1: none
    };
    auto list = makeList(boxes(6, 100, 100), {.spacing = 50}, {0, 0, 100, 200});
    list->setPosition(20, 100);
    // The list stands at (20, 100), so its window covers x 20 to 120 and y 100 to 300. At y 210
    // the local position is 110, inside rows 1 (50 to 150) and 2 (100 to 200), and the lower index
    // wins. At y 320 row 3 would match, but the window has ended.
    for (const Case& c : {Case{70, 175, 0}, Case{70, 125, 0}, Case{70, 210, 1}, Case{70, 299, 2},
                          Case{70, 320, -1}, Case{150, 175, -1}}) {
        host.move(c.x, c.y);
        auto item = list->getItemUnderMouse();
        EXPECT_EQ(item ? list->getChildItemIndex(item.get()) : -1, c.index) << c.x << ", " << c.y;
    }
    list->setScroll(-100);
    // The scroll moves row 0 to -100..0 and row 1 to -50..50, so local position 25 now falls on
    // row 1.
    host.move(70, 125);
    EXPECT_EQ(list->getChildItemIndex(list->getItemUnderMouse().get()), 1);
    list->removeFromParent();
    EXPECT_EQ(list->getItemUnderMouse(), nullptr);
}

TEST_F(Lists, TheWindowClipsDrawingAndPresses) {
    host.stage().setBackgroundColor(0x000000);
    std::vector<EventData> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(
            EventData{{"w", 100.0}, {"h", 100.0}, {"color", i % 2 ? 0xFF0000 : 0x00FF00}});
    // The window covers y 50 to 250 on the stage and does not move with the offset. The offset
    // puts row 0 at 70 to 170 and row 1 at 170 to 270, of which the last 20 are cut off.
    auto list = makeList(rows, {.spacing = 100, .offset = rt::Point{0, 20}}, {0, 0, 100, 200});
    list->setPosition(50, 50);
    auto& frame = host.render();
    EXPECT_EQ(frame.getPixel32(100, 60), 0xFF000000u);   // above the first row: the offset
    EXPECT_EQ(frame.getPixel32(100, 100), 0xFF00FF00u);  // row 0
    EXPECT_EQ(frame.getPixel32(100, 200), 0xFFFF0000u);  // row 1
    EXPECT_EQ(frame.getPixel32(100, 260), 0xFF000000u);  // row 2 lies below the window
    EXPECT_EQ(frame.getPixel32(40, 100), 0xFF000000u);
    // A press below the window does not reach row 2, although its box is there.
    EXPECT_EQ(host.stage().pointerTargetAt({100, 300}), nullptr);
    EXPECT_EQ(host.stage().pointerTargetAt({100, 200}),
              list->getChildItem(1)->asVisualItem().get());
    list->setScroll(-100);
    auto& scrolled = host.render();
    EXPECT_EQ(scrolled.getPixel32(100, 100), 0xFFFF0000u);  // row 1 now on top
    EXPECT_EQ(scrolled.getPixel32(100, 240), 0xFF00FF00u);  // row 2 in the window
}

// Presses are meant for the items, so neither container may catch them. The offset is applied to
// the holder inside the list.
TEST_F(Lists, TheListAndItsHolderTakeNoPressesThemselves) {
    auto list = makeList(boxes(2), {.spacing = 100, .offset = rt::Point{5, 7}});
    EXPECT_FALSE(list->mouseEnabled());
    EXPECT_FALSE(list->itemHolder()->mouseEnabled());
    EXPECT_EQ(list->itemHolder()->name(), "itemHolder");
    EXPECT_DOUBLE_EQ(list->itemHolder()->x(), 5);
    EXPECT_DOUBLE_EQ(list->itemHolder()->y(), 7);
}

TEST_F(Lists, ReleaseDropsEverything) {
    auto list = makeList(boxes(3), {.spacing = 100});
    int heard = 0;
    list->scrollSignal.add([&](double) { ++heard; });
    auto slave = makeList(boxes(3), {.spacing = 100});
    list->addSlaveList(slave);
    journal().clear();
    list->release();
    EXPECT_EQ(journal(), (std::vector<std::string>{"release 0", "release 1", "release 2"}));
    EXPECT_EQ(list->parent(), nullptr);
    EXPECT_EQ(list->length(), 0);
    EXPECT_EQ(list->itemsLength(), 0);
    EXPECT_EQ(list->itemHolder()->numChildren(), 0);
    EXPECT_TRUE(list->scrollSignal.empty());
    EXPECT_TRUE(list->scrollIndexSignal.empty());
    // Scrolling after release must reach neither the old listener nor the slave, and the second
    // release below must be harmless.
    list->setScroll(-100);
    EXPECT_EQ(heard, 0);
    EXPECT_DOUBLE_EQ(slave->scroll(), 0);
    list->release();
}

// Moving to -150 would also change the index to 1. As the scroll listener has released the list by
// then, the index signal must not follow.
TEST_F(Lists, AListenerMayReleaseTheListWhileItAnnounces) {
    auto list = makeList(boxes(5), {.spacing = 100});
    int indices = 0;
    list->scrollSignal.add([&](double) { list->release(); });
    list->scrollIndexSignal.add([&](int) { ++indices; });
    list->setScroll(-150);
    EXPECT_TRUE(list->released());
    EXPECT_EQ(indices, 0);
}

// A negative spacing falls back to measuring the first item, here 70. A NaN scroll is dropped and
// the old value stays, since a stored NaN would spread to the item positions.
TEST_F(Lists, UnusableNumbersAreRefusedWithALogLine) {
    rt::log::Capture log;
    auto list = makeList(boxes(3, 100, 70), {.spacing = -5});
    EXPECT_DOUBLE_EQ(list->spacing(), 70);
    list->setScroll(std::nan(""));
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
    EXPECT_GE(log.lines().size(), 2u);
}

}  // namespace
