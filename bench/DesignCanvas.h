#pragma once

namespace frettle_bench {

// The design canvas the screens are drawn for, in pixels.
constexpr int W = 750, H = 1334;
// One frame at 60 Hz, in seconds.
constexpr double FRAME = 1.0 / 60;
constexpr double FRAME_MS = 1000 * FRAME;

}  // namespace frettle_bench
