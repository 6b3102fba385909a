/*
 * Checks rendered pixels against expected colours in gtest and can write a rendered bitmap to
 * disk. EXPECT_PIXEL reads one pixel and passes it to colorNear, which compares the two colours
 * channel by channel through channelOf and explains a mismatch in its result.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/display/BitmapData.h"

namespace rt::pixeltest {

inline int channelOf(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Straight ARGB colours equal within `tolerance` per channel.
inline ::testing::AssertionResult colorNear(std::uint32_t actual, std::uint32_t expected,
                                            int tolerance = 2) {
    // Alpha, red, green and blue in turn; the first one out of range decides. With the default
    // tolerance 0xFFFD0000 matches 0xFFFF0000 (red 253 against 255), while 0xFFFC0000 is off by 3
    // and fails.
    for (int shift : {24, 16, 8, 0}) {
        if (std::abs(channelOf(actual, shift) - channelOf(expected, shift)) > tolerance) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "got 0x%08X, expected 0x%08X (tolerance %d)", actual,
                          expected, tolerance);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

// x and y appear twice in the expansion, so an argument with side effects runs again when the
// check fails.
#define EXPECT_PIXEL(bd, x, y, argb)                                           \
    EXPECT_TRUE(::rt::pixeltest::colorNear((bd).getPixel32((x), (y)), (argb))) \
        << "at " << (x) << "," << (y)

// FRETTLE_TEST_PNG_DIR=/tmp/somewhere keeps pictures of the rendering tests for a look.
inline void keepPicture(const BitmapData& bd, const std::string& name) {
    // Does nothing unless the variable is set, so ordinary runs write no pictures.
    if (const char* dir = std::getenv("FRETTLE_TEST_PNG_DIR"))
        bd.savePng(std::string(dir) + "/" + name + ".png");
}

}  // namespace rt::pixeltest
