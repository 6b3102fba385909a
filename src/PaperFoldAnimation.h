#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "src/PaperFoldAnimationGeometry.h"

namespace frettle {

// The fold timeline of the paper sheet: 140 frames drawn procedurally (see
// PaperFoldAnimationGeometry for what they show). It never plays by itself; its owner moves it
// from frame to frame. Each frame is drawn from the fold geometry when it is entered, so a sheet
// holds the vector drawing of one frame and nothing else.
//
// Parts, bottom to top: `baseShadow` (the drop shadow on the page), `base` (the paper),
// `lowerShadow`, `leftShadow`, `rightShadow` (frames 1 … 49: the shadows the flaps throw),
// `extraShadow1`, `extraShadow3`, `extraShadow2` (frames 1 … 80: shading along the left, right
// and middle creases) and `container`, the holder of the sheet's content, which is fitted to the
// paper.
class PaperFoldAnimation : public rt::Clip {
public:
    static constexpr const char* CLASS_NAME = "PaperFoldAnimation";
    static constexpr const char* GENERATOR = "paperFold";
    static constexpr int TOTAL_FRAMES = PaperFoldAnimationGeometry::TOTAL_FRAMES;

    static inline const std::string BASE = "base";
    static inline const std::string BASE_SHADOW = "baseShadow";
    static inline const std::string CONTAINER = "container";
    static inline const std::string LEFT_SHADOW = "leftShadow";
    static inline const std::string RIGHT_SHADOW = "rightShadow";
    static inline const std::string LOWER_SHADOW = "lowerShadow";
    static inline const std::string EXTRA_SHADOW_1 = "extraShadow1";
    static inline const std::string EXTRA_SHADOW_2 = "extraShadow2";
    static inline const std::string EXTRA_SHADOW_3 = "extraShadow3";

    // The frames the flap shadows and the crease valleys are present on.
    static constexpr int FLAP_SHADOWS_LAST = 49;
    static constexpr int EXTRA_SHADOWS_LAST = 80;

    // Side lengths, in the band parts' own space, of the soft bands the shadows are drawn from.
    static constexpr double BAND_WIDTH = 16;
    static constexpr double BAND_LENGTH = 64;

    // A new timeline on frame 1, stopped, with the frame scripts of frames 1, 20 and 50 run as
    // their frames are entered.
    static std::shared_ptr<PaperFoldAnimation> create(std::uint32_t seed = 1);
    ~PaperFoldAnimation() override;

    const PaperFoldAnimationGeometry& geometry() const { return _geometry; }

protected:
    explicit PaperFoldAnimation(std::uint32_t seed);

private:
    void build();
    void draw(int frame);

    PaperFoldAnimationGeometry _geometry;
    rt::ShapePtr _baseShadow;
    rt::ClipPtr _base;
    rt::ShapePtr _leftShadow, _rightShadow, _lowerShadow;
    rt::ShapePtr _extraShadow1, _extraShadow2, _extraShadow3;
    rt::ClipPtr _container;
};

using PaperFoldAnimationPtr = std::shared_ptr<PaperFoldAnimation>;

}  // namespace frettle
