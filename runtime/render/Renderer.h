#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Geometry.h"

typedef struct _cairo cairo_t;

namespace rt {

class Stage;

// Content that floats above the whole display list at places given in screen coordinates (the
// native text fields). It reports its changes as stage damage.
class IScreenOverlay {
public:
    virtual ~IScreenOverlay() = default;
    // Draws into `cr`, whose space is device pixels and whose clip is the frame's damage.
    virtual void paintOverlay(cairo_t* cr, double contentScale) const = 0;
};

// Draws the display list with Cairo. It draws only what changed: a frame with no change since
// the last render touches no pixel, and a frame with a few changed items redraws, clipped, only
// the union of their old and new screen bounds.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Renders the changes into `target`, whose pixels are the stage's size times its content
    // scale. Returns the device-pixel region that was redrawn (empty when nothing was drawn).
    Rect render(Stage& stage, BitmapData& target);

    // Drawn after the display list in every damaged region; nullptr for none. Not owned.
    void setOverlay(const IScreenOverlay* overlay) { _overlay = overlay; }

    struct Stats {
        std::uint64_t framesRendered = 0;  // frames that drew something
        std::uint64_t framesSkipped = 0;   // frames with nothing to draw
        std::uint64_t itemsDrawn = 0;      // items drawn in the last rendered frame
        std::uint64_t cacheRedraws = 0;    // cached pictures redrawn, in all
        std::uint64_t picturesReused = 0;  // unchanged drawings and layers copied from the
                                           // pictures kept of them, in the last rendered frame
        Rect lastDamage;
    };
    const Stats& stats() const { return _stats; }
    // Bytes of the pictures the renderer keeps for `item` itself (not its children).
    static std::size_t keptPictureBytes(const DisplayObject& item);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    Stats _stats;
    const IScreenOverlay* _overlay = nullptr;
};

// "Draw the item into a picture": a new picture of width × height pixels (transparent unless
// `fill` is given, straight 0xAARRGGBB) with the item drawn through `matrix` (item space to
// picture pixels), ignoring the item's own position, alpha and visibility but honouring its
// children's.
BitmapDataPtr snapshot(const DisplayObject& item, const Matrix& matrix, int width, int height,
                       std::uint32_t fill = 0);
// A picture of the item at its own bounds, scaled by `scale` (for PNG export).
BitmapDataPtr snapshotAtBounds(const DisplayObject& item, double scale = 1.0);

}  // namespace rt
