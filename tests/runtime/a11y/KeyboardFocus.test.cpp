#include "runtime/a11y/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"

using namespace rt;

namespace {

// A headless screen with frames of buttons, and a log of what the buttons did and what the
// stage's own key listeners saw.
class KeyboardFocusTest : public ::testing::Test {
protected:
    KeyboardFocusTest() {
        listeners.push_back(host.stage().connect(KeyEvents::KEY_DOWN, [this](Event& e) {
            auto& k = e.as<KeyEvent>();
            seen.push_back(std::to_string(k.keyCode) + (k.takenByFocus ? " taken" : ""));
        }));
    }

    KeyboardFocus& focus() { return host.runtime().keyboardFocus(); }

    std::shared_ptr<DisplayContainer> frame(const std::string& name,
                                            DisplayContainer* parent = nullptr) {
        auto f = DisplayContainer::create(name);
        f->makeAccessible(AccessibleRole::Frame, name);
        if (parent)
            parent->addChild(f);
        else
            host.stage().addChild(f);
        return f;
    }

    // A 100 x 30 button, one below the other in its frame.
    std::shared_ptr<Shape> button(DisplayContainer& in, const std::string& name,
                                  AccessibleRole role = AccessibleRole::PushButton) {
        auto b = Shape::create(name);
        b->graphics().beginFill(0x0072CE);
        b->graphics().drawRect(0, 0, 100, 30);
        b->graphics().endFill();
        b->setX(20);
        b->setY(20 + 40 * in.numChildren());
        b->makeAccessible(role, name).addAction("Press", [this, name] { pressed.push_back(name); });
        in.addChild(b);
        return b;
    }

    std::string focusedName() {
        DisplayObject* f = focus().focused();
        return f ? f->accessible()->name() : "";
    }

    // The names Tab visits, `n` presses from here.
    std::vector<std::string> tabs(int n, KeyMod mods = KeyMod::None) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            host.key(Keys::TAB, mods);
            out.push_back(focusedName());
        }
        return out;
    }

    using Names = std::vector<std::string>;
    HeadlessHost host{375, 667};
    std::vector<Connection> listeners;
    Names pressed;
    Names seen;
};

TEST_F(KeyboardFocusTest, TabWalksTheControlsInReadingOrderAndWrapsBothWays) {
    auto home = frame("Home");
    button(*home, "Menu");
    auto label = Shape::create();
    label->graphics().beginFill(0xFFFFFF);
    label->graphics().drawRect(0, 0, 10, 10);
    label->makeAccessible(AccessibleRole::Label, "3 worries");
    home->addChild(label);
    button(*home, "Add worry");
    button(*home, "Start Frettle");

    EXPECT_FALSE(focus().ringVisible());
    EXPECT_EQ(tabs(4), (Names{"Menu", "Add worry", "Start Frettle", "Menu"}));
    EXPECT_EQ(tabs(2, KeyMod::Shift), (Names{"Start Frettle", "Add worry"}));
    // The first Shift+Tab on a fresh screen starts from the end.
    focus().clearFocus();
    EXPECT_EQ(tabs(1, KeyMod::Shift), (Names{"Start Frettle"}));
    // Listeners still hear Tab, marked as taken; Ctrl+Tab is not the focus's.
    EXPECT_FALSE(host.key(Keys::TAB));
    EXPECT_EQ(seen.back(), "9 taken");
    EXPECT_TRUE(host.key(Keys::TAB, KeyMod::Ctrl));
    EXPECT_EQ(seen.back(), "9");
    EXPECT_EQ(focusedName(), "Menu");
}

