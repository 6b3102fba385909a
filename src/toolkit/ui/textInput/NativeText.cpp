/*
 * Keeps a native text field in step with a display object that draws the border around it. The
 * field is attached when the wrapper reaches the stage and disposed when it leaves. The layout
 * setters end in render, which measures a line, derives the height, hands the field a new view
 * port and redraws the border. Freezing replaces the field with a bitmap of that view port. After
 * release, attaching, rendering and freezing return at once.
 */
#include "src/toolkit/ui/textInput/NativeText.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"

namespace frettle {

namespace {

// Event types whose listeners are kept on the native field. The entries are pointers to the
// runtime's strings, so a lookup must compare the texts, not the addresses.
const std::array<const std::string*, 8> FORWARDED = {
    &rt::TextInputEvents::CHANGE,
    &rt::TextInputEvents::FOCUS_IN,
    &rt::TextInputEvents::FOCUS_OUT,
    &rt::TextInputEvents::KEY_DOWN,
    &rt::TextInputEvents::KEY_UP,
    &rt::TextInputEvents::SOFT_KEYBOARD_ACTIVATE,
    &rt::TextInputEvents::SOFT_KEYBOARD_ACTIVATING,
    &rt::TextInputEvents::SOFT_KEYBOARD_DEACTIVATE,
};

// Largest width taken, far beyond any screen.
constexpr double MAX_WIDTH = 1e6;

}  // namespace

std::shared_ptr<NativeText> NativeText::create(unsigned numberOfLines) {
    struct Made : NativeText {
        explicit Made(unsigned n) : NativeText(n) {}
    };
    auto made = std::make_shared<Made>(numberOfLines);
    made->start();
    return made;
}

NativeText::NativeText(unsigned numberOfLines) : _numberOfLines(numberOfLines) {
    if (_numberOfLines == 0) {
        rt::log::debug("NativeText: a field of 0 lines is made 1 line high");
        _numberOfLines = 1;
    }
    _nativeField = rt::NativeTextField::create(_numberOfLines > 1 ? rt::TextInputLines::Multi
                                                                  : rt::TextInputLines::Single);
    forwardListeners(_nativeField.get(), &NativeText::forwardsToNativeField);
}

void NativeText::start() {
    _addedToStage =
        connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event&) { onAddedToStage(); });
    _removedFromStage = connect(rt::DisplayEvents::REMOVED_FROM_STAGE,
                                [this](rt::Event&) { onRemovedFromStage(); });
}

NativeText::~NativeText() { release(); }

void NativeText::onAddedToStage() {
    if (_released) return;
    // The field is attached to the current runtime's text input, so the stage it sits on must be
    // that runtime's own.
    if (!rt::Runtime::hasCurrent() || &rt::Runtime::current().stage() != stage()) {
        rt::log::debug(
            "NativeText: placed on a stage without a current runtime; the field stays hidden");
        return;
    }
    _nativeField->attach(rt::Runtime::current().textInput());
    render();
}

void NativeText::onRemovedFromStage() {
    // A native field is not reused once it has left the screen.
    _nativeField->dispose();
}

// The view port is computed from x() and y(), so after a move the field needs a new one.
void NativeText::onTransformChanged() { render(); }

void NativeText::setWidth(double w) {
    // NaN and infinity must be stopped before the cast to unsigned, which is undefined for them,
    // and the cap keeps large values within its range. A width of 120.9 becomes 120.
    if (!std::isfinite(w) || w < 0) {
        rt::log::debug("NativeText: width {} refused", w);
        return;
    }
    _width = static_cast<unsigned>(std::floor(std::min(w, MAX_WIDTH)));
    render();
}

void NativeText::setBorderThickness(unsigned thickness) {
    _borderThickness = thickness;
    render();
}

void NativeText::setBorderColor(std::uint32_t rgb) {
    // Keeps the low 24 bits: 0xFF3366CC becomes 0x3366CC.
    _borderColor = rgb & 0xFFFFFF;
    render();
}

void NativeText::setBorderCornerSize(unsigned size) {
    _borderCornerSize = size;
    render();
}

void NativeText::setFontSize(double size) {
    _nativeField->setFontSize(size);
    render();
}

void NativeText::onVisibilityChanged() {
    // While frozen the picture stands in for the field.
    _nativeField->setVisible(visible() && !frozen());
}

// Measures a sample text in a temporary TextField that takes on the native field's font, and keeps
// the result until render clears it. A weight other than bold counts as normal, and a posture
// other than italic likewise.
double NativeText::lineHeight() {
    if (!_lineMetrics) {
        auto probe = rt::TextField::create();
        rt::TextFormat format;
        format.fontFamily = _nativeField->fontFamily();
        format.fontSize = _nativeField->fontSize();
        format.weight = _nativeField->fontWeight() == rt::FontWeight::Bold ? rt::FontWeight::Bold
                                                                           : rt::FontWeight::Normal;
        format.posture = _nativeField->fontPosture() == rt::FontPosture::Italic
                             ? rt::FontPosture::Italic
                             : rt::FontPosture::Normal;
        probe->setFormat(format);
        probe->setText("QQQ");
        _lineMetrics = rt::firstLineMetrics(*probe);
    }
    return _lineMetrics->height();
}

