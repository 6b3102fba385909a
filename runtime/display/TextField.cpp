/*
 * Keeps a text box and its TextLayout in step. Setters ignore a value equal to the current one;
 * otherwise they store it and call changed(), which lays the text out again, lets auto-size adjust
 * the box and then marks the content dirty. Colour alone skips the layout. Measurements are read
 * straight from the last layout, so they are current as soon as a setter returns.
 */
#include "runtime/display/TextField.h"

#include <cmath>

#include "runtime/text/TextLayout.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {
class PlainTextField : public TextField {
public:
    PlainTextField() = default;
};
}  // namespace

std::shared_ptr<TextField> TextField::create(std::string name) {
    auto t = std::make_shared<PlainTextField>();
    t->setName(std::move(name));
    return t;
}

// Lays out the empty text at once, so measurements work before the first setter call.
TextField::TextField() : _layout(std::make_unique<TextLayout>()) {
    _layout->update(_text, _format, _multiline, 0);
}

TextField::~TextField() = default;

void TextField::setText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    changed();
}

void TextField::setFormat(const TextFormat& format) {
    // Compares the whole format, so a change of colour alone made this way does run a new layout,
    // unlike setColor().
    if (format == _format) return;
    _format = format;
    changed();
}

void TextField::setFontFamily(std::string family) {
    if (family == _format.fontFamily) return;
    _format.fontFamily = std::move(family);
    changed();
}

void TextField::setFontSize(double size) {
    if (size == _format.fontSize) return;
    _format.fontSize = size;
    changed();
}

void TextField::setColor(std::uint32_t rgb) {
    if (rgb == _format.color) return;
    _format.color = rgb;
    // Colour only: the layout and box stay.
    invalidate(DirtyContent);
}

void TextField::setWeight(FontWeight w) {
    if (w == _format.weight) return;
    _format.weight = w;
    changed();
}

void TextField::setPosture(FontPosture p) {
    if (p == _format.posture) return;
    _format.posture = p;
    changed();
}

void TextField::setAlign(TextAlign a) {
    if (a == _format.align) return;
    _format.align = a;
    changed();
}

void TextField::setBoxSize(double w, double h) {
    // Rejected before anything is stored, so the old box stays. Zero is allowed.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0) {
        log::debug("text: {} ignores box size {} x {}", describe(), w, h);
        return;
    }
    if (w == _boxWidth && h == _boxHeight) return;
    _boxWidth = w;
    _boxHeight = h;
    changed();
}

void TextField::setMultiline(bool v) {
    if (v == _multiline) return;
    _multiline = v;
    changed();
}

void TextField::setWordWrap(bool v) {
    if (v == _wordWrap) return;
    _wordWrap = v;
    changed();
}

void TextField::setAutoSize(AutoSize a) {
    if (a == _autoSize) return;
    _autoSize = a;
    changed();
}

void TextField::setEllipsis(bool v) {
    if (v == _ellipsis) return;
    _ellipsis = v;
    changed();
}

void TextField::changed() {
    // A wrap width of 0 means no wrapping. A 100-pixel box wraps at 96, after a gutter on each
    // side.
    double wrap = _multiline && _wordWrap ? std::max(0.0, _boxWidth - 2 * GUTTER) : 0;
    // A height limit matters only when the box is fixed; an auto-sized box follows the text, so 0
    // is passed for no limit.
    double fitHeight = _ellipsis && _autoSize == AutoSize::None ? _boxHeight - 2 * GUTTER : 0;
    // A wrapping field needs some width to wrap at; without it the text stays on its lines.
    _layout->update(_text, _format, _multiline, wrap > 0 ? wrap : (_wordWrap && _multiline ? 1 : 0),
                    std::max(0.0, fitHeight));
    // Needs the layout just updated, since the new box comes from its measured size.
    applyAutoSize();
    invalidate(DirtyContent);
}

void TextField::applyAutoSize() {
    if (_autoSize == AutoSize::None) return;
    bool wraps = _multiline && _wordWrap;
    // When wrapping, the width is an input to the layout and is kept; only the height follows the
    // text.
    double newW = wraps ? _boxWidth : _layout->width() + 2 * GUTTER;
    double newH = _layout->height() + 2 * GUTTER;
    // The box edge that stays put, as a shift of the origin along the field's own x axis.
    double shift = 0;
    // With a box 100 wide and text 56 wide, the new width is 60: Center shifts the origin by 20,
    // Right by 40. The old width is needed here, so the box is overwritten afterwards.
    if (_autoSize == AutoSize::Center)
        shift = (_boxWidth - newW) / 2;
    else if (_autoSize == AutoSize::Right)
        shift = _boxWidth - newW;
    _boxWidth = newW;
    _boxHeight = newH;
    if (shift != 0) {
        // The shift is in the field's own units; the matrix's x axis turns it into the parent's.
        // At scale 2 a shift of 20 moves the field by 40, and a rotated field moves along its own
        // baseline.
        Matrix m = localMatrix();
        setPosition(x() + m.a * shift, y() + m.b * shift);
    }
}

double TextField::textWidth() const { return _layout->width(); }

double TextField::textHeight() const { return _layout->height(); }

int TextField::numLines() const { return _layout->lineCount(); }

// The small tolerance absorbs rounding from adding the gutters in applyAutoSize() and subtracting
// them again here.
bool TextField::overflows() const { return _layout->height() > _boxHeight - 2 * GUTTER + 1e-6; }

const TextLayout& TextField::layout() const { return *_layout; }

Rect TextField::contentBounds() const { return {0, 0, _boxWidth, _boxHeight}; }

bool TextField::hitTestContent(Point local, bool) const {
    return contentBounds().contains(local.x, local.y);
}

}  // namespace rt