TEST_F(KeyboardFocusTest, TabSkipsWhatCannotTakeTheFocus) {
    struct Case {
        const char* what;
        std::function<void(Shape&)> spoil;
    };
    const Case cases[] = {
        {"disabled", [](Shape& s) { s.accessible()->setEnabled(false); }},
        {"not focusable", [](Shape& s) { s.accessible()->setFocusable(false); }},
        {"off screen", [](Shape& s) { s.setX(-500); }},
        {"below the screen", [](Shape& s) { s.setY(700); }},
        {"hidden from the tree", [](Shape& s) { s.setAccessibilityHidden(true); }},
        {"invisible", [](Shape& s) { s.setVisible(false); }},
        {"transparent", [](Shape& s) { s.setAlpha(0); }},
    };
    for (const auto& c : cases) {
        host.stage().removeChildren();
        auto home = frame("Home");
        button(*home, "A");
        auto b = button(*home, "B");
        button(*home, "C");
        c.spoil(*b);
        focus().clearFocus();
        EXPECT_EQ(tabs(3), (Names{"A", "C", "A"})) << c.what;
    }
}

TEST_F(KeyboardFocusTest, TheTopFrameKeepsTheFocusAndGivesItBackWhenItCloses) {
    // Without frames the whole tree takes part.
    auto loose = Shape::create();
    loose->graphics().beginFill(0xFFFFFF);
    loose->graphics().drawRect(0, 0, 50, 50);
    loose->makeAccessible(AccessibleRole::PushButton, "Loose");
    host.stage().addChild(loose);
    EXPECT_EQ(tabs(1), (Names{"Loose"}));
    loose->removeFromParent();

    Names screens;
    auto notices = focus().connectScreenChanged(
        [&](DisplayObject* f) { screens.push_back(f ? f->accessible()->name() : "none"); });
    auto home = frame("Home");
    button(*home, "Menu");
    button(*home, "Add worry");
    host.frame();
    // In keyboard mode a new screen brings the focus to its first control.
    EXPECT_EQ(focusedName(), "Menu");
    EXPECT_EQ(tabs(1), (Names{"Add worry"}));

    auto menu = frame("Menu panel");
    button(*menu, "Settings");
    button(*menu, "History");
    host.frame();
    EXPECT_EQ(focusedName(), "Settings");
    EXPECT_EQ(tabs(3), (Names{"History", "Settings", "History"}));
    // A frame inside a screen is part of it, not a screen of its own.
    auto inner = frame("Inner", home.get());
    button(*inner, "Inside");
    EXPECT_EQ(tabs(1), (Names{"Settings"}));

    menu->removeFromParent();
    host.frame();
    EXPECT_EQ(focusedName(), "Add worry");
    EXPECT_EQ(tabs(2), (Names{"Inside", "Menu"}));
    EXPECT_EQ(screens, (Names{"Home", "Menu panel", "Home"}));

    // Controls of no frame: those drawn above the top screen go with it, those below do not.
    auto below = DisplayContainer::create();
    host.stage().addChildAt(below, 0);
    button(*below, "Covered");
    auto header = DisplayContainer::create();
    host.stage().addChild(header);
    button(*header, "My Worries");
    EXPECT_EQ(tabs(4), (Names{"Add worry", "Inside", "My Worries", "Menu"}));
}

TEST_F(KeyboardFocusTest, TheFocusOutlivesARebuildAndMovesOnWhenItsItemGoes) {
    auto home = frame("Home");
    button(*home, "A");
    auto b = button(*home, "B");
    Names changes;
    auto c = focus().connectFocusChanged(
        [&](DisplayObject* item) { changes.push_back(item ? item->accessible()->name() : "-"); });
    tabs(2);
    button(*home, "C");  // the tree changes around the focus
    host.frame();
    EXPECT_EQ(focusedName(), "B");
    EXPECT_TRUE(host.runtime().wantsFrames() == false);

    b->removeFromParent();
    EXPECT_TRUE(host.runtime().wantsFrames());  // the ring must not stay on a gone item
    host.frame();
    EXPECT_EQ(focusedName(), "A");
    EXPECT_EQ(changes, (Names{"A", "B", "A"}));

    // Not in keyboard mode, a gone item takes the focus with it.
    host.press(300, 600);
    host.release(300, 600);
    home->removeChildAt(0);
    EXPECT_EQ(focusedName(), "");
    EXPECT_EQ(changes.back(), "-");
}

