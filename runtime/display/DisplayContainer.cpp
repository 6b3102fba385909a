/*
 * Keeps an ordered list of children and searches it by name, for bounds and for pointer hits.
 * Adding a new child ends in attach and removing one in detachAt; these two keep the list, the
 * child's parent pointer and its stage in step, mark what must be redrawn and send ADDED or
 * REMOVED. The list shares ownership of the children, while their pointer back is a bare one that
 * the destructor clears. Hit searches run from the last child to the first, topmost first, and
 * carry the point down through each child's inverted matrix.
 */
#include "runtime/display/DisplayContainer.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/display/Stage.h"

namespace rt {

namespace {
class PlainContainer : public DisplayContainer {
public:
    PlainContainer() = default;
};
}  // namespace

std::shared_ptr<DisplayContainer> DisplayContainer::create(std::string name) {
    auto c = std::make_shared<PlainContainer>();
    c->setName(std::move(name));
    return c;
}

DisplayContainer::~DisplayContainer() {
    // Children held elsewhere outlive this container: they must not point back at it.
    for (auto& c : _children) c->setParentInternal(nullptr);
}

Graphics& DisplayContainer::graphics() {
    if (!_graphics) {
        _graphics = std::make_unique<Graphics>();
        _graphics->setChangeListener([this] { invalidate(DirtyContent); });
    }
    return *_graphics;
}

Rect DisplayContainer::ownContentBounds() const { return _graphics ? _graphics->bounds() : Rect{}; }

bool DisplayContainer::hitTestOwnContent(Point local, bool shapeFlag) const {
    if (!_graphics) return false;
    if (!shapeFlag) return _graphics->bounds().contains(local.x, local.y);
    return _graphics->containsPoint(local);
}

// A child already here is not counted, because it leaves its old slot before it is put back:
// adding the first of 3 children again gives index 2, the top.
DisplayObjectPtr DisplayContainer::addChild(DisplayObjectPtr child) {
    // The index first: the order in which arguments are evaluated is not fixed, and the move
    // may come before it.
    int index = numChildren() - (child && child->parent() == this ? 1 : 0);
    return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) throw std::invalid_argument("addChildAt: child is null");
    if (child.get() == this)
        throw std::invalid_argument("addChildAt: an item cannot contain itself");
    // A loop in the tree would make every walk up the parents endless, the one in invalidate
    // included.
    if (child->isContainer() && static_cast<DisplayContainer*>(child.get())->contains(this))
        throw std::invalid_argument("addChildAt: an item cannot contain its own ancestor");
    // A child already here is only reordered: no ADDED or REMOVED is sent and its stage stays.
    if (child->parent() == this) {
        setChildIndex(child.get(), index);
        return child;
    }
    if (child->parent()) child->parent()->removeChild(child.get());
    // Clamped after the removal above, since that may have shortened this list or run listeners
    // that changed it.
    index = std::clamp(index, 0, numChildren());
    attach(child, index);
    return child;
}

void DisplayContainer::attach(const DisplayObjectPtr& child, int index) {
    _children.insert(_children.begin() + index, child);
    child->setParentInternal(this);
    child->renderRecord().dirty |= DirtyContent;
    invalidate(DirtyContent);
    child->invalidate(DirtyContent);
    Event added(DisplayEvents::ADDED, true);
    child->dispatchEvent(added);
    // The parent is set before ADDED so that the event can bubble. A listener may have taken the
    // child away again, and then it must not be put on this stage.
    if (stage() && child->parent() == this) child->setStageRecursive(stage());
}

