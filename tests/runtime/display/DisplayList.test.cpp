/*
 * Exercises the display tree: bounds and coordinate conversion, child order and parent links,
 * stage notices, pointer and key dispatch, and clip frames. Tests of the tree alone build
 * containers directly, while those of input and playback go through a HeadlessHost, which supplies
 * the stage, the presses and keys, and the passing of time. Items are shared pointers and parent()
 * gives a plain pointer back, so several tests drop one side and check what the other still sees.
 * Listeners mostly append to a list or bump a counter, which is then compared with the exact order
 * or number expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"

using namespace rt;

namespace {

// l and t place the drawing inside the item's own space, not the item in its parent; setPosition
// does that.
ShapePtr box(double l, double t, double w, double h, std::string name = {}) {
    auto s = Shape::create(std::move(name));
    s->graphics().beginFill(0xFF0000);
    s->graphics().drawRect(l, t, w, h);
    s->graphics().endFill();
    return s;
}

// Child order runs from index 0, the bottom, to the topmost item.
std::vector<std::string> names(const DisplayContainer& c) {
    std::vector<std::string> out;
    for (auto& ch : c.children()) out.push_back(ch->name());
    return out;
}

TEST(DisplayBounds, ScaledContentWithNegativeOrigin) {
    // Content starting at L = -20, drawn at scale 2 and placed at x = 140.
    auto parent = DisplayContainer::create();
    auto item = parent->addChild(box(-20, -10, 100, 50));
    item->setScaleXY(2, 2);
    item->setPosition(140, 30);
    Rect b = item->getBounds(parent.get());
    EXPECT_DOUBLE_EQ(b.x, 100);  // 140 + 2 * -20
    EXPECT_DOUBLE_EQ(b.y, 10);
    EXPECT_DOUBLE_EQ(b.width, 200);
    EXPECT_DOUBLE_EQ(b.height, 100);
    // width() includes the item's own scale, 2 * 100. Bounds asked for in the item's own space,
    // below, leave scale and position out.
    EXPECT_DOUBLE_EQ(item->width(), 200);
    Rect own = item->getBounds(item.get());
    EXPECT_EQ(own, (Rect{-20, -10, 100, 50}));
}

TEST(DisplayBounds, NestedTransformsAndConversions) {
    auto stage = Stage::create(400, 400);
    auto outer = DisplayContainer::create();
    stage->addChild(outer);
    outer->setPosition(50, 60);
    outer->setScale(0.5);
    auto inner = DisplayContainer::create();
    outer->addChild(inner);
    inner->setPosition(100, 0);
    auto leaf = inner->addChild(box(0, 0, 40, 20));

    // Worked from the inside out: (10, 10) is (110, 10) in outer, halves to (55, 5) and shifts by
    // (50, 60) to (105, 65).
    Point g = leaf->localToGlobal({10, 10});
    EXPECT_DOUBLE_EQ(g.x, 50 + 0.5 * (100 + 10));
    EXPECT_DOUBLE_EQ(g.y, 60 + 0.5 * 10);
    Point back = leaf->globalToLocal(g);
    EXPECT_NEAR(back.x, 10, 1e-9);
    EXPECT_NEAR(back.y, 10, 1e-9);

    Rect inOuter = leaf->getBounds(outer.get());
    EXPECT_EQ(inOuter, (Rect{100, 0, 40, 20}));
    // A null target means global space: x is 50 + 0.5 * 100, y stays 60, and the 40 by 20 box
    // halves to 20 by 10.
    Rect global = leaf->getBounds(nullptr);
    EXPECT_EQ(global, (Rect{100, 60, 20, 10}));
    // A container's bounds hold its children's.
    EXPECT_EQ(outer->getBounds(stage.get()), global);
}

TEST(DisplayBounds, RotationGivesTheBoxOfTheTurnedContent) {
    auto parent = DisplayContainer::create();
    auto item = parent->addChild(box(0, 0, 100, 50));
    // With y pointing down, 90 degrees sends (100, 0) to (0, 100) and (0, 50) to (-50, 0), hence a
    // box from x -50 to 0 and y 0 to 100. The checks are approximate because the sine and cosine
    // are not exact.
    item->setRotation(90);
    Rect b = item->getBounds(parent.get());
    EXPECT_NEAR(b.x, -50, 1e-9);
    EXPECT_NEAR(b.y, 0, 1e-9);
    EXPECT_NEAR(b.width, 50, 1e-9);
    EXPECT_NEAR(b.height, 100, 1e-9);
}

TEST(DisplayBounds, SettingWidthRescales) {
    auto item = box(0, 0, 200, 100);
    // Width is set by changing the horizontal scale against the unscaled 200, giving 1.875; the
    // vertical scale and so the height stay as they were.
    item->setWidth(375);
    EXPECT_DOUBLE_EQ(item->scaleX(), 375.0 / 200);
    EXPECT_DOUBLE_EQ(item->width(), 375);
    EXPECT_DOUBLE_EQ(item->height(), 100);
}

TEST(DisplayChildren, OrderingAndIndices) {
    auto c = DisplayContainer::create();
    auto a = c->addChild(box(0, 0, 1, 1, "a"));
    auto b = c->addChild(box(0, 0, 1, 1, "b"));
    auto d = c->addChildAt(box(0, 0, 1, 1, "d"), 0);
    EXPECT_EQ(names(*c), (std::vector<std::string>{"d", "a", "b"}));
    // The index is the final place: d leaves slot 0, the others close up, and it ends last.
    c->setChildIndex(d.get(), 2);
    EXPECT_EQ(names(*c), (std::vector<std::string>{"a", "b", "d"}));
    c->swapChildren(a.get(), d.get());
    EXPECT_EQ(names(*c), (std::vector<std::string>{"d", "b", "a"}));
    EXPECT_EQ(c->getChildIndex(b.get()), 1);
    // Re-adding an existing child moves it to the top.
    c->addChild(d);
    EXPECT_EQ(names(*c), (std::vector<std::string>{"b", "a", "d"}));
    EXPECT_EQ(c->getChildByName("a"), a);
    EXPECT_EQ(c->removeChildAt(0), b);
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(c->numChildren(), 2);
    // An index past the end gives null and does not throw.
    EXPECT_EQ(c->removeChildAt(7), nullptr);
}

TEST(DisplayChildren, ReparentingMovesTheItem) {
    auto first = DisplayContainer::create("first");
    auto second = DisplayContainer::create("second");
    auto item = first->addChild(box(0, 0, 1, 1, "item"));
    int removed = 0;
    // Adding to the second container takes the item out of the first by itself, and that implied
    // removal has to be announced exactly once.
    item->addEventListener(DisplayEvents::REMOVED, [&](Event&) { ++removed; });
    second->addChild(item);
    EXPECT_EQ(item->parent(), second.get());
    EXPECT_EQ(first->numChildren(), 0);
    EXPECT_EQ(removed, 1);
    // A container may hold neither itself nor one of its ancestors, since a loop in the tree would
    // leave walks up or down without an end. The second throw below covers the ancestor: by then
    // first sits inside second.
    EXPECT_THROW(first->addChild(first), std::invalid_argument);
    second->addChild(first);
    EXPECT_THROW(first->addChild(second), std::invalid_argument);
}

TEST(DisplayChildren, AChildOutlivingItsContainerHasNoParent) {
    auto sheet = box(0, 0, 1, 1, "sheet");
    {
        auto screen = DisplayContainer::create("screen");
        // The test's own pointer keeps the sheet alive past this block, so the dying container has
        // to clear the child's parent link.
        screen->addChild(sheet);
    }
    EXPECT_EQ(sheet->parent(), nullptr);
    auto next = DisplayContainer::create("next");
    next->addChild(sheet);  // must not touch the freed container
    EXPECT_EQ(sheet->parent(), next.get());
}

TEST(DisplayChildren, PathLookupAndMissingPartError) {
    auto root = DisplayContainer::create("HomeAsset");
    auto content = DisplayContainer::create("content");
    root->addChild(content);
    auto ring = content->addChild(box(0, 0, 1, 1, "ring"));
    // Paths start at the children, so the root's own name is not part of them.
    EXPECT_EQ(root->findPath("content.ring"), ring);
    EXPECT_EQ(root->part<Shape>("content.ring"), ring);
    EXPECT_EQ(root->findPath("content.nothing"), nullptr);
    // findPath answers a missing part with null, while part throws. Its message must name both the
    // root and the full path, so that a wrong name can be traced to its asset.
    try {
        root->part("content.badge");
        FAIL() << "expected MissingPartError";
    } catch (const MissingPartError& e) {
        std::string msg = e.what();
        EXPECT_NE(msg.find("HomeAsset"), std::string::npos);
        EXPECT_NE(msg.find("content.badge"), std::string::npos);
    }
    // The item exists but is a Shape; a part of the wrong type is reported like a missing one.
    EXPECT_THROW(root->part<Clip>("content.ring"), MissingPartError);
}

TEST(DisplayChildren, StageNoticesReachTheWholeSubtree) {
    auto stage = Stage::create(100, 100);
    auto group = DisplayContainer::create();
    auto leaf = group->addChild(box(0, 0, 1, 1));
    std::vector<std::string> log;
    group->addEventListener(DisplayEvents::ADDED_TO_STAGE,
                            [&](Event&) { log.push_back("group+"); });
    leaf->addEventListener(DisplayEvents::ADDED_TO_STAGE, [&](Event&) { log.push_back("leaf+"); });
    leaf->addEventListener(DisplayEvents::REMOVED_FROM_STAGE,
                           [&](Event&) { log.push_back("leaf-"); });
    stage->addChild(group);
    EXPECT_EQ(leaf->stage(), stage.get());
    stage->removeChild(group.get());
    EXPECT_EQ(leaf->stage(), nullptr);
    // Arrival is told to the leaf before its container. The group has no listener for leaving, so
    // only the leaf's notice closes the list.
    EXPECT_EQ(log, (std::vector<std::string>{"leaf+", "group+", "leaf-"}));
}

// Pointer targeting -----------------------------------------------------------------------

struct PointerFixture : ::testing::Test {
    HeadlessHost host{400, 400};
    // Must stay below host: members are initialised in the order declared, and this reference is
    // taken from it.
    Stage& stage = host.stage();
    std::vector<std::string> downs;

    // Each press is logged as listener<-target, so one entry shows both who heard it and who was
    // hit. The press lands on the background shape, yet the button is expected as the target.
    DisplayContainerPtr button(const std::string& name, double x, double y) {
        auto b = DisplayContainer::create(name);
        b->addChild(box(0, 0, 100, 100, name + ".bg"));
        b->setPosition(x, y);
        b->addEventListener(PointerEvents::DOWN, [this, name](Event& e) {
            auto* t = static_cast<DisplayObject*>(e.target());
            downs.push_back(name + "<-" + t->name());
        });
        return b;
    }
};

TEST_F(PointerFixture, TopmostContainerTakesThePress) {
    auto below = button("below", 0, 0);
    auto above = button("above", 50, 50);
    stage.addChild(below);
    stage.addChild(above);
    // Both buttons cover (75, 75), and only the upper one hears it, as a press bubbles to parents
    // and not to siblings beneath. (25, 25) lies in the lower one alone.
    host.press(75, 75);
    host.release(75, 75);
    host.press(25, 25);
    EXPECT_EQ(downs, (std::vector<std::string>{"above<-above", "below<-below"}));
}

TEST_F(PointerFixture, MouseEnabledFalseLetsPressesFallThrough) {
    auto below = button("below", 0, 0);
    auto overlay = button("overlay", 0, 0);
    // This flag rules out the overlay itself, the next one whatever lies inside it.
    overlay->setMouseEnabled(false);
    overlay->setMouseChildren(false);
    stage.addChild(below);
    stage.addChild(overlay);
    host.press(10, 10);
    EXPECT_EQ(downs, (std::vector<std::string>{"below<-below"}));
}

TEST_F(PointerFixture, MouseChildrenDecidesWhoIsTarget) {
    auto outer = button("outer", 0, 0);
    auto inner = button("inner", 10, 10);
    outer->addChild(inner);
    stage.addChild(outer);
    host.press(20, 20);
    // The inner item is the target and the press bubbles to the outer one.
    EXPECT_EQ(downs, (std::vector<std::string>{"inner<-inner", "outer<-inner"}));
    downs.clear();
    // A hit inside inner is now credited to outer, so inner's own listener stays silent.
    outer->setMouseChildren(false);
    host.press(20, 20);
    EXPECT_EQ(downs, (std::vector<std::string>{"outer<-outer"}));
}

TEST_F(PointerFixture, HiddenItemsAndHiddenHitAreas) {
    auto b = button("b", 0, 0);
    stage.addChild(b);
    b->setVisible(false);
    host.press(10, 10);
    EXPECT_TRUE(downs.empty());
    b->setVisible(true);
    // A hidden hit area far from the drawing receives presses instead of the drawing.
    auto hit = box(200, 200, 50, 50, "hit");
    hit->setVisible(false);
    b->addChild(hit);
    // The area's own visibility does not matter here. (10, 10) is on the drawing and misses, while
    // (220, 220) is within the area's 200 to 250 and hits, with b as the target.
    b->setHitArea(hit);
    host.press(10, 10);
    EXPECT_TRUE(downs.empty());
    host.press(220, 220);
    EXPECT_EQ(downs, (std::vector<std::string>{"b<-b"}));
}

TEST_F(PointerFixture, ClickNeedsPressAndReleaseOnTheSameItem) {
    auto a = button("a", 0, 0);
    auto b = button("b", 200, 0);
    stage.addChild(a);
    stage.addChild(b);
    int clicks = 0, outside = 0;
    a->addEventListener(PointerEvents::CLICK, [&](Event&) { ++clicks; });
    a->addEventListener(PointerEvents::RELEASE_OUTSIDE, [&](Event&) { ++outside; });
    host.tap(10, 10);
    host.press(10, 10);
    // The release lands on b, so no click follows; a, where the press began, is told that it ended
    // outside.
    host.release(210, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(outside, 1);
}

TEST_F(PointerFixture, RollOverAndOutFollowTheTouch) {
    auto a = button("a", 0, 0);
    stage.addChild(a);
    std::vector<std::string> log;
    a->addEventListener(PointerEvents::ROLL_OVER, [&](Event&) { log.push_back("over"); });
    a->addEventListener(PointerEvents::ROLL_OUT, [&](Event&) { log.push_back("out"); });
    host.press(10, 10);
    host.move(300, 300);
    host.move(20, 20);
    // Lifting the touch ends the hover, so the last "out" comes even though (20, 20) is still
    // inside the button.
    host.release(20, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"over", "out", "over", "out"}));
}

TEST_F(PointerFixture, LeavingTheScreenEndsHoverAndIsAnnounced) {
    auto a = button("a", 0, 0);
    stage.addChild(a);
    std::vector<std::string> log;
    a->addEventListener(PointerEvents::ROLL_OUT, [&](Event&) { log.push_back("out"); });
    stage.addEventListener(StageEvents::MOUSE_LEAVE, [&](Event&) { log.push_back("left"); });
    // A move with no press before it acts like a hovering mouse and puts the pointer over the
    // button, so that leaving has a hover to end. The item hears of it before the stage does.
    stage.pointerMove(10, 10);
    stage.pointerLeave();
    EXPECT_EQ(log, (std::vector<std::string>{"out", "left"}));
}

TEST_F(PointerFixture, StageHearsMovesAnywhere) {
    int moves = 0;
    stage.addEventListener(PointerEvents::MOVE, [&](Event&) { ++moves; });
    stage.addChild(button("a", 0, 0));
    host.move(10, 10);    // over the button: bubbles to the stage
    host.move(390, 390);  // over nothing: the stage is the target
    EXPECT_EQ(moves, 2);
}

TEST_F(PointerFixture, ListenerRemovingTheTargetDuringDispatchIsSafe) {
    auto a = button("a", 0, 0);
    stage.addChild(a);
    // Drops the stage's reference and the test's own in the middle of dispatch. The event still
    // has to bubble on to the stage, so dispatch cannot rely on the target staying in the tree or
    // on others keeping it alive.
    a->addEventListener(PointerEvents::DOWN, [&](Event&) {
        a->removeFromParent();
        a.reset();
    });
    int stageDowns = 0;
    stage.addEventListener(PointerEvents::DOWN, [&](Event&) { ++stageDowns; });
    host.press(10, 10);
    // The item pressed is gone by now, and the release has to cope with that.
    host.release(10, 10);
    EXPECT_EQ(stageDowns, 1);
}

TEST(KeyEvents, StopImmediatePropagationAndPreventDefault) {
    HeadlessHost host;
    int second = 0;
    // Registered first, so it can keep the second listener on the same stage from hearing the key;
    // stopping plain propagation would not do that. The prevented default is what makes host.key
    // return false.
    host.stage().addEventListener(KeyEvents::KEY_DOWN, [](Event& e) {
        if (e.as<KeyEvent>().keyCode == Keys::BACK) {
            e.preventDefault();
            e.stopImmediatePropagation();
        }
    });
    host.stage().addEventListener(KeyEvents::KEY_DOWN, [&](Event&) { ++second; });
    EXPECT_FALSE(host.key(Keys::BACK));
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(host.key('a'));
    EXPECT_EQ(second, 1);
}

// Clips --------------------------------------------------------------------------------------

TEST(ClipFrames, LabelsAndGotoAndStop) {
    auto clip = Clip::create(20, "button");
    clip->addFrameLabel("off", 1);
    clip->addFrameLabel("on", 5);
    clip->addFrameLabel("disabled", 10);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->gotoAndStop("disabled");
    EXPECT_EQ(clip->currentFrame(), 10);
    // Frame 7 has no label of its own. The current one is the last at or before it: "on" at 5, not
    // "disabled" at 10.
    clip->gotoAndStop(7);
    EXPECT_EQ(clip->currentLabel(), "on");
    EXPECT_EQ(clip->frameOfLabel("on"), 5);
    EXPECT_FALSE(clip->hasLabel("onSelected"));
    EXPECT_THROW(clip->gotoAndStop("onSelected"), MissingPartError);
    // Frame numbers out of range are clamped to 1 to 20, while an unknown label throws.
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 20);
    clip->gotoAndStop(-3);
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST(ClipFrames, FrameChildrenAndBuilderFollowTheFrame) {
    auto clip = Clip::create(10);
    auto early = box(0, 0, 1, 1, "early");
    auto late = box(0, 0, 1, 1, "late");
    // Both ends of a range count, so the two children overlap on frames 4 and 5.
    clip->addFrameChild(early, 1, 5);
    clip->addFrameChild(late, 4, 10);
    std::vector<int> built;
    // Children are put in place before the builder runs: on frame 4 it already finds "late" and
    // moves it to x 40.
    clip->setFrameBuilder([&](Clip& c, int f) {
        built.push_back(f);
        if (auto e = c.getChildByName("late")) e->setX(f * 10);
    });
    EXPECT_EQ(names(*clip), (std::vector<std::string>{"early"}));
    clip->gotoAndStop(4);
    EXPECT_EQ(names(*clip), (std::vector<std::string>{"early", "late"}));
    EXPECT_DOUBLE_EQ(late->x(), 40);
    clip->gotoAndStop(8);
    EXPECT_EQ(names(*clip), (std::vector<std::string>{"late"}));
    clip->gotoAndStop(2);
    EXPECT_EQ(names(*clip), (std::vector<std::string>{"early"}));
    // The leading 1 comes from setting the builder, which builds the current frame at once. After
    // that each jump builds only the frame it lands on, not those between.
    EXPECT_EQ(built, (std::vector<int>{1, 4, 8, 2}));
}

TEST(ClipFrames, FrameScriptsRunOnEntryAndMayStopPlayback) {
    HeadlessHost host;
    auto clip = Clip::create(5);
    host.stage().addChild(clip);
    std::vector<int> entered;
    for (int f = 1; f <= 5; ++f)
        clip->addFrameScript(f, [&entered, f](Clip&) { entered.push_back(f); });
    // A second script on the same frame is added to the first and does not replace it, so 4 is
    // both recorded and stopped on.
    clip->addFrameScript(4, [](Clip& c) { c.stop(); });
    clip->play();
    host.advance(1000);
    EXPECT_EQ(clip->currentFrame(), 4);
    EXPECT_FALSE(clip->isPlaying());
    // Frame 1 is missing because the clip already stood there when play began, and 5 is never
    // reached.
    EXPECT_EQ(entered, (std::vector<int>{2, 3, 4}));
    clip->runFrameScripts();
    EXPECT_EQ(entered.back(), 4);
}

TEST(ClipFrames, PlayingClipReleasedWhilePlayingIsDropped) {
    HeadlessHost host;
    auto clip = Clip::create(5);
    host.stage().addChild(clip);
    clip->play();
    host.advance(20);
    clip->removeFromParent();
    // The clip is released without ever being stopped, so the frames run next must not count on
    // playing clips still being there.
    clip.reset();
    host.advance(100);  // must not touch the released clip
    SUCCEED();
}

}  // namespace
