/*
 * Lays out and paints a model's text with Pango, in blocks of whole lines, so that an edit lays
 * out again only the blocks near it. Setters mark the layout stale; queries call ensure(), which
 * builds the shown text, renews the blocks through rebuildAll() or updateBlocks() and stacks them
 * with place(). The shown text has the composition spliced in at the caret and, for a password, a
 * bullet per character, so its offsets differ from the model's. toShown() and toModel() translate
 * between the two, and blocks work in shown offsets throughout.
 */
#include "runtime/textinput/TextInputLayout.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include "runtime/textinput/TextBoundaries.h"

namespace rt {

namespace {

constexpr const char* BULLET = "\xE2\x80\xA2";  // U+2022
// Length of BULLET in UTF-8. It turns character counts into shown offsets and back, so it must
// change along with the sign.
constexpr std::size_t BULLET_BYTES = 3;
// Selection: the text colour, faintly.
constexpr double SELECTION_ALPHA = 0.25;
// Layouts kept for reuse when blocks are laid out again.
constexpr std::size_t MAX_SPARE_LAYOUTS = 8;

double px(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }
// The clamp keeps the result within an int: 1e6 pixels times Pango's scale of 1024 is about
// 1.02e9, under the limit of about 2.15e9.
int units(double pixels) {
    constexpr double LIMIT = 1e6;
    return static_cast<int>(std::lround(std::clamp(pixels, -LIMIT, LIMIT) * PANGO_SCALE));
}

std::size_t utf8Length(const char* s, std::size_t bytes) {
    return static_cast<std::size_t>(g_utf8_strlen(s, static_cast<gssize>(bytes)));
}

// Takes the colour as 0xRRGGBB: 0xFF8000 gives red 1, green 128/255 and blue 0.
void setSourceRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

// Advances a byte offset by `trailing` characters, not past `limit`.
std::size_t afterTrailing(const std::string& s, std::size_t index, int trailing,
                          std::size_t limit) {
    // Pango reports a hit as the start of a cluster plus the number of characters to pass. For a
    // hit on the right half of "e" with a combining accent that number is 2, which lands behind
    // the accent.
    for (; trailing > 0 && index < limit; --trailing)
        index = static_cast<std::size_t>(g_utf8_next_char(s.c_str() + index) - s.c_str());
    return std::min(index, limit);
}

}  // namespace

TextInputLayout::TextInputLayout(const TextEditModel& model) : _model(model) {}

TextInputLayout::~TextInputLayout() = default;

// An unchanged value returns early, here and in the setters below, because _styleDirty makes the
// next ensure() lay out the whole text again.
void TextInputLayout::setFormat(const TextFormat& format) {
    if (format == _format) return;
    _format = format;
    _styleDirty = true;
}

void TextInputLayout::setLines(TextInputLines lines) {
    if (lines == _lines) return;
    _lines = lines;
    _styleDirty = true;
}

void TextInputLayout::setPassword(bool password) {
    if (password == _password) return;
    _password = password;
    _styleDirty = true;
}

void TextInputLayout::setLocale(const std::string& locale) {
    if (locale == _locale) return;
    _locale = locale;
    _styleDirty = true;
}

// A size that is negative or not finite becomes 0. Height, and the width of a single-line field,
// affect only scrolling and alignment, so the blocks stay.
void TextInputLayout::setViewSize(double width, double height) {
    width = std::isfinite(width) ? std::max(0.0, width) : 0;
    height = std::isfinite(height) ? std::max(0.0, height) : 0;
    if (width == _viewWidth && height == _viewHeight) return;
    if (width != _viewWidth && multi()) _styleDirty = true;  // rewrap
    _viewWidth = width;
    _viewHeight = height;
    // Needs the new size in place, since the scroll limits are computed from it. It also asks for
    // the content size, so a stale layout is brought up to date here.
    clampScroll();
}

std::unique_ptr<TextLayout> TextInputLayout::takeLayout() const {
    if (_spare.empty()) return std::make_unique<TextLayout>();
    auto l = std::move(_spare.back());
    _spare.pop_back();
    return l;
}

// Lays out the shown bytes from `start` to `end` and works out how many of the resulting lines the
// block owns. When the piece was cut inside a paragraph, its last line is laid out but not owned,
// because the text after the cut could change where that line ends. The next block starts with
// that line. With `lines` 0 the caller must not use the block, but can take its layout back.
TextInputLayout::Block TextInputLayout::makeBlockTo(std::size_t start, std::size_t end,
                                                    bool paragraphEnd) const {
    Block b;
    b.start = start;
    b.paragraphEnd = paragraphEnd;
    // A paragraph is laid out with its line break, which Pango lets decide how the last line
    // ends (a space before it may wrap); the empty line after the break is not shown.
    bool withBreak = paragraphEnd && end < _shown.size() && _shown[end] == '\n';
    std::size_t layoutEnd = withBreak ? end + 1 : end;
    b.layoutEnd = layoutEnd;
    b.layout = takeLayout();
    // At least one pixel, so that a view narrower than its margins still gives a real wrap width.
    // A single-line field passes 0.
    double wrap = multi() ? std::max(1.0, _viewWidth - 2 * GUTTER) : 0;
    b.layout->update(_shown.substr(start, layoutEnd - start), _format, multi(), wrap);
    ++_laidOut;
    PangoLayout* layout = b.layout->pangoLayout();
    PangoContext* context = pango_layout_get_context(layout);
    PangoLanguage* language = pango_language_from_string(_locale.empty() ? "en" : _locale.c_str());
    // Comparing pointers is enough, as Pango hands out one pointer per language tag. The layout
    // has to be told of a context change, or it would keep lines made for the old language.
    if (pango_context_get_language(context) != language) {
        pango_context_set_language(context, language);
        pango_layout_context_changed(layout);
    }
    // The part of the composition that falls into this block; it may be empty or run on into the
    // next one.
    std::size_t cs = std::max(_compStart, start), ce = std::min(_compEnd, layoutEnd);
    if (ce > cs) {
        PangoAttrList* base = pango_layout_get_attributes(layout);
        // The list belongs to the layout, so the underline goes into a copy. Its indices count
        // from the start of the block, not of the shown text.
        PangoAttrList* attrs = base ? pango_attr_list_copy(base) : pango_attr_list_new();
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = static_cast<guint>(cs - start);
        underline->end_index = static_cast<guint>(ce - start);
        pango_attr_list_insert(attrs, underline);
        pango_layout_set_attributes(layout, attrs);
        pango_attr_list_unref(attrs);
    }

    int n = pango_layout_get_line_count(layout);
    if (paragraphEnd) {
        b.ownEnd = end;
        // For "ab\n" Pango makes two lines, "ab" and an empty one, and the block owns just the
        // first.
        b.lines = withBreak ? n - 1 : n;
    } else {
        // `ownEnd` is not set here, so the block's end must not be read.
        if (n < 2) return b;  // no line start inside: the caller takes a longer piece
        b.ownEnd = start + static_cast<std::size_t>(
                               pango_layout_get_line_readonly(layout, n - 1)->start_index);
        b.lines = n - 1;
    }
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int i = 0;
    double bottom = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        if (i == b.lines) {
            // With a hidden line the height reaches to that line's top, so the next block
            // continues exactly where the layout would have.
            bottom = px(logical.y);
            break;
        }
        b.width = std::max(b.width, px(logical.width));
        bottom = px(logical.y + logical.height);
        ++i;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    b.height = bottom;
    return b;
}

// A block stays within one paragraph. A long paragraph is cut into pieces of about BLOCK_BYTES,
// and one that fits is taken whole with its break.
TextInputLayout::Block TextInputLayout::makeBlock(std::size_t start) const {
    std::size_t size = _shown.size();
    if (!multi()) return makeBlockTo(start, size, true);
    std::size_t paragraphEnd = _shown.find('\n', start);
    if (paragraphEnd == std::string::npos) paragraphEnd = size;
    std::size_t span = BLOCK_BYTES;
    while (true) {
        if (start + span >= paragraphEnd) return makeBlockTo(start, paragraphEnd, true);
        std::size_t cut = textbounds::snapToCharacter(_shown, start + span);
        if (cut > start) {
            Block b = makeBlockTo(start, cut, false);
            if (b.lines > 0) return b;
            _spare.push_back(std::move(b.layout));
        }
        // One line longer than the piece: take a longer one.
        span *= 2;
    }
}

void TextInputLayout::rebuildAll() const {
    for (auto& b : _blocks)
        if (b.layout) _spare.push_back(std::move(b.layout));
    _blocks.clear();
    std::size_t pos = 0;
    // Runs at least once, so an empty text still gets a block with a line for the caret. For
    // "ab\n" the first block ends at 2 of 3 bytes, so another, empty one follows for the line
    // after the break.
    while (true) {
        Block b = makeBlock(pos);
        bool last = b.paragraphEnd && b.ownEnd >= _shown.size();
        pos = b.next();
        _blocks.push_back(std::move(b));
        if (last) break;
    }
}

// Finds the changed stretch by comparing the old and new shown text from both ends, keeps the
// blocks before it, and lays out from there until a new line starts where an old one did. The old
// blocks after that point are moved over with their offsets shifted. It needs at least one old
// block, which is why ensure() calls rebuildAll() when there are none.
void TextInputLayout::updateBlocks(const std::string& before, std::size_t oldCompStart,
                                   std::size_t oldCompEnd) const {
    const std::string& after = _shown;
    std::size_t oldLen = before.size(), newLen = after.size();
    std::size_t common = std::min(oldLen, newLen);
    std::size_t p = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(common),
                      after.begin())
            .first -
        before.begin());
    // Limited to what the prefix left over, so the two ends cannot overlap. From "aa" to "aaa" the
    // prefix takes 2 and the suffix 0, which makes the change an insertion at 2.
    std::size_t q = 0;
    while (q < common - p && before[oldLen - 1 - q] == after[newLen - 1 - q]) ++q;
    bool compMoved = oldCompStart != _compStart || oldCompEnd != _compEnd;
    if (p == oldLen && p == newLen && !compMoved) return;
    if (compMoved) {
        // The underline moves with the composition: its old and new places are laid out again.
        if (oldCompEnd > oldCompStart) {
            p = std::min(p, oldCompStart);
            q = std::min(q, oldLen - oldCompEnd);
        }
        if (_compEnd > _compStart) {
            p = std::min(p, _compStart);
            q = std::min(q, newLen - _compEnd);
        }
    }
    // Signed, because the text may have become shorter.
    auto delta = static_cast<std::ptrdiff_t>(newLen) - static_cast<std::ptrdiff_t>(oldLen);
    std::size_t oldChangedEnd = oldLen - q, newChangedEnd = newLen - q;

    std::vector<Block> old = std::move(_blocks);
    _blocks.clear();
    auto firstAfter = std::upper_bound(old.begin(), old.end(), p,
                                       [](std::size_t v, const Block& b) { return v < b.start; });
    // The last block that starts at or before the change.
    std::size_t k =
        firstAfter == old.begin() ? 0 : static_cast<std::size_t>(firstAfter - old.begin()) - 1;
    // A piece whose hidden last line reaches into the change may now end its lines elsewhere.
    while (k > 0 && !old[k - 1].paragraphEnd && p < old[k - 1].layoutEnd) --k;
    // These lie wholly before the change, so offsets and layouts hold without a shift.
    for (std::size_t i = 0; i < k; ++i) _blocks.push_back(std::move(old[i]));

    // Layouts can be reused as they are, since their indices count from the block's own start.
    // place() later renews `y` and `firstLine`.
    auto shiftedFrom = [&](std::size_t j) {
        for (std::size_t i = j; i < old.size(); ++i) {
            Block& b = old[i];
            b.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b.start) + delta);
            b.ownEnd = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b.ownEnd) + delta);
            b.layoutEnd =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b.layoutEnd) + delta);
            _blocks.push_back(std::move(b));
        }
    };

    std::size_t pos = old[k].start;
    std::size_t j = k;
    while (true) {
        if (pos >= newChangedEnd) {
            // Past the change the text is the old one: once a line starts where an old one did,
            // the old pieces hold from there on.
            std::size_t op = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos) - delta);
            while (j + 1 < old.size() && old[j + 1].start <= op) ++j;
            Block& candidate = old[j];
            if (candidate.start == op && op >= oldChangedEnd) {
                shiftedFrom(j);
                break;
            }
            bool lineStart = false;
            if (candidate.start < op && op < candidate.ownEnd && candidate.layout) {
                PangoLayout* l = candidate.layout->pangoLayout();
                for (int i = 1; i < candidate.lines && !lineStart; ++i)
                    lineStart =
                        candidate.start + static_cast<std::size_t>(
                                              pango_layout_get_line_readonly(l, i)->start_index) ==
                        op;
            }
            if (lineStart) {
                // The rest of that old piece, as a piece of its own; a short rest takes the
                // next old piece along, so pieces do not dwindle edit by edit.
                std::size_t upTo = j;
                if (candidate.ownEnd - op < BLOCK_BYTES / 4 && !candidate.paragraphEnd &&
                    j + 1 < old.size())
                    upTo = j + 1;
                const Block& last = old[upTo];
                // A cut piece is laid out as far as before, hidden line included, so that its last
                // owned line can break in the same place.
                std::size_t oldEnd = last.paragraphEnd ? last.ownEnd : last.layoutEnd;
                auto end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldEnd) + delta);
                Block tail = makeBlockTo(pos, end, last.paragraphEnd);
                // The tail fits only if it ends where the old piece ended, because the next old
                // block starts right there. A paragraph's end meets this by itself.
                bool joins = tail.lines > 0 &&
                             (last.paragraphEnd ||
                              tail.ownEnd == static_cast<std::size_t>(
                                                 static_cast<std::ptrdiff_t>(last.ownEnd) + delta));
                if (joins) {
                    bool atEnd = tail.paragraphEnd && tail.ownEnd >= newLen;
                    _blocks.push_back(std::move(tail));
                    if (!atEnd) shiftedFrom(upTo + 1);
                    break;
                }
                // The tail did not meet the old blocks, so its layout is put back and an ordinary
                // block is made from the same position.
                if (tail.layout) _spare.push_back(std::move(tail.layout));
            }
        }
        Block b = makeBlock(pos);
        bool last = b.paragraphEnd && b.ownEnd >= newLen;
        pos = b.next();
        _blocks.push_back(std::move(b));
        if (last) break;
    }
    // Blocks moved to _blocks have given up their layout, so what is left here belongs to replaced
    // pieces.
    for (auto& b : old)
        if (b.layout && _spare.size() < MAX_SPARE_LAYOUTS) _spare.push_back(std::move(b.layout));
}