// Expects a valid index. REMOVED goes out while the child is still attached, so it bubbles through
// the old ancestors; the local pointer keeps the child alive after the list lets go.
DisplayObjectPtr DisplayContainer::detachAt(int index) {
    DisplayObjectPtr child = _children[static_cast<std::size_t>(index)];
    Event removed(DisplayEvents::REMOVED, true);
    child->dispatchEvent(removed);
    // A listener may have moved it already.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return child;
    // Its recorded screen area is reported now, because once the child is off the list no walk of
    // this tree reaches it.
    if (Stage* s = stage()) s->addDamage(child->renderRecord().screenBounds);
    _children.erase(it);
    child->setParentInternal(nullptr);
    invalidate(DirtyContent);
    // Comes after the parent is cleared, so listeners to REMOVED_FROM_STAGE find the child already
    // without one.
    if (child->stage()) child->setStageRecursive(nullptr);
    return child;
}

DisplayObjectPtr DisplayContainer::removeChild(const DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) return nullptr;
    return detachAt(i);
}

DisplayObjectPtr DisplayContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    return detachAt(index);
}

// Takes the last child each time, so the others keep their indexes. The list is tested anew on
// each round, so children added by a REMOVED listener go too.
void DisplayContainer::removeChildren() {
    while (!_children.empty()) detachAt(numChildren() - 1);
}

DisplayObjectPtr DisplayContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

int DisplayContainer::getChildIndex(const DisplayObject* child) const {
    for (std::size_t i = 0; i < _children.size(); ++i)
        if (_children[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayContainer::setChildIndex(const DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (from < 0) throw std::invalid_argument("setChildIndex: not a child of " + describe());
    // The index counts places after the child is taken out: moving A to 1 in A, B, C gives B, A,
    // C.
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == from) return;
    DisplayObjectPtr keep = _children[static_cast<std::size_t>(from)];
    _children.erase(_children.begin() + from);
    _children.insert(_children.begin() + index, keep);
    keep->invalidate(DirtyContent);
    invalidate(DirtyContent);
    noteAccessibilityChanged();  // reading order follows the children's order
}

void DisplayContainer::swapChildren(const DisplayObject* a, const DisplayObject* b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) throw std::invalid_argument("swapChildren: not a child of " + describe());
    std::swap(_children[static_cast<std::size_t>(ia)], _children[static_cast<std::size_t>(ib)]);
    invalidate(DirtyContent);
    noteAccessibilityChanged();
}

DisplayObjectPtr DisplayContainer::getChildByName(std::string_view name) const {
    for (auto& c : _children)
        if (c->name() == name) return c;
    return nullptr;
}

bool DisplayContainer::contains(const DisplayObject* item) const {
    for (const DisplayObject* p = item; p; p = p->parent())
        if (p == this) return true;
    return false;
}

DisplayObjectPtr DisplayContainer::findPath(std::string_view path) const {
    const DisplayContainer* here = this;
    DisplayObjectPtr found;
    // One name per round: for "content.ring" the first finds content here and the second looks for
    // ring inside it. A longer path through an item that is no container ends in nullptr, and a
    // name that itself has a dot cannot be found.
    while (true) {
        std::size_t dot = path.find('.');
        std::string_view head = path.substr(0, dot);
        if (!here) return nullptr;
        found = here->getChildByName(head);
        if (!found) return nullptr;
        if (dot == std::string_view::npos) return found;
        path.remove_prefix(dot + 1);
        here = found->isContainer() ? static_cast<const DisplayContainer*>(found.get()) : nullptr;
    }
}

Rect DisplayContainer::contentBounds() const {
    // A scroll rect fixes the bounds to its own size at the origin, however large the content is.
    if (const auto& sr = scrollRect()) return {0, 0, sr->width, sr->height};
    Rect r = ownContentBounds();
    for (auto& c : _children) {
        Rect b = c->contentBounds();
        if (b.isEmpty()) continue;
        r = r.united(c->localMatrix().mapRect(b));
    }
    return r;
}

bool DisplayContainer::hitTestContent(Point local, bool shapeFlag) const {
    if (const auto& sr = scrollRect()) {
        if (!Rect{0, 0, sr->width, sr->height}.contains(local.x, local.y)) return false;
        // From window to content coordinates, only after the window test: with a scroll rect at x
        // 100, a point at 5 lies at 105 in the content.
        local = {local.x + sr->x, local.y + sr->y};
    }
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        const auto& c = *it;
        if (!c->visible()) continue;
        Matrix m = c->localMatrix();
        // An item scaled to 0 has no inverse and no area to hit.
        if (!m.isInvertible()) continue;
        if (c->hitTestContent(m.inverted().apply(local), shapeFlag)) return true;
    }
    return hitTestOwnContent(local, shapeFlag);
}