void NativeText::render() {
    if (!onStage() || _released) return;
    // The font may have changed since the last measurement. Cleared once here, the metrics are
    // measured again for the box and reused for the view port.
    _lineMetrics.reset();
    double h = lineHeight();
    // The lines, the border on both sides and 4 more units: a line height of 20, 2 lines and a
    // border of 3 give 40 + 6 + 4 = 50.
    double box = h * _numberOfLines + 2.0 * _borderThickness + 4;
    _height = static_cast<unsigned>(std::floor(std::max(0.0, box)));
    _nativeField->setViewPort(getViewPortRectangle());
    drawBorder(graphics());
}

// Takes the graphics as a parameter so that getSnapShot can draw the same border on a shape of its
// own. Clearing comes before the thickness test, so setting the thickness to 0 removes an earlier
// border together with its fill.
void NativeText::drawBorder(rt::Graphics& g) const {
    g.clear();
    if (_borderThickness == 0) return;
    double b = _borderThickness;
    g.lineStyle(b, _borderColor);
    g.beginFill(_bgColor);
    g.drawRoundRect(0, 0, _width - b, _height, _borderCornerSize, _borderCornerSize);
    g.endFill();
}

// The field's area inside the border, offset by x() and y(). What the line height has beyond the
// font size is counted twice: with a line of 20, size 16, 2 lines, width 200 and border 2, the
// height is (20 + 4) * 2 = 48 and the width 200 - 5 = 195. Results below zero become 0, as with a
// border too thick for the width.
rt::Rect NativeText::getViewPortRectangle() {
    double b = _borderThickness;
    double h = lineHeight();
    double size = _nativeField->fontSize();
    double width = std::round(_width - 2.5 * b);
    double height = std::round((h + (h - size)) * _numberOfLines);
    return {std::round(x() + b), std::round(y() + b), std::max(0.0, width), std::max(0.0, height)};
}

rt::BitmapDataPtr NativeText::getSnapShot() {
    rt::Rect vp = getViewPortRectangle();
    int w = static_cast<int>(std::floor(vp.width));
    int h = static_cast<int>(std::floor(vp.height));
    constexpr std::uint32_t CLEAR_WHITE = 0x00FFFFFF;
    rt::BitmapDataPtr picture;
    if (_borderThickness > 0 && w > 0 && h > 0) {
        // The border and its fill go first, so the text stays readable over the background.
        auto border = rt::Shape::create();
        drawBorder(border->graphics());
        // The border is drawn from the wrapper's origin, but the picture starts at the view port's
        // corner, so the border is shifted back: at whole coordinates and thickness 2, by -2 on
        // both axes.
        picture = rt::snapshot(*border, rt::Matrix::translation(x() - vp.x, y() - vp.y), w, h,
                               CLEAR_WHITE);
    } else {
        picture = rt::BitmapData::create(w, h, CLEAR_WHITE);
    }
    if (picture) _nativeField->drawViewPortToBitmapData(*picture);
    return picture;
}

// Freezing again takes a new picture; the old bitmap is removed first, so they don't pile up as
// children. The field is hidden last, after its text has been drawn into the picture.
void NativeText::freeze() {
    if (_released) return;
    if (_snapshot && _snapshot->parent() == this) removeChild(_snapshot.get());
    _snapshot.reset();
    _snapshotData.reset();
    _snapshotData = getSnapShot();
    rt::Rect vp = getViewPortRectangle();
    _snapshot = rt::Bitmap::create(_snapshotData, "snapshot");
    // The view port includes x() and y(), but the bitmap is a child and moves with the wrapper, so
    // they are taken off again.
    _snapshot->setPosition(vp.x - x(), vp.y - y());
    addChild(_snapshot);
    _nativeField->setVisible(false);
}

void NativeText::unfreeze() {
    if (!frozen()) return;
    removeChild(_snapshot.get());
    // Goes back to the wrapper's own visibility, so a wrapper hidden while frozen keeps its field
    // hidden. The bitmap is merely detached above; freeze or release lets go of it.
    _nativeField->setVisible(visible());
}

// Does its work once, whether called directly or by the destructor. The flag is set first, so a
// render set off by a later step returns early.
void NativeText::release() {
    if (_released) return;
    _released = true;
    _addedToStage.disconnect();
    _removedFromStage.disconnect();
    if (_snapshot && _snapshot->parent() == this) removeChild(_snapshot.get());
    _snapshot.reset();
    _snapshotData.reset();
    _nativeField->setVisible(false);
    _nativeField->dispose();
    // Listeners registered through the wrapper live on the field; none may run from now on.
    _nativeField->removeAllListeners();
}

bool NativeText::forwardsToNativeField(const std::string& type) {
    return std::any_of(FORWARDED.begin(), FORWARDED.end(),
                       [&](const std::string* t) { return *t == type; });
}

// Joins the box of the last render with the children's bounds, so the bitmap of a frozen field
// counts too.
rt::Rect NativeText::contentBounds() const {
    rt::Rect box{0, 0, double(_width), double(_height)};
    return box.united(rt::DisplayContainer::contentBounds());
}

}  // namespace frettle
