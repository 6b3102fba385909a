#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/textinput/LineMetrics.h"
#include "runtime/textinput/NativeTextField.h"

namespace frettle {

// Makes a native text field behave like an ordinary visual item. The field itself floats above
// everything at a rectangle in screen coordinates and cannot be scaled, faded or animated; this
// container keeps that rectangle (the view port) in step with its own position, width and font,
// draws an optional border, and can swap the live field for a still picture of it ("freeze")
// while something is drawn over it or animated with it, and back ("unfreeze").
//
// The wrapper's position is taken to be in screen coordinates: its parent is expected at the
// screen's origin, unscaled, as a screen's root is. The field follows the wrapper's place and
// visibility however they are set (through this type, a plain display item, a constraint or a
// tween), and listeners for the field's own events (change, focus, keys, soft keyboard) go to
// the field by whichever of the wrapper's methods they are added.
class NativeText : public rt::DisplayContainer {
public:
    static std::shared_ptr<NativeText> create(unsigned numberOfLines = 1);
    ~NativeText() override;

    unsigned numberOfLines() const { return _numberOfLines; }

    // Moving (by any setter) or sizing renders: the view port follows.
    // The width set by the owner, a whole number of pixels; not a scale.
    unsigned width() const { return _width; }
    void setWidth(double w) override;
    // The computed height of the field's box; it cannot be set.
    unsigned height() const { return _height; }
    void setHeight(double) override {}

    unsigned borderThickness() const { return _borderThickness; }
    void setBorderThickness(unsigned thickness);
    std::uint32_t borderColor() const { return _borderColor; }
    void setBorderColor(std::uint32_t rgb);
    unsigned borderCornerSize() const { return _borderCornerSize; }
    void setBorderCornerSize(unsigned size);
    std::uint32_t backgroundColor() const { return _bgColor; }

    // Passed straight to the native field.
    rt::AutoCapitalize autoCapitalize() const { return _nativeField->autoCapitalize(); }
    void setAutoCapitalize(rt::AutoCapitalize mode) { _nativeField->setAutoCapitalize(mode); }
    bool autoCorrect() const { return _nativeField->autoCorrect(); }
    void setAutoCorrect(bool on) { _nativeField->setAutoCorrect(on); }
    std::uint32_t color() const { return _nativeField->color(); }
    void setColor(std::uint32_t rgb) { _nativeField->setColor(rgb); }
    bool displayAsPassword() const { return _nativeField->displayAsPassword(); }
    void setDisplayAsPassword(bool on) { _nativeField->setDisplayAsPassword(on); }
    bool editable() const { return _nativeField->editable(); }
    void setEditable(bool on) { _nativeField->setEditable(on); }
    const std::string& fontFamily() const { return _nativeField->fontFamily(); }
    void setFontFamily(const std::string& family) { _nativeField->setFontFamily(family); }
    rt::FontPosture fontPosture() const { return _nativeField->fontPosture(); }
    void setFontPosture(rt::FontPosture posture) { _nativeField->setFontPosture(posture); }
    rt::FontWeight fontWeight() const { return _nativeField->fontWeight(); }
    void setFontWeight(rt::FontWeight weight) { _nativeField->setFontWeight(weight); }
    const std::string& locale() const { return _nativeField->locale(); }
    void setLocale(const std::string& locale) { _nativeField->setLocale(locale); }
    std::size_t maxChars() const { return _nativeField->maxChars(); }
    void setMaxChars(std::size_t chars) { _nativeField->setMaxChars(chars); }
    const std::optional<std::string>& restrict() const { return _nativeField->restrict(); }
    void setRestrict(std::optional<std::string> pattern) {
        _nativeField->setRestrict(std::move(pattern));
    }
    const std::string& returnKeyLabel() const { return _nativeField->returnKeyLabel(); }
    void setReturnKeyLabel(const std::string& label) { _nativeField->setReturnKeyLabel(label); }
    const std::string& softKeyboardType() const { return _nativeField->softKeyboardType(); }
    void setSoftKeyboardType(const std::string& type) { _nativeField->setSoftKeyboardType(type); }
    rt::TextAlign textAlign() const { return _nativeField->textAlign(); }
    void setTextAlign(rt::TextAlign align) { _nativeField->setTextAlign(align); }
    const std::string& text() const { return _nativeField->text(); }
    void setText(const std::string& text) { _nativeField->setText(text); }
    bool multiline() const { return _nativeField->multiline(); }
    std::size_t selectionActiveIndex() const { return _nativeField->selectionActiveIndex(); }
    std::size_t selectionAnchorIndex() const { return _nativeField->selectionAnchorIndex(); }
    // Passed on, then renders.
    double fontSize() const { return _nativeField->fontSize(); }
    void setFontSize(double size);

    void assignFocus() { _nativeField->assignFocus(); }
    void selectRange(std::size_t anchorIndex, std::size_t activeIndex) {
        _nativeField->selectRange(anchorIndex, activeIndex);
    }
    // The field itself, for owners that set its view port directly.
    const rt::NativeTextFieldPtr& nativeField() const { return _nativeField; }

    // The rectangle the native field occupies, in screen coordinates.
    rt::Rect getViewPortRectangle();
    // A picture of the field's current content, the size of its view port.
    rt::BitmapDataPtr getSnapShot();
    void freeze();
    void unfreeze();
    bool frozen() const { return _snapshot && _snapshot->parent() == this; }
    // The picture shown while frozen (kept until the next freeze or release).
    const rt::BitmapPtr& snapshotBitmap() const { return _snapshot; }

    // Ascent plus descent of a "QQQ" line in the field's font.
    double lineHeight();

    void release();
    bool released() const { return _released; }

    // Listeners for these event types are kept by the native field.
    static bool forwardsToNativeField(const std::string& type);

    rt::Rect contentBounds() const override;

protected:
    explicit NativeText(unsigned numberOfLines);
    void onTransformChanged() override;
    // Setting `visible` sets the native field's visibility too.
    void onVisibilityChanged() override;

private:
    void start();
    void onAddedToStage();
    void onRemovedFromStage();
    void render();
    void drawBorder(rt::Graphics& g) const;

    unsigned _numberOfLines;
    rt::NativeTextFieldPtr _nativeField;
    unsigned _width = 0;
    unsigned _height = 0;
    unsigned _borderThickness = 0;
    std::uint32_t _borderColor = 0x000000;
    unsigned _borderCornerSize = 0;
    std::uint32_t _bgColor = 0xFFFFFF;
    std::optional<rt::LineMetrics> _lineMetrics;
    rt::BitmapPtr _snapshot;
    rt::BitmapDataPtr _snapshotData;
    rt::Connection _addedToStage;
    rt::Connection _removedFromStage;
    bool _released = false;
};

using NativeTextPtr = std::shared_ptr<NativeText>;

}  // namespace frettle
