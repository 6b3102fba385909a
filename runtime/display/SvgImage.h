#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"

typedef struct _cairo cairo_t;

namespace rt {

// A leaf item that shows an SVG document, drawn as vectors at its own origin at the document's
// size (scale the item to resize). An unreadable document logs a line and shows nothing.
class SvgImage : public DisplayObject {
public:
    static std::shared_ptr<SvgImage> fromFile(const std::string& path, std::string name = {});
    static std::shared_ptr<SvgImage> fromData(const std::string& svg, std::string name = {});
    ~SvgImage() override;

    bool loaded() const { return _handle != nullptr; }
    double documentWidth() const { return _docWidth; }
    double documentHeight() const { return _docHeight; }
    // Draws the document at its own size into `cr`'s user space; false (with librsvg's reason
    // in `why`) when nothing could be drawn.
    bool render(cairo_t* cr, std::string* why = nullptr) const;

    Rect contentBounds() const override;
    bool hitTestContent(Point local, bool shapeFlag) const override;

protected:
    SvgImage() = default;

private:
    void load(const unsigned char* data, std::size_t size, const std::string& origin);
    void* _handle = nullptr;
    double _docWidth = 0;
    double _docHeight = 0;
};

using SvgImagePtr = std::shared_ptr<SvgImage>;

}  // namespace rt
