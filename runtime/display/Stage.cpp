/*
 * Root of the display tree: turns host input and frame ticks into events, and gathers changes for
 * the renderer. Each pointer call stamps the time, stores the position, finds a target and updates
 * hover before it dispatches its own event; the press target is remembered so that the release can
 * tell a click from a release outside. runFrame advances the registered clips before it sends the
 * frame events. Changed items and damage pile up until the renderer takes them. Items are held
 * weakly between calls, so the stage's lists do not keep removed ones alive.
 */
#include "runtime/display/Stage.h"

#include <algorithm>

#include "runtime/display/Clip.h"
#include "runtime/time/Clock.h"

namespace rt {

namespace {
// make_shared needs a public constructor, and Stage's is protected.
class PlainStage : public Stage {
public:
    PlainStage(int w, int h) : Stage(w, h) {}
};

// Target first, root last, and empty for null. The strong pointers keep the items alive while
// listeners run, even if one of them is removed.
std::vector<std::shared_ptr<DisplayObject>> chainOf(DisplayObject* target) {
    std::vector<std::shared_ptr<DisplayObject>> chain;
    for (DisplayObject* p = target; p; p = p->parent()) chain.push_back(p->shared_from_this());
    return chain;
}
}  // namespace

std::shared_ptr<Stage> Stage::create(int width, int height) {
    auto s = std::make_shared<PlainStage>(width, height);
    s->setName("stage");
    s->setStageRecursive(s.get());
    return s;
}

Stage::Stage(int width, int height) : _width(width), _height(height) {}

Stage::~Stage() = default;

void Stage::resize(int width, int height, double contentScale) {
    // A change of contentScale alone passes this check, so it also redraws everything and sends
    // RESIZE.
    if (width == _width && height == _height && contentScale == _contentScale) return;
    _width = width;
    _height = height;
    _contentScale = contentScale;
    invalidateAll();
    Event e(StageEvents::RESIZE);
    dispatchEvent(e);
}

void Stage::setBackgroundColor(std::uint32_t rgb) {
    if (rgb == _background) return;
    _background = rgb;
    invalidateAll();
}

Rect Stage::contentBounds() const { return {0, 0, double(_width), double(_height)}; }

DisplayObject* Stage::targetAt(double x, double y) {
    DisplayObject* t = pointerTargetAt({x, y});
    // Falls back to the stage, so callers can use the result without a null check.
    return t ? t : this;
}

void Stage::stampInput(std::optional<std::int64_t> atMicros) {
    // The host's time comes first, then the clock's, and 0 if no clock is set. Events built by
    // pointerEvent during this input share the stamp.
    _inputMicros = atMicros ? *atMicros : _clock ? _clock->monotonicMicros() : 0;
}

PointerEvent Stage::pointerEvent(const std::string& type, double x, double y, bool bubbles) const {
    PointerEvent e(type, x, y, bubbles);
    e.timeMicros = _inputMicros;
    return e;
}

void Stage::dispatchPointer(const std::string& type, DisplayObject* target, double x, double y,
                            bool touch) {
    PointerEvent e = pointerEvent(type, x, y, true);
    // Read at dispatch time, so the order in the callers matters: pointerDown sets the flag first
    // and DOWN carries true, pointerUp clears it first and UP carries false.
    e.buttonDown = _pointerDown;
    e.isTouch = touch;
    target->dispatchEvent(e);
}

// Moving from A to its sibling B sends OUT and ROLL_OUT to A, then ROLL_OVER and OVER to B. Their
// common ancestors get no roll events, as they are in both chains. A null target ends all
// hovering.
void Stage::updateHover(DisplayObject* target, double x, double y, bool buttonDown) {
    std::vector<std::shared_ptr<DisplayObject>> newChain;
    if (target) newChain = chainOf(target);
    std::vector<std::shared_ptr<DisplayObject>> oldChain;
    for (auto& w : _hoverChain)
        if (auto s = w.lock()) oldChain.push_back(s);
    auto inChain = [](const std::vector<std::shared_ptr<DisplayObject>>& chain, DisplayObject* o) {
        return std::any_of(chain.begin(), chain.end(), [o](auto& s) { return s.get() == o; });
    };
    // Destroyed items have dropped out, so this is the innermost hovered item that still exists.
    DisplayObject* oldTarget = oldChain.empty() ? nullptr : oldChain.front().get();
    if (oldTarget == target) return;
    // Stored before any event goes out, so a listener that asks for cursor() already gets the new
    // state.
    _hoverChain.clear();
    for (auto& s : newChain) _hoverChain.push_back(s);

    if (oldTarget) {
        PointerEvent out = pointerEvent(PointerEvents::OUT, x, y, true);
        out.buttonDown = buttonDown;
        out.relatedObject = target;
        oldTarget->dispatchEvent(out);
    }
    // Leaving: innermost first. Entering: outermost first.
    for (auto& o : oldChain) {
        if (inChain(newChain, o.get())) continue;
        PointerEvent e = pointerEvent(PointerEvents::ROLL_OUT, x, y, false);
        e.buttonDown = buttonDown;
        e.relatedObject = target;
        o->dispatchEvent(e);
    }
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
        if (inChain(oldChain, it->get())) continue;
        PointerEvent e = pointerEvent(PointerEvents::ROLL_OVER, x, y, false);
        e.buttonDown = buttonDown;
        e.relatedObject = oldTarget;
        (*it)->dispatchEvent(e);
    }
    if (target) {
        PointerEvent over = pointerEvent(PointerEvents::OVER, x, y, true);
        over.buttonDown = buttonDown;
        over.relatedObject = oldTarget;
        target->dispatchEvent(over);
    }
}

