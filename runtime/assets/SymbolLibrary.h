#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolGenerators.h"
#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"

namespace rt {

struct SymbolDefinition;

// What tools and tests may know about a symbol without building it.
struct SymbolInfo {
    std::string className;
    std::string file;
    bool clip = false;  // data symbols with frames; generated symbols report false
    int frames = 1;
    std::vector<FrameLabel> labels;
    std::string generator;  // empty for data symbols
};

// The designer assets: every symbol file below the library folder, read and checked at once,
// and one factory that builds a fresh display tree for a class name. See assets/README.md for
// the file format.
class SymbolLibrary {
public:
    // Loads `root` (empty: defaultRoot()).
    // Throws AssetError naming the file, symbol and part of every problem found: bad data, a
    // missing file, a reference to an unknown symbol or label, a missing generator.
    explicit SymbolLibrary(std::string root = {},
                           const SymbolGenerators& generators = SymbolGenerators::shared());
    ~SymbolLibrary();
    SymbolLibrary(const SymbolLibrary&) = delete;
    SymbolLibrary& operator=(const SymbolLibrary&) = delete;

    // Where the assets are looked for, in order: $FRETTLE_ASSETS when set (alone); else
    // share/frettle beside the bin/ folder of the running executable (an installed copy), then
    // the assets/ link a build tree keeps beside its executables (a developer's build). Nothing
    // of the build machine is compiled in, so an installed copy outlives its checkout.
    static std::vector<std::string> searchedRoots();
    // The first searched folder that holds symbols/; nullopt, with one line that names the
    // folders looked in, when none does.
    static std::optional<std::string> findRoot(std::string* whyNot = nullptr);
    // findRoot(), or the first folder searched when there is none (loading it then says why).
    static std::string defaultRoot();
    const std::string& root() const { return _root; }
    std::size_t fileCount() const { return _fileCount; }

    bool has(std::string_view className) const;
    std::vector<std::string> classNames() const;  // sorted
    // Throws AssetError for an unknown class name.
    SymbolInfo info(std::string_view className) const;

    // A new tree for the class: a Clip for symbols with frames, else a DisplayContainer, named
    // after the class so that a missing part's message names the asset. Throws AssetError for
    // an unknown class name or a generator that fails.
    DisplayContainerPtr create(std::string_view className) const;
    // The same, for symbols that must be clips; throws AssetError when it is not one.
    ClipPtr createClip(std::string_view className) const;

private:
    using DefinitionPtr = std::shared_ptr<const SymbolDefinition>;
    const SymbolDefinition& definition(std::string_view className) const;
    DisplayContainerPtr build(const SymbolDefinition& def) const;
    void resolve(std::vector<AssetProblem>& problems) const;

    std::string _root;
    std::size_t _fileCount = 0;
    std::map<std::string, DefinitionPtr, std::less<>> _symbols;
    SymbolGenerators _generators;
};

}  // namespace rt
