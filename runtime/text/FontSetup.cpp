/*
 * Builds a private fontconfig configuration in memory, makes it the process's current one and ties
 * a Pango font map to it, so that text resolves to Roboto first and to chosen Noto fonts for what
 * Roboto lacks. The constructor does this once, on the first instance() call: find the
 * directories, generate the XML, load it, scan the fonts, then create the map. Contexts from
 * createContext() share that map and one set of rendering options. The family names collected
 * during the scan serve checkFamily(), which reports unknown names but changes nothing. Missing
 * directories and configuration errors are logged, and setup carries on.
 */
#include "runtime/text/FontSetup.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "runtime/util/Log.h"

namespace rt::text {

namespace {

constexpr const char* DEFAULT_FONT_DIR = "/usr/share/fonts/truetype/roboto";
// Debian's Noto fonts (fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji): every script
// and emoji that Roboto lacks.
constexpr const char* DEFAULT_FALLBACK_DIRS[] = {"/usr/share/fonts/truetype/noto",
                                                 "/usr/share/fonts/opentype/noto"};
// Of those, only the sans faces in two weights and the colour emoji, so that the fallback for a
// character is the same on every machine that has the packages.
constexpr const char* FALLBACK_FILES[] = {
    "*/noto/NotoSans*-Regular.ttf", "*/noto/NotoSans*-Bold.ttf", "*/noto/NotoSansCJK-Regular.ttc",
    "*/noto/NotoSansCJK-Bold.ttc",  "*/noto/NotoColorEmoji.ttf",
};
// Tried after Roboto, before the rest of the fallback fonts.
constexpr const char* PREFERRED_FALLBACKS[] = {"Noto Sans", "Noto Color Emoji"};

// A null weight leaves the requested weight alone; otherwise the weight in the name wins over the
// one asked for.
struct Alias {
    const char* name;
    const char* weight;  // fontconfig weight constant forced by the alias, or nullptr
};

// Names the app uses for its fonts on other platforms, all served by Roboto.
constexpr Alias ALIASES[] = {
    {"sans-serif", nullptr},
    {"sans", nullptr},
    {"serif", nullptr},
    {"monospace", nullptr},
    {"system-ui", nullptr},
    {"Helvetica", nullptr},
    {"HelveticaNeue", nullptr},
    {"Helvetica Neue", nullptr},
    {"sans-serif-thin", "thin"},
    {"HelveticaNeue-Thin", "thin"},
    {"sans-serif-light", "light"},
    {"HelveticaNeue-Light", "light"},
    {"sans-serif-medium", "medium"},
    {"HelveticaNeue-Medium", "medium"},
    {"HelveticaNeue-Bold", "bold"},
};

// Directory names can come from the environment, and a bare & or < in one would make the whole
// configuration unparsable. Apostrophes can stay, since the results are placed between tags and
// not in attributes.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string configXml(const std::string& dir, const std::vector<std::string>& fallbackDirs) {
    std::string xml = "<?xml version=\"1.0\"?>\n"
                      "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                      "<fontconfig>\n"
                      "  <dir>" +
                      xmlEscape(dir) + "</dir>\n";
    for (const auto& d : fallbackDirs) xml += "  <dir>" + xmlEscape(d) + "</dir>\n";
    // The system's cache (made when the fonts were installed), else the user's.
    xml += "  <cachedir>/var/cache/fontconfig</cachedir>\n"
           "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
           "  <selectfont>\n    <acceptfont>\n";
    // In fontconfig an accepted font stays in even if a reject rule matches it too. So under a
    // noto folder NotoSansArabic-Regular.ttf is kept, while NotoSerif-Regular.ttf and
    // NotoSans-Italic.ttf match just the reject rule and drop out. Files outside a noto folder
    // match neither and are unaffected.
    for (const char* glob : FALLBACK_FILES) xml += std::string("      <glob>") + glob + "</glob>\n";
    xml += "    </acceptfont>\n"
           "    <rejectfont><glob>*/noto/*</glob></rejectfont>\n"
           "  </selectfont>\n";
    // Each alias becomes a rule that puts Roboto in place of the name. The strong binding makes
    // the family count for more than the language when fontconfig ranks fonts.
    // "HelveticaNeue-Light" thus turns into Roboto with weight light, whatever weight the pattern
    // carried.
    for (const Alias& a : ALIASES) {
        xml += "  <match target=\"pattern\">\n"
               "    <test name=\"family\" qual=\"any\" compare=\"eq\"><string>";
        xml += xmlEscape(a.name);
        xml += "</string></test>\n"
               "    <edit name=\"family\" mode=\"assign\" "
               "binding=\"strong\"><string>Roboto</string></edit>\n";
        if (a.weight) {
            xml += "    <edit name=\"weight\" mode=\"assign\" binding=\"strong\"><const>";
            xml += a.weight;
            xml += "</const></edit>\n";
        }
        xml += "  </match>\n";
    }
    // Anything else ends with Roboto, so an unknown family still gets our font; what Roboto
    // lacks comes from the fallback fonts.
    xml += "  <match target=\"pattern\">\n"
           "    <edit name=\"family\" mode=\"append_last\"><string>Roboto</string></edit>\n";
    // Order matters here, as each append goes to the end of the list: a request for "Foo" is tried
    // as Foo, Roboto, Noto Sans, Noto Color Emoji.
    for (const char* family : PREFERRED_FALLBACKS)
        xml += std::string("    <edit name=\"family\" mode=\"append_last\"><string>") + family +
               "</string></edit>\n";
    xml += "  </match>\n"
           "</fontconfig>\n";
    return xml;
}

// Folds ASCII letters whatever the locale and leaves the bytes of other UTF-8 characters alone.
// Names put into _known and names looked up there must both pass through it to match.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(g_ascii_tolower(c));
    return s;
}

}  // namespace

