/*
 * Turns a string and a TextFormat into a configured Pango layout and answers questions about its
 * size. One layout is kept for the object's whole life, and update() rewrites its text, font,
 * spacing, width, height and alignment, so it has to run before the measurements mean anything.
 * The first width() or height() after it measures and caches the extents, while lineCount() and
 * fittingIndex() ask Pango directly. Byte indexes refer to the cleaned text in _shown, which can
 * differ in length from the string passed in.
 */
#include "runtime/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include <glib.h>
#include <pango/pangocairo.h>

#include "runtime/text/FontSetup.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

constexpr double MIN_FONT_SIZE = 0.1;
constexpr double MAX_FONT_SIZE = 4096;

// Pixels to Pango units, kept inside what an int holds.
int pangoUnits(double px) {
    // At 1024 Pango units to the pixel the limit gives 1.024e9 units, below the 2.147e9 that a
    // 32-bit int holds.
    constexpr double LIMIT = 1e6;  // pixels
    return static_cast<int>(std::lround(std::clamp(px, -LIMIT, LIMIT) * PANGO_SCALE));
}

PangoWeight pangoWeight(FontWeight w) {
    switch (w) {
        case FontWeight::Thin:
            return PANGO_WEIGHT_THIN;
        case FontWeight::Light:
            return PANGO_WEIGHT_LIGHT;
        case FontWeight::Normal:
            return PANGO_WEIGHT_NORMAL;
        case FontWeight::Medium:
            return PANGO_WEIGHT_MEDIUM;
        case FontWeight::Bold:
            return PANGO_WEIGHT_BOLD;
    }
    return PANGO_WEIGHT_NORMAL;
}

PangoAlignment pangoAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Center:
            return PANGO_ALIGN_CENTER;
        case TextAlign::Right:
            return PANGO_ALIGN_RIGHT;
        // Justify lands here too: Pango justifies through a separate flag, which update() sets,
        // and a paragraph's last line then stays at the left.
        default:
            return PANGO_ALIGN_LEFT;
    }
}

