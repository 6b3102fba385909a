/*
 * Keeps the named functions that build procedural symbols: add refuses an empty name or an empty
 * function, so whatever find returns can be called.
 */
#include "runtime/assets/SymbolGenerators.h"

#include <stdexcept>

#include "runtime/util/Log.h"

namespace rt {

SymbolGenerators& SymbolGenerators::shared() {
    static SymbolGenerators instance;
    return instance;
}

void SymbolGenerators::add(std::string name, SymbolGenerator generator) {
    if (name.empty()) throw std::invalid_argument("SymbolGenerators::add: empty name");
    if (!generator) throw std::invalid_argument("SymbolGenerators::add: no generator for " + name);
    auto it = _generators.find(name);
    if (it != _generators.end()) {
        log::debug("assets: generator '{}' replaced", name);
        it->second = std::move(generator);
        return;
    }
    _generators.emplace(std::move(name), std::move(generator));
}

bool SymbolGenerators::remove(std::string_view name) {
    auto it = _generators.find(name);
    if (it == _generators.end()) return false;
    _generators.erase(it);
    return true;
}

bool SymbolGenerators::has(std::string_view name) const { return find(name) != nullptr; }

// The pointer leads into the map. It stays valid until that name is removed, and after a
// replacement it leads to the new generator, because add assigns in place.
const SymbolGenerator* SymbolGenerators::find(std::string_view name) const {
    auto it = _generators.find(name);
    return it == _generators.end() ? nullptr : &it->second;
}

}  // namespace rt