void Stage::pointerDown(double x, double y, bool touch, std::optional<std::int64_t> atMicros) {
    // A listener may release the last outside reference to the stage. This one keeps it alive
    // until the method returns.
    auto keep = shared_from_this();
    stampInput(atMicros);
    _pointer = {x, y};
    // Called through a copy, so the filter may install another one while it runs. It comes before
    // the target search, which therefore sees any change the filter makes to the display list.
    if (auto filter = _inputFilter.press) filter();
    DisplayObject* target = targetAt(x, y);
    // The button still counts as up for these hover events; the flag is set after them.
    updateHover(target, x, y, false);
    _pointerDown = true;
    _pressTarget = target->shared_from_this();
    dispatchPointer(PointerEvents::DOWN, target, x, y, touch);
}

void Stage::pointerMove(double x, double y, bool touch, std::optional<std::int64_t> atMicros) {
    auto keep = shared_from_this();
    stampInput(atMicros);
    _pointer = {x, y};
    DisplayObject* target = targetAt(x, y);
    // A finger hovers only while it is pressed; a mouse always does. MOVE is sent in both cases.
    if (!touch || _pointerDown) updateHover(target, x, y, _pointerDown);
    dispatchPointer(PointerEvents::MOVE, target, x, y, touch);
}

void Stage::pointerUp(double x, double y, bool touch, std::optional<std::int64_t> atMicros) {
    auto keep = shared_from_this();
    stampInput(atMicros);
    _pointer = {x, y};
    DisplayObject* target = targetAt(x, y);
    // The button still counts as down here, the reverse of the order in pointerDown.
    updateHover(target, x, y, true);
    _pointerDown = false;
    dispatchPointer(PointerEvents::UP, target, x, y, touch);
    auto pressed = _pressTarget.lock();
    // Cleared before the events below, so a press started by one of their listeners is not lost.
    _pressTarget.reset();
    if (pressed) {
        // A click goes to the innermost item that holds both the press and the release.
        DisplayObject* common = nullptr;
        for (DisplayObject* p = target; p && !common; p = p->parent()) {
            for (DisplayObject* q = pressed.get(); q; q = q->parent())
                if (q == p) {
                    common = p;
                    break;
                }
        }
        // True when the release landed on the pressed item or on something inside it: press a
        // button, release on its label, and the button gets CLICK.
        if (common == pressed.get()) {
            PointerEvent click = pointerEvent(PointerEvents::CLICK, x, y, true);
            click.isTouch = touch;
            pressed->dispatchEvent(click);
        } else if (pressed->stage() == this) {
            PointerEvent outside = pointerEvent(PointerEvents::RELEASE_OUTSIDE, x, y, false);
            outside.isTouch = touch;
            pressed->dispatchEvent(outside);
        }
    }
    // A lifted finger hovers nothing.
    if (touch) updateHover(nullptr, x, y, false);
}

Cursor Stage::cursor() const {
    // One item in the chain is enough, so an ancestor can ask for the hand on behalf of what it
    // contains. Items that take no mouse input are passed over.
    for (const auto& w : _hoverChain)
        if (auto item = w.lock(); item && item->useHandCursor() && item->mouseEnabled())
            return Cursor::Hand;
    return Cursor::Arrow;
}

void Stage::pointerLeave(std::optional<std::int64_t> atMicros) {
    auto keep = shared_from_this();
    stampInput(atMicros);
    // No position comes with a leave, so the last known one is reported. The press stays in force,
    // and a later pointerUp still resolves it.
    updateHover(nullptr, _pointer.x, _pointer.y, _pointerDown);
    Event left(StageEvents::MOUSE_LEAVE);
    dispatchEvent(left);
}

void Stage::pinch(GesturePhase phase, double scaleX, double scaleY, double x, double y) {
    auto keep = shared_from_this();
    DisplayObject* target = targetAt(x, y);
    PinchEvent e(phase, scaleX, scaleY, x, y);
    target->dispatchEvent(e);
}

