#pragma once

#include <memory>

#include "runtime/display/Stage.h"
#include "runtime/geom/Geometry.h"

namespace frettle {

// Screen metrics: the real screen, the 750 × 1334 design canvas and the scales between them.
class Device {
public:
    static constexpr double DESIGN_WIDTH = 750;
    static constexpr double DESIGN_HEIGHT = 1334;

    // Creates currentDevice for the screen; call once before anything reads the metrics.
    static void init(rt::Stage& stage);
    static Device& currentDevice();
    static bool initialised();
    // Forgets the device (tests, and a fresh start).
    static void reset();

    // Recomputes stageRect and the scales from the screen.
    void onResize();

    rt::Stage& stage() const { return *_stage; }
    const rt::Rect& uiRect() const { return _uiRect; }
    const rt::Rect& stageRect() const { return _stageRect; }
    double scaleX() const { return _scaleX; }
    double scaleY() const { return _scaleY; }
    double appScale() const { return _appScale; }
    double statusBarAdjust() const { return 0; }
    bool isIOS() const { return _isIOS; }
    bool isAndroid() const { return _isAndroid; }
    double centerX() const { return _stageRect.width / 2; }
    double centerY() const { return _stageRect.height / 2; }

private:
    explicit Device(rt::Stage& stage) : _stage(&stage) {}
    rt::Stage* _stage;
    rt::Rect _uiRect{0, 0, DESIGN_WIDTH, DESIGN_HEIGHT};
    rt::Rect _stageRect;
    double _scaleX = 1, _scaleY = 1, _appScale = 1;
    bool _isIOS = false, _isAndroid = false;
};

}  // namespace frettle
