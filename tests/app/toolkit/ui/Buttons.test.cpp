/*
 * Drives the toolkit's buttons through a headless host and checks what their wrapped content
 * shows. A typical test builds a clip with one labelled frame per state, puts it on the screen,
 * wraps it in a button, changes the state by pointer input or by setters and reads the clip's
 * label back. Enabled, selected, highlighted and the mouse lock together decide that label. Other
 * tests cover the hit area, the target of a press, a renderer that switches shapes instead of
 * frames, buttons with a text field and the library's own button asset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"
#include "src/core/Assets.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/button/ButtonState.h"
#include "src/toolkit/ui/button/SelectableButton.h"
#include "src/toolkit/ui/core/StateRenderers.h"

using namespace frettle;

namespace {

rt::ShapePtr square(double size, std::string name = {}) {
    auto s = rt::Shape::create(std::move(name));
    s->graphics().beginFill(0x0072CE);
    s->graphics().drawRect(0, 0, size, size);
    s->graphics().endFill();
    return s;
}

// A button clip with one frame per given label, in order, and a square to press.
rt::ClipPtr buttonClip(const std::vector<std::string>& labels, std::string name = "button") {
    // An empty label list still gives one frame, without a label. Frames count from 1, hence the i
    // + 1 below: with ALL, "off" is frame 1 and "disabled" is frame 5.
    auto clip = rt::Clip::create(std::max<int>(1, int(labels.size())), std::move(name));
    for (std::size_t i = 0; i < labels.size(); ++i) clip->addFrameLabel(labels[i], int(i) + 1);
    clip->addChild(square(100));
    return clip;
}

const std::vector<std::string> ALL = {"off", "on", "offSelected", "onSelected", "disabled"};

struct Controls : ::testing::Test {
    // Large enough to leave room beside the 100 pixel square, so that (250, 250) is on the stage
    // but off the button.
    rt::HeadlessHost host{400, 400};
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("screen");
    void SetUp() override { host.stage().addChild(screen); }
    std::string label(const rt::ClipPtr& c) { return c->currentLabel(); }
};

TEST_F(Controls, WrappingTakesThePartsPlaceInItsParent) {
    auto before = screen->addChild(square(10, "before"));
    auto clip = buttonClip(ALL);
    clip->setPosition(120, 80);
    clip->setRotation(15);
    screen->addChild(clip);
    auto after = screen->addChild(square(10, "after"));
    auto button = Button::create(clip);
    // Index 1 is the slot the clip held between before and after, so wrapping does not change what
    // lies over what.
    EXPECT_EQ(screen->getChildIndex(button.get()), 1);
    EXPECT_EQ(clip->parent(), button.get());
    // Position and rotation move from the clip to the button. If the clip kept them too, they
    // would apply twice and the drawing would land in the wrong place.
    EXPECT_DOUBLE_EQ(button->x(), 120);
    EXPECT_DOUBLE_EQ(button->rotation(), 15);
    EXPECT_DOUBLE_EQ(clip->x(), 0);
    EXPECT_DOUBLE_EQ(clip->rotation(), 0);
    // Destroying lets go in both directions: the clip has no parent any more and the button no
    // longer refers to it.
    button->destroy();
    EXPECT_EQ(clip->parent(), nullptr);
    EXPECT_EQ(button->asset(), nullptr);
}

TEST_F(Controls, NullContentIsRefused) {
    try {
        Button::create(nullptr);
        // Reached only when create does not throw. The try block is used instead of EXPECT_THROW
        // so that the message can be compared as well.
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "UIControl content is null");
    }
    EXPECT_THROW(UIControl::create(nullptr), std::invalid_argument);
}

TEST_F(Controls, SingleFrameButtonKeepsANullRenderer) {
    auto clip = buttonClip({});
    screen->addChild(clip);
    auto button = Button::create(clip);
    // A clip with one frame has no states to switch between, so highlighting changes the flag and
    // leaves the frame at 1.
    EXPECT_NE(dynamic_cast<NullStateRenderer*>(&button->stateRenderer()), nullptr);
    button->setHighlighted(true);
    EXPECT_TRUE(button->highlighted());
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(Controls, PointerEnteringAndLeavingShowOnAndOff) {
    auto clip = buttonClip(ALL);
    screen->addChild(clip);
    auto button = Button::create(clip);
    EXPECT_EQ(label(clip), "off");
    host.press(50, 50);
    EXPECT_EQ(label(clip), "on");
    host.release(50, 50);  // a lifted finger leaves
    EXPECT_EQ(label(clip), "off");
}

TEST_F(Controls, AMouseOverAnEnabledButtonShowsTheHand) {
    auto clip = buttonClip(ALL);
    screen->addChild(clip);
    auto button = Button::create(clip);
    auto& runtime = host.runtime();
    host.mouseMove(50, 50);
    EXPECT_EQ(runtime.pointerCursor(), rt::Cursor::Hand);
    host.mouseMove(250, 250);
    EXPECT_EQ(runtime.pointerCursor(), rt::Cursor::Arrow);
    // Disabled while the pointer is away, so the next move enters a button that must not offer the
    // hand.
    button->setEnabled(false);
    host.mouseMove(50, 50);
    EXPECT_EQ(runtime.pointerCursor(), rt::Cursor::Arrow) << "nothing to tap";
    button->setEnabled(true);
    // The pointer is already over the button; moving one pixel gives the host a new event. The
    // test therefore claims nothing about the cursor between setEnabled and the next move.
    host.mouseMove(51, 50);
    EXPECT_EQ(runtime.pointerCursor(), rt::Cursor::Hand);
}

TEST_F(Controls, MissingSelectedLabelLeavesTheFrame) {
    auto clip = buttonClip({"off", "on", "disabled"});
    screen->addChild(clip);
    auto button = SelectableButton::create(clip);
    button->setHighlighted(true);
    EXPECT_EQ(label(clip), "on");
    // The clip has no "onSelected" frame, so the button stays on "on", the last frame it could
    // show.
    button->setSelected(true);
    EXPECT_EQ(label(clip), "on");
}

TEST_F(Controls, SelectedStatesAndDisabledWins) {
    auto clip = buttonClip(ALL);
    screen->addChild(clip);
    auto button = SelectableButton::create(clip);
    struct Step {
        bool enabled, selected, highlighted;
        std::string shown;
    };
    // One button goes through all rows, so each row starts from the state the row before it left
    // behind.
    const std::vector<Step> steps = {
        {true, false, false, "off"},      {true, false, true, "on"},
        {true, true, true, "onSelected"}, {true, true, false, "offSelected"},
        {false, true, false, "disabled"}, {false, false, true, "disabled"},
        {true, false, true, "on"},  // enabling again shows "on" without a pointer event
    };
    // The label is read after all three setters, so states passed through on the way do not count.
    // Between the last two rows only enabled changes, which makes setEnabled alone responsible for
    // going from "disabled" to "on".
    for (const auto& s : steps) {
        button->setEnabled(s.enabled);
        button->setSelected(s.selected);
        button->setHighlighted(s.highlighted);
        EXPECT_EQ(label(clip), s.shown) << s.enabled << s.selected << s.highlighted;
    }
}

TEST_F(Controls, DisablingAHighlightedButtonThenEnablingShowsOn) {
    auto clip = buttonClip(ALL);
    screen->addChild(clip);
    auto button = Button::create(clip);
    button->setHighlighted(true);
    button->setEnabled(false);
    EXPECT_EQ(label(clip), "disabled");
    // Disabling also shuts out the pointer, while the highlight stays stored underneath; that is
    // where the "on" after enabling comes from.
    EXPECT_FALSE(button->mouseEnabled());
    button->setEnabled(true);
    EXPECT_EQ(label(clip), "on");
}

TEST_F(Controls, LockedMouseStateIsRememberedAndAppliedOnUnlock) {
    struct Case {
        std::vector<std::string> moves;  // pointer enters ("in") or leaves ("out") while locked
        std::string duringLock, afterUnlock;
    };
    // During the lock the label stays "off" in both cases. Unlocking applies only the last
    // remembered move: "in" then "out" ends in "off", a lone "in" ends in "on".
    const std::vector<Case> cases = {
        {{"in", "out"}, "off", "off"},
        {{"in"}, "off", "on"},
    };
    for (const auto& c : cases) {
        auto clip = buttonClip(ALL);
        screen->addChild(clip);
        auto button = Button::create(clip);
        button->setMouseStateLocked(true);
        // The setter stands in for the pointer here, so the lock is shown to hold back
        // highlighting from code too.
        for (const auto& m : c.moves) button->setHighlighted(m == "in");
        EXPECT_EQ(label(clip), c.duringLock);
        button->setMouseStateLocked(false);
        EXPECT_EQ(label(clip), c.afterUnlock);
        // Destroying releases the clip and the second call takes the button off the screen, so the
        // next round starts with an empty one.
        button->destroy();
        button->removeFromParent();
    }
}

TEST_F(Controls, HitChildBecomesTheHiddenHitArea) {
    auto clip = buttonClip(ALL);
    auto hit = square(300, "hit");
    clip->addChild(hit);
    screen->addChild(clip);
    auto button = Button::create(clip);
    // The child named "hit" is hidden but still defines where presses land: 300 pixels square,
    // against 100 for the drawing.
    EXPECT_FALSE(hit->visible());
    EXPECT_EQ(button->hitArea(), hit);
    int presses = 0;
    button->addEventListener(rt::PointerEvents::DOWN, [&](rt::Event& e) {
        EXPECT_EQ(e.target(), button.get());
        ++presses;
    });
    host.press(250, 250);  // outside the drawing, inside the hit area
    EXPECT_EQ(presses, 1);
    button->setEnabled(false);
    // The same spot as before, so only the disabled state can be the reason that the count stays
    // at 1.
    host.press(250, 250);
    EXPECT_EQ(presses, 1);
}

TEST_F(Controls, ButtonIsTheTargetUnlessItPassesPressesToChildren) {
    for (bool mouseChildren : {false, true}) {
        auto clip = buttonClip(ALL);
        auto inner = rt::DisplayContainer::create("inner");
        inner->addChild(square(40));
        clip->addChild(inner);
        screen->addChild(clip);
        auto button = Button::create(clip, mouseChildren);
        rt::EventDispatcher* target = nullptr;
        // The connection is kept in a variable because the listener lasts only as long as it does;
        // dropped at once, target would stay null.
        auto c =
            button->connect(rt::PointerEvents::DOWN, [&](rt::Event& e) { target = e.target(); });
        host.press(10, 10);
        host.release(10, 10);
        // With mouseChildren the target is the container inner, not the square drawn in it. The
        // casts give both branches of the conditional one common type.
        EXPECT_EQ(target, mouseChildren ? static_cast<rt::EventDispatcher*>(inner.get())
                                        : static_cast<rt::EventDispatcher*>(button.get()));
        button->destroy();
        button->removeFromParent();
    }
}

TEST(SkinRenderer, ShowsTheSkinsOfTheStateOnly) {
    SkinStateRenderer r;
    auto offSkin = square(1), onSkin = square(1), shared = square(1);
    for (auto& s : {offSkin, onSkin, shared}) s->setVisible(false);
    // A list may name a skin twice or hold a null; rendering has to cope with both.
    r.setSkinsForState("off", {offSkin, shared, shared, nullptr});
    r.setSkinsForState("on", {onSkin, shared});
    r.setSkinsForState("", {onSkin});
    r.render("off");
    EXPECT_TRUE(offSkin->visible());
    EXPECT_TRUE(shared->visible());
    // The skin shared belongs to the old state and the new one. Hiding the skins of "off" after
    // showing those of "on" would lose it, so the hiding has to come first.
    r.render("on");
    EXPECT_FALSE(offSkin->visible());
    EXPECT_TRUE(onSkin->visible());
    EXPECT_TRUE(shared->visible());  // listed for both: ends visible
    r.render("disabled");            // no skins for it: shows nothing
    EXPECT_FALSE(onSkin->visible());
    EXPECT_FALSE(shared->visible());
}

TEST(LabelButtons, TextGoesToTheFieldWhenThereIsOne) {
    rt::HeadlessHost host;
    auto field = rt::TextField::create("label");
    auto clip = buttonClip(ALL);
    clip->addChild(field);
    auto withField = LabelButton::create(clip, field);
    withField->setText("Next");
    EXPECT_EQ(field->text(), "Next");
    EXPECT_EQ(withField->text(), "Next");
    // Without a field there is nowhere to keep the text: setText has no effect and text() gives
    // back an empty string.
    auto without = LabelButton::create(buttonClip(ALL), nullptr);
    without->setText("ignored");
    EXPECT_EQ(without->text(), "");
}

}  // namespace

namespace {

// The shipped button look, driven through the control.
TEST(StandardButton, TheLibrarysButtonShowsEveryState) {
    rt::HeadlessHost host;
    auto asset = frettle::assets().createClip("StandardButtonAsset");
    auto screen = rt::DisplayContainer::create();
    host.stage().addChild(screen);
    screen->addChild(asset);
    auto button = frettle::SelectableButton::create(asset);
    EXPECT_EQ(asset->currentLabel(), "off");
    // The press goes to the middle of the measured bounds, so the test does not depend on the size
    // of the asset.
    rt::Rect b = button->getBounds(nullptr);
    host.press(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_EQ(asset->currentLabel(), "on");
    button->setSelected(true);
    EXPECT_EQ(asset->currentLabel(), "onSelected");
    // Selection was set while the button was held down; letting go drops only the highlight, hence
    // "offSelected" and not "off".
    host.release(b.x + b.width / 2, b.y + b.height / 2);
    EXPECT_EQ(asset->currentLabel(), "offSelected");
    button->setEnabled(false);
    EXPECT_EQ(asset->currentLabel(), "disabled");
    EXPECT_TRUE(button->hitArea()) << "the asset's hit part becomes the hit area";
}

}  // namespace
