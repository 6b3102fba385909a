/*
 * Turns SVG bytes, read from a file or passed in memory, into a display item that draws itself
 * through librsvg and cairo. Both factories hand the bytes to load(), which keeps a handle and a
 * size only when parsing and measuring both succeed. The item comes back either way, so a failed
 * load shows up as a null handle, empty bounds and a render() that returns false. Hit testing goes
 * through render() too, so a precise hit follows what is really painted.
 */
#include "runtime/display/SvgImage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include <librsvg/rsvg.h>

#include "runtime/util/Log.h"
#include "runtime/util/SharedLibrary.h"

namespace rt {

namespace {
// The base constructor is protected, which std::make_shared cannot reach; this subclass gives it a
// public one.
class PlainSvgImage : public SvgImage {
public:
    PlainSvgImage() = default;
};

// The header stores the handle as void* so that its users need no librsvg types.
RsvgHandle* rsvg(void* h) { return static_cast<RsvgHandle*>(h); }

// librsvg (with libxml2 and ICU behind it) is opened with the first SVG, not at start: the
// launch picture can show before it has loaded.
#define FRETTLE_SVG_IMAGE_RSVG_FUNCTIONS(F)     \
    F(rsvg_handle_new_from_data)                \
    F(rsvg_handle_set_dpi)                      \
    F(rsvg_handle_get_intrinsic_size_in_pixels) \
    F(rsvg_handle_get_intrinsic_dimensions)     \
    F(rsvg_handle_render_document)
FRETTLE_SHARED_LIBRARY_API(SvgImageRsvg, FRETTLE_SVG_IMAGE_RSVG_FUNCTIONS);

// Nullptr with the reason when librsvg is missing; opened once.
const SvgImageRsvg* svgImageRsvg(std::string& why) {
    return SharedLibrary::openOnce<SvgImageRsvg>({"librsvg-2.so.2"}, why);
}
}  // namespace

std::shared_ptr<SvgImage> SvgImage::fromFile(const std::string& path, std::string name) {
    auto img = std::make_shared<PlainSvgImage>();
    img->setName(std::move(name));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::debug("svg: cannot open {}", path);
        return img;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    img->load(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), path);
    return img;
}

std::shared_ptr<SvgImage> SvgImage::fromData(const std::string& svg, std::string name) {
    auto img = std::make_shared<PlainSvgImage>();
    img->setName(std::move(name));
    img->load(reinterpret_cast<const unsigned char*>(svg.data()), svg.size(), "inline data");
    return img;
}

SvgImage::~SvgImage() {
    if (_handle) g_object_unref(rsvg(_handle));
}

// Expects an item without a handle: each factory calls it once on a new object. Every early return
// leaves the handle null and the size 0 x 0.
void SvgImage::load(const unsigned char* data, std::size_t size, const std::string& origin) {
    if (size == 0) {
        log::debug("svg: {} is empty", origin);
        return;
    }
    std::string missing;
    const SvgImageRsvg* lib = svgImageRsvg(missing);
    if (!lib) {
        log::warn("svg: cannot read {}: librsvg is not installed ({})", origin, missing);
        return;
    }
    GError* error = nullptr;
    RsvgHandle* h = lib->rsvg_handle_new_from_data(data, size, &error);
    if (!h) {
        log::debug("svg: cannot read {}: {}", origin, error ? error->message : "unknown error");
        if (error) g_error_free(error);
        return;
    }
    // Must come before the size is asked for, because physical units convert through it: at 96 dpi
    // a width of 2in measures 192 pixels.
    lib->rsvg_handle_set_dpi(h, 96);
    double w = 0, hgt = 0;
    if (!lib->rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hgt)) {
        // Sizes in relative units: fall back to the view box.
        gboolean hasViewBox = FALSE;
        RsvgRectangle viewBox{};
        lib->rsvg_handle_get_intrinsic_dimensions(h, nullptr, nullptr, nullptr, nullptr,
                                                  &hasViewBox, &viewBox);
        // Without a view box both sizes stay 0 and the check below rejects the document.
        if (hasViewBox) {
            w = viewBox.width;
            hgt = viewBox.height;
        }
    }
    if (!(std::isfinite(w) && std::isfinite(hgt) && w > 0 && hgt > 0)) {
        log::debug("svg: {} has no usable size ({} x {})", origin, w, hgt);
        // The destructor releases only what _handle holds, so a rejected document has to be
        // released here.
        g_object_unref(h);
        return;
    }
    // Handle and size are set together after the last check, so a non-null handle implies a finite
    // size above zero.
    _handle = h;
    _docWidth = w;
    _docHeight = hgt;
    invalidate(DirtyContent);
}

Rect SvgImage::contentBounds() const {
    if (!_handle) return {};
    return {0, 0, _docWidth, _docHeight};
}

bool SvgImage::hitTestContent(Point local, bool shapeFlag) const {
    if (!contentBounds().contains(local.x, local.y)) return false;
    if (!shapeFlag) return true;
    // Is anything drawn under the point? Render the one pixel there.
    cairo_surface_t* px = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(px);
    // Moves the pixel that holds the point onto the surface's single pixel: for (12.7, 3.2) the
    // shift is (-12, -3).
    cairo_translate(cr, -std::floor(local.x), -std::floor(local.y));
    bool drawn = render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(px);
    std::uint32_t pixel;
    // An ARGB32 pixel is a native-endian 32-bit value with alpha in the top byte, so the shift by
    // 24 works on either byte order. Any alpha above 0 counts as a hit, however faint.
    std::memcpy(&pixel, cairo_image_surface_get_data(px), 4);
    bool hit = drawn && (pixel >> 24) > 0;
    cairo_surface_destroy(px);
    return hit;
}

bool SvgImage::render(cairo_t* cr, std::string* why) const {
    if (!_handle) return false;
    std::string missing;
    // Loaded at all, the library was there.
    const SvgImageRsvg* lib = svgImageRsvg(missing);
    RsvgRectangle viewport{0, 0, _docWidth, _docHeight};
    GError* error = nullptr;
    bool drawn = lib->rsvg_handle_render_document(rsvg(_handle), cr, &viewport, &error);
    if (!drawn && why) *why = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return drawn;
}

}  // namespace rt