// Runs over the whole list after a change, as one block's new height moves those below it. This is
// plain addition without Pango, so it stays cheap in a long text.
void TextInputLayout::place() const {
    double y = 0;
    int line = 0;
    for (auto& b : _blocks) {
        b.y = y;
        b.firstLine = line;
        y += b.height;
        line += b.lines;
    }
}

// Does nothing while both flags are clear. They are cleared only after the blocks are built, so
// nothing called during the build may call ensure() again.
void TextInputLayout::ensure() const {
    if (!_dirty && !_styleDirty) return;
    std::string before = std::move(_shown);
    std::size_t oldCompStart = _compStart, oldCompEnd = _compEnd;

    const std::string& text = _model.text();
    const std::string& comp = _model.composition();
    // Without a composition the split is at the end of the text, which makes the composition range
    // empty and the last part too.
    std::size_t at = _model.composing() ? _model.active() : text.size();
    auto shown = [this](const char* s, std::size_t bytes) {
        // For a password there is one bullet per code point, so an accented letter made of two
        // code points shows two.
        if (!_password) return std::string(s, bytes);
        std::string out;
        std::size_t n = utf8Length(s, bytes);
        out.reserve(n * BULLET_BYTES);
        for (std::size_t i = 0; i < n; ++i) out += BULLET;
        return out;
    };
    _shown = shown(text.data(), at);
    _compStart = _shown.size();
    _shown += shown(comp.data(), comp.size());
    _compEnd = _shown.size();
    _shown += shown(text.data() + at, text.size() - at);

    _laidOut = 0;
    if (_styleDirty || _blocks.empty())
        rebuildAll();
    else
        updateBlocks(before, oldCompStart, oldCompEnd);
    _dirty = false;
    _styleDirty = false;
    place();
}