TEST_F(KeyboardFocusTest, EnterAndSpacePressTheFocusedControlOnlyWhileTheRingShows) {
    auto home = frame("Home");
    button(*home, "Add worry");
    auto start = button(*home, "Start Frettle");

    host.key(Keys::ENTER);  // no ring yet: the screen's own
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(seen.back(), "13");

    tabs(1);
    EXPECT_FALSE(host.key(Keys::ENTER));
    EXPECT_EQ(seen.back(), "13 taken");
    tabs(1);
    EXPECT_FALSE(host.key(Keys::SPACE));
    EXPECT_EQ(seen.back(), "32 taken");
    EXPECT_EQ(pressed, (Names{"Add worry", "Start Frettle"}));

    // Escape stays the screens' back key, and a disabled control leaves Enter to them.
    EXPECT_TRUE(host.key(Keys::BACK));
    EXPECT_EQ(seen.back(), std::to_string(Keys::BACK));
    start->accessible()->setEnabled(false);
    EXPECT_TRUE(host.key(Keys::ENTER));
    EXPECT_EQ(seen.back(), "13");
    EXPECT_EQ(pressed.size(), 2u);
}

TEST_F(KeyboardFocusTest, TabHandsTheKeyboardToATextEntryAndTakesItBack) {
    auto page = frame("Add worry");
    auto field = NativeTextField::create(TextInputLines::Single);
    field->setViewPort({20, 20, 300, 40});
    field->attach(host.runtime().textInput());
    auto entry = Shape::create();
    entry->graphics().beginFill(0xFFFFFF);
    entry->graphics().drawRect(20, 20, 300, 40);
    std::weak_ptr<NativeTextField> weakField = field;
    entry->makeAccessible(AccessibleRole::TextEntry, "Your worry")
        .addAction("Focus", [this, weakField] {
            if (auto f = weakField.lock()) host.runtime().textInput().setFocus(f);
        });
    page->addChild(entry);
    button(*page, "OK");
    auto& text = host.runtime().textInput();

    tabs(1);
    EXPECT_EQ(text.focusedField(), field);
    host.typeText("rain");
    // Enter in a field is the field's (and the screen's), not a press of the entry.
    host.key(Keys::ENTER);
    EXPECT_EQ(seen.back(), "13");
    EXPECT_EQ(tabs(1), (Names{"OK"}));
    EXPECT_EQ(text.focusedField(), nullptr);
    EXPECT_EQ(field->text(), "rain");
    EXPECT_EQ(tabs(1, KeyMod::Shift), (Names{"Your worry"}));
    EXPECT_EQ(text.focusedField(), field);
    field->dispose();
}

TEST_F(KeyboardFocusTest, APressHidesTheRingAndTabBringsItBack) {
    auto home = frame("Home");
    button(*home, "A");
    button(*home, "B");
    tabs(1);
    EXPECT_TRUE(focus().ringVisible());
    EXPECT_TRUE(focus().keyboardMode());
    host.tap(300, 600);
    EXPECT_FALSE(focus().ringVisible());
    EXPECT_FALSE(focus().keyboardMode());
    EXPECT_TRUE(focus().ringBounds().isEmpty());
    // Enter is the screen's again while the ring is away.
    host.key(Keys::ENTER);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(tabs(1), (Names{"B"}));
    EXPECT_TRUE(focus().ringVisible());
    // An arrow shows the ring too, and stays the screen's.
    host.tap(300, 600);
    EXPECT_TRUE(host.key(Keys::RIGHT));
    EXPECT_TRUE(focus().ringVisible());
    EXPECT_EQ(seen.back(), std::to_string(Keys::RIGHT));
}

