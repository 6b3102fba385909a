#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "runtime/display/AccessibilityTree.h"
#include "runtime/event/InputEvents.h"
#include "runtime/geom/Geometry.h"
#include "runtime/signal/Signal.h"
#include "runtime/util/Connection.h"

namespace rt {

class DisplayObject;
class Shape;
class Stage;
class TextInputService;

// The keyboard focus of the whole app: Tab and Shift+Tab move a ring through the focusable,
// enabled, on-screen controls of the topmost screen or overlay (the last root Frame of the
// accessibility tree) in reading order, wrapping, and on to the controls of no frame drawn above
// it (a header the screens share); Enter and Space press the focused control.
// The ring shows from the first Tab or arrow key until the next pointer press.
//
// It sees the stage's keys before the stage's listeners do. A key it acts on still reaches them,
// with KeyEvent::takenByFocus set and its default prevented, so a screen does not act on it a
// second time. Escape and the keys it does not use pass untouched.
class KeyboardFocus {
public:
    KeyboardFocus(Stage& stage, TextInputService& textInput);
    ~KeyboardFocus();
    KeyboardFocus(const KeyboardFocus&) = delete;
    KeyboardFocus& operator=(const KeyboardFocus&) = delete;

    // Takes the ring off the stage and stops listening; nothing is called afterwards.
    void release();

    // The current snapshot, built again when the stage's accessibilityVersion() moved.
    const AccessibilityTree& tree();
    // The focused item, or nullptr. The ring may be hidden while an item keeps the focus.
    DisplayObject* focused();
    // Moves the focus to an item of the top frame that takes it (a screen reader may do this) and
    // shows the ring; a text entry gets the keyboard, as with Tab. False (focus unchanged) when
    // the item is not focusable there.
    bool focus(DisplayObject* item);
    void clearFocus();
    // Tab and Shift+Tab; false when the top frame has nothing to focus.
    bool focusNext();
    bool focusPrevious();
    // Enter and Space: the focused item's default action; false when there is none to run.
    bool pressFocused();

    // The root Frame that holds the focus, or nullptr when the tree has none.
    DisplayObject* topFrame();
    // Whether the user moves by keyboard: set by Tab, arrows and focus(), cleared by a press.
    bool keyboardMode() const { return _keyboardMode; }
    bool ringVisible() const;
    // Where the ring is drawn (its outer edge, stage coordinates); empty while hidden.
    Rect ringBounds() const;

    // Called with the newly focused item (nullptr when the focus goes).
    [[nodiscard]] Connection connectFocusChanged(std::function<void(DisplayObject*)> fn);
    // Called with the new top frame when another screen or overlay comes on top.
    [[nodiscard]] Connection connectScreenChanged(std::function<void(DisplayObject* frame)> fn);

    // The runtime calls this after every frame: the ring follows a moving item, and a changed
    // tree is read again.
    void afterFrame();
    // Whether the tree changed since it was last read while someone needs to know (the ring is
    // shown or a screen-change listener waits), so the runtime runs a frame for it.
    bool wantsFrame() const;

    static constexpr double RING_WIDTH = 3;   // logical pixels
    static constexpr double RING_GAP = 2;     // between the item and the ring's inner edge
    static constexpr double RING_RADIUS = 8;  // of the ring's outer edge
    static constexpr std::uint32_t RING_COLOR = 0x1F2A37;
    static constexpr std::uint32_t RING_HALO_COLOR = 0xFFFFFF;

private:
    void onKey(KeyEvent& e);
    void onPress();
    void sync();
    int focusedIndex() const;
    int topFrameIndex() const;
    bool inTopFrame(int index) const;
    std::vector<int> candidates() const;
    bool isCandidate(int index) const;
    bool moveBy(int step);
    void landOn(const std::shared_ptr<DisplayObject>& target);
    void setFocus(const std::shared_ptr<DisplayObject>& item, bool tellAnyway = false);
    void enterKeyboardMode();
    void updateRing();
    void keepRingOnTop();
    // Runs a change of our own to the stage without making the tree look stale.
    void quietly(const std::function<void()>& change);

    Stage* _stage;
    TextInputService* _textInput;
    std::shared_ptr<Shape> _ring;
    AccessibilityTree _tree;
    std::uint64_t _seenVersion = 0;
    bool _built = false;
    bool _syncing = false;
    std::weak_ptr<DisplayObject> _focused;
    bool _hasFocus = false;  // _focused was set, even if its item has died since
    std::uint64_t _screenSerial = 0;
    std::weak_ptr<DisplayObject> _topFrame;
    // The item each frame below the top one had in focus, to go back to when it is on top again.
    std::vector<std::pair<std::weak_ptr<DisplayObject>, std::weak_ptr<DisplayObject>>> _remembered;
    bool _keyboardMode = false;
    Rect _ringFor;  // the item bounds the ring is drawn around
    std::set<int> _takenKeys;
    Signal<DisplayObject*> _focusChanged;
    Signal<DisplayObject*> _screenChanged;
    bool _released = false;
};

}  // namespace rt
