/*
 * Tests a bitmap whose pixels are reached both by direct writes and through a Cairo image surface
 * over the same memory. Colours go in and come out as straight ARGB but are stored premultiplied,
 * so comparisons after that rounding allow a tolerance. Reads outside the picture give 0 and
 * writes there are ignored. Impossible sizes and failed file access give a null or false result
 * and a log line, which log::Capture collects while it is in scope.
 */
#include "runtime/display/BitmapData.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "runtime/util/Log.h"
#include "tests/support/PixelTesting.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

// Owns a temporary directory for the length of one test and removes it with all its files at the
// end. The random suffix keeps runs side by side from sharing files.
class PictureDir {
public:
    PictureDir() {
        std::random_device rd;
        _path = fs::temp_directory_path() / ("frettle-bitmap-" + std::to_string(rd()));
        fs::create_directories(_path);
    }
    ~PictureDir() {
        // With an error_code, remove_all reports file system errors instead of throwing them; an
        // exception leaving a destructor would end the program.
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
    fs::path operator/(const std::string& name) const { return _path / name; }

private:
    fs::path _path;
};

TEST(BitmapData, RowsAndBufferAre64ByteAligned) {
    // Sixteen pixels of 4 bytes fill exactly 64, so the widths around 16 test the rounding: 16
    // fits a stride of 64, while 17 needs 68 bytes and so at least 128.
    for (int w : {1, 15, 16, 17, 100, 750}) {
        auto bd = BitmapData::create(w, 3);
        ASSERT_TRUE(bd);
        EXPECT_EQ(bd->stride() % 64, 0) << w;
        EXPECT_GE(bd->stride(), w * 4) << w;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bd->data()) % 64, 0u) << w;
        EXPECT_EQ(cairo_image_surface_get_stride(bd->surface()), bd->stride());
        EXPECT_EQ(cairo_image_surface_get_data(bd->surface()), bd->data());
    }
}

TEST(BitmapData, StartsTransparentOrFilled) {
    auto clear = BitmapData::create(4, 4);
    EXPECT_EQ(clear->getPixel32(2, 2), 0u);
    auto filled = BitmapData::create(4, 4, 0xFF336699);
    EXPECT_EQ(filled->getPixel32(3, 3), 0xFF336699u);
    EXPECT_EQ(filled->getPixel32(4, 0), 0u);  // outside
    EXPECT_EQ(filled->getPixel32(-1, 0), 0u);
}

TEST(BitmapData, PixelsAreStoredPremultiplied) {
    auto bd = BitmapData::create(2, 1);
    bd->setPixel32(0, 0, 0x80FF0000);
    // Cairo's ARGB32 pixel is a 32-bit word in native byte order, so reading it as a whole puts
    // alpha in the top byte on any machine.
    std::uint32_t raw;
    std::memcpy(&raw, bd->data(), 4);
    EXPECT_EQ(raw >> 24, 0x80u);
    EXPECT_EQ((raw >> 16) & 0xFF, 0x80u);  // 255 * 128 / 255
    EXPECT_TRUE(rt::pixeltest::colorNear(bd->getPixel32(0, 0), 0x80FF0000, 1));

    const std::uint32_t straight[] = {0xFF102030, 0x00FFFFFF, 0x40C08040, 0x01FF00FF};
    for (std::uint32_t c : straight) {
        bd->setPixel32(1, 0, c);
        std::uint32_t back = bd->getPixel32(1, 0);
        if ((c >> 24) == 0) {
            EXPECT_EQ(back, 0u);  // fully transparent keeps no colour
        } else {
            // Precision shrinks with alpha; a = 1 keeps only whether a channel is lit.
            int tol = (c >> 24) >= 0x40 ? 3 : 255;
            // At alpha 0x40 a channel is stored as 0 to 64, so one stored step is about 4 in the
            // straight colour and rounding costs about 2. At alpha 1 the stored channel is 0 or 1,
            // which reads back as 0 or 255.
            EXPECT_TRUE(rt::pixeltest::colorNear(back, c, tol)) << std::hex << c;
            EXPECT_EQ(back >> 24, c >> 24);
        }
    }
    bd->setPixel32(5, 5, 0xFFFFFFFF);  // outside: ignored
}

