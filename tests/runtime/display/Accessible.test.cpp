#include "runtime/display/Accessible.h"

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
    EXPECT_EQ(stage->accessibilityVersion(), afterMake + 3);
    item->clearAccessible();
    EXPECT_EQ(item->accessible(), nullptr);
    EXPECT_EQ(stage->accessibilityVersion(), afterMake + 4);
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
    EXPECT_EQ(ran, (std::vector<std::string>{"Open", "Let it go"}));
}

TEST(Accessible, AnActionMayClearItsOwnRecord) {
    auto item = rt::DisplayContainer::create();
    auto& record = item->makeAccessible(rt::AccessibleRole::PushButton, "OK");
    int runs = 0;
    record.addAction("Press", [&] {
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
    for (const auto& row : rows)
        EXPECT_EQ(item->makeAccessible(row.role, "x").focusable(), row.focusable)
            << static_cast<int>(row.role);
}

}  // namespace
