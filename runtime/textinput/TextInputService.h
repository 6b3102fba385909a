#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/geom/Geometry.h"
#include "runtime/render/Renderer.h"
#include "runtime/textinput/ITextInputPlatform.h"
#include "runtime/textinput/TextInputTypes.h"

namespace rt {

class Clock;
class NativeTextField;
class ScriptedTextPlatform;
class Stage;
class Timers;

// The runtime's side of the native text fields: which fields are on the screen (drawn above
// the display list, the last attached on top), which one has the keyboard focus, where the
// soft keyboard is, and the route by which hosts hand over keys, typed text, compositions and
// presses that land on a field. Without a host's platform it uses an in-memory clipboard and
// no soft keyboard.
class TextInputService : public IScreenOverlay {
public:
    TextInputService(Stage& stage, Timers& timers, const Clock& clock);
    ~TextInputService() override;
    TextInputService(const TextInputService&) = delete;
    TextInputService& operator=(const TextInputService&) = delete;

    Stage& stage() const { return _stage; }
    Timers& timers() const { return _timers; }
    const Clock& clock() const { return _clock; }

    // The host's platform; nullptr goes back to the in-memory one. It must outlive its use.
    void setPlatform(ITextInputPlatform* platform);
    ITextInputPlatform& platform() const { return *_platform; }

    // Fields on the screen, bottom first.
    std::vector<std::shared_ptr<NativeTextField>> fields() const;

    std::shared_ptr<NativeTextField> focusedField() const { return _focused.lock(); }
    // The topmost shown field whose view port holds the stage point, if any.
    std::shared_ptr<NativeTextField> fieldUnder(Point p) const { return fieldAt(p); }
    // Gives a field the focus (nullptr: the stage, so no field has it).
    void setFocus(const std::shared_ptr<NativeTextField>& field);
    void clearFocus() { setFocus(nullptr); }

    // Where the soft keyboard covers the screen, in stage coordinates: empty while a soft
    // keyboard is down; with no soft keyboard at all, a zero-height rectangle at the bottom of
    // the screen.
    Rect softKeyboardRect() const;
    bool softKeyboardUp() const { return _keyboardUp; }

    // Reports from a platform with a soft keyboard.
    void softKeyboardActivating(const Rect& target);
    void softKeyboardMoved(const Rect& rect);
    void softKeyboardActivated(const Rect& rect);
    // A user-triggered deactivation also takes the focus from the field.
    void softKeyboardDeactivated(SoftKeyboardTrigger trigger);

    // A field is on its way (its screen is opening): text typed meanwhile, with Backspace and
    // Enter, is kept in order and handed to the next field that takes the focus, so a quick
    // typist's first words are not lost. Ends at that focus, at cancelTypeAhead(), or after
    // TYPE_AHEAD_MS. Only without a soft keyboard: a phone's keyboard rises with the field.
    void holdTypingForNextField(const TextInputHints& hints = {});
    void cancelTypeAhead();
    bool holdingTyping() const { return _holding; }
    static constexpr std::int64_t TYPE_AHEAD_MS = 5000;

    // Input from hosts. Each returns true when a field took it, so the stage must not see it.
    bool keyDown(int keyCode, KeyMod mods);
    bool keyUp(int keyCode, KeyMod mods);
    bool textInput(const std::string& utf8);
    // The input method's composition; `cursor` counts characters into it. Empty text ends it.
    bool composition(const std::string& utf8, int cursor);
    bool pointerDown(Point stagePoint, PointerKind kind, KeyMod mods = KeyMod::None);
    bool pointerMove(Point stagePoint);
    bool pointerUp(Point stagePoint);
    bool pointerCaptured() const { return !_pointerField.expired(); }
    // A wheel turn (or a two-finger scroll) over a field scrolls it; positive dy scrolls down.
    bool wheel(Point stagePoint, double dx, double dy);

    // Presses closer together than this (time and distance) count as a double or triple click.
    static constexpr std::int64_t MULTI_CLICK_MS = 400;
    static constexpr double MULTI_CLICK_DISTANCE = 6;

    // A field's rectangle (stage coordinates) must be drawn again.
    void damage(const Rect& stageRect);
    void paintOverlay(cairo_t* cr, double contentScale) const override;

    // Called by fields.
    void attach(const std::shared_ptr<NativeTextField>& field);
    void detach(NativeTextField* field);
    // The focused field's caret moved or it began or stopped wanting text.
    void focusedFieldChanged(NativeTextField* field);

private:
    std::shared_ptr<NativeTextField> fieldAt(Point p) const;
    void startInputFor(NativeTextField* field);
    void stopInput();
    void dispatchKeyboardEvent(const std::string& type, SoftKeyboardTrigger trigger);
    void handOverTypeAhead(const std::shared_ptr<NativeTextField>& field);

    Stage& _stage;
    Timers& _timers;
    const Clock& _clock;
    std::unique_ptr<ScriptedTextPlatform> _ownPlatform;
    ITextInputPlatform* _platform;
    std::vector<std::weak_ptr<NativeTextField>> _fields;
    std::weak_ptr<NativeTextField> _focused;
    std::weak_ptr<NativeTextField> _pointerField;
    std::weak_ptr<NativeTextField> _keyboardOwner;
    bool _inputStarted = false;
    bool _quiet = false;  // no keyboard events while the platform is being changed
    TextInputHints _startedHints;
    Rect _keyboardRect;
    bool _keyboardUp = false;
    std::set<int> _consumedKeys;
    struct Typed {
        std::string text;  // or a key, when empty
        int keyCode = 0;
        KeyMod mods = KeyMod::None;
    };
    bool _holding = false;
    std::vector<Typed> _typeAhead;
    std::uint64_t _typeAheadTimer = 0;
    // Multi-click detection.
    std::weak_ptr<NativeTextField> _lastClickField;
    std::int64_t _lastClickMs = -1;
    Point _lastClickAt;
    int _clickCount = 0;
};

}  // namespace rt
