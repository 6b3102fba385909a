/*
 * Tests transformPixels, which changes premultiplied pixels in place as if their colour were
 * straight, clamps the channels and stays within the given width.
 */
#include "runtime/render/PixelOps.h"

#include <gtest/gtest.h>

using namespace rt;

namespace {

TEST(PixelOps, ColourTransformWorksOnStraightColour) {
    // Premultiplied pixels: opaque white, half-transparent red, transparent.
    std::uint32_t px[3] = {0xFFFFFFFF, 0x80800000, 0x00000000};
    render::transformPixels(reinterpret_cast<std::uint8_t*>(px), 3, 1, sizeof px,
                            ColorTransform::tint(0x0000FF, 1.0));
    EXPECT_EQ(px[0], 0xFF0000FFu);
    EXPECT_EQ(px[1], 0x80000080u);  // blue at the same coverage
    EXPECT_EQ(px[2], 0u);

    std::uint32_t fade[1] = {0xFF204060};
    ColorTransform half;
    half.alphaMultiplier = 0.5;
    // Halving alpha turns 0xFF into 0x80, and the stored colours halve with it because they are
    // premultiplied: 0x20 becomes 0x10.
    render::transformPixels(reinterpret_cast<std::uint8_t*>(fade), 1, 1, 4, half);
    EXPECT_EQ(fade[0], 0x80102030u);
}

TEST(PixelOps, ResultsClampToTheChannelRange) {
    std::uint32_t px[2] = {0xFF604020, 0xFF604020};
    ColorTransform bright;
    bright.redMultiplier = 3;   // 0x60 * 3 = 288
    bright.greenOffset = -100;  // 0x40 - 100 < 0
    bright.blueOffset = 300;
    // Width 1 with a row of 8 bytes: the second pixel is padding as far as the call knows.
    render::transformPixels(reinterpret_cast<std::uint8_t*>(px), 1, 1, 8, bright);
    EXPECT_EQ(px[0], 0xFFFF00FFu);
    EXPECT_EQ(px[1], 0xFF604020u);  // outside the width: untouched
}

}  // namespace
