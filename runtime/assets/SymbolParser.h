#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolDefinition.h"

namespace rt {

// Reads symbol files (JSON, format in assets/README.md) into checked definitions. Every field
// is checked: unknown names, bad colours, unreadable path data, files that are missing or will
// not load. Problems are collected with the file, symbol and part they belong to; a symbol with
// a problem is left out. References between symbols are checked by the library afterwards,
// once every file has been read.
class SymbolParser {
public:
    // `root`: the library folder; file paths in symbols are relative to it.
    explicit SymbolParser(std::string root);
    ~SymbolParser();
    SymbolParser(const SymbolParser&) = delete;
    SymbolParser& operator=(const SymbolParser&) = delete;

    // The named colours symbols may use instead of "#RRGGBB".
    void loadPalette(const std::string& path);
    const std::map<std::string, std::uint32_t, std::less<>>& palette() const { return _palette; }

    void parseFile(const std::string& path, std::vector<SymbolDefinition>& out);
    // Parses JSON text as if read from `path` (for tests and tools).
    void parseText(const std::string& text, const std::string& path,
                   std::vector<SymbolDefinition>& out);

    const std::vector<AssetProblem>& problems() const { return _problems; }

    // "#RRGGBB", "#RGB" or a palette name; nullopt when it is none of them.
    std::optional<std::uint32_t> colorOf(std::string_view text) const;

    // " (did you mean 'x'?)" when a candidate is within two edits of `word`, else empty.
    static std::string suggestion(std::string_view word,
                                  const std::vector<std::string>& candidates);

    // Names of the easing curves keyframes accept ("linear", "hold", "quadOut", ...).
    static std::vector<std::string> easeNames();

private:
    struct Context;
    class Fields;
    friend class Fields;

    SymbolDefinition parseSymbol(Context& cx, const std::string& name, const nlohmann::json& j);
    void parseChildren(Context& cx, const nlohmann::json& j, std::vector<ChildDefinition>& out,
                       const SymbolDefinition* timeline);
    ChildDefinition parseChild(Context& cx, const nlohmann::json& j, std::size_t index,
                               const SymbolDefinition* timeline);
    void parseShape(Context& cx, const nlohmann::json& j, Graphics& g);
    void parseDrawing(Context& cx, const nlohmann::json& j, Graphics& g);
    void parseTextField(Context& cx, const nlohmann::json& j, TextDefinition& t);
    void parseSvg(Context& cx, const std::string& path, ChildDefinition& c);
    void parseBitmap(Context& cx, const std::string& path, ChildDefinition& c);
    void parseKeys(Context& cx, const nlohmann::json& j, const SymbolDefinition& timeline,
                   ChildTracks& tracks);
    ColorTransform parseTint(Context& cx, const nlohmann::json& j, std::string_view what);
    std::uint32_t parseColor(Context& cx, const nlohmann::json& j, std::string_view what);
    std::string resolveFile(Context& cx, const std::string& relative);
    int frameStart(Context& cx, const nlohmann::json& j, const SymbolDefinition& timeline);
    int frameEnd(Context& cx, const nlohmann::json& j, const SymbolDefinition& timeline);

    std::string _root;
    std::map<std::string, std::uint32_t, std::less<>> _palette;
    std::vector<AssetProblem> _problems;

    struct SvgFile {
        std::shared_ptr<const std::string> text;
        double width = 0, height = 0;
    };
    std::map<std::string, SvgFile> _svgCache;
    std::map<std::string, BitmapDataPtr> _bitmapCache;
};

}  // namespace rt