std::string FontSetup::fontDirectory() {
    const char* env = std::getenv("FRETTLE_FONT_DIR");
    // An empty variable counts as unset here, unlike in fallbackDirectories().
    return env && *env ? env : DEFAULT_FONT_DIR;
}

std::vector<std::string> FontSetup::fallbackDirectories() {
    const char* env = std::getenv("FRETTLE_FALLBACK_FONT_DIRS");
    // Only an unset variable gives the defaults; one set to an empty string gives no fallback
    // directories at all.
    if (!env) return {std::begin(DEFAULT_FALLBACK_DIRS), std::end(DEFAULT_FALLBACK_DIRS)};
    std::vector<std::string> dirs;
    std::string list = env;
    std::size_t start = 0;
    // Empty entries are skipped: "/a::/b" gives "/a" and "/b". After the last entry start is one
    // past the size, which ends the loop.
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        std::size_t end = colon == std::string::npos ? list.size() : colon;
        if (end > start) dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

FontSetup& FontSetup::instance() {
    static FontSetup setup;
    return setup;
}

FontSetup::FontSetup() {
    std::string dir = fontDirectory();
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // so setup goes on.
    if (!std::filesystem::is_directory(dir, ec))
        log::warn(
            "fonts: font directory {} is missing; text falls back to whatever fontconfig finds",
            dir);

    std::vector<std::string> fallback = fallbackDirectories();
    for (const auto& d : fallback)
        if (!std::filesystem::is_directory(d, ec))
            log::warn("fonts: fallback font directory {} is missing; scripts and emoji that Roboto "
                      "lacks may show as boxes",
                      d);

    _config = FcConfigCreate();
    std::string xml = configXml(dir, fallback);
    if (!FcConfigParseAndLoadFromMemory(_config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcTrue))
        log::error("fonts: the font configuration could not be parsed");
    // Has to follow the parse, since the directories to scan and the accept and reject rules come
    // from the XML.
    if (!FcConfigBuildFonts(_config)) log::error("fonts: fontconfig could not build the font list");

    if (FcFontSet* set = FcConfigGetFonts(_config, FcSetSystem)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // A font can carry several family names, such as localized ones; each is recorded,
            // until fontconfig has no entry at index n.
            for (int n = 0;
                 FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
                _known.insert(lower(reinterpret_cast<const char*>(family)));
        }
    }
    // Counted before the aliases join the set, so the log and the warning speak of families really
    // found.
    std::size_t families = _known.size();
    if (families == 0) log::warn("fonts: no fonts found in {}", dir);
    // Ours is the process's configuration too: Pango's own start-up (and librsvg's text) then
    // use it instead of loading and scanning every font of the system.
    FcConfigSetCurrent(_config);
    // Aliases count as known because the generated rules serve them: checkFamily("Helvetica") is
    // true although no loaded font need have that name.
    for (const Alias& a : ALIASES) _known.insert(lower(a.name));

    _fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!_fontMap) {
        // Cairo without FreeType: take the default type (the options below still apply).
        log::warn("fonts: no FreeType font map; using the default one");
        _fontMap = pango_cairo_font_map_new();
    }
    // The default map may belong to another backend, which cannot take a fontconfig configuration.
    // The configuration is set before createContext() can make a context from the map.
    if (PANGO_IS_FC_FONT_MAP(_fontMap))
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(_fontMap), _config);
    log::debug("fonts: {} font families from {}", families, dir);
}

FontSetup::~FontSetup() {
    if (_fontMap) g_object_unref(_fontMap);
    if (_config) FcConfigDestroy(_config);
}

// Built on the first call and shared from then on; the pointer stays owned here, so callers must
// not destroy it. With metric hinting off, advance widths are not rounded to whole pixels.
const cairo_font_options_t* FontSetup::fontOptions() {
    struct Deleter {
        void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
    };
    static std::unique_ptr<cairo_font_options_t, Deleter> options = [] {
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
        return std::unique_ptr<cairo_font_options_t, Deleter>(o);
    }();
    return options.get();
}

// The caller owns the returned context and releases it with g_object_unref. At 96 dots per inch a
// 12 point font is 12 * 96 / 72 = 16 pixels high. Glyph position rounding is turned off as well,
// since it would snap the unrounded advances to whole pixels again.
PangoContext* FontSetup::createContext() const {
    PangoContext* ctx = pango_font_map_create_context(_fontMap);
    pango_cairo_context_set_font_options(ctx, fontOptions());
    pango_cairo_context_set_resolution(ctx, 96);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
}

// True when each non-empty name in the list is known, so an empty string passes. "Roboto, Foo"
// without a Foo font returns false, and Foo is logged the first time only, whatever its letter
// case later.
bool FontSetup::checkFamily(const std::string& family) {
    // A family may be a comma-separated list, as in a Pango font description.
    bool allKnown = true;
    std::size_t start = 0;
    while (start <= family.size()) {
        std::size_t comma = family.find(',', start);
        std::size_t end = comma == std::string::npos ? family.size() : comma;
        std::string name = family.substr(start, end - start);
        // For a name of blanks only, the search finds nothing and the erase clears the whole
        // string. The next line then gets npos + 1, which is 0, and erases from the start of an
        // empty string.
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        std::string key = lower(name);
        if (!key.empty() && !_known.count(key)) {
            allKnown = false;
            if (_reported.insert(key).second)
                log::debug(
                    "fonts: font family '{}' is not available; fontconfig substitutes Roboto",
                    name);
        }
        // Needed to end the loop: npos + 1 wraps to 0, and the scan would begin again at the first
        // name.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return allKnown;
}

}  // namespace rt::text
