#pragma once

#include <memory>

#include "runtime/assets/SymbolLibrary.h"
#include "src/PaperFoldAnimationAsset.h"

namespace frettle_test {

// The app's symbol library with the paper fold's generators registered, loaded once.
inline const rt::SymbolLibrary& paperLibrary() {
    static const auto instance = [] {
        frettle::PaperFoldAnimationAsset::registerGenerators();
        return std::make_unique<rt::SymbolLibrary>();
    }();
    return *instance;
}

}  // namespace frettle_test