bool Stage::keyDown(int keyCode, KeyMod mods) {
    auto keep = shared_from_this();
    KeyEvent e(KeyEvents::KEY_DOWN, keyCode, mods);
    // The filter gets the event itself, so what it changes there is what the listeners see.
    if (auto filter = _inputFilter.key) filter(e);
    return dispatchEvent(e);
}

bool Stage::keyUp(int keyCode, KeyMod mods) {
    auto keep = shared_from_this();
    KeyEvent e(KeyEvents::KEY_UP, keyCode, mods);
    if (auto filter = _inputFilter.key) filter(e);
    return dispatchEvent(e);
}

void Stage::activate() {
    // Repeated calls send nothing. A new stage counts as active, so the first ACTIVATE follows a
    // deactivate.
    if (_active) return;
    _active = true;
    Event e(StageEvents::ACTIVATE);
    dispatchEvent(e);
}

void Stage::deactivate() {
    if (!_active) return;
    _active = false;
    Event e(StageEvents::DEACTIVATE);
    dispatchEvent(e);
}

void Stage::runFrame() {
    auto keep = shared_from_this();
    // A copy, so clips that register or unregister during the loop do not disturb it. One that
    // registers now is first advanced in the next frame.
    auto clips = _playingClips;
    for (auto& w : clips) {
        auto item = w.lock();
        if (!item || item->stage() != this) continue;
        // The cast holds because registerPlayingClip, which takes a Clip, is the only place that
        // adds entries.
        auto* clip = static_cast<Clip*>(item.get());
        if (clip->isPlaying() && !clip->heldStill()) clip->advanceFrame();
    }
    // Done after advancing, so clips that stopped in this frame go at once. Clips held still are
    // kept as long as they count as playing.
    _playingClips.erase(std::remove_if(_playingClips.begin(), _playingClips.end(),
                                       [this](const std::weak_ptr<DisplayObject>& w) {
                                           auto item = w.lock();
                                           return !item || item->stage() != this ||
                                                  !static_cast<Clip*>(item.get())->isPlaying();
                                       }),
                        _playingClips.end());
    Event enter(StageEvents::ENTER_FRAME);
    dispatchEvent(enter);
    Event exit(StageEvents::EXIT_FRAME);
    dispatchEvent(exit);
}

bool Stage::wantsFrames() const {
    // A loop held still for reduced motion wakes nothing.
    bool moving = std::any_of(_playingClips.begin(), _playingClips.end(), [](const auto& w) {
        auto item = w.lock();
        return item && !static_cast<const Clip*>(item.get())->heldStill();
    });
    return moving || hasEventListener(StageEvents::ENTER_FRAME) ||
           hasEventListener(StageEvents::EXIT_FRAME);
}

void Stage::noteDirty(DisplayObject* item) {
    _needsRender = true;
    auto& rec = item->renderRecord();
    // The flag keeps an item from being queued twice. takeDirtyItems resets it, so a later change
    // queues the item again.
    if (rec.queued) return;
    rec.queued = true;
    _dirty.push_back(item->weak_from_this());
}

void Stage::addDamage(const Rect& deviceRect) {
    if (deviceRect.isEmpty()) return;
    // One rectangle covers all damage, so two small areas far apart also mark the space between
    // them.
    _damage = _damage.united(deviceRect);
    _needsRender = true;
}

std::vector<std::weak_ptr<DisplayObject>> Stage::takeDirtyItems() {
    std::vector<std::weak_ptr<DisplayObject>> out;
    // The swap leaves an empty list for new changes. Entries whose item has died stay in the
    // result, so the caller has to lock each one and check it.
    out.swap(_dirty);
    for (auto& w : out)
        if (auto item = w.lock()) item->renderRecord().queued = false;
    return out;
}

Rect Stage::takeDamage() {
    Rect d = _damage;
    _damage = {};
    // _needsRender is left alone; markRendered clears it.
    _fullRedraw = false;
    return d;
}

void Stage::invalidateAll() {
    _fullRedraw = true;
    _needsRender = true;
}

// Two weak pointers share an owner when neither orders before the other, which needs no locking.
// The check keeps a clip from being listed twice and advanced twice per frame.
void Stage::registerPlayingClip(Clip* clip) {
    auto w = clip->weak_from_this();
    for (auto& e : _playingClips)
        if (!e.owner_before(w) && !w.owner_before(e)) return;
    _playingClips.push_back(w);
}

// Also drops entries whose clip no longer exists.
void Stage::unregisterPlayingClip(Clip* clip) {
    _playingClips.erase(std::remove_if(_playingClips.begin(), _playingClips.end(),
                                       [clip](const std::weak_ptr<DisplayObject>& w) {
                                           auto item = w.lock();
                                           return !item || item.get() == clip;
                                       }),
                        _playingClips.end());
}

}  // namespace rt