const std::string& TextInputLayout::shownText() const {
    ensure();
    return _shown;
}

int TextInputLayout::unknownGlyphCount() const {
    ensure();
    int unknown = 0;
    for (const auto& b : _blocks)
        if (b.layout) unknown += b.layout->unknownGlyphCount();
    return unknown;
}

// The second number counts the layouts made by the last refresh, rejected pieces included, not
// since the start.
TextInputLayout::Stats TextInputLayout::stats() const {
    ensure();
    return {_blocks.size(), _laidOut};
}

// With "abcd", the caret at 2 and "xy" being composed, the shown text is "abxycd": position 2
// stays 2 and 3 becomes 5. For a password, the position after a two-byte "é" becomes 3, the length
// of one bullet.
std::size_t TextInputLayout::toShown(std::size_t modelPos) const {
    ensure();
    const std::string& text = _model.text();
    modelPos = std::min(modelPos, text.size());
    std::size_t at = _model.composing() ? _model.active() : text.size();
    std::size_t compBytes = _compEnd - _compStart;
    if (!_password) return modelPos <= at ? modelPos : modelPos + compBytes;
    std::size_t bytes = utf8Length(text.data(), modelPos) * BULLET_BYTES;
    return modelPos <= at ? bytes : bytes + compBytes;
}

