#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"

namespace rt {

enum class FontWeight { Thin = 100, Light = 300, Normal = 400, Medium = 500, Bold = 700 };
enum class FontPosture { Normal, Italic };
enum class TextAlign { Left, Center, Right, Justify };
// How the field's box follows its text: None keeps width and height; Left grows to the right
// from a fixed left edge; Center grows both ways around a fixed centre; Right grows to the left.
enum class AutoSize { None, Left, Center, Right };

struct TextFormat {
    std::string fontFamily = "Roboto";
    double fontSize = 30;  // pixels in the field's own space
    std::uint32_t color = 0x1F2A37;
    FontWeight weight = FontWeight::Normal;
    FontPosture posture = FontPosture::Normal;
    TextAlign align = TextAlign::Left;
    double leading = 0;        // extra pixels between lines
    double letterSpacing = 0;  // extra pixels between characters
    bool operator==(const TextFormat&) const = default;
};

class TextLayout;

// A text box laid out with Pango. Measurements are available without drawing. A field with
// multiline false shows one line (newlines render as spaces); wordWrap wraps at the box width.
class TextField : public DisplayObject {
public:
    static std::shared_ptr<TextField> create(std::string name = {});
    ~TextField() override;

    const std::string& text() const { return _text; }
    void setText(std::string text);
    const TextFormat& format() const { return _format; }
    void setFormat(const TextFormat& format);
    void setFontFamily(std::string family);
    void setFontSize(double size);
    void setColor(std::uint32_t rgb);
    void setWeight(FontWeight w);
    void setPosture(FontPosture p);
    void setAlign(TextAlign a);

    // The box, in the field's own space (before scaling). Text is drawn inside a 2-pixel gutter.
    double boxWidth() const { return _boxWidth; }
    double boxHeight() const { return _boxHeight; }
    void setBoxSize(double w, double h);
    bool multiline() const { return _multiline; }
    void setMultiline(bool v);
    bool wordWrap() const { return _wordWrap; }
    void setWordWrap(bool v);
    // A wrapping text taller than its box ends with "…" on the last line that fits, instead of
    // being cut at the box's edge.
    bool ellipsis() const { return _ellipsis; }
    void setEllipsis(bool v);
    AutoSize autoSize() const { return _autoSize; }
    void setAutoSize(AutoSize a);

    // Measured size of the laid-out text in pixels of the field's own space.
    double textWidth() const;
    double textHeight() const;
    int numLines() const;
    // Whether the laid-out text is taller than the box (some lines cannot be seen).
    bool overflows() const;

    // The layout, for the renderer (never null).
    const TextLayout& layout() const;

    Rect contentBounds() const override;
    bool hitTestContent(Point local, bool shapeFlag) const override;

    static constexpr double GUTTER = 2;

protected:
    TextField();

private:
    void changed();
    void applyAutoSize();
    std::string _text;
    TextFormat _format;
    double _boxWidth = 100;
    double _boxHeight = 100;
    bool _multiline = false;
    bool _wordWrap = false;
    bool _ellipsis = false;
    AutoSize _autoSize = AutoSize::None;
    mutable std::unique_ptr<TextLayout> _layout;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace rt
