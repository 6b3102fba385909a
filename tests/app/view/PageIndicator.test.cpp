/*
 * Exercises the row of page dots through its life: created empty, filled with buttons when first
 * placed on the stage, selected by index, asked which dot a press hit, and released. The fixture
 * puts a container on a headless stage, and a test places its indicator there before it looks at
 * the dots, because no button exists earlier.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/view/PageIndicator.h"

using namespace frettle;

namespace {

std::shared_ptr<const rt::SymbolLibrary> indicatorLibrary() {
    static const auto instance = std::make_shared<const rt::SymbolLibrary>();
    return instance;
}

struct Dots : ::testing::Test {
    rt::HeadlessHost host{400, 640};
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("screen");
    void SetUp() override { host.stage().addChild(screen); }

    PageIndicatorPtr make(int pages, double spacing = PageIndicator::DEFAULT_SPACING) {
        return PageIndicator::create(PageIndicator::pagesFrom(indicatorLibrary()), pages, spacing);
    }
    // at() throws for an index without a dot, so this needs an indicator that has already been
    // placed.
    static std::string label(const PageIndicatorPtr& dots, int i) {
        return dots->buttons().at(i)->clip()->currentLabel();
    }
};

TEST_F(Dots, DotsAreMadeWhenTheIndicatorIsFirstPlaced) {
    auto dots = make(4);
    EXPECT_EQ(dots->numChildren(), 0);
    screen->addChild(dots);
    ASSERT_EQ(dots->buttons().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const auto& b = dots->buttons()[i];
        EXPECT_EQ(b->name(), "page" + std::to_string(i));
        EXPECT_EQ(b->parent(), dots.get());
        EXPECT_DOUBLE_EQ(b->x(), 50.0 * i);
        EXPECT_EQ(b->clip()->name(), "PageIndicatorPageAsset");
    }
    EXPECT_EQ(label(dots, 0), "offSelected");
    EXPECT_EQ(label(dots, 1), "off");
    // Placing it a second time must not build a second set: the count stays at 4.
    dots->removeFromParent();
    screen->addChild(dots);
    EXPECT_EQ(dots->numChildren(), 4);
}

TEST_F(Dots, SpacingSetsTheDistanceBetweenDots) {
    auto dots = make(3, 30);
    screen->addChild(dots);
    EXPECT_DOUBLE_EQ(dots->buttons()[2]->x(), 60);
}

TEST_F(Dots, SelectingADotDeselectsTheOthers) {
    auto dots = make(4);
    screen->addChild(dots);
    dots->selectIndex(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dots->buttons()[i]->selected(), i == 2) << i;
    EXPECT_EQ(label(dots, 2), "offSelected");
    EXPECT_EQ(label(dots, 0), "off");
    // Capturing starts only now, so the two lines counted below come from the two indexes outside
    // 0 to 3.
    rt::log::Capture log;
    dots->selectIndex(4);
    dots->selectIndex(-1);
    EXPECT_TRUE(dots->buttons()[2]->selected());
    EXPECT_EQ(log.lines().size(), 2u);
}

// With the default spacing of 50 the dots stand at x 100, 150 and 200, so the taps hit dot 2, then
// dot 1, then nothing. The indicator itself takes no pointer; the event from a dot reaches the
// listener on its parent.
TEST_F(Dots, APressIsTracedBackToItsDot) {
    auto dots = make(3);
    dots->setPosition(100, 300);
    screen->addChild(dots);
    EXPECT_FALSE(dots->mouseEnabled());
    std::vector<int> pressed;
    dots->addEventListener(rt::PointerEvents::DOWN, [&](rt::Event& e) {
        pressed.push_back(dots->getButtonIndex(static_cast<rt::DisplayObject*>(e.target())));
    });
    host.tap(200, 300);
    host.tap(152, 310);
    host.tap(100, 380);  // below the dots
    EXPECT_EQ(pressed, (std::vector<int>{2, 1}));
}

// A part inside a dot counts as that dot; the indicator, its parent and null give -1.
TEST_F(Dots, OnlyTheDotsThemselvesHaveAnIndex) {
    auto dots = make(2);
    screen->addChild(dots);
    EXPECT_EQ(dots->getButtonIndex(dots->buttons()[1].get()), 1);
    EXPECT_EQ(dots->getButtonIndex(dots->buttons()[1]->clip().get()), 1);
    EXPECT_EQ(dots->getButtonIndex(dots.get()), -1);
    EXPECT_EQ(dots->getButtonIndex(screen.get()), -1);
    EXPECT_EQ(dots->getButtonIndex(nullptr), -1);
}

TEST_F(Dots, ReleaseDestroysTheDotsAndDetaches) {
    auto dots = make(3);
    screen->addChild(dots);
    // This extra reference keeps the dot alive after release(), so its cleared asset can be
    // checked.
    auto first = dots->buttons()[0];
    dots->release();
    EXPECT_EQ(dots->parent(), nullptr);
    EXPECT_EQ(dots->numChildren(), 0);
    EXPECT_TRUE(dots->buttons().empty());
    EXPECT_EQ(first->asset(), nullptr);
    // Released before it was ever placed, an indicator stays empty when it is added later.
    auto unplaced = make(3);
    unplaced->release();
    screen->addChild(unplaced);
    EXPECT_EQ(unplaced->numChildren(), 0);
}

TEST_F(Dots, BadArgumentsAreRefusedOrTamed) {
    EXPECT_THROW(PageIndicator::create(nullptr, 3), std::invalid_argument);
    EXPECT_THROW(PageIndicator::pagesFrom(nullptr), std::invalid_argument);
    // A negative page count becomes 0 instead of throwing.
    auto none = make(-2);
    screen->addChild(none);
    EXPECT_EQ(none->numPages(), 0);
    EXPECT_EQ(none->numChildren(), 0);
}

}  // namespace