std::size_t TextInputLayout::toModel(std::size_t shownPos) const {
    ensure();
    std::size_t at = _model.composing() ? _model.active() : _model.text().size();
    std::size_t compBytes = _compEnd - _compStart;
    // Positions inside the composition have no place in the model, so they map to the caret. Its
    // two edges also come out as the caret through the lines below.
    if (shownPos > _compStart && shownPos < _compEnd) return at;
    if (shownPos >= _compEnd && compBytes > 0) shownPos -= compBytes;
    if (!_password) return std::min(shownPos, _model.text().size());
    return _model.byteOffset(shownPos / BULLET_BYTES);
}

// A position on the border of two blocks belongs to the later one, where its line is owned. The
// search relies on blocks sorted by start and a layout that is up to date.
std::size_t TextInputLayout::blockIndex(std::size_t shownPos) const {
    auto it = std::upper_bound(_blocks.begin(), _blocks.end(), shownPos,
                               [](std::size_t v, const Block& b) { return v < b.start; });
    return it == _blocks.begin() ? 0 : static_cast<std::size_t>(it - _blocks.begin()) - 1;
}

std::size_t TextInputLayout::blockAtLine(int line) const {
    auto it = std::upper_bound(_blocks.begin(), _blocks.end(), line,
                               [](int v, const Block& b) { return v < b.firstLine; });
    return it == _blocks.begin() ? 0 : static_cast<std::size_t>(it - _blocks.begin()) - 1;
}

