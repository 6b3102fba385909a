/*
 * Pins down how a constraint moves or sizes one display object from an attribute of another, and
 * how arcs and wedges turn into drawing commands. The layout tests put boxes of known bounds under
 * a root on a headless stage, build constraints, call apply and then look at the item's position
 * or size. They start on a 750 by 1334 screen, where the scale factors are 1, so constants keep
 * their plain value there. The arc tests need no stage and inspect the recorded command list
 * instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"
#include "src/device/Device.h"
#include "src/layout/Constraint.h"
#include "src/util/GraphicsUtil.h"

using namespace frettle;
namespace A = frettle::LayoutAttribute;
namespace S = frettle::LayoutAppScaleMode;

namespace {

// The rectangle is drawn at (l, t) in local coordinates while the shape itself stays at position
// 0, 0 with scale 1. A test can therefore shift the content independently of the object's
// position.
rt::ShapePtr layoutBox(double l, double t, double w, double h) {
    auto s = rt::Shape::create();
    s->graphics().beginFill(0x000000);
    s->graphics().drawRect(l, t, w, h);
    s->graphics().endFill();
    return s;
}

struct Layout : ::testing::Test {
    std::unique_ptr<rt::HeadlessHost> host;
    rt::DisplayContainerPtr root;
    // The host has to exist before Device reads its stage. Calling this again replaces both host
    // and root, so boxes must be added after the call, not before it.
    void screen(int w, int h) {
        host = std::make_unique<rt::HeadlessHost>(w, h);
        Device::init(host->stage());
        root = rt::DisplayContainer::create();
        host->stage().addChild(root);
    }
    rt::DisplayObjectPtr stage() { return host->runtime().stagePtr(); }
    void SetUp() override { screen(750, 1334); }
    // Device holds state shared between tests. It is reset here, while the host it was initialised
    // from still exists, because fixture members are destroyed after TearDown.
    void TearDown() override { Device::reset(); }
};

TEST_F(Layout, DefaultsCopyTheReferenceValue) {
    auto header = root->addChild(layoutBox(0, 0, 750, 115));
    auto part = root->addChild(layoutBox(0, 0, 100, 100));
    // Starts away from the answer, so an apply that did nothing would fail.
    part->setY(500);
    Constraint(part, A::TOP, header, A::BOTTOM).apply();
    EXPECT_DOUBLE_EQ(part->y(), 115);
}

TEST_F(Layout, WidthWithAndWithoutKeepingProportions) {
    struct Case {
        bool maintainAspect;
        double width, height;
    };
    // Going from 200 to 375 wide scales by 1.875. Keeping proportions gives a height of 187.5,
    // rounded to 188; otherwise the height stays 100.
    for (const Case& c : {Case{true, 375, 188}, Case{false, 375, 100}}) {
        auto item = root->addChild(layoutBox(0, 0, 200, 100));
        rt::DisplayObjectPtr ref = root->addChild(layoutBox(0, 0, 375, 10));
        Constraint(item, A::WIDTH, ref, A::WIDTH, LayoutOp::PLUS, 0, S::NONE, c.maintainAspect)
            .apply();
        EXPECT_DOUBLE_EQ(item->width(), c.width);
        EXPECT_DOUBLE_EQ(item->height(), c.height);
    }
}

// Only the side derived from the ratio is rounded. The height that the constraint sets directly
// keeps its fraction.
TEST_F(Layout, HeightKeepsProportionsWithTheWidthRounded) {
    auto item = root->addChild(layoutBox(0, 0, 300, 200));
    Constraint(item, A::HEIGHT, stage(), A::HEIGHT, LayoutOp::MULT, 0.1).apply();  // 133.4
    EXPECT_DOUBLE_EQ(item->height(), 133.4);
    EXPECT_DOUBLE_EQ(item->width(), 200);  // 133.4 * 1.5 = 200.1 -> 200
}

TEST_F(Layout, ContentNotStartingAtTheOrigin) {
    auto item = root->addChild(layoutBox(-20, 0, 100, 50));
    item->setScaleXY(2, 2);
    auto ref = root->addChild(layoutBox(0, 0, 10, 10));
    ref->setX(100);
    Constraint(item, A::LEFT, ref, A::LEFT).apply();
    // The content starts at -20 and is scaled by 2, so its left edge lies 40 before the item's x.
    // Putting that edge at 100 needs x = 140.
    EXPECT_DOUBLE_EQ(item->x(), 140);
    EXPECT_DOUBLE_EQ(Constraint::read(*item, A::LEFT), 100);
}

TEST_F(Layout, ScaleModesMultiplyTheConstantOnly) {
    struct Case {
        int w, h;
        std::string mode;
        std::string op;
        double constant;
        std::string attribute;
        double expected;
    };
    // On 1080 by 1920 the horizontal scale is 1080 / 750 = 1.44 and the vertical one is 1920 /
    // 1334, about 1.4393, so 36 becomes 51.84 with the first. The reference value is never scaled.
    // The stage's top and left are 0, which leaves the scaled constant alone in those rows.
    const std::vector<Case> cases = {
        // "right" ← screen "right" minus 36 × scaleX.
        {1080, 1920, S::SCALE_X, LayoutOp::MINUS, 36, A::RIGHT, 1080 - 51.84},
        {750, 1334, S::SCALE_X, LayoutOp::MINUS, 36, A::RIGHT, 750 - 36},
        // "multiplied_by" with "none": the reference times the constant alone.
        {1080, 1920, S::NONE, LayoutOp::MULT, 0.15333333333333332, A::WIDTH,
         1080 * 0.15333333333333332},
        {1080, 1920, S::SCALE_Y, LayoutOp::PLUS, 10, A::TOP, 10 * 1920 / 1334.0},
        {1080, 1920, S::SCALE_APP, LayoutOp::PLUS, 100, A::LEFT,
         100 * 1920 / 1334.0},  // the smaller scale
        {1080, 1920, S::NONE, LayoutOp::DIV, 4, A::CENTER_H, 540 / 4.0},
    };
    for (const auto& c : cases) {
        screen(c.w, c.h);
        auto item = root->addChild(layoutBox(0, 0, 100, 40));
        std::string ref = c.attribute == A::TOP    ? A::TOP
                          : c.attribute == A::LEFT ? A::LEFT
                                                   : c.attribute;
        // Proportions are not kept, so the width row changes the width only.
        Constraint(item, c.attribute, stage(), ref, c.op, c.constant, c.mode, false).apply();
        EXPECT_NEAR(Constraint::read(*item, c.attribute), c.expected, 1e-9)
            << c.mode << " " << c.op << " " << c.attribute << " on " << c.w;
    }
}

TEST_F(Layout, ApplyingAListTwiceChangesNothing) {
    auto header = root->addChild(layoutBox(0, 0, 750, 115));
    auto body = root->addChild(layoutBox(0, 0, 375, 500));
    // Order matters: the body's top reads the header's bottom. The height comes last and does not
    // keep proportions, because widening the body from its origin would move the centre set just
    // before.
    std::vector<Constraint> list = {
        {header, A::WIDTH, stage(), A::WIDTH},
        {body, A::TOP, header, A::BOTTOM, LayoutOp::PLUS, 20, S::SCALE_X},
        {body, A::CENTER_H, stage(), A::CENTER_H},
        {body, A::HEIGHT, stage(), A::HEIGHT, LayoutOp::MINUS, 115, S::SCALE_X, false},
    };
    for (auto& c : list) c.apply();
    std::vector<double> first = {header->x(), header->y(), header->scaleX(), header->scaleY(),
                                 body->x(),   body->y(),   body->scaleX(),   body->scaleY()};
    for (auto& c : list) c.apply();
    std::vector<double> second = {header->x(), header->y(), header->scaleX(), header->scaleY(),
                                  body->x(),   body->y(),   body->scaleX(),   body->scaleY()};
    // Compared exactly: each apply has to work from the reference and not add to the item's
    // current place, or the second pass would drift.
    EXPECT_EQ(first, second);
    EXPECT_DOUBLE_EQ(Constraint::read(*body, A::CENTER_H), 375);
    // Top at 115 + 20, then the height of the screen less the header.
    EXPECT_DOUBLE_EQ(Constraint::read(*body, A::BOTTOM), 135 + 1219);
}

TEST_F(Layout, WritingTheScreenChangesNothing) {
    auto item = root->addChild(layoutBox(0, 0, 10, 10));
    // A non-zero reference value, so that a write to the stage would show up in its position or
    // scale.
    item->setX(33);
    for (const auto& attr : {A::LEFT, A::WIDTH, A::CENTER_V, A::HEIGHT}) {
        Constraint(stage(), attr, item, A::LEFT).apply();
        EXPECT_EQ(host->stage().x(), 0);
        EXPECT_EQ(host->stage().scaleX(), 1);
        EXPECT_EQ(host->stage().scaleY(), 1);
    }
    EXPECT_DOUBLE_EQ(Constraint::read(*stage(), A::WIDTH), 750);
}

// A null item is rejected by the constructor, with the message telling which of the two it was. An
// unknown operation is accepted there and only fails in apply.
TEST_F(Layout, Errors) {
    auto item = root->addChild(layoutBox(0, 0, 10, 10));
    try {
        (void)Constraint(nullptr, A::LEFT, item, A::LEFT);
        FAIL();
    } catch (const ConstraintError& e) {
        EXPECT_STREQ(e.what(), "Error constraint item 1 is null");
    }
    try {
        (void)Constraint(item, A::LEFT, nullptr, A::LEFT);
        FAIL();
    } catch (const ConstraintError& e) {
        EXPECT_STREQ(e.what(), "Error constraint item 2 is null");
    }
    Constraint bad(item, A::LEFT, stage(), A::LEFT, "modulo", 3);
    try {
        bad.apply();
        FAIL();
    } catch (const ConstraintError& e) {
        EXPECT_STREQ(e.what(), "Constraint op failed");
    }
    EXPECT_EQ(Constraint(item, A::LEFT, stage(), A::LEFT, "").operation, LayoutOp::PLUS);
}

TEST(GraphicsUtilArcs, ArcEndsWhereTheAnglesSay) {
    rt::Graphics g;
    GraphicsUtil::drawArc(g, 100, 100, 50, -std::numbers::pi / 2, 0, 64);
    const auto& cmds = g.commands();
    // One move to the start and one line for each of the 64 segments. With y pointing down, the
    // angle -pi/2 is the top of the circle, at 100 - 50 = 50.
    ASSERT_EQ(cmds.size(), 65u);
    auto first = std::get<rt::Graphics::MoveTo>(cmds.front());
    EXPECT_NEAR(first.x, 100, 1e-9);
    EXPECT_NEAR(first.y, 50, 1e-9);  // top of the circle
    auto last = std::get<rt::Graphics::LineTo>(cmds.back());
    EXPECT_NEAR(last.x, 150, 1e-9);  // rightmost point
    EXPECT_NEAR(last.y, 100, 1e-9);
}

TEST(GraphicsUtilArcs, WedgeIsClosedAtTheCentre) {
    rt::Graphics g;
    g.beginFill(0xEEEB83);
    GraphicsUtil::drawWedge(g, 0, 0, 10, 0, std::numbers::pi, 4);
    g.endFill();
    const auto& cmds = g.commands();
    // fill, move to centre, 5 rim points, back to centre, end fill
    ASSERT_EQ(cmds.size(), 9u);
    // Index 0 is the fill, 1 the move to the centre, 2 to 6 the rim points of four segments, and 7
    // the line back.
    auto start = std::get<rt::Graphics::MoveTo>(cmds[1]);
    EXPECT_EQ(start.x, 0);
    auto rim0 = std::get<rt::Graphics::LineTo>(cmds[2]);
    EXPECT_NEAR(rim0.x, 10, 1e-9);
    auto back = std::get<rt::Graphics::LineTo>(cmds[7]);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    EXPECT_TRUE(g.containsPoint({0, 5}));  // inside the lower half disc (y down)
    EXPECT_FALSE(g.containsPoint({0, -5}));
}

}  // namespace
