#pragma once

#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

// A leaf item that shows a picture at its own origin.
class Bitmap : public DisplayObject {
public:
    static std::shared_ptr<Bitmap> create(BitmapDataPtr data = nullptr, std::string name = {});

    const BitmapDataPtr& bitmapData() const { return _data; }
    void setBitmapData(BitmapDataPtr data);
    // Filtered (bilinear) scaling when drawn scaled; nearest pixel otherwise.
    bool smoothing() const { return _smoothing; }
    void setSmoothing(bool v);

    Rect contentBounds() const override;
    bool hitTestContent(Point local, bool shapeFlag) const override;

protected:
    Bitmap() = default;

private:
    BitmapDataPtr _data;
    bool _smoothing = true;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace rt
