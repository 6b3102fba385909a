/*
 * Shows a shared picture as a display item, with bounds taken from the picture's size, and marks
 * its content dirty when the picture or smoothing changes.
 */
#include "runtime/display/Bitmap.h"

namespace rt {

namespace {
// make_shared needs a public constructor, and Bitmap's own is protected.
class PlainBitmap : public Bitmap {
public:
    PlainBitmap() = default;
};
}  // namespace

std::shared_ptr<Bitmap> Bitmap::create(BitmapDataPtr data, std::string name) {
    auto b = std::make_shared<PlainBitmap>();
    b->setName(std::move(name));
    b->setBitmapData(std::move(data));
    return b;
}

void Bitmap::setBitmapData(BitmapDataPtr data) {
    // Compares pointers, not pixels.
    if (data == _data) return;
    _data = std::move(data);
    invalidate(DirtyContent);
}

void Bitmap::setSmoothing(bool v) {
    if (v == _smoothing) return;
    _smoothing = v;
    invalidate(DirtyContent);
}

Rect Bitmap::contentBounds() const {
    if (!_data) return {};
    return {0, 0, double(_data->width()), double(_data->height())};
}

// Tests the whole rectangle, so transparent pixels count as hits too.
bool Bitmap::hitTestContent(Point local, bool) const {
    return contentBounds().contains(local.x, local.y);
}

}  // namespace rt
