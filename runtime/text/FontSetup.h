#pragma once

#include <set>
#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _FcConfig FcConfig;
typedef struct _cairo_font_options cairo_font_options_t;

namespace rt::text {

// The app's own fonts: one fontconfig configuration that sees the Roboto family (plus the
// platform aliases the app asks for) first and a fixed set of Noto faces for every script and
// emoji Roboto lacks, a PangoCairo font map on it, and Pango contexts with fixed font options,
// so text lays out and renders the same on every machine.
class FontSetup {
public:
    // Built on first use; lives until the process ends.
    static FontSetup& instance();
    ~FontSetup();
    FontSetup(const FontSetup&) = delete;
    FontSetup& operator=(const FontSetup&) = delete;

    PangoFontMap* fontMap() const { return _fontMap; }
    // A new context (the caller unrefs it) with antialias gray, no hinting, no hinted metrics
    // and unrounded glyph positions.
    PangoContext* createContext() const;

    // The font options of all text: antialias gray, no hinting, no hinted metrics.
    static const cairo_font_options_t* fontOptions();

    // Whether the family (or alias) is one of ours; logs once per unknown family that
    // fontconfig will substitute it.
    bool checkFamily(const std::string& family);

    // Where the fonts are looked for (FRETTLE_FONT_DIR overrides the Debian location).
    static std::string fontDirectory();
    // Where the fallback fonts are looked for (FRETTLE_FALLBACK_FONT_DIRS, colon-separated,
    // overrides Debian's Noto folders; empty for none).
    static std::vector<std::string> fallbackDirectories();

private:
    FontSetup();
    FcConfig* _config = nullptr;
    PangoFontMap* _fontMap = nullptr;
    std::set<std::string> _known;     // lower-case family and alias names
    std::set<std::string> _reported;  // unknown families already logged
};

}  // namespace rt::text
