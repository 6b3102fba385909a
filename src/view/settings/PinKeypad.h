#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/button/SelectableButton.h"

namespace frettle {

// The PIN keypad the settings screen and the lock screen share: ten number keys btn0 … btn9
// wrapped as LabelButtons labelled "0" … "9", the delete key btnDelete and the back key btnBack.
// One listener on the whole keypad tells which key a press landed on; each key's record presses
// it the same way.
class PinKeypad {
public:
    enum class Key { Digit, Delete, Back };
    struct Press {
        Key key = Key::Digit;
        int digit = -1;
    };
    using Handler = std::function<void(const Press&)>;
    enum class BackKey { Wrapped, PaintedOver };

    // `errorContext` names the screen in the error thrown for a key part that is not one of the
    // wrapped keys.
    PinKeypad(rt::DisplayContainerPtr keypad, BackKey backKey, std::string errorContext,
              Handler onPress);
    ~PinKeypad();
    PinKeypad(const PinKeypad&) = delete;
    PinKeypad& operator=(const PinKeypad&) = delete;

    // Drops the listener and destroys the controls; nothing is heard afterwards.
    void release();

    const rt::DisplayContainerPtr& keypad() const { return _keypad; }
    const std::shared_ptr<LabelButton>& numberKey(int digit) const { return _numbers.at(digit); }
    const std::shared_ptr<Button>& deleteKey() const { return _delete; }
    // None when painted over.
    const std::shared_ptr<Button>& backKey() const { return _back; }
    // The solid patch over an unwrapped back key; none when it is wrapped.
    const rt::DisplayObjectPtr& backKeyCover() const { return _backCover; }

    static constexpr std::uint32_t COVER_COLOUR = 0xFFF05F;
    // The keys' names for a screen reader; the digits are named by themselves.
    static inline const std::string DELETE_NAME = "Delete";
    static inline const std::string BACK_NAME = "Back";
    static inline const std::string BACK_DESCRIPTION = "Leaves the PIN keypad";

private:
    void onDown(rt::Event& event);
    // A push button whose press does what a touch on the key does.
    rt::Accessible& describeKey(rt::DisplayObject& key, const std::string& name, Press press);

    rt::DisplayContainerPtr _keypad;
    std::string _errorContext;
    Handler _onPress;
    std::array<std::shared_ptr<LabelButton>, 10> _numbers;
    std::shared_ptr<Button> _delete;
    std::shared_ptr<Button> _back;
    rt::DisplayObjectPtr _backCover;
    rt::Connection _down;
};

}  // namespace frettle