// Pango gives line extents in layout coordinates through an iterator alone, so this walks to the
// line, at a cost that grows with `localLine`.
double TextInputLayout::lineOffsetX(const Block& b, int localLine) const {
    PangoLayoutIter* it = pango_layout_get_iter(b.layout->pangoLayout());
    for (int i = 0; i < localLine; ++i) pango_layout_iter_next_line(it);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    pango_layout_iter_free(it);
    return px(logical.x);
}

// The view x at which layout x 0 is drawn. A single-line block has no wrap width to be aligned in,
// so its alignment offset is added here.
double TextInputLayout::originX() const {
    ensure();
    if (multi() || _blocks.empty()) return GUTTER - _scrollX;
    return GUTTER + _blocks.front().layout->alignOffset(_viewWidth - 2 * GUTTER) - _scrollX;
}

double TextInputLayout::contentWidth() const {
    ensure();
    double w = 0;
    for (const auto& b : _blocks) w = std::max(w, b.width);
    return w;
}

double TextInputLayout::contentHeight() const {
    ensure();
    return _blocks.empty() ? 0 : _blocks.back().y + _blocks.back().height;
}

int TextInputLayout::lineCount() const {
    ensure();
    return _blocks.empty() ? 0 : _blocks.back().firstLine + _blocks.back().lines;
}

