/*
 * Owns a block of premultiplied 32-bit pixels and a cairo surface that draws into the same memory.
 * create() checks the size and the allocation, and loadPng() builds on it. Callers pass and
 * receive plain ARGB, converted on the way in and out. Because both cairo and this code touch the
 * buffer, direct writes are framed by a flush before and a dirty mark after.
 */
#include "runtime/display/BitmapData.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/util/Log.h"

namespace rt {

namespace {

constexpr int ALIGNMENT = 64;
// Cairo's own limit for image surfaces.
constexpr int MAX_SIDE = 32767;

// Scales each colour channel by alpha, rounded to nearest, as cairo's ARGB32 format expects.
// 0x80FF0000 has alpha 128, so red becomes (255 * 128 + 127) / 255 = 128 and the result is
// 0x80800000.
std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
           mul(argb & 0xFF);
}

// Undoes premultiply() as far as rounding allows: 0x80800000 gives back 0x80FF0000, but at alpha 1
// a channel can only return as 0 or 255. The cap at 255 stops a channel larger than its alpha from
// spilling into its neighbour.
std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto div = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

}  // namespace

BitmapData::BitmapData(int width, int height) : _width(width), _height(height) {
    // Rounds the row up to a multiple of 64 bytes: 10 pixels need 40 bytes and get 64, 17 need 68
    // and get 128. Rows must therefore be stepped by _stride, not by width * 4.
    _stride = (width * 4 + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
    std::size_t bytes = std::size_t(_stride) * std::size_t(height);
    // aligned_alloc wants a non-zero multiple of the alignment.
    _data = static_cast<std::uint8_t*>(std::aligned_alloc(ALIGNMENT, bytes ? bytes : ALIGNMENT));
    if (_data) std::memset(_data, 0, bytes);
    _surface =
        cairo_image_surface_create_for_data(_data, CAIRO_FORMAT_ARGB32, width, height, _stride);
}

BitmapData::~BitmapData() {
    // Finishing makes cairo let go of the buffer even if someone else still holds a reference to
    // the surface, so it must come before the free.
    cairo_surface_finish(_surface);
    cairo_surface_destroy(_surface);
    std::free(_data);
}

std::shared_ptr<BitmapData> BitmapData::create(int width, int height, std::uint32_t fill) {
    // Checked before construction, which also keeps the stride sum within int. Zero sides are
    // allowed.
    if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE) {
        log::debug("bitmap: cannot make a {} x {} picture", width, height);
        return nullptr;
    }
    std::shared_ptr<BitmapData> bd(new BitmapData(width, height));
    if (!bd->_data || cairo_surface_status(bd->_surface) != CAIRO_STATUS_SUCCESS) {
        log::debug("bitmap: no memory for a {} x {} picture", width, height);
        return nullptr;
    }
    // The buffer starts zeroed, so a fill of 0 is already done.
    if (fill != 0) bd->fillRect({0, 0, double(width), double(height)}, fill);
    return bd;
}

std::shared_ptr<BitmapData> BitmapData::loadPng(const std::string& path) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    cairo_status_t status = cairo_surface_status(png);
    if (status != CAIRO_STATUS_SUCCESS) {
        log::debug("bitmap: cannot read PNG {}: {}", path, cairo_status_to_string(status));
        // Cairo reports failure through an error surface rather than null, and that is released
        // like any other.
        cairo_surface_destroy(png);
        return nullptr;
    }
    auto bd = create(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
    if (!bd) {
        cairo_surface_destroy(png);
        return nullptr;
    }
    // Painting converts whatever format the file had (grey, RGB, palette) into ours.
    cairo_t* cr = cairo_create(bd->_surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    // Finishes pending drawing, so getPixel32() can read the buffer directly.
    cairo_surface_flush(bd->_surface);
    return bd;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    // Outside the picture reads as 0, the same as a fully transparent pixel.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return 0;
    std::uint32_t p;
    std::memcpy(&p, _data + std::size_t(y) * _stride + std::size_t(x) * 4, 4);
    return unpremultiply(p);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    cairo_surface_flush(_surface);
    std::uint32_t p = premultiply(argb);
    std::memcpy(_data + std::size_t(y) * _stride + std::size_t(x) * 4, &p, 4);
    cairo_surface_mark_dirty_rectangle(_surface, x, y, 1, 1);
}

void BitmapData::fillRect(const Rect& r, std::uint32_t argb) {
    if (!r.isFinite()) {
        log::debug("bitmap: fillRect ignores a non-finite rectangle");
        return;
    }
    // Pixel edges round to the nearest whole pixel, then clip to the picture.
    double l = std::max(0.0, std::round(r.x)), t = std::max(0.0, std::round(r.y));
    // Right and bottom edges are exclusive. In a picture 10 wide, x from -2.4 to 3.6 rounds to -2
    // and 4, clips to 0 and 4, and fills columns 0 to 3.
    double rr = std::min(double(_width), std::round(r.right()));
    double bb = std::min(double(_height), std::round(r.bottom()));
    if (rr <= l || bb <= t) return;
    // Clipping was done in doubles, so huge coordinates are within the picture before they become
    // int.
    int x0 = int(l), y0 = int(t), x1 = int(rr), y1 = int(bb);
    cairo_surface_flush(_surface);
    std::uint32_t p = premultiply(argb);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(_data + std::size_t(y) * _stride);
        std::fill(row + x0, row + x1, p);
    }
    cairo_surface_mark_dirty_rectangle(_surface, x0, y0, x1 - x0, y1 - y0);
}

bool BitmapData::savePng(const std::string& path) const {
    // create() allows a picture with a zero side, so it is turned away here before cairo is asked
    // to write it.
    if (_width == 0 || _height == 0) {
        log::debug("bitmap: cannot write an empty picture to {}", path);
        return false;
    }
    cairo_surface_flush(_surface);
    cairo_status_t status = cairo_surface_write_to_png(_surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        log::debug("bitmap: cannot write PNG {}: {}", path, cairo_status_to_string(status));
        return false;
    }
    return true;
}

// Tells cairo that the pixels may have changed outside its own drawing, so it drops anything
// cached from them.
void BitmapData::markDirty() { cairo_surface_mark_dirty(_surface); }

}  // namespace rt
