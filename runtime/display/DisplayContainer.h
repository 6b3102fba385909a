#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Graphics.h"

namespace rt {

// Raised when a named part is missing or of the wrong kind.
class MissingPartError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// An item with ordered children; the last child is drawn on top.
class DisplayContainer : public DisplayObject {
public:
    static std::shared_ptr<DisplayContainer> create(std::string name = {});
    ~DisplayContainer() override;

    int numChildren() const { return static_cast<int>(_children.size()); }
    const std::vector<DisplayObjectPtr>& children() const { return _children; }

    // Adding an item that already has a parent moves it here. Returns the child.
    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(const DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();

    DisplayObjectPtr getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
    void setChildIndex(const DisplayObject* child, int index);
    void swapChildren(const DisplayObject* a, const DisplayObject* b);
    DisplayObjectPtr getChildByName(std::string_view name) const;
    bool contains(const DisplayObject* item) const;  // itself or a descendant

    // Child lookup by name with a type check; nullptr when absent or of another type.
    template <class T>
    std::shared_ptr<T> childAs(std::string_view name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }
    // A descendant by a dotted path of names ("content.ring"); nullptr when absent.
    DisplayObjectPtr findPath(std::string_view path) const;
    // A descendant by path that must exist with type T; throws MissingPartError naming both.
    template <class T = DisplayObject>
    std::shared_ptr<T> part(std::string_view path) const {
        auto found = findPath(path);
        if (!found) throw MissingPartError(describe() + " has no part '" + std::string(path) + "'");
        auto typed = std::dynamic_pointer_cast<T>(found);
        if (!typed)
            throw MissingPartError(describe() + " part '" + std::string(path) +
                                   "' is not of the expected kind");
        return typed;
    }

    // Vector drawing of the container's own, below its children; created on first use.
    Graphics& graphics();
    const Graphics* graphicsIfAny() const { return _graphics.get(); }

    // Whether pointer input may target the children; when false this container takes it.
    bool mouseChildren() const { return _mouseChildren; }
    void setMouseChildren(bool v) { _mouseChildren = v; }

    Rect contentBounds() const override;
    bool hitTestContent(Point local, bool shapeFlag) const override;
    bool isContainer() const override { return true; }

    // The item that receives a press at a global point, or nullptr when nothing here takes it.
    DisplayObject* pointerTargetAt(Point global) const;

protected:
    DisplayContainer() = default;
    // Own drawn content below the children (the container's graphics).
    virtual Rect ownContentBounds() const;
    virtual bool hitTestOwnContent(Point local, bool shapeFlag) const;

private:
    void attach(const DisplayObjectPtr& child, int index);
    DisplayObjectPtr detachAt(int index);
    std::vector<DisplayObjectPtr> _children;
    bool _mouseChildren = true;
    std::unique_ptr<Graphics> _graphics;
};

using DisplayContainerPtr = std::shared_ptr<DisplayContainer>;

}  // namespace rt
