#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/BitmapData.h"

namespace frettle::preview {

// Pictures of symbols for designers and reviewers: one symbol at one frame, or a contact sheet
// of the whole library with the names as captions.
class SymbolPreview {
public:
    struct Frame {
        int frame;
        std::string caption;  // the label, or the frame number
    };
    // What a sheet shows of a symbol: each labelled frame; for clips without labels the first
    // and the last frame; for containers their one look.
    static std::vector<Frame> framesToShow(const rt::DisplayContainer& asset);

    // "12" is a frame number, anything else a label. Throws MissingPartError for an unknown
    // label (naming the symbol) and when the symbol is not a clip.
    static void showFrame(rt::DisplayContainer& asset, const std::string& frame);

    // The symbol drawn at scale 1 on a picture the size of its bounds, or fitted (proportions
    // kept, centred) into width x height when those are above 0. `background` is straight
    // 0xAARRGGBB (0: transparent). Returns nullptr for a symbol with nothing to draw.
    static rt::BitmapDataPtr render(const rt::SymbolLibrary& library, std::string_view className,
                                    const std::optional<std::string>& frame, int width = 0,
                                    int height = 0, std::uint32_t background = 0);

    struct SheetOptions {
        double width = 1500;     // the sheet's width in pixels; tiles wrap to it
        double slotWidth = 220;  // room for one frame of a symbol
        double slotHeight = 160;
        double maxScale = 2;  // small symbols (icons) are drawn up to this size
        int maxFramesPerSymbol = 6;
        std::string title = "Frettle symbol library";
    };
    // The sheet as a display tree: a titled page of tiles, one per symbol, each showing the
    // frames above with the class name and frame captions. A symbol that cannot be built gets
    // a tile with the error instead.
    static rt::DisplayContainerPtr buildSheet(const rt::SymbolLibrary& library,
                                              const SheetOptions& options);
    static rt::DisplayContainerPtr buildSheet(const rt::SymbolLibrary& library) {
        return buildSheet(library, SheetOptions{});
    }
    static rt::BitmapDataPtr renderSheet(const rt::SymbolLibrary& library,
                                         const SheetOptions& options);
    static rt::BitmapDataPtr renderSheet(const rt::SymbolLibrary& library) {
        return renderSheet(library, SheetOptions{});
    }
};

}  // namespace frettle::preview