std::vector<std::size_t> TextInputLayout::lineStarts() const {
    ensure();
    std::vector<std::size_t> out;
    for (const auto& b : _blocks) {
        PangoLayout* l = b.layout->pangoLayout();
        // Owned lines only; the hidden last line of a cut piece is listed by the next block.
        for (int i = 0; i < b.lines; ++i)
            out.push_back(toModel(
                b.start +
                static_cast<std::size_t>(pango_layout_get_line_readonly(l, i)->start_index)));
    }
    return out;
}

// Gives x within the layout and y within the content, with no scroll or margin; callers add
// originX() and originY(). It does not call ensure(), so they must do that first.
Rect TextInputLayout::cursorRect(std::size_t shownPos) const {
    const Block& b = _blocks[blockIndex(shownPos)];
    // Both sides are limited so that the unsigned difference cannot wrap around.
    std::size_t local = std::min(shownPos, b.layoutEnd) - std::min(shownPos, b.start);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(b.layout->pangoLayout(), static_cast<int>(local), &strong, nullptr);
    return {px(strong.x), px(strong.y) + b.y, 0, px(strong.height)};
}

Rect TextInputLayout::caretRect(std::size_t pos) const {
    ensure();
    Rect r = cursorRect(toShown(pos));
    return {r.x + originX(), r.y + originY(), 1, r.height};
}

Rect TextInputLayout::activeCaretRect() const {
    ensure();
    if (!_model.composing()) return caretRect(_model.active());
    // Inside the composition, where the input method's own cursor is.
    const std::string& comp = _model.composition();
    // The input method's cursor is a byte offset into the real composition, so for a password it
    // is recounted in bullets.
    std::size_t inComp = _password
                             ? utf8Length(comp.data(), _model.compositionCursor()) * BULLET_BYTES
                             : _model.compositionCursor();
    Rect r = cursorRect(_compStart + inComp);
    return {r.x + originX(), r.y + originY(), 1, r.height};
}

// Takes a point in view coordinates. A point above the text falls to the first block, and one
// below it to the last.
std::size_t TextInputLayout::positionAt(Point p) const {
    ensure();
    double cx = p.x - originX(), cy = p.y - originY();
    auto it = std::upper_bound(_blocks.begin(), _blocks.end(), cy,
                               [](double v, const Block& b) { return v < b.y; });
    const Block& b = it == _blocks.begin() ? _blocks.front() : *(it - 1);
    double localY = cy - b.y;
    // Never into the hidden line at the end of a piece or a paragraph.
    if (&b != &_blocks.back()) localY = std::min(localY, b.height - 0.01);
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(b.layout->pangoLayout(), units(cx), units(localY), &index, &trailing);
    std::size_t shown =
        afterTrailing(_shown, b.start + static_cast<std::size_t>(index), trailing, b.layoutEnd);
    return toModel(std::clamp(shown, b.start, b.ownEnd));
}

std::size_t TextInputLayout::lineStart(std::size_t pos) const {
    ensure();
    std::size_t shown = toShown(pos);
    const Block& b = _blocks[blockIndex(shown)];
    int line = 0, x = 0;
    pango_layout_index_to_line_x(b.layout->pangoLayout(), static_cast<int>(shown - b.start), FALSE,
                                 &line, &x);
    // The line is looked up in the block that owns the position, so its start can be translated
    // directly.
    PangoLayoutLine* l = pango_layout_get_line_readonly(b.layout->pangoLayout(), line);
    return toModel(b.start + (l ? static_cast<std::size_t>(l->start_index) : 0));
}

std::size_t TextInputLayout::lineEnd(std::size_t pos) const {
    ensure();
    std::size_t shown = toShown(pos);
    const Block& b = _blocks[blockIndex(shown)];
    PangoLayout* layout = b.layout->pangoLayout();
    int line = 0, x = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(shown - b.start), FALSE, &line, &x);
    PangoLayoutLine* l = pango_layout_get_line_readonly(layout, line);
    if (!l) return _model.text().size();
    std::size_t lineBegin = b.start + static_cast<std::size_t>(l->start_index);
    std::size_t end = lineBegin + static_cast<std::size_t>(l->length);
    // At the last owned line of a cut piece this finds the hidden line, so a wrapped line is
    // recognised there too.
    PangoLayoutLine* next = pango_layout_get_line_readonly(layout, line + 1);
    if (next && !next->is_paragraph_start && end > lineBegin) {
        // A wrapped line: a caret after its last space would stand on the next line.
        const char* s = _shown.c_str();
        // For "one two" wrapped after the space, the first line ends at 4; stepping back over the
        // space gives 3, where the caret still shows on that line.
        const char* before = g_utf8_find_prev_char(s, s + end);
        if (before && g_unichar_isspace(g_utf8_get_char(before)))
            end = static_cast<std::size_t>(before - s);
    }
    return toModel(end);
}

