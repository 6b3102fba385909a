/*
 * Connects a vector drawing to the display list: changes to the drawing invalidate the item, and
 * hit tests ask the drawing.
 */
#include "runtime/display/Shape.h"

namespace rt {

namespace {
// make_shared needs a public constructor; Shape's is protected.
class PlainShape : public Shape {
public:
    PlainShape() = default;
};
}  // namespace

std::shared_ptr<Shape> Shape::create(std::string name) {
    auto s = std::make_shared<PlainShape>();
    s->setName(std::move(name));
    return s;
}

Shape::Shape() {
    _graphics.setChangeListener([this] { invalidate(DirtyContent); });
}

bool Shape::hitTestContent(Point local, bool shapeFlag) const {
    if (!shapeFlag) return _graphics.bounds().contains(local.x, local.y);
    return _graphics.containsPoint(local);
}

}  // namespace rt
