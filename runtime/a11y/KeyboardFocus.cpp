/*
 * Keeps one focused item for the keyboard, moves it with Tab and draws a ring around it. sync()
 * rebuilds a snapshot of the accessibility tree when the stage's version has moved, finds the top
 * frame and repairs or drops the focus. Node indexes hold only for the current snapshot, so weak
 * pointers carry items across rebuilds. Listeners may call release(), so code that continues after
 * a notice checks _released again. Keyboard mode, turned on by keys or focus() and off by a press,
 * decides whether the ring shows.
 */
#include "runtime/a11y/KeyboardFocus.h"

#include <algorithm>

#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/textinput/TextInputService.h"

namespace rt {

namespace {
const double KEYBOARD_FOCUS_HALO =
    1;  // white on each side of the ring, so it reads on the deep blue too

bool keyboardFocusIsArrow(int code) {
    return code == Keys::LEFT || code == Keys::RIGHT || code == Keys::UP || code == Keys::DOWN;
}
}  // namespace

KeyboardFocus::KeyboardFocus(Stage& stage, TextInputService& textInput)
    : _stage(&stage), _textInput(&textInput) {
    Stage::InputFilter filter;
    filter.key = [this](KeyEvent& e) { onKey(e); };
    filter.press = [this] { onPress(); };
    _stage->setInputFilter(std::move(filter));
}

KeyboardFocus::~KeyboardFocus() { release(); }

void KeyboardFocus::release() {
    if (_released) return;
    // Set first, so a call that comes back in during the teardown, or the destructor later, finds
    // nothing left to do.
    _released = true;
    _stage->setInputFilter({});
    if (_ring) {
        _ring->removeFromParent();
        _ring.reset();
    }
    _focusChanged.removeAll();
    _screenChanged.removeAll();
    _tree = AccessibilityTree();
    _focused.reset();
    _topFrame.reset();
    _remembered.clear();
    _takenKeys.clear();
}

const AccessibilityTree& KeyboardFocus::tree() {
    sync();
    return _tree;
}

DisplayObject* KeyboardFocus::focused() {
    sync();
    return _focused.lock().get();
}

DisplayObject* KeyboardFocus::topFrame() {
    sync();
    return _topFrame.lock().get();
}

bool KeyboardFocus::ringVisible() const { return _ring && _ring->visible(); }

Rect KeyboardFocus::ringBounds() const {
    if (!ringVisible()) return {};
    double out = RING_GAP + RING_WIDTH + KEYBOARD_FOCUS_HALO;
    return {_ringFor.x - out, _ringFor.y - out, _ringFor.width + 2 * out,
            _ringFor.height + 2 * out};
}

Connection KeyboardFocus::connectFocusChanged(std::function<void(DisplayObject*)> fn) {
    if (_released) return {};
    return _focusChanged.connect(std::move(fn));
}

Connection KeyboardFocus::connectScreenChanged(std::function<void(DisplayObject* frame)> fn) {
    if (_released) return {};
    // The first notice is about the next screen, not the one already up.
    sync();
    return _screenChanged.connect(std::move(fn));
}

bool KeyboardFocus::wantsFrame() const {
    // A frame is wanted only when the snapshot is stale and something depends on it: keyboard mode
    // or a listener. Before the first sync() none is requested.
    if (_released || !_built || _seenVersion == _stage->accessibilityVersion()) return false;
    return _keyboardMode || !_screenChanged.empty() || !_focusChanged.empty();
}

void KeyboardFocus::afterFrame() {
    if (_released) return;
    // A listener told by sync() may release this object, hence the second check. The ring is
    // updated even when the version is unchanged, so it follows the item's current bounds.
    if (_keyboardMode || !_screenChanged.empty() || !_focusChanged.empty()) sync();
    if (!_released) updateRing();
}

void KeyboardFocus::quietly(const std::function<void()>& change) {
    // A change to the ring can move the stage's version, and this keeps it from causing a rebuild.
    // If 7 was seen and current and the change makes it 8, 8 counts as seen; if 6 was seen at
    // version 7, it stays 6, so the real change is still picked up.
    bool fresh = _built && _seenVersion == _stage->accessibilityVersion();
    change();
    if (fresh) _seenVersion = _stage->accessibilityVersion();
}

void KeyboardFocus::sync() {
    // _syncing stops a nested call from starting a second rebuild while this one is half done.
    if (_released || _syncing) return;
    if (_built && _seenVersion == _stage->accessibilityVersion()) return;
    _syncing = true;
    _tree = AccessibilityTree::build(*_stage);
    _seenVersion = _tree.version();
    _built = true;

    std::shared_ptr<DisplayObject> top;
    // When several roots are frames, the last one in the list becomes the top frame.
    for (int root : _tree.roots()) {
        Accessible* rec = _tree.record(root);
        if (rec && rec->role() == AccessibleRole::Frame)
            top = _tree.nodes()[static_cast<std::size_t>(root)].item.lock();
    }
    auto oldTop = _topFrame.lock();
    // lock() gives null both for no focus and for a destroyed item; _hasFocus keeps the two apart.
    auto current = _focused.lock();
    // The focused item may be gone altogether, not just out of the tree.
    bool lost = _hasFocus && !current;
    bool screenChanged = top != oldTop;
    std::shared_ptr<DisplayObject> next = current;
    auto firstOfTop = [this]() -> std::shared_ptr<DisplayObject> {
        auto c = candidates();
        return c.empty() ? nullptr : _tree.nodes()[static_cast<std::size_t>(c.front())].item.lock();
    };
    if (screenChanged) {
        _topFrame = top;
        // Lets moveBy() see that the screen changed during its own sync().
        ++_screenSerial;
        next = nullptr;
        if (_keyboardMode) {
            // Back on a screen that had the focus: where it was, if that is still there.
            for (const auto& r : _remembered)
                if (r.first.lock() == top) {
                    auto item = r.second.lock();
                    if (item && isCandidate(_tree.indexOf(item.get()))) next = item;
                }
            if (!next) next = firstOfTop();
        }
        // Runs after the lookup above, which still needs the new frame's entry. Going from A to B
        // and back to A takes A's item, drops that entry and stores B's, so a frame has one entry
        // at most.
        std::erase_if(_remembered, [&](const auto& r) {
            auto frame = r.first.lock();
            return !frame || frame == oldTop || frame == top;
        });
        if (oldTop && current) _remembered.emplace_back(oldTop, current);
    } else if (lost || (current && !inTopFrame(_tree.indexOf(current.get())))) {
        // For an item that left the top frame or died. One that is merely disabled or scrolled out
        // of view is still in the frame and keeps the focus.
        next = _keyboardMode ? firstOfTop() : nullptr;
    }
    // Cleared before any listener runs, so a listener can query the focus and sync again.
    _syncing = false;

    if (screenChanged) {
        // Set directly and not through setFocus(), so screen listeners hear of the new screen
        // before focus listeners hear of the new item, while focused() is already right for both.
        _focused = next;
        _hasFocus = next != nullptr;
        updateRing();
        _screenChanged.dispatch(top.get());
        if (_released) return;
        // A screen listener may have moved the focus itself; that move sent its own notice, and
        // this one would be out of date.
        if ((next != current || lost) && _focused.lock() == next)
            _focusChanged.dispatch(next.get());
    } else if (next != current || lost) {
        // For a destroyed item the old and new pointers can both be null, so `lost` forces the
        // notice that they would otherwise suppress.
        setFocus(next, lost);
    } else {
        updateRing();
    }
}

int KeyboardFocus::topFrameIndex() const {
    auto top = _topFrame.lock();
    return top ? _tree.indexOf(top.get()) : -1;
}

bool KeyboardFocus::inTopFrame(int index) const {
    if (index < 0) return false;
    int top = topFrameIndex();
    if (top < 0) return !_topFrame.lock();  // no frames at all: the whole tree
    // Becomes true when the walk up meets a frame other than the top one. With the top frame at
    // index 10, node 14 outside any frame counts, while node 4, or node 14 inside another frame,
    // does not.
    bool inFrame = false;
    for (int i = index; i >= 0; i = _tree.nodes()[static_cast<std::size_t>(i)].parent) {
        if (i == top) return true;
        Accessible* rec = _tree.record(i);
        inFrame = inFrame || (rec && rec->role() == AccessibleRole::Frame);
    }
    // Controls of no screen drawn above the top one (a header shared by the screens) go with it.
    return !inFrame && index > top;
}

bool KeyboardFocus::isCandidate(int index) const {
    if (!inTopFrame(index)) return false;
    Accessible* rec = _tree.record(index);
    if (!rec || !rec->focusable() || !rec->enabled()) return false;
    // Read now: a list may have scrolled since the snapshot.
    auto item = _tree.nodes()[static_cast<std::size_t>(index)].item.lock();
    if (!item || item->stage() != _stage) return false;
    Rect stageRect{0, 0, double(_stage->stageWidth()), double(_stage->stageHeight())};
    // Partly visible is enough; an item wholly outside the stage cannot take the focus.
    return item->getBounds(nullptr).intersects(stageRect);
}

std::vector<int> KeyboardFocus::candidates() const {
    std::vector<int> out;
    // Indexes come out in ascending order, which the binary searches in moveBy() rely on.
    for (int i = 0; i < static_cast<int>(_tree.nodes().size()); ++i)
        if (isCandidate(i)) out.push_back(i);
    return out;
}

int KeyboardFocus::focusedIndex() const {
    auto item = _focused.lock();
    return item ? _tree.indexOf(item.get()) : -1;
}

bool KeyboardFocus::focusNext() { return moveBy(1); }

bool KeyboardFocus::focusPrevious() { return moveBy(-1); }

bool KeyboardFocus::moveBy(int step) {
    // Read before sync(), which may bring in a new screen and raise the serial.
    auto serial = _screenSerial;
    sync();
    if (_released) return false;
    auto c = candidates();
    if (c.empty()) return false;
    // A screen that came up since the last look starts at its first (or last) control.
    int here = focusedIndex();
    // sync() may just have put the focus on the new screen's first control. Stepping from there
    // would skip it, so it counts as no position; a remembered focus further on is kept as the
    // starting point.
    if (serial != _screenSerial && (here < 0 || here == c.front())) here = -1;
    int target;
    auto at = std::find(c.begin(), c.end(), here);
    if (here < 0) {
        target = step > 0 ? c.front() : c.back();
    } else if (at != c.end()) {
        auto pos = static_cast<int>(at - c.begin());
        int n = static_cast<int>(c.size());
        // The extra + n keeps the remainder from going negative: with three candidates, position 0
        // and step -1 give 2, and position 2 and step 1 give 0.
        target = c[static_cast<std::size_t>(((pos + step) % n + n) % n)];
    } else if (step > 0) {
        // The focused item stopped taking focus (scrolled away): go on from where it is.
        auto after = std::upper_bound(c.begin(), c.end(), here);
        // With candidates 2, 5 and 9 and the focus at 6, forward gives 9 and backward gives 5;
        // past either end the search wraps.
        target = after != c.end() ? *after : c.front();
    } else {
        auto before = std::lower_bound(c.begin(), c.end(), here);
        target = before != c.begin() ? *(before - 1) : c.back();
    }
    enterKeyboardMode();
    landOn(_tree.nodes()[static_cast<std::size_t>(target)].item.lock());
    return true;
}

bool KeyboardFocus::focus(DisplayObject* item) {
    sync();
    if (_released || !item) return false;
    int index = _tree.indexOf(item);
    // An item that is not in the snapshot has a negative index and is refused here too.
    if (!isCandidate(index)) return false;
    enterKeyboardMode();
    landOn(item->shared_from_this());
    return true;
}

void KeyboardFocus::clearFocus() {
    if (_released) return;
    // Keyboard mode stays as it is, so the next focused item shows the ring again.
    setFocus(nullptr);
}

void KeyboardFocus::landOn(const std::shared_ptr<DisplayObject>& target) {
    // Held here: the caller's pointer may be one the focus change clears.
    const std::shared_ptr<DisplayObject> item = target;
    bool same = _focused.lock() == item;
    setFocus(item);
    // A listener may have released this object or moved the focus on, and then the keyboard is no
    // longer this item's to take. Landing on the same item again does not activate it twice.
    if (_released || _focused.lock() != item || same) return;
    // A text entry takes the keyboard as the focus lands on it; anything else takes it from the
    // native field that had it.
    Accessible* rec = item ? item->accessible() : nullptr;
    if (rec && rec->role() == AccessibleRole::TextEntry)
        rec->performDefault();
    else if (_textInput->focusedField())
        _textInput->clearFocus();
}

bool KeyboardFocus::pressFocused() {
    sync();
    // While a native text field has the keyboard, Enter and Space are left to it.
    if (_released || _textInput->focusedField()) return false;
    auto item = _focused.lock();
    if (!item || !isCandidate(_tree.indexOf(item.get()))) return false;
    Accessible* rec = item->accessible();
    return rec && rec->performDefault();
}

void KeyboardFocus::setFocus(const std::shared_ptr<DisplayObject>& item, bool tellAnyway) {
    auto old = _focused.lock();
    _focused = item;
    _hasFocus = item != nullptr;
    // Focus and ring are settled before the notice goes out, since a listener may call back in or
    // release this object.
    updateRing();
    if (old != item || tellAnyway) _focusChanged.dispatch(item.get());
}

void KeyboardFocus::enterKeyboardMode() {
    if (_keyboardMode) return;
    _keyboardMode = true;
    updateRing();
}

void KeyboardFocus::onPress() {
    if (_released || !_keyboardMode) return;
    // Only the ring goes; the focused item stays, so a later Tab continues from it.
    _keyboardMode = false;
    updateRing();
}

void KeyboardFocus::onKey(KeyEvent& e) {
    if (_released) return;
    auto take = [&] {
        e.takenByFocus = true;
        e.preventDefault();
    };
    if (e.type() == KeyEvents::KEY_UP) {
        // A key-up is taken exactly when its key-down was, so the rest of the app does not see
        // half a key press. Modifiers are not looked at here, as they may have changed in between.
        if (_takenKeys.erase(e.keyCode)) take();
        return;
    }
    if (e.ctrl || e.alt) return;
    bool taken = false;
    if (e.keyCode == Keys::TAB) {
        if (e.shift)
            focusPrevious();
        else
            focusNext();
        // With no candidates the move returns before it turns the mode on, so it is turned on
        // here; Tab is taken either way.
        enterKeyboardMode();
        taken = true;
    } else if (keyboardFocusIsArrow(e.keyCode)) {
        // Shows the ring; the arrows stay the screens' own.
        if (!_keyboardMode) {
            // The mode must be on before sync(), which picks a first control only in keyboard
            // mode.
            enterKeyboardMode();
            sync();
            if (!_released && !isCandidate(focusedIndex())) {
                auto c = candidates();
                if (!c.empty())
                    setFocus(_tree.nodes()[static_cast<std::size_t>(c.front())].item.lock());
            }
        }
    } else if ((e.keyCode == Keys::ENTER || e.keyCode == Keys::SPACE) && !e.shift) {
        // Taken only if an action ran; otherwise Enter or Space passes on to the app.
        taken = _keyboardMode && pressFocused();
    }
    // The action may have released this object, and release() has then already emptied _takenKeys.
    if (taken && !_released) {
        take();
        _takenKeys.insert(e.keyCode);
    }
}

void KeyboardFocus::updateRing() {
    if (_released) return;
    auto item = _focused.lock();
    bool show = _keyboardMode && item && item->stage() == _stage && _tree.indexOf(item.get()) >= 0;
    if (!show) {
        if (_ring && _ring->visible()) quietly([&] { _ring->setVisible(false); });
        _ringFor = {};
        return;
    }
    Rect b = item->getBounds(nullptr);
    if (!_ring) {
        _ring = Shape::create("keyboardFocusRing");
        // The ring must not catch the mouse or count as an accessible item. It starts invisible so
        // that the test below draws it the first time.
        _ring->setMouseEnabled(false);
        _ring->setAccessibilityHidden(true);
        _ring->setVisible(false);
    }
    bool wasVisible = _ring->visible();
    if (!wasVisible || b.width != _ringFor.width || b.height != _ringFor.height) {
        // Drawn around the origin; a move only moves the item.
        Graphics& g = _ring->graphics();
        g.clear();
        // Places the middle of the stroke so that the halo's inner edge lies RING_GAP from the
        // item. If RING_WIDTH were 2, the halo would cover RING_GAP to RING_GAP + 4 and the ring
        // the middle 2 of that.
        double mid = RING_GAP + RING_WIDTH / 2 + KEYBOARD_FOCUS_HALO;
        double w = b.width + 2 * mid, h = b.height + 2 * mid;
        double r = 2 * std::max(0.0, RING_RADIUS - RING_WIDTH / 2 - KEYBOARD_FOCUS_HALO);
        // The wide halo is drawn first and the narrower ring over the same path, which leaves the
        // halo showing on both sides.
        g.lineStyle(RING_WIDTH + 2 * KEYBOARD_FOCUS_HALO, RING_HALO_COLOR);
        g.drawRoundRect(-mid, -mid, w, h, r);
        g.lineStyle(RING_WIDTH, RING_COLOR);
        g.drawRoundRect(-mid, -mid, w, h, r);
    }
    if (_ring->x() != b.x) _ring->setX(b.x);
    if (_ring->y() != b.y) _ring->setY(b.y);
    _ringFor = b;
    quietly([&] {
        keepRingOnTop();
        _ring->setVisible(true);
    });
}

void KeyboardFocus::keepRingOnTop() {
    const auto& children = _stage->children();
    // Skips the call when the ring is already the last child, so an unchanged stage is not touched
    // at every update.
    if (!children.empty() && children.back() == _ring) return;
    _stage->addChild(_ring);
}

}  // namespace rt