TEST(BitmapData, FillRectClipsAndRoundsToPixels) {
    auto bd = BitmapData::create(10, 10);
    // Spans x -5 to 3 and y 8.4 to 18.4. Rounded and clipped to the bitmap, that leaves columns 0
    // to 2 of rows 8 and 9.
    bd->fillRect({-5, 8.4, 8, 10}, 0xFF00FF00);
    EXPECT_EQ(bd->getPixel32(0, 8), 0xFF00FF00u);
    EXPECT_EQ(bd->getPixel32(2, 9), 0xFF00FF00u);
    EXPECT_EQ(bd->getPixel32(3, 9), 0u);  // right edge at x 3
    EXPECT_EQ(bd->getPixel32(0, 7), 0u);  // top edge rounds to 8
    log::Capture capture;
    bd->fillRect({0, 0, std::nan(""), 1}, 0xFFFFFFFF);
    EXPECT_TRUE(capture.contains("non-finite"));
    EXPECT_EQ(bd->getPixel32(0, 0), 0u);
}

TEST(BitmapData, DrawingThroughCairoAfterDirectWritesSeesThem) {
    auto bd = BitmapData::create(4, 4);
    // Cairo wants to be told when a surface's memory is written directly; the paint below shows
    // whether this fill reaches a later drawing.
    bd->fillRect({0, 0, 4, 4}, 0xFF0000FF);
    auto copy = BitmapData::create(4, 4);
    cairo_t* cr = cairo_create(copy->surface());
    cairo_set_source_surface(cr, bd->surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(copy->getPixel32(1, 1), 0xFF0000FFu);
}

TEST(BitmapData, RejectsImpossibleSizes) {
    log::Capture capture;
    EXPECT_FALSE(BitmapData::create(-1, 10));
    EXPECT_FALSE(BitmapData::create(10, 40000));
    EXPECT_TRUE(capture.contains("cannot make"));
    // Unlike a negative size, zero is valid: the object exists, and any pixel asked of it lies
    // outside.
    auto empty = BitmapData::create(0, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getPixel32(0, 0), 0u);
}

TEST(BitmapDataPng, SaveAndLoadRoundTrip) {
    PictureDir dir;
    auto bd = BitmapData::create(7, 5, 0xFFFFFFFF);
    bd->fillRect({1, 1, 3, 2}, 0xFFFF0000);
    // Half-transparent blue, 0x800000FF. PNG stores straight alpha, so this pixel goes through
    // both conversions on its way out and back.
    bd->setPixel32(6, 4, 0x80000000 | 0x0000FF);
    bd->setPixel32(0, 4, 0);
    std::string path = (dir / "round.png").string();
    ASSERT_TRUE(bd->savePng(path));
    auto back = BitmapData::loadPng(path);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width(), 7);
    ASSERT_EQ(back->height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_TRUE(rt::pixeltest::colorNear(back->getPixel32(x, y), bd->getPixel32(x, y), 1))
                << x << "," << y;
}

TEST(BitmapDataPng, UnreadableFilesGiveNullAndALogLine) {
    PictureDir dir;
    std::string garbage = (dir / "garbage.png").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // loadPng opens the file.
    std::ofstream(garbage) << "this is not a picture";
    for (const std::string& path : {garbage, (dir / "missing.png").string()}) {
        // A fresh capture for each path, so the first file's log line cannot satisfy the check for
        // the second.
        log::Capture capture;
        EXPECT_FALSE(BitmapData::loadPng(path)) << path;
        EXPECT_TRUE(capture.contains("cannot read PNG")) << path;
    }
}

TEST(BitmapDataPng, UnwritablePathGivesFalseAndALogLine) {
    log::Capture capture;
    auto bd = BitmapData::create(2, 2, 0xFF000000);
    EXPECT_FALSE(bd->savePng("/nonexistent-dir/frettle/x.png"));
    EXPECT_TRUE(capture.contains("cannot write PNG"));
    // An empty bitmap cannot be saved whatever the path, as PNG has no pictures of zero width or
    // height.
    EXPECT_FALSE(BitmapData::create(0, 0)->savePng("/tmp/never-written.png"));
}

}  // namespace
