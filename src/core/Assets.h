#pragma once

#include "runtime/assets/SymbolLibrary.h"

namespace frettle {

// The app's designer assets, loaded (and checked) once on first use; start-up asks for it first
// so that a broken library stops the app at once with the library's own error.
const rt::SymbolLibrary& assets();

}  // namespace frettle
