#include "src/core/Assets.h"

namespace frettle {

const rt::SymbolLibrary& assets() {
    static const rt::SymbolLibrary library;
    return library;
}

}  // namespace frettle
