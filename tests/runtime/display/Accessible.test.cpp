/*
 * Checks the accessibility records attached to display items and the tree built from them. An item
 * gets its record from makeAccessible, and the stage keeps a version counter that the tests read
 * before and after a step to see whether the step counted. AccessibilityTree::build takes a
 * snapshot that keeps the version it was built at, so a tree whose version differs from the
 * stage's is out of date. The first tests work on single records, the last on a whole tree.
 */
#include "runtime/display/Accessible.h"

#include "runtime/display/AccessibilityTree.h"

#include <gtest/gtest.h>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"

namespace {

TEST(Accessible, ChangesOnStageCountOnlyWhenSomethingChanged) {
    auto stage = rt::Stage::create(100, 100);
    auto item = rt::DisplayContainer::create();
    auto before = stage->accessibilityVersion();
    stage->addChild(item);
    EXPECT_GT(stage->accessibilityVersion(), before);

    auto& record = item->makeAccessible(rt::AccessibleRole::PushButton, "Add worry");
    auto afterMake = stage->accessibilityVersion();
    record.setName("Add worry");  // same name: nothing to tell
    EXPECT_EQ(stage->accessibilityVersion(), afterMake);
    record.setName("Start Frettle");
    record.setEnabled(false);
    item->setVisible(false);
    // One count each for the new name, the disabling and the hiding. The repeated name added
    // nothing, so the sum is exactly 3.
    EXPECT_EQ(stage->accessibilityVersion(), afterMake + 3);
    item->clearAccessible();
    EXPECT_EQ(item->accessible(), nullptr);
    // Dropping the record still counts, although the item is already invisible by now.
    EXPECT_EQ(stage->accessibilityVersion(), afterMake + 4);
}

// A screen fading in from nothing joins the tree; fading between two visible alphas does not
// change what the tree shows.
TEST(Accessible, AFadeFromOrToNothingCountsAsAChange) {
    auto stage = rt::Stage::create(100, 100);
    auto screen = rt::DisplayContainer::create();
    screen->makeAccessible(rt::AccessibleRole::Frame, "Frettle");
    // Alpha is 0 before the screen joins the stage, so the version read below already includes the
    // adding, and the fade alone is measured after it.
    screen->setAlpha(0);
    stage->addChild(screen);
    auto hidden = stage->accessibilityVersion();
    EXPECT_TRUE(rt::AccessibilityTree::build(*stage).nodes().empty());
    screen->setAlpha(0.3);
    EXPECT_GT(stage->accessibilityVersion(), hidden);
    auto shown = stage->accessibilityVersion();
    screen->setAlpha(1);
    EXPECT_EQ(stage->accessibilityVersion(), shown);
    screen->setAlpha(0);
    EXPECT_GT(stage->accessibilityVersion(), shown);
}

TEST(Accessible, DefaultActionIsTheFirstAndADisabledItemDoesNothing) {
    auto item = rt::DisplayContainer::create();
    auto& record = item->makeAccessible(rt::AccessibleRole::PageTab, "A worry");
    std::vector<std::string> ran;
    record.addAction("Open", [&] { ran.push_back("Open"); });
    record.addAction("Let it go", [&] { ran.push_back("Let it go"); });
    EXPECT_TRUE(record.performDefault());
    EXPECT_TRUE(record.perform("Let it go"));
    EXPECT_FALSE(record.perform("Delete"));
    record.setEnabled(false);
    EXPECT_FALSE(record.performDefault());
    EXPECT_FALSE(record.perform("Open"));
    // Refused calls must not run their action before returning false, so only the two successful
    // ones left a trace.
    EXPECT_EQ(ran, (std::vector<std::string>{"Open", "Let it go"}));
}

TEST(Accessible, AnActionMayClearItsOwnRecord) {
    auto item = rt::DisplayContainer::create();
    auto& record = item->makeAccessible(rt::AccessibleRole::PushButton, "OK");
    int runs = 0;
    record.addAction("Press", [&] {
        // The record goes away while its own action is still running. The action has to stay alive
        // until it returns, because the increment after this line still reads a captured
        // reference.
        item->clearAccessible();
        ++runs;
    });
    EXPECT_TRUE(record.performDefault());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(item->accessible(), nullptr);
}

TEST(Accessible, ControlsTakeFocusAndStructureDoesNot) {
    struct Row {
        rt::AccessibleRole role;
        bool focusable;
    };
    const Row rows[] = {
        {rt::AccessibleRole::Frame, false},       {rt::AccessibleRole::List, false},
        {rt::AccessibleRole::Label, false},       {rt::AccessibleRole::PushButton, true},
        {rt::AccessibleRole::ToggleButton, true}, {rt::AccessibleRole::TextEntry, true},
        {rt::AccessibleRole::ListItem, true},     {rt::AccessibleRole::PageTab, true},
        {rt::AccessibleRole::Slider, true},
    };
    auto item = rt::Shape::create();
    // The same item takes each role in turn, so a repeated makeAccessible has to apply the new
    // role. The role is printed as a number to show which row failed.
    for (const auto& row : rows)
        EXPECT_EQ(item->makeAccessible(row.role, "x").focusable(), row.focusable)
            << static_cast<int>(row.role);
}

}  // namespace

