/*
 * Turns touches and screen-reader presses on a PIN keypad into calls of one handler. The
 * constructor wraps the key parts as buttons and gives each a record whose action calls the
 * handler directly. Touches go through a single pointer-down listener on the keypad, which walks
 * up from the touched object to a wrapped key.
 */
#include "src/view/settings/PinKeypad.h"

#include <stdexcept>

#include "runtime/display/Clip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"

namespace frettle {

PinKeypad::PinKeypad(rt::DisplayContainerPtr keypad, BackKey backKey, std::string errorContext,
                     Handler onPress)
    : _keypad(std::move(keypad)), _errorContext(std::move(errorContext)),
      _onPress(std::move(onPress)) {
    for (int d = 0; d < 10; ++d) {
        auto clip = _keypad->part<rt::Clip>("btn" + std::to_string(d));
        _numbers[d] = LabelButton::create(clip, clip->part<rt::TextField>("label"));
        _numbers[d]->setText(std::to_string(d));
        describeKey(*_numbers[d], std::to_string(d), {Key::Digit, d});
    }
    _delete = Button::create(_keypad->part<rt::Clip>("btnDelete"));
    describeKey(*_delete, DELETE_NAME, {Key::Delete});
    auto back = _keypad->part<rt::Clip>("btnBack");
    if (backKey == BackKey::Wrapped) {
        _back = Button::create(back);
        describeKey(*_back, BACK_NAME, {Key::Back}).setDescription(BACK_DESCRIPTION);
    } else {
        // Left in place but out of reach: a patch of the keypad's colour lies over it.
        back->setMouseEnabled(false);
        // Both flags are needed: the first stops the key itself from taking touches, the second
        // stops the parts inside it.
        back->setMouseChildren(false);
        rt::Rect r = back->getBounds(_keypad.get());
        auto cover = rt::Shape::create("btnBackCover");
        cover->graphics().beginFill(COVER_COLOUR);
        cover->graphics().drawRect(r.x, r.y, r.width, r.height);
        cover->graphics().endFill();
        // One place above the back key in the child order, so the patch hides that key without
        // rising over parts stacked higher. Its rectangle was measured in the keypad's own
        // coordinates because it becomes the keypad's child.
        _keypad->addChildAt(cover, _keypad->getChildIndex(back.get()) + 1);
        _backCover = cover;
    }
    _down = _keypad->connect(rt::PointerEvents::DOWN, [this](rt::Event& e) { onDown(e); });
}

PinKeypad::~PinKeypad() { release(); }

rt::Accessible& PinKeypad::describeKey(rt::DisplayObject& key, const std::string& name,
                                       Press press) {
    auto& record = key.makeAccessible(rt::AccessibleRole::PushButton, name);
    // The handler is looked up when the action runs, not when it is added, so an action run after
    // release finds it empty and does nothing.
    record.addAction("Press", [this, press] {
        if (_onPress) _onPress(press);
    });
    return record;
}

void PinKeypad::release() {
    // The listener and the handler go first, so tearing down the keys cannot call back into the
    // owner. A second call, as when the destructor follows an explicit release, finds null
    // pointers and passes over them.
    _down.disconnect();
    _onPress = nullptr;
    auto destroy = [](const std::shared_ptr<Button>& control) {
        if (!control) return;
        control->clearAccessible();
        control->removeFromParent();
        control->destroy();
    };
    for (auto& n : _numbers) {
        destroy(n);
        n.reset();
    }
    destroy(_delete);
    destroy(_back);
    _delete.reset();
    _back.reset();
    if (_backCover) _backCover->removeFromParent();
    _backCover.reset();
}

void PinKeypad::onDown(rt::Event& event) {
    auto* target = dynamic_cast<rt::DisplayObject*>(event.target());
    // The target may be a part inside a key, such as its label, hence the climb through the
    // parents. It ends at the keypad, or at once when the target is not a display object.
    for (auto* item = target; item && item != _keypad.get(); item = item->parent()) {
        for (int d = 0; d < 10; ++d)
            if (item == _numbers[d].get()) {
                if (_onPress) _onPress({Key::Digit, d});
                return;
            }
        if (item == _delete.get()) {
            if (_onPress) _onPress({Key::Delete});
            return;
        }
        if (_back && item == _back.get()) {
            if (_onPress) _onPress({Key::Back});
            return;
        }
    }
    // A number key of the asset that no control wraps.
    for (auto* item = target; item && item != _keypad.get(); item = item->parent()) {
        // Only btn0 to btn9 match, by length, prefix and last character. A touch between the keys
        // or on btnBack gets through without an error.
        const std::string& name = item->name();
        if (name.size() == 4 && name.rfind("btn", 0) == 0 && name[3] >= '0' && name[3] <= '9')
            throw std::logic_error(_errorContext +
                                   ".onKeypadMouseDown() could not retrieve num button for target");
    }
}

}  // namespace frettle
