#include "src/core/Assets.h"

#include "src/PaperFoldAnimationAsset.h"

namespace frettle {

namespace {
// The app's procedural symbols join the library before it loads.
const rt::SymbolGenerators& appGenerators() {
    static const bool registered = [] {
        PaperFoldAnimationAsset::registerGenerators(rt::SymbolGenerators::shared());
        return true;
    }();
    (void)registered;
    return rt::SymbolGenerators::shared();
}
}  // namespace

const rt::SymbolLibrary& assets() {
    static const rt::SymbolLibrary library({}, appGenerators());
    return library;
}

}  // namespace frettle