namespace {

// The fill gives the item real bounds of 10 by 10. On a 100 by 100 stage, x = 200 therefore puts
// it wholly outside.
std::shared_ptr<rt::Shape> boxAt(double x, double y) {
    auto box = rt::Shape::create();
    box->graphics().beginFill(0x000000);
    box->graphics().drawRect(0, 0, 10, 10);
    box->graphics().endFill();
    box->setPosition(x, y);
    return box;
}

TEST(AccessibilityTree, KeepsReadingOrderSkipsTheHiddenAndLiftsChildrenOfPlainItems) {
    auto stage = rt::Stage::create(100, 100);
    auto screen = rt::DisplayContainer::create();
    screen->makeAccessible(rt::AccessibleRole::Frame, "Home");
    stage->addChild(screen);
    auto plain = rt::DisplayContainer::create();  // no record: its children go under the screen
    screen->addChild(plain);
    auto first = boxAt(0, 0);
    first->makeAccessible(rt::AccessibleRole::PushButton, "Menu");
    plain->addChild(first);
    auto art = rt::DisplayContainer::create();
    // Hiding a container takes out everything under it: the label inside has a record of its own
    // and still gets no node.
    art->setAccessibilityHidden(true);
    auto inArt = boxAt(0, 20);
    inArt->makeAccessible(rt::AccessibleRole::Label, "drawn only");
    art->addChild(inArt);
    screen->addChild(art);
    auto invisible = boxAt(0, 40);
    invisible->makeAccessible(rt::AccessibleRole::PushButton, "gone");
    invisible->setVisible(false);
    screen->addChild(invisible);
    // Lying outside the stage is not the same as being hidden: this item keeps its node, marked as
    // not on screen, while the invisible one above gets none.
    auto offStage = boxAt(200, 0);
    offStage->makeAccessible(rt::AccessibleRole::PageTab, "next worry");
    screen->addChild(offStage);
    auto last = boxAt(0, 60);
    last->makeAccessible(rt::AccessibleRole::PushButton, "Add worry");
    screen->addChild(last);

    auto tree = rt::AccessibilityTree::build(*stage);
    EXPECT_EQ(tree.version(), stage->accessibilityVersion());
    // Stops the test here if the root is not node 0, since the loop below reads that node's
    // children.
    ASSERT_EQ(tree.roots(), std::vector<int>{0});
    std::vector<std::string> names;
    for (int child : tree.nodes()[0].children) names.push_back(tree.record(child)->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Menu", "next worry", "Add worry"}));
    // The cast needs an item that has a node; indexOf gives -1 for others, as for the label below.
    EXPECT_TRUE(tree.nodes()[static_cast<std::size_t>(tree.indexOf(first.get()))].onScreen);
    EXPECT_FALSE(tree.nodes()[static_cast<std::size_t>(tree.indexOf(offStage.get()))].onScreen);
    EXPECT_EQ(tree.indexOf(inArt.get()), -1);

    // A node whose item has gone reads as no record, not as a dangling one.
    int lastIndex = tree.indexOf(last.get());
    screen->removeChild(last.get());
    // The stage's reference went with removeChild; this drops the test's own, and only then can
    // the item be destroyed.
    last.reset();
    EXPECT_EQ(tree.record(lastIndex), nullptr);
    EXPECT_NE(tree.version(), stage->accessibilityVersion());
}

}  // namespace