// Moves by `lines`, negative for up, and lands as near as possible to `x`, a view coordinate. A
// caller that passes the same `x` for a run of moves keeps the caret in its column across short
// lines.
std::size_t TextInputLayout::verticalMove(std::size_t pos, int lines, double x) const {
    ensure();
    std::size_t shown = toShown(pos);
    const Block& from = _blocks[blockIndex(shown)];
    int line = 0, lx = 0;
    pango_layout_index_to_line_x(from.layout->pangoLayout(), static_cast<int>(shown - from.start),
                                 FALSE, &line, &lx);
    // Line numbers run through the whole text, so the move can cross into another block. Above the
    // first line the result is the text's start, below the last its end.
    int target = from.firstLine + line + lines;
    if (target < 0) return 0;
    if (target >= lineCount()) return _model.text().size();
    const Block& b = _blocks[blockAtLine(target)];
    int local = target - b.firstLine;
    PangoLayoutLine* l = pango_layout_get_line_readonly(b.layout->pangoLayout(), local);
    int index = 0, trailing = 0;
    // Pango counts this x from the line's own left edge, so the origin and the line's alignment
    // offset are both taken off.
    pango_layout_line_x_to_index(l, units(x - originX() - lineOffsetX(b, local)), &index,
                                 &trailing);
    std::size_t lineBegin = b.start + static_cast<std::size_t>(l->start_index);
    std::size_t limit = lineBegin + static_cast<std::size_t>(l->length);
    std::size_t at =
        afterTrailing(_shown, b.start + static_cast<std::size_t>(index), trailing, limit);
    return toModel(std::clamp(at, b.start, b.ownEnd));
}

int TextInputLayout::visibleLineCount() const {
    ensure();
    double line = cursorRect(0).height;
    // Takes the first line's height for the rest and falls back to the font size when there is
    // none. The result is at least 1, so paging moves even in a very low view.
    if (!(line > 0)) line = _format.fontSize;
    return std::max(1, static_cast<int>((_viewHeight - 2 * GUTTER) / line));
}

double TextInputLayout::maxScrollX() const {
    if (multi()) return 0;
    // Room for the caret after the last character.
    return std::max(0.0, contentWidth() + 2 - (_viewWidth - 2 * GUTTER));
}

double TextInputLayout::maxScrollY() const {
    if (!multi()) return 0;
    return std::max(0.0, contentHeight() - (_viewHeight - 2 * GUTTER));
}

// Both limits are at least 0, as std::clamp needs a lower bound that is not above the upper one.
// Call this after a change that may shrink the content or grow the view.
bool TextInputLayout::clampScroll() {
    double x = std::clamp(_scrollX, 0.0, maxScrollX());
    double y = std::clamp(_scrollY, 0.0, maxScrollY());
    bool changed = x != _scrollX || y != _scrollY;
    _scrollX = x;
    _scrollY = y;
    return changed;
}

bool TextInputLayout::scrollBy(double dx, double dy) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
    double oldX = _scrollX, oldY = _scrollY;
    _scrollX += dx;
    _scrollY += dy;
    clampScroll();
    // Compared with the old values, not taken from clampScroll(), which reports whether it had to
    // correct something. A push against the limit is corrected but moves nothing, and so returns
    // false.
    return _scrollX != oldX || _scrollY != oldY;
}

