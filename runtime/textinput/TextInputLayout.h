#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "runtime/geom/Geometry.h"
#include "runtime/text/TextLayout.h"
#include "runtime/textinput/TextEditModel.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace rt {

// Where a field's text stands inside its view port, and how it is drawn: Pango layout of the
// model's text (bullets for a password, the composition underlined at the caret), word wrap,
// caret and selection geometry, hit tests, visual line movement, and the scroll offset that
// keeps the caret in view. Coordinates are logical pixels with the view port's top-left corner
// at (0, 0).
//
// Multi-line text is laid out in blocks: one per paragraph, and a long paragraph cut into
// pieces of about BLOCK_BYTES that each start where a wrapped line starts, so they line up
// exactly as one layout would. An edit lays out again only the blocks it touches, until the
// line starts meet the old ones again; drawing walks only the lines that can be seen.
class TextInputLayout {
public:
    explicit TextInputLayout(const TextEditModel& model);
    ~TextInputLayout();
    TextInputLayout(const TextInputLayout&) = delete;
    TextInputLayout& operator=(const TextInputLayout&) = delete;

    static constexpr double GUTTER = TextField::GUTTER;
    static constexpr std::size_t BLOCK_BYTES = 1024;

    void setFormat(const TextFormat& format);
    const TextFormat& format() const { return _format; }
    void setLines(TextInputLines lines);
    void setPassword(bool password);
    void setLocale(const std::string& locale);
    // The view port's size; multi-line text wraps at its width less the gutters.
    void setViewSize(double width, double height);
    double viewWidth() const { return _viewWidth; }
    double viewHeight() const { return _viewHeight; }
    // The model's text or composition changed.
    void textChanged() { _dirty = true; }

    // The caret (or any position) as a thin rectangle in view port coordinates.
    Rect caretRect(std::size_t pos) const;
    // Where the caret is drawn: inside the composition while composing.
    Rect activeCaretRect() const;
    // The model position closest to a view port point.
    std::size_t positionAt(Point p) const;
    // Ends of the visual line holding `pos` (Home and End).
    std::size_t lineStart(std::size_t pos) const;
    std::size_t lineEnd(std::size_t pos) const;
    // The position `lines` visual lines below (negative: above) at horizontal position `x`
    // (view port coordinates); the first or last position when there is no such line.
    std::size_t verticalMove(std::size_t pos, int lines, double x) const;
    // Lines that fit into the view port at once (at least 1).
    int visibleLineCount() const;
    int lineCount() const;
    // Start of each visual line, as model positions (for tests and tools).
    std::vector<std::size_t> lineStarts() const;

    // Size of the laid-out text.
    double contentWidth() const;
    double contentHeight() const;
    double scrollX() const { return _scrollX; }
    double scrollY() const { return _scrollY; }
    // Scrolls so that the rectangle (view port coordinates) is inside the view; returns whether
    // the scroll changed.
    bool scrollToShow(const Rect& r);
    // Scrolls by a distance, kept inside the text; returns whether it changed.
    bool scrollBy(double dx, double dy);
    // Keeps the scroll inside the text after the text or view changed.
    bool clampScroll();

    struct Paint {
        bool selection = true;
        bool caret = false;
        double caretWidth = 1.5;
    };
    // Draws text, selection and caret with the view port's top-left corner at the current
    // origin of `cr`, clipped to the view port.
    void paint(cairo_t* cr, const Paint& what) const;

    // The text as laid out (for tests: bullets for a password, the composition inside).
    const std::string& shownText() const;
    // Characters of the text no font covers, drawn as boxes: 0 exactly when every one has a
    // glyph (a piece laid out past its own end may count one twice).
    int unknownGlyphCount() const;

    struct Stats {
        std::size_t blocks = 0;
        std::size_t blocksLaidOut = 0;  // by the last update
    };
    Stats stats() const;

private:
    // A piece of the shown text laid out on its own. It owns [start, ownEnd] when it ends its
    // paragraph (ownEnd is the line break or the text's end), else [start, ownEnd): ownEnd is
    // where the next piece's first line starts. Its layout holds text up to layoutEnd, beyond
    // ownEnd: the line break, or a last line that is not shown, so that every shown line breaks
    // as it would in one layout of the whole text.
    struct Block {
        std::size_t start = 0;
        std::size_t ownEnd = 0;
        std::size_t layoutEnd = 0;
        bool paragraphEnd = true;
        int lines = 0;      // shown lines
        double height = 0;  // of the shown lines
        double width = 0;   // widest shown line
        double y = 0;       // top in the text
        int firstLine = 0;  // index of its first line in the text
        std::unique_ptr<TextLayout> layout;
        std::size_t next() const { return paragraphEnd ? ownEnd + 1 : ownEnd; }
    };

    void ensure() const;
    void rebuildAll() const;
    void updateBlocks(const std::string& before, std::size_t oldCompStart,
                      std::size_t oldCompEnd) const;
    Block makeBlock(std::size_t start) const;
    // Lays out [start, end): a paragraph's end (its line break, or the text's end) or a cut.
    Block makeBlockTo(std::size_t start, std::size_t end, bool paragraphEnd) const;
    void place() const;
    std::unique_ptr<TextLayout> takeLayout() const;
    std::size_t blockIndex(std::size_t shownPos) const;
    std::size_t blockAtLine(int line) const;
    double lineOffsetX(const Block& b, int localLine) const;
    Rect cursorRect(std::size_t shownPos) const;
    std::size_t toShown(std::size_t modelPos) const;
    std::size_t toModel(std::size_t shownPos) const;
    double originX() const;
    double originY() const { return GUTTER - _scrollY; }
    double maxScrollX() const;
    double maxScrollY() const;
    bool multi() const { return _lines == TextInputLines::Multi; }

    const TextEditModel& _model;
    mutable std::vector<Block> _blocks;
    mutable std::vector<std::unique_ptr<TextLayout>> _spare;
    mutable std::string _shown;
    mutable std::size_t _compStart = 0;  // composition in shown bytes
    mutable std::size_t _compEnd = 0;
    mutable bool _dirty = true;
    mutable bool _styleDirty = true;
    mutable std::size_t _laidOut = 0;
    TextFormat _format;
    TextInputLines _lines = TextInputLines::Single;
    bool _password = false;
    std::string _locale = "en";
    double _viewWidth = 0;
    double _viewHeight = 0;
    double _scrollX = 0;
    double _scrollY = 0;
};

}  // namespace rt