// What the layout shows: valid UTF-8, one line unless multiline.
std::string displayText(const std::string& text, bool multiline) {
    std::string s;
    // Pango needs valid UTF-8. With an explicit length this test also fails on an embedded zero
    // byte, so such text goes through the replacement path as well.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        s = text;
    } else {
        log::debug("text: invalid UTF-8 in a text field; bad bytes are shown as replacement marks");
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        s = valid;
        g_free(valid);
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // The two Unicode separators, for lines and for paragraphs, take three bytes each and
        // count as line breaks like CR and LF.
        bool lineSep = s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0;
        if (c == '\r' || c == '\n' || lineSep) {
            // CR LF is one break: "a\r\nb" becomes "a\nb" in a multiline text and "a b" in a
            // single line.
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            // Skips two of the separator's three bytes; the loop's own increment passes the third.
            if (lineSep) i += 2;
            out += multiline ? '\n' : ' ';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TextLayout::TextLayout() {
    _context = text::FontSetup::instance().createContext();
    _layout = pango_layout_new(_context);
}

TextLayout::~TextLayout() {
    g_object_unref(_layout);
    g_object_unref(_context);
}

void TextLayout::update(const std::string& text, const TextFormat& format, bool multiline,
                        double wrapWidth, double fitHeight) {
    _shown = displayText(text, multiline);
    _align = format.align;
    // Drops the cached extents, which belong to the previous text and format.
    _measured = false;

    double size = format.fontSize;
    // Written as a negated range so that NaN fails it too. A size of 5000 becomes 4096, while 0,
    // NaN and infinity become 0.1.
    if (!(size >= MIN_FONT_SIZE && size <= MAX_FONT_SIZE)) {
        log::debug("text: font size {} is out of range; using {}", size,
                   std::isfinite(size) && size > MAX_FONT_SIZE ? MAX_FONT_SIZE : MIN_FONT_SIZE);
        size = std::isfinite(size) && size > MAX_FONT_SIZE ? MAX_FONT_SIZE : MIN_FONT_SIZE;
    }
    std::string family = format.fontFamily.empty() ? std::string("Roboto") : format.fontFamily;
    text::FontSetup::instance().checkFamily(family);

    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family.c_str());
    // An absolute size is in pixels, so the context's resolution does not scale it as it would a
    // size in points.
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, pangoWeight(format.weight));
    pango_font_description_set_style(
        desc, format.posture == FontPosture::Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(_layout, desc);
    pango_font_description_free(desc);

    // A new list is set even without letter spacing, because it replaces the one left from the
    // previous update. The layout holds its own reference, so ours is released below.
    PangoAttrList* attrs = pango_attr_list_new();
    if (std::isfinite(format.letterSpacing) && format.letterSpacing != 0)
        pango_attr_list_insert(attrs,
                               pango_attr_letter_spacing_new(pangoUnits(format.letterSpacing)));
    pango_layout_set_attributes(_layout, attrs);
    pango_attr_list_unref(attrs);

    double leading = std::isfinite(format.leading) ? format.leading : 0;
    pango_layout_set_spacing(_layout, pangoUnits(leading));

    _wraps = multiline && wrapWidth > 0 && std::isfinite(wrapWidth);
    if (_wraps) {
        // A tiny positive width can round to 0 units; the floor of 1 keeps it positive.
        pango_layout_set_width(_layout, std::max(1, pangoUnits(wrapWidth)));
        pango_layout_set_wrap(_layout, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(_layout, -1);
    }
    bool fits = _wraps && fitHeight > 0 && std::isfinite(fitHeight);
    // Pango reads a positive height as units and a negative one as a number of lines, and heeds it
    // only when ellipsizing, so height and ellipsize mode change together.
    pango_layout_set_height(_layout, fits ? std::max(1, pangoUnits(fitHeight)) : -1);
    pango_layout_set_ellipsize(_layout, fits ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(_layout, pangoAlign(format.align));
    pango_layout_set_justify(_layout, _wraps && format.align == TextAlign::Justify);
    pango_layout_set_text(_layout, _shown.c_str(), static_cast<int>(_shown.size()));
}

void TextLayout::measure() const {
    if (_measured) return;
    PangoRectangle logical;
    pango_layout_get_extents(_layout, nullptr, &logical);
    // An empty layout still has one line in its font, so the height stays that of a line while the
    // width is forced to 0.
    _width = _shown.empty() ? 0 : double(logical.width) / PANGO_SCALE;
    _height = double(logical.height) / PANGO_SCALE;
    _measured = true;
}

double TextLayout::width() const {
    measure();
    return _width;
}

double TextLayout::height() const {
    measure();
    return _height;
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(_layout); }

int TextLayout::unknownGlyphCount() const { return pango_layout_get_unknown_glyphs_count(_layout); }

double TextLayout::alignOffset(double areaWidth) const {
    if (_wraps) return 0;  // Pango aligns inside the wrap width itself
    // Negative when the text is wider than the area: 120 px of text in 100 px gives -10 centred
    // and -20 at the right, so the overflow falls on the side the alignment implies.
    double free = areaWidth - width();
    switch (_align) {
        case TextAlign::Center:
            return free / 2;
        case TextAlign::Right:
            return free;
        default:
            return 0;
    }
}

std::size_t TextLayout::fittingIndex(double width, double height) const {
    PangoLayoutIter* iter = pango_layout_get_iter(_layout);
    PangoLayoutLine* last = nullptr;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // Lines come from top to bottom, so the first one that sticks out ends the search. With 20
        // px lines and a height of 50 the bottoms are 20, 40 and 60, and the second line is kept.
        if (logical.y + logical.height > pangoUnits(height)) break;
        last = pango_layout_iter_get_line_readonly(iter);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (!last) return 0;
    int index = 0, trailing = 0;
    // Pango returns false when x lies outside the line, which here means that the whole line fits,
    // so the answer is the line's end. Otherwise the index is that of the character under x, and
    // trailing is ignored because that character is the one cut off.
    if (!pango_layout_line_x_to_index(last, std::max(0, pangoUnits(width)), &index, &trailing))
        return std::min(_shown.size(), std::size_t(last->start_index + last->length));
    return std::min(_shown.size(), std::size_t(std::max(0, index)));
}

void TextLayout::draw(cairo_t* cr) const { pango_cairo_show_layout(cr, _layout); }

}  // namespace rt