TEST_F(KeyboardFocusTest, TheRingFollowsAMovingItemAndStaysOnTopAndOutOfTheTree) {
    auto home = frame("Home");
    auto a = button(*home, "A");
    tabs(1);
    Rect r = focus().ringBounds();
    Rect b = a->getBounds(nullptr);
    EXPECT_LT(r.x, b.x - KeyboardFocus::RING_WIDTH);
    EXPECT_GT(r.x + r.width, b.x + b.width + KeyboardFocus::RING_WIDTH);

    a->setX(a->x() + 50);
    host.frame();
    EXPECT_DOUBLE_EQ(focus().ringBounds().x, r.x + 50);
    EXPECT_DOUBLE_EQ(focus().ringBounds().width, r.width);

    // Nothing moves: no frames wanted and nothing to draw.
    host.render();
    host.frame();
    EXPECT_FALSE(host.stage().needsRender());
    EXPECT_FALSE(host.runtime().wantsFrames());

    // A screen added later goes under the ring.
    auto overlay = DisplayContainer::create();
    host.stage().addChild(overlay);
    host.frame();
    const auto& children = host.stage().children();
    EXPECT_EQ(children.back()->name(), "keyboardFocusRing");
    EXPECT_FALSE(children.back()->mouseEnabled());
    EXPECT_EQ(focus().tree().indexOf(children.back().get()), -1);
    EXPECT_EQ(focus().tree().nodes().size(), 2u);

    // Drawn: the ring's colour just outside the item.
    const BitmapData& shot = host.render();
    double ringMid = KeyboardFocus::RING_GAP + 1 + KeyboardFocus::RING_WIDTH / 2;
    auto at = a->getBounds(nullptr);
    EXPECT_EQ(
        shot.getPixel32(static_cast<int>(at.x + at.width / 2), static_cast<int>(at.y - ringMid)) &
            0xFFFFFF,
        KeyboardFocus::RING_COLOR);
}

TEST_F(KeyboardFocusTest, ACallbackMayReleaseTheScreenOrTheFocusItself) {
    auto home = frame("Home");
    auto close = Shape::create();
    close->graphics().beginFill(0xFFFFFF);
    close->graphics().drawRect(0, 0, 40, 40);
    std::weak_ptr<DisplayContainer> weakHome = home;
    // Closing the screen lets go of its items (and this very record) and opens the next one.
    close->makeAccessible(AccessibleRole::PushButton, "Close").addAction("Press", [this, weakHome] {
        if (auto h = weakHome.lock()) {
            h->removeFromParent();
            h->removeChildren();
        }
        button(*frame("Next"), "Go");
    });
    home->addChild(close);
    button(*home, "Other");
    home.reset();

    tabs(1);
    EXPECT_EQ(focusedName(), "Close");
    EXPECT_FALSE(host.key(Keys::ENTER));
    host.frame();
    EXPECT_EQ(focusedName(), "Go");

    // A listener that lets go of the whole focus while it is being told.
    int told = 0;
    auto c = focus().connectFocusChanged([&](DisplayObject*) {
        ++told;
        focus().release();
    });
    button(*frame("Last"), "Stay");
    host.frame();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(focus().focused(), nullptr);
    EXPECT_FALSE(focus().ringVisible());
    // Keys go to the screens alone from now on.
    EXPECT_TRUE(host.key(Keys::TAB));
    EXPECT_EQ(seen.back(), "9");
    EXPECT_FALSE(focus().focus(host.stage().children().back().get()));
}

TEST(KeyboardFocusKeys, TheStageFillsInTheModifiers) {
    auto stage = Stage::create(100, 100);
    std::vector<std::string> got;
    auto c = stage->connect(KeyEvents::KEY_DOWN, [&](Event& e) {
        auto& k = e.as<KeyEvent>();
        got.push_back(std::string(k.shift ? "S" : "") + (k.ctrl ? "C" : "") + (k.alt ? "A" : ""));
    });
    stage->keyDown(Keys::TAB);
    stage->keyDown(Keys::TAB, KeyMod::Shift);
    stage->keyDown(Keys::TAB, KeyMod::Ctrl | KeyMod::Alt);
    EXPECT_EQ(got, (std::vector<std::string>{"", "S", "CA"}));
}

}  // namespace