// `r` is in view coordinates under the present scroll, as caretRect() returns it. Scrolling is by
// the least amount: with the right edge at 195 and the rectangle ending at 210, _scrollX grows by
// 15.
bool TextInputLayout::scrollToShow(const Rect& r) {
    double oldX = _scrollX, oldY = _scrollY;
    double left = GUTTER, right = _viewWidth - GUTTER;
    double top = GUTTER, bottom = _viewHeight - GUTTER;
    if (!multi()) {
        if (r.x < left)
            _scrollX -= left - r.x;
        else if (r.right() > right)
            _scrollX += r.right() - right;
    } else {
        if (r.y < top)
            _scrollY -= top - r.y;
        else if (r.bottom() > bottom)
            _scrollY += std::min(r.bottom() - bottom, r.y - top);
    }
    clampScroll();
    return _scrollX != oldX || _scrollY != oldY;
}

// Draws the selection, the text and the caret in that order, so the selection lies under the
// letters. Coordinates are the view's, and the cairo state is restored at the end.
void TextInputLayout::paint(cairo_t* cr, const Paint& what) const {
    ensure();
    if (_viewWidth <= 0 || _viewHeight <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, _viewWidth, _viewHeight);
    cairo_clip(cr);
    double ox = originX(), oy = originY();

    std::size_t selStart = 0, selEnd = 0;
    if (what.selection && _model.hasSelection()) {
        selStart = toShown(_model.selectionStart());
        selEnd = toShown(_model.selectionEnd());
    }
    // -oy is the content height at the view's top edge, so the search skips the blocks that end
    // above it.
    auto firstVisible =
        std::upper_bound(_blocks.begin(), _blocks.end(), -oy,
                         [](double v, const Block& b) { return v < b.y + b.height; });
    for (auto bit = firstVisible; bit != _blocks.end(); ++bit) {
        const Block& b = *bit;
        double blockTop = oy + b.y;
        if (blockTop > _viewHeight) break;
        PangoLayoutIter* it = pango_layout_get_iter(b.layout->pangoLayout());
        // Stops before a hidden line, which the next block draws. The iterator advances in the
        // loop header, so `continue` moves it along too.
        for (int i = 0; i < b.lines; ++i, pango_layout_iter_next_line(it)) {
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            double top = blockTop + px(logical.y), bottom = top + px(logical.height);
            if (bottom < 0) continue;
            if (top > _viewHeight) break;
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            std::size_t lineStartIdx = b.start + static_cast<std::size_t>(line->start_index);
            std::size_t lineEndIdx = lineStartIdx + static_cast<std::size_t>(line->length);
            if (selEnd > selStart && selStart <= lineEndIdx && selEnd >= lineStartIdx) {
                int* ranges = nullptr;
                int n = 0;
                // One selection can give several ranges on a line that mixes writing directions.
                // They are in layout coordinates, so the line's own offset is not added, and the
                // array has to be freed.
                pango_layout_line_get_x_ranges(
                    line, static_cast<int>(std::max(selStart, lineStartIdx) - b.start),
                    static_cast<int>(std::min(selEnd, lineEndIdx) - b.start), &ranges, &n);
                setSourceRgb(cr, _format.color, SELECTION_ALPHA);
                for (int r = 0; r < n; ++r) {
                    double x0 = ox + px(ranges[2 * r]), x1 = ox + px(ranges[2 * r + 1]);
                    cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
                }
                // A selection that runs on past a line break shows the break as a little space.
                if (selEnd > lineEndIdx && n > 0 && lineEndIdx < _shown.size() &&
                    _shown[lineEndIdx] == '\n')
                    cairo_rectangle(cr, ox + px(ranges[2 * n - 1]), top, _format.fontSize / 4,
                                    bottom - top);
                // One fill for the whole line, so the faint colour does not add up where
                // rectangles meet.
                cairo_fill(cr);
                g_free(ranges);
            }
            setSourceRgb(cr, _format.color, 1.0);
            // Pango draws a line from its left edge on the baseline, so here the line's alignment
            // offset is needed.
            cairo_move_to(cr, ox + px(logical.x),
                          blockTop + px(pango_layout_iter_get_baseline(it)));
            pango_cairo_show_layout_line(cr, line);
        }
        pango_layout_iter_free(it);
    }

    if (what.caret) {
        Rect c = activeCaretRect();
        setSourceRgb(cr, _format.color, 1.0);
        double w = what.caretWidth;
        // Kept inside the view port at the left edge, so a caret at x 0 shows whole.
        double x = std::max(0.0, c.x - w / 2);
        cairo_rectangle(cr, x, c.y, w, c.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace rt
