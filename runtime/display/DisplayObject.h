#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Accessible.h"
#include "runtime/display/ColorTransform.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"

namespace rt {

class DisplayContainer;
class Stage;
class BitmapData;
struct DrawCache;

// What changed on an item since it was last drawn.
enum DirtyFlag : std::uint32_t {
    DirtyNone = 0,
    DirtyTransform = 1u << 0,   // x, y, scale, rotation
    DirtyAppearance = 1u << 1,  // alpha, visibility, colour transform, layer and cache flags
    DirtyContent = 1u << 2,     // drawing, text, pixels, children, frame
};

// Names of the notices every item sends.
namespace DisplayEvents {
inline const std::string ADDED = "added";                  // bubbles from the item added
inline const std::string REMOVED = "removed";              // bubbles from the item removed
inline const std::string ADDED_TO_STAGE = "addedToStage";  // to every item of the subtree
inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
}  // namespace DisplayEvents

// A node of the display list. Parents own their children through shared pointers; a child knows
// its parent by a plain pointer. Create items through their static create() functions.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    ~DisplayObject() override;

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    double x() const { return _x; }
    double y() const { return _y; }
    void setX(double v);
    void setY(double v);
    void setPosition(double x, double y);
    double scaleX() const { return _scaleX; }
    double scaleY() const { return _scaleY; }
    void setScaleX(double v);
    void setScaleY(double v);
    void setScale(double v) { setScaleXY(v, v); }
    void setScaleXY(double sx, double sy);
    double rotation() const { return _rotation; }  // degrees, clockwise
    void setRotation(double degrees);
    double alpha() const { return _alpha; }
    void setAlpha(double v);
    bool visible() const { return _visible; }
    void setVisible(bool v);

    const ColorTransform& colorTransform() const { return _colorTransform; }
    void setColorTransform(const ColorTransform& ct);

    // Scaled width and height of the content in the parent's space. Setting changes the scale
    // (an item whose size means something else says so in its own override).
    double width() const;
    double height() const;
    virtual void setWidth(double w);
    virtual void setHeight(double h);

    // Pointer input.
    bool mouseEnabled() const { return _mouseEnabled; }
    void setMouseEnabled(bool v) { _mouseEnabled = v; }
    // The pointer shows a hand over this item (and its children): it can be tapped.
    bool useHandCursor() const { return _useHandCursor; }
    void setUseHandCursor(bool v) { _useHandCursor = v; }
    // The region that receives presses instead of this item's content (often a hidden child).
    const std::shared_ptr<DisplayObject>& hitArea() const { return _hitArea; }
    void setHitArea(std::shared_ptr<DisplayObject> area) { _hitArea = std::move(area); }
    // Whether the pointer is over this item; with `shapeFlag` the drawn content is tested, not
    // only the bounding box. Global (stage) coordinates. Ignores pointer flags, honours visibility.
    bool hitTestPoint(double globalX, double globalY, bool shapeFlag = false) const;

    // Composite the item as one layer so alpha and colour transforms apply to the group at once.
    bool compositeAsLayer() const { return _compositeAsLayer; }
    void setCompositeAsLayer(bool v);
    // Render from a cached picture while nothing inside changes. With a cache matrix the picture
    // is drawn once in that space and may then be moved and scaled without redrawing.
    bool cacheAsBitmap() const { return _cacheAsBitmap; }
    void setCacheAsBitmap(bool v);
    const std::optional<Matrix>& cacheAsBitmapMatrix() const { return _cacheMatrix; }
    void setCacheAsBitmapMatrix(std::optional<Matrix> m);
    // Only the part of the content inside this rectangle shows, drawn with its origin at (0, 0).
    const std::optional<Rect>& scrollRect() const { return _scrollRect; }
    void setScrollRect(std::optional<Rect> r);

    DisplayContainer* parent() const { return _parent; }
    Stage* stage() const { return _stage; }
    bool onStage() const { return _stage != nullptr; }
    void removeFromParent();

    // Transform from this item's space to its parent's.
    Matrix localMatrix() const;
    // Transform from this item's space to the stage's (or the topmost ancestor's).
    Matrix concatenatedMatrix() const;
    // Transform from this item's space into `target`'s space (nullptr: global space).
    Matrix transformTo(const DisplayObject* target) const;

    // Bounds of the content in the item's own space, children included.
    virtual Rect contentBounds() const = 0;
    // Bounds of the content in `target`'s space; nullptr means the global (stage) space.
    Rect getBounds(const DisplayObject* target) const;

    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Dispatches along the parent chain when the event bubbles.
    bool dispatchEvent(Event& event) override;
    using EventDispatcher::dispatchEvent;

    // Records a change for the renderer; ancestors' cached pictures become stale.
    void invalidate(std::uint32_t flags);

    // State kept by the renderer between frames.
    struct RenderRecord {
        Rect screenBounds;                   // where the item was last drawn, device pixels
        std::uint32_t dirty = DirtyContent;  // changes since the last draw
        bool descendantDirty = true;
        std::shared_ptr<BitmapData> cache;  // cached picture
        Matrix cacheMatrix;                 // space the cached picture was drawn in
        Rect cacheBounds;                   // the picture's rectangle in that space
        bool cacheValid = false;
        bool queued = false;  // in the stage's list of changed items
        // Counts changes to what the item draws in its own space: its own content, or anything
        // at all below it.
        std::uint64_t version = 0;
        std::shared_ptr<DrawCache> drawCache;  // the renderer's reusable pictures of the item
    };
    RenderRecord& renderRecord() const { return _render; }

    // For hit tests by Stage: is the local point on this item's own drawn content?
    virtual bool hitTestContent(Point local, bool shapeFlag) const;
    virtual bool isContainer() const { return false; }

    std::string describe() const;

    // What a keyboard and assistive technology see of this item. Without a record the item is
    // transparent: its children still show, under its nearest accessible ancestor.
    Accessible* accessible() const { return _accessible.get(); }
    // Gives the item a record (replacing any it had) and returns it.
    Accessible& makeAccessible(AccessibleRole role, std::string name);
    void clearAccessible();
    // Leaves this item and everything under it out of the tree (drawn-only art).
    bool accessibilityHidden() const { return _accessibilityHidden; }
    void setAccessibilityHidden(bool hidden);
    // Tells the stage that what the tree shows of this item changed.
    void noteAccessibilityChanged();

protected:
    DisplayObject() = default;
    // Called after the item joined or left a stage (with the whole subtree).
    virtual void onStageChanged() {}
    // Called after the item's own position, scale or rotation changed, whoever set it (a
    // constraint, a tween, code holding it as a plain item).
    virtual void onTransformChanged() {}
    // Called after the item's own visibility changed, whoever set it.
    virtual void onVisibilityChanged() {}

private:
    friend class DisplayContainer;
    friend class Stage;
    void setParentInternal(DisplayContainer* parent);
    void setStageRecursive(Stage* stage);

    std::string _name;
    double _x = 0, _y = 0, _scaleX = 1, _scaleY = 1, _rotation = 0, _alpha = 1;
    bool _visible = true;
    ColorTransform _colorTransform;
    bool _mouseEnabled = true;
    bool _useHandCursor = false;
    std::shared_ptr<DisplayObject> _hitArea;
    bool _compositeAsLayer = false;
    bool _cacheAsBitmap = false;
    std::optional<Matrix> _cacheMatrix;
    std::optional<Rect> _scrollRect;
    DisplayContainer* _parent = nullptr;
    Stage* _stage = nullptr;
    mutable RenderRecord _render;
    std::unique_ptr<Accessible> _accessible;
    bool _accessibilityHidden = false;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt
