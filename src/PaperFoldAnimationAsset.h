#pragma once

#include <string>

#include "runtime/assets/SymbolGenerators.h"
#include "runtime/display/Clip.h"

namespace rt {
class SymbolLibrary;
}

namespace frettle {

// The paper sheet as the screens place it: the fold timeline `anim` (PaperFoldAnimation) with the
// round `sticker` (PaperFoldAnimationSticker, a data symbol: frames "off", "plus", "tick",
// "worry") on top, both centred on the origin. The sheet's owner (PaperAnimationController)
// drives `anim` and the sticker directly; the asset's own frames show the fold's frames with the
// sticker on the closed one only, which is what previews of the asset show.
//
// Both the asset and the fold are procedural symbols of the designer library
// (assets/symbols/paper.json); their generators must be registered before a library loads.
class PaperFoldAnimationAsset {
public:
    static constexpr const char* CLASS_NAME = "PaperFoldAnimationAsset";
    static constexpr const char* STICKER_CLASS_NAME = "PaperFoldAnimationSticker";
    static constexpr const char* GENERATOR = "paperFoldAsset";
    static inline const std::string ANIM = "anim";
    static inline const std::string STICKER = "sticker";

    // Sticker labels.
    static inline const std::string STICKER_OFF = "off";
    static inline const std::string STICKER_PLUS = "plus";
    static inline const std::string STICKER_TICK = "tick";
    static inline const std::string STICKER_WORRY = "worry";

    // Adds the generators of the paper symbols ("paperFold", "paperFoldAsset") unless they are
    // there already. Any binary that links the paper code has them in the shared set before
    // main() runs; call this before loading a library with another set, or to be explicit.
    static void registerGenerators(
        rt::SymbolGenerators& generators = rt::SymbolGenerators::shared());

    // A new sheet from the library (the library's symbol, so its params apply).
    static rt::ClipPtr create(const rt::SymbolLibrary& library);
};

}  // namespace frettle
