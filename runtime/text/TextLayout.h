#pragma once

#include <cstddef>
#include <string>

#include "runtime/display/TextField.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _cairo cairo_t;

namespace rt {

// A Pango layout with the app's font set-up. Measures without drawing; the renderer draws it
// with draw(). Sizes are pixels in the owner's space.
class TextLayout {
public:
    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // `wrapWidth` <= 0 means no wrapping (lines end only at newlines). A wrapping text with a
    // `fitHeight` above 0 keeps the lines that fit in it, the last ending in "…".
    void update(const std::string& text, const TextFormat& format, bool multiline, double wrapWidth,
                double fitHeight = 0);

    const std::string& shownText() const { return _shown; }
    double width() const;
    double height() const;
    int lineCount() const;

    // Horizontal offset of the text inside an area `areaWidth` wide, for the alignment (a layout
    // without wrapping is only as wide as its widest line).
    double alignOffset(double areaWidth) const;

    // Byte index in shownText() of the first character that does not fit: on the last line whose
    // bottom lies within `height`, the first character reaching past `width` from the line's left
    // edge (the line's end when none does). 0 when not even the first line fits.
    std::size_t fittingIndex(double width, double height) const;

    // Draws the text with its top-left corner at the current point, in the source colour set on
    // `cr`.
    void draw(cairo_t* cr) const;

    PangoLayout* pangoLayout() const { return _layout; }
    // Characters no font covers, drawn as boxes.
    int unknownGlyphCount() const;

private:
    void measure() const;
    PangoContext* _context = nullptr;
    PangoLayout* _layout = nullptr;
    std::string _shown;
    TextAlign _align = TextAlign::Left;
    bool _wraps = false;
    mutable bool _measured = false;
    mutable double _width = 0, _height = 0;
};

}  // namespace rt
