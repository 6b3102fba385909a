#pragma once

namespace frettle {

// A pose of the paper sheet: where the sheet's asset stands in the container it is attached to,
// the paper's own scale inside it and the sticker's scale.
struct AnimPosition {
    double x = 0;
    double y = 0;
    double animScale = 1;
    double stickerScale = 1;

    void copy(const AnimPosition& position) { *this = position; }
    bool operator==(const AnimPosition&) const = default;
};

}  // namespace frettle