namespace {

// Result of searching for a pointer target below one item.
struct Pick {
    bool hit = false;                 // the point is on something drawn here
    DisplayObject* target = nullptr;  // the item that takes the press, if any
};

// Works from the global point with the area's own full matrix, since the area need not be a child
// of the item it serves.
bool hitsArea(const DisplayObject& area, Point global) {
    // A hit area counts even while hidden (it usually is).
    Matrix m = area.concatenatedMatrix();
    if (!m.isInvertible()) return false;
    return area.hitTestContent(m.inverted().apply(global), true);
}

// Leaves are never targets: a hit on one is a hit on its container. A container that does not
// take pointer input lets presses on its own content fall through to what lies below it.
Pick pick(const DisplayObject& item, Point global, Point local) {
    if (!item.visible()) return {};
    if (!item.isContainer()) {
        // With input off a leaf is no obstacle: the search goes on to what lies behind it.
        if (!item.mouseEnabled()) return {};
        return {item.hitTestContent(local, true), nullptr};
    }
    const auto& c = static_cast<const DisplayContainer&>(item);
    bool contentHit = false;
    if (c.hitArea()) {
        contentHit = hitsArea(*c.hitArea(), global);
        if (c.mouseChildren()) {
            // Interactive children still take presses inside their own areas.
            Point inner = local;
            if (const auto& sr = c.scrollRect()) inner = {local.x + sr->x, local.y + sr->y};
            const auto& kids = c.children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
                if (it->get() == c.hitArea().get()) continue;
                Matrix m = (*it)->localMatrix();
                if (!m.isInvertible()) continue;
                Pick p = pick(**it, global, m.inverted().apply(inner));
                // A plain hit on a child is ignored here, as it must not widen the hit area.
                if (p.target) return p;
            }
        }
    } else if (!c.mouseChildren()) {
        contentHit = c.hitTestContent(local, true);
    } else {
        Point inner = local;
        if (const auto& sr = c.scrollRect()) {
            if (!Rect{0, 0, sr->width, sr->height}.contains(local.x, local.y)) return {};
            inner = {local.x + sr->x, local.y + sr->y};
        }
        const auto& kids = c.children();
        // Ends at the topmost child that is hit, even if it names no target: a picture drawn over
        // a button makes the press belong to this container, not to the button below.
        for (auto it = kids.rbegin(); it != kids.rend() && !contentHit; ++it) {
            Matrix m = (*it)->localMatrix();
            if (!m.isInvertible()) continue;
            Pick p = pick(**it, global, m.inverted().apply(inner));
            if (p.target) return p;
            contentHit = p.hit;
        }
        // The container's own drawing lies under its children, so it is tried last.
        if (!contentHit && c.graphicsIfAny()) contentHit = c.graphicsIfAny()->containsPoint(inner);
    }
    if (!contentHit) return {};
    if (c.mouseEnabled()) return {true, const_cast<DisplayContainer*>(&c)};
    return {};
}

}  // namespace

// The search starts at this container: its ancestors' transforms count, but their visibility and
// mouse settings are not looked at.
DisplayObject* DisplayContainer::pointerTargetAt(Point global) const {
    Matrix m = concatenatedMatrix();
    if (!m.isInvertible()) return nullptr;
    return pick(*this, global, m.inverted().apply(global)).target;
}

}  // namespace rt
