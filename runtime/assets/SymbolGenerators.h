#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "runtime/display/DisplayContainer.h"

namespace rt {

class SymbolLibrary;

// What a generator is asked to build: a fresh tree for `className`, with the symbol file's
// `params` (an empty object when none were given) and the library for nested symbols.
struct SymbolRequest {
    const SymbolLibrary& library;
    std::string_view className;
    const nlohmann::json& params;
};

// Builds a procedural symbol: real frames in a Clip (or a plain container). Called once per
// create(); must return a new tree each time. Throwing is allowed: create() reports it as an
// AssetError naming the symbol.
using SymbolGenerator = std::function<DisplayContainerPtr(const SymbolRequest&)>;

// Generators by name. A symbol file declares `"generator": "NAME"` and the library looks the
// name up when it loads, so a symbol whose generator is missing fails at start-up.
class SymbolGenerators {
public:
    // The process-wide set that a library uses when given none. App modules that draw
    // procedural art add theirs here at start-up, before the library loads.
    static SymbolGenerators& shared();

    // Adding a name again replaces the generator (and logs it).
    void add(std::string name, SymbolGenerator generator);
    bool remove(std::string_view name);
    bool has(std::string_view name) const;
    const SymbolGenerator* find(std::string_view name) const;
    std::size_t size() const { return _generators.size(); }

private:
    std::map<std::string, SymbolGenerator, std::less<>> _generators;
};

}  // namespace rt
