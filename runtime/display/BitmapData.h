#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/geom/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

// A pixel store: premultiplied ARGB32 rows with a 64-byte aligned stride, wrapped in a Cairo
// image surface. Pixel accessors take and give straight (not premultiplied) 0xAARRGGBB.
class BitmapData {
public:
    // `fill` is straight 0xAARRGGBB; 0 makes a transparent picture.
    static std::shared_ptr<BitmapData> create(int width, int height, std::uint32_t fill = 0);
    // Loads a PNG file; nullptr (and a debug log line) when it cannot be read.
    static std::shared_ptr<BitmapData> loadPng(const std::string& path);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    int width() const { return _width; }
    int height() const { return _height; }
    int stride() const { return _stride; }
    std::uint8_t* data() { return _data; }
    const std::uint8_t* data() const { return _data; }
    cairo_surface_t* surface() const { return _surface; }

    std::uint32_t getPixel32(int x, int y) const;  // 0 outside
    void setPixel32(int x, int y, std::uint32_t argb);
    void fillRect(const Rect& r, std::uint32_t argb);
    // Writes the picture as PNG; false (and a debug log line) on failure.
    bool savePng(const std::string& path) const;
    // Call after writing to data() directly, so Cairo drops what it cached. Pixel edits do not
    // reach the renderer by themselves: invalidate the Bitmap showing them (DirtyContent), or
    // it may go on showing a kept picture of the old pixels.
    void markDirty();

private:
    BitmapData(int width, int height);
    int _width;
    int _height;
    int _stride;
    std::uint8_t* _data = nullptr;
    cairo_surface_t* _surface = nullptr;
};

using BitmapDataPtr = std::shared_ptr<BitmapData>;

}  // namespace rt
