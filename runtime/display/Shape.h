#pragma once

#include <memory>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/Graphics.h"

namespace rt {

// A leaf item that shows vector drawing. Never a pointer target itself: presses on it go to the
// nearest container that takes pointer input.
class Shape : public DisplayObject {
public:
    static std::shared_ptr<Shape> create(std::string name = {});

    Graphics& graphics() { return _graphics; }
    const Graphics& graphics() const { return _graphics; }

    Rect contentBounds() const override { return _graphics.bounds(); }
    bool hitTestContent(Point local, bool shapeFlag) const override;

protected:
    Shape();

private:
    Graphics _graphics;
};

using ShapePtr = std::shared_ptr<Shape>;

}  // namespace rt
