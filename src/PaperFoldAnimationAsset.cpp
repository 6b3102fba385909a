/*
 * Builds the paper symbols on behalf of a symbol library. Registration puts two builder functions
 * into a generator set under their names, and it has to happen before a library that uses them
 * loads. The asset's builder then asks that same library for the fold and the sticker, so creating
 * a sheet leads back through the library for its parts.
 */
#include "src/PaperFoldAnimationAsset.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "runtime/assets/SymbolLibrary.h"
#include "src/PaperFoldAnimation.h"

namespace frettle {

namespace {

std::uint32_t seedParam(const nlohmann::json& params) {
    auto it = params.find("seed");
    if (it == params.end()) return 1;
    // An unsigned value too big for a signed 64-bit integer converts to a negative one, so the
    // first range test catches it. A float such as 3.0 is refused too.
    if (!it->is_number_integer() || it->get<long long>() < 0 ||
        it->get<long long>() > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument(
            "params.seed must be a whole number from 0 to 4294967295, not " + it->dump());
    return static_cast<std::uint32_t>(it->get<long long>());
}

std::string stickerParam(const nlohmann::json& params) {
    auto it = params.find("sticker");
    if (it == params.end()) return PaperFoldAnimationAsset::STICKER_OFF;
    if (!it->is_string())
        throw std::invalid_argument("params.sticker must be a frame label, not " + it->dump());
    return it->get<std::string>();
}

rt::DisplayContainerPtr makeFold(const rt::SymbolRequest& request) {
    return PaperFoldAnimation::create(seedParam(request.params));
}

rt::DisplayContainerPtr makeAsset(const rt::SymbolRequest& request) {
    auto asset = rt::Clip::create(PaperFoldAnimation::TOTAL_FRAMES);
    // The seed is read from the fold symbol's own params; of the asset's params only "sticker" is
    // used here.
    auto anim = request.library.createClip(PaperFoldAnimation::CLASS_NAME);
    anim->setName(PaperFoldAnimationAsset::ANIM);
    auto sticker = request.library.createClip(PaperFoldAnimationAsset::STICKER_CLASS_NAME);
    sticker->setName(PaperFoldAnimationAsset::STICKER);
    sticker->gotoAndStop(stickerParam(request.params));  // an unknown label throws, naming it
    asset->addChild(anim);
    asset->addChild(sticker);
    // Children of the asset; the builder may hold them.
    asset->setFrameBuilder([anim = anim.get(), sticker = sticker.get()](rt::Clip&, int frame) {
        // Both timelines have TOTAL_FRAMES frames, so the number passes through unchanged.
        anim->gotoAndStop(frame);
        sticker->setVisible(frame == 1);
    });
    return asset;
}

// Linking the paper code is enough for the shipped library to load.
const bool registered = (PaperFoldAnimationAsset::registerGenerators(), true);

}  // namespace

void PaperFoldAnimationAsset::registerGenerators(rt::SymbolGenerators& generators) {
    (void)registered;
    // Each name is tested separately, so repeated calls add nothing and a generator already
    // present under a name is kept.
    if (!generators.has(PaperFoldAnimation::GENERATOR))
        generators.add(PaperFoldAnimation::GENERATOR, makeFold);
    if (!generators.has(GENERATOR)) generators.add(GENERATOR, makeAsset);
}

rt::ClipPtr PaperFoldAnimationAsset::create(const rt::SymbolLibrary& library) {
    return library.createClip(CLASS_NAME);
}

}  // namespace frettle
