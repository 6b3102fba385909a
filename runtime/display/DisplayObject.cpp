/*
 * Holds an item's place, look and links in the tree and passes each change on to what depends on
 * it. A property setter that sees a new value stores it and calls invalidate, which marks the
 * item, makes its ancestors' cached pictures stale and tells the stage. Points move between
 * coordinate spaces through concatenatedMatrix, built by walking up the parents; bubbling events
 * climb the same chain. In the other direction, setStageRecursive carries a change of stage down
 * to the descendants.
 */
#include "runtime/display/DisplayObject.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Stage.h"

namespace rt {

DisplayObject::~DisplayObject() = default;

// The transform setters share one order: compare, store, mark dirty, then call onTransformChanged,
// so an override sees the new values. setPosition and setScaleXY do this once for both values.
void DisplayObject::setX(double v) {
    if (v == _x) return;
    _x = v;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setY(double v) {
    if (v == _y) return;
    _y = v;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setPosition(double x, double y) {
    if (x == _x && y == _y) return;
    _x = x;
    _y = y;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setScaleX(double v) {
    if (v == _scaleX) return;
    _scaleX = v;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setScaleY(double v) {
    if (v == _scaleY) return;
    _scaleY = v;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setScaleXY(double sx, double sy) {
    if (sx == _scaleX && sy == _scaleY) return;
    _scaleX = sx;
    _scaleY = sy;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setRotation(double degrees) {
    if (degrees == _rotation) return;
    _rotation = degrees;
    invalidate(DirtyTransform);
    onTransformChanged();
}

void DisplayObject::setAlpha(double v) {
    if (v == _alpha) return;
    // The tree leaves fully transparent items out: a fade from or to nothing changes it.
    bool shownBefore = _alpha > 0;
    _alpha = v;
    invalidate(DirtyAppearance);
    // Only crossing 0 counts: going from 1 to 0.5 sends nothing, from 0.5 to 0 it does.
    if (shownBefore != (v > 0)) noteAccessibilityChanged();
}

void DisplayObject::setVisible(bool v) {
    if (v == _visible) return;
    _visible = v;
    invalidate(DirtyAppearance);
    noteAccessibilityChanged();
    onVisibilityChanged();
}

Accessible& DisplayObject::makeAccessible(AccessibleRole role, std::string name) {
    // An earlier Accessible is destroyed here, so references to it must not be kept.
    _accessible = std::make_unique<Accessible>(*this, role, std::move(name));
    noteAccessibilityChanged();
    return *_accessible;
}

void DisplayObject::clearAccessible() {
    if (!_accessible) return;
    _accessible.reset();
    noteAccessibilityChanged();
}

void DisplayObject::setAccessibilityHidden(bool hidden) {
    if (hidden == _accessibilityHidden) return;
    _accessibilityHidden = hidden;
    noteAccessibilityChanged();
}

void DisplayObject::noteAccessibilityChanged() {
    // Off the stage there is nobody to tell; setStageRecursive gives the notice when the item
    // arrives.
    if (_stage) _stage->noteAccessibilityChanged();
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
    if (ct == _colorTransform) return;
    _colorTransform = ct;
    invalidate(DirtyAppearance);
}

void DisplayObject::setCompositeAsLayer(bool v) {
    if (v == _compositeAsLayer) return;
    _compositeAsLayer = v;
    invalidate(DirtyAppearance);
}

void DisplayObject::setCacheAsBitmap(bool v) {
    if (v == _cacheAsBitmap) return;
    _cacheAsBitmap = v;
    if (!v) {
        _render.cache.reset();
        _render.cacheValid = false;
    }
    invalidate(DirtyAppearance);
}

void DisplayObject::setCacheAsBitmapMatrix(std::optional<Matrix> m) {
    if (m == _cacheMatrix) return;
    _cacheMatrix = m;
    // DirtyAppearance leaves the item's own cached picture valid, so a new cache matrix has to
    // make it stale here.
    _render.cacheValid = false;
    invalidate(DirtyAppearance);
}

void DisplayObject::setScrollRect(std::optional<Rect> r) {
    if (r == _scrollRect) return;
    _scrollRect = r;
    invalidate(DirtyContent);
}

// Size with scale but without rotation: content 100 wide at scaleX -2 measures 200, however the
// item is turned.
double DisplayObject::width() const {
    Rect b = contentBounds();
    return b.isEmpty() ? 0 : b.width * std::abs(_scaleX);
}

double DisplayObject::height() const {
    Rect b = contentBounds();
    return b.isEmpty() ? 0 : b.height * std::abs(_scaleY);
}

// Replaces the old scale, sign included: content 50 wide set to 100 gets scaleX 2 even if it was
// -1. Content without width cannot be stretched and is left as it is.
void DisplayObject::setWidth(double w) {
    Rect b = contentBounds();
    if (b.isEmpty() || b.width == 0) return;
    setScaleX(w / b.width);
}

void DisplayObject::setHeight(double h) {
    Rect b = contentBounds();
    if (b.isEmpty() || b.height == 0) return;
    setScaleY(h / b.height);
}

void DisplayObject::removeFromParent() {
    // If the parent held the last reference, this item is destroyed by the end of the call.
    if (_parent) _parent->removeChild(this);
}

Matrix DisplayObject::localMatrix() const {
    if (_rotation == 0) return {_scaleX, 0, 0, _scaleY, _x, _y};
    double r = _rotation * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    // Scale comes before rotation, so each axis keeps its scale as it turns: at 90 degrees with
    // scales 2 and 1 the first four terms are about 0, 2, -1 and 0.
    return {c * _scaleX, s * _scaleX, -s * _scaleY, c * _scaleY, _x, _y};
}

// The item's own scroll rect is not included: its local points are points in its window, and
// DisplayContainer adds the shift when it looks inside.
Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = _parent; p; p = p->_parent) {
        // The stage's own transform is identity; scrollRect shifts the content it holds.
        if (p->_scrollRect) m = Matrix::translation(-p->_scrollRect->x, -p->_scrollRect->y) * m;
        // The parent's matrix goes on the left so that it acts after the scroll shift, which is in
        // the parent's content units.
        m = p->localMatrix() * m;
    }
    return m;
}

Matrix DisplayObject::transformTo(const DisplayObject* target) const {
    Matrix toGlobal = concatenatedMatrix();
    if (!target) return toGlobal;
    if (target == this) return Matrix::identity();
    // Up to global space, then down into the target, so the two may be in different branches.
    return target->concatenatedMatrix().inverted() * toGlobal;
}

Rect DisplayObject::getBounds(const DisplayObject* target) const {
    Rect local = contentBounds();
    if (target == this) return local;
    return transformTo(target).mapRect(local);
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }

Point DisplayObject::globalToLocal(Point p) const {
    return concatenatedMatrix().inverted().apply(p);
}

bool DisplayObject::hitTestContent(Point local, bool) const {
    return contentBounds().contains(local.x, local.y);
}

bool DisplayObject::hitTestPoint(double globalX, double globalY, bool shapeFlag) const {
    if (!_visible) return false;
    // A hidden ancestor hides this item too, though its own flag still says visible.
    for (const DisplayObject* p = _parent; p; p = p->_parent)
        if (!p->_visible) return false;
    Matrix m = concatenatedMatrix();
    if (!m.isInvertible()) return false;
    Point local = m.inverted().apply({globalX, globalY});
    if (!shapeFlag) return contentBounds().contains(local.x, local.y);
    return hitTestContent(local, true);
}

bool DisplayObject::dispatchEvent(Event& event) {
    if (!event.bubbles() || !_parent) return EventDispatcher::dispatchEvent(event);
    // Keep the chain alive while listeners run: they may remove or release items.
    // An ancestor that is itself being destroyed (its owner let go while tearing the tree
    // down) hears nothing, and nothing above it does.
    std::vector<std::shared_ptr<DisplayObject>> chain;
    auto self = weak_from_this().lock();
    // No shared_ptr owns the item any more, as during its destruction: only its own listeners are
    // called.
    if (!self) return EventDispatcher::dispatchEvent(event);
    chain.push_back(std::move(self));
    for (DisplayContainer* p = _parent; p; p = p->parent()) {
        auto alive = p->weak_from_this().lock();
        if (!alive) break;
        chain.push_back(std::static_pointer_cast<DisplayObject>(alive));
    }
    event._target = this;
    // The path was fixed before the first listener ran, so an item moved by one still bubbles
    // through its old ancestors.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        event._phase = i == 0 ? EventPhase::AtTarget : EventPhase::Bubbling;
        chain[i]->invokeListeners(event);
        if (event.isPropagationStopped()) break;
    }
    event._phase = EventPhase::None;
    return !event.isDefaultPrevented();
}

void DisplayObject::invalidate(std::uint32_t flags) {
    _render.dirty |= flags;
    // The item's own cached picture holds its content only: moves, alpha and tints are applied
    // when the picture is drawn, so only a content change makes it stale. (Whether a rescale
    // needs a redraw is decided by the renderer from the cache matrix.)
    if (flags & DirtyContent) {
        _render.cacheValid = false;
        ++_render.version;
    }
    // Even a plain move makes these stale, because an ancestor's picture has this item drawn into
    // it.
    for (DisplayContainer* p = _parent; p; p = p->parent()) {
        auto& rec = p->renderRecord();
        rec.descendantDirty = true;
        rec.cacheValid = false;
        ++rec.version;
    }
    if (_stage) _stage->noteDirty(this);
}

void DisplayObject::setParentInternal(DisplayContainer* parent) { _parent = parent; }

void DisplayObject::setStageRecursive(Stage* stage) {
    if (_stage == stage) return;
    Stage* old = _stage;
    _stage = stage;
    if (old) old->noteAccessibilityChanged();
    if (stage) stage->noteAccessibilityChanged();
    if (auto* c = dynamic_cast<DisplayContainer*>(this)) {
        // Copy: listeners of the notices may change the children.
        auto kids = c->children();
        for (auto& child : kids) child->setStageRecursive(stage);
    }
    // The children have been told first, so the hook and the event below come after the notices of
    // the subtree.
    onStageChanged();
    // A direct change from one stage to another sends neither event.
    if (stage && !old) {
        _render.dirty |= DirtyContent;
        // Changes made off the stage had no stage to report to, so the item is announced now.
        stage->noteDirty(this);
        Event e(DisplayEvents::ADDED_TO_STAGE);
        // The base version is called, so the notice stays with this item and does not climb the
        // parents.
        EventDispatcher::dispatchEvent(e);
    } else if (!stage && old) {
        _render.drawCache.reset();  // off the stage its pictures only take memory
        Event e(DisplayEvents::REMOVED_FROM_STAGE);
        EventDispatcher::dispatchEvent(e);
    }
}

std::string DisplayObject::describe() const {
    std::string kind = isContainer() ? "container" : "item";
    if (_name.empty()) return "[" + kind + "]";
    return "[" + kind + " " + _name + "]";
}

}  // namespace rt
