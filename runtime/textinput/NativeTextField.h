#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/display/TextField.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"
#include "runtime/textinput/TextBoundaries.h"
#include "runtime/textinput/TextEditModel.h"
#include "runtime/textinput/TextInputLayout.h"
#include "runtime/textinput/TextInputTypes.h"
#include "runtime/time/Timers.h"

typedef struct _cairo cairo_t;

namespace rt {

class TextInputService;

// The platform's text input field: it floats above all other visual content at its view port
// (a rectangle in screen coordinates), is not part of the display list, and cannot be scaled,
// faded or masked. It takes typing and input-method compositions, shows a blinking caret while
// it has the focus, selects by pointer drag, double click and shift + arrows, copies, cuts and
// pastes through the system clipboard, undoes, moves by words, lines and pages, wraps and
// scrolls. It sends TextInputEvents: "change" for every edit the user makes (never for a
// program's text), focus, keys and the soft keyboard's events.
//
// A field shows once attached to the text input service of the screen's runtime and is gone for
// good once disposed of.
class NativeTextField : public EventDispatcher,
                        public std::enable_shared_from_this<NativeTextField> {
public:
    static std::shared_ptr<NativeTextField> create(TextInputLines lines = TextInputLines::Single);
    ~NativeTextField() override;
    NativeTextField(const NativeTextField&) = delete;
    NativeTextField& operator=(const NativeTextField&) = delete;

    // Onto the screen (the field shows at its view port) and off it for good.
    void attach(TextInputService& service);
    void dispose();
    bool attached() const { return _service != nullptr; }
    bool disposed() const { return _disposed; }

    const Rect& viewPort() const { return _viewPort; }
    // Stage coordinates; a rectangle that is not finite or has a negative side is refused.
    void setViewPort(const Rect& viewPort);
    bool visible() const { return _visible; }
    void setVisible(bool visible);

    const std::string& text() const { return _model.text(); }
    // A program's text: no "change", no rules, no undo; the caret goes to the end.
    void setText(const std::string& text);
    bool multiline() const { return _lines == TextInputLines::Multi; }

    const std::string& fontFamily() const { return _format.fontFamily; }
    void setFontFamily(const std::string& family);
    double fontSize() const { return _format.fontSize; }
    void setFontSize(double size);
    FontWeight fontWeight() const { return _format.weight; }
    void setFontWeight(FontWeight weight);
    FontPosture fontPosture() const { return _format.posture; }
    void setFontPosture(FontPosture posture);
    std::uint32_t color() const { return _format.color; }
    void setColor(std::uint32_t rgb);
    TextAlign textAlign() const { return _format.align; }
    void setTextAlign(TextAlign align);
    const TextFormat& format() const { return _format; }

    // A hint for the soft keyboard only: the field keeps text exactly as typed.
    AutoCapitalize autoCapitalize() const { return _hints.autoCapitalize; }
    void setAutoCapitalize(AutoCapitalize mode);
    bool autoCorrect() const { return _hints.autoCorrect; }
    void setAutoCorrect(bool on);
    bool displayAsPassword() const { return _password; }
    void setDisplayAsPassword(bool on);
    bool editable() const { return _editable; }
    void setEditable(bool on);
    // Characters the user may enter in all; 0: no limit. A program's text is not cut.
    std::size_t maxChars() const { return _rules.maxChars; }
    void setMaxChars(std::size_t chars);
    // See CharacterFilter for the pattern; nullopt accepts everything.
    const std::optional<std::string>& restrict() const { return _rules.restrict.pattern(); }
    void setRestrict(std::optional<std::string> pattern);
    const std::string& locale() const { return _hints.locale; }
    void setLocale(const std::string& locale);
    const std::string& returnKeyLabel() const { return _hints.returnKeyLabel; }
    void setReturnKeyLabel(const std::string& label);
    const std::string& softKeyboardType() const { return _hints.softKeyboardType; }
    void setSoftKeyboardType(const std::string& type);
    TextInputHints hints() const;

    // The selection's ends, counted in characters.
    std::size_t selectionAnchorIndex() const { return _model.charIndex(_model.anchor()); }
    std::size_t selectionActiveIndex() const { return _model.charIndex(_model.active()); }
    void selectRange(std::size_t anchorIndex, std::size_t activeIndex);

    // Takes the keyboard focus (raising a soft keyboard where there is one).
    void assignFocus();
    bool focused() const;

    // Clipboard and history, as the keyboard shortcuts do them. Each returns whether it did
    // anything; cut and paste send "change" like any edit by the user.
    bool copy();
    bool cut();
    bool paste();
    bool undo();
    bool redo();
    void selectAll();

    // Draws the view port's content (text and selection, without the caret) into a picture, with
    // the view port's top-left corner at the picture's origin, one pixel per stage pixel.
    void drawViewPortToBitmapData(BitmapData& target) const;

    // Input routed here by the text input service.
    bool handleKeyDown(int keyCode, KeyMod mods);
    void handleKeyUp(int keyCode, KeyMod mods);
    void handleTextInput(const std::string& utf8);
    void handleComposition(const std::string& utf8, int cursorChars);
    void handlePointerDown(Point stagePoint, PointerKind kind, KeyMod mods, int clickCount);
    void handlePointerMove(Point stagePoint);
    void handlePointerUp(Point stagePoint);
    void handleWheel(double dx, double dy);
    void focusChanged(bool focused);
    void dispatchSoftKeyboard(const std::string& type, SoftKeyboardTrigger trigger);

    // Draws the field at its view port; `cr` is in device pixels.
    void paint(cairo_t* cr, double contentScale) const;
    bool shown() const { return _service && _visible && !_viewPort.isEmpty(); }
    // The caret's rectangle in stage coordinates.
    Rect caretStageRect() const;

    // For tests and tools.
    const TextEditModel& model() const { return _model; }
    const TextInputLayout& layout() const { return _layout; }
    bool caretVisible() const;
    bool blinking() const { return _blinkTimer.pending(); }

    static constexpr std::int64_t BLINK_MS = 530;
    // Blinking stops after this long without input; the caret then stays on.
    static constexpr std::int64_t BLINK_IDLE_MS = 15000;
    static constexpr std::int64_t LONG_PRESS_MS = 500;
    static constexpr double TOUCH_SLOP = 8;

protected:
    explicit NativeTextField(TextInputLines lines);

private:
    enum class Drag { None, Characters, Words, Paragraphs, TouchPending, TouchScroll };

    Point toView(Point stagePoint) const;
    void formatChanged();
    void rulesChanged();
    // After any change of text, selection or composition: rewrap if needed, scroll the caret
    // into view, restart the blink, redraw, tell the platform, and send "change" for user edits.
    void afterEdit(bool textChanged, bool userEdit);
    void moveCaret(std::size_t pos, bool extend);
    void restartBlink();
    bool wantsBlink() const;
    void redraw();
    void redrawCaret();
    bool dispatchKey(const std::string& type, int keyCode, KeyMod mods);
    void selectUnit(Drag unit, std::size_t pos);
    void extendByUnit(std::size_t pos);

    TextInputLines _lines;
    TextEditModel _model;
    TextInputLayout _layout;
    TextEditRules _rules;
    TextFormat _format;
    TextInputHints _hints;
    bool _password = false;
    bool _editable = true;
    bool _visible = true;
    Rect _viewPort;
    TextInputService* _service = nullptr;
    bool _disposed = false;
    bool _focused = false;

    bool _caretOn = true;
    std::int64_t _lastInputMs = 0;
    ScopedTimer _blinkTimer;
    std::optional<double> _desiredX;  // kept over consecutive up/down moves

    Drag _drag = Drag::None;
    textbounds::Range _dragOrigin;  // the word or paragraph a multi-click drag started from
    Point _pressAt;
    Point _lastTouch;
    std::size_t _pressPos = 0;
    ScopedTimer _longPress;
};

using NativeTextFieldPtr = std::shared_ptr<NativeTextField>;

}  // namespace rt
