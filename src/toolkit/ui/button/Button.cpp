/*
 * Turns pointer events into a mouse state and shows it through the renderer chosen in setupStates,
 * which runs as part of wrapping. State changes go through setMouseState, which draws when the
 * state differs, while setEnabled draws each time. A disabled button keeps its mouse state but
 * shows DISABLED.
 */
#include "src/toolkit/ui/button/Button.h"

#include <stdexcept>

#include "runtime/event/InputEvents.h"
#include "src/toolkit/ui/button/ButtonState.h"
#include "src/toolkit/ui/core/StateRenderers.h"

namespace frettle {

namespace {
rt::DisplayObjectPtr requireClip(rt::ClipPtr content) {
    if (!content) throw std::invalid_argument("UIControl content is null");
    return content;
}
}  // namespace

std::shared_ptr<Button> Button::create(rt::ClipPtr content, bool mouseChildren) {
    return makeControl<Button>(std::move(content), mouseChildren);
}

Button::Button(rt::ClipPtr content, bool mouseChildren)
    : UIControl(requireClip(std::move(content))), _mouseChildrenFlag(mouseChildren) {}

void Button::setupStates() {
    auto c = clip();
    // A clip of one frame gets the null renderer, so state changes leave its picture alone.
    if (c && c->totalFrames() > 1)
        setStateRenderer(std::make_unique<LabelledStateRenderer>(c, ButtonState::STATES));
    else
        setStateRenderer(nullptr);
    // Emptied so that the OFF below counts as a change; an equal state would return without
    // drawing.
    _mouseState.clear();
    setMouseState(ButtonState::OFF);
    _over = connect(rt::PointerEvents::ROLL_OVER,
                    [this](rt::Event&) { setMouseState(ButtonState::ON); });
    _out = connect(rt::PointerEvents::ROLL_OUT,
                   [this](rt::Event&) { setMouseState(ButtonState::OFF); });
    setMouseChildren(_mouseChildrenFlag);
    setUseHandCursor(true);
    if (c) {
        if (auto hit = c->getChildByName("hit")) {
            hit->setVisible(false);
            setHitArea(hit);
        }
    }
    // The control starts out disabled, so the OFF set above was drawn as DISABLED; this call draws
    // the real state.
    setEnabled(true);
}

void Button::setEnabled(bool value) {
    _enabled = value;
    setMouseEnabled(value);
    render();
    syncAccessible();
}

rt::Accessible& Button::makeAccessibleButton(std::string name, std::function<void()> press,
                                             rt::AccessibleRole role) {
    auto& record = makeAccessible(role, std::move(name));
    record.addAction(PRESS_ACTION, std::move(press));
    syncAccessible();
    return record;
}

void Button::syncAccessible() {
    if (auto* record = accessible()) record->setEnabled(_enabled);
}

bool Button::highlighted() const { return _mouseState == ButtonState::ON; }

void Button::setHighlighted(bool value) {
    setMouseState(value ? ButtonState::ON : ButtonState::OFF);
}

// Locking keeps the current state as the one to return to, and requests made while locked replace
// it. Locked at ON, a roll-out stores OFF, and unlocking shows OFF. The flag must be cleared
// before setMouseState, or that call would store the state again instead of applying it.
void Button::setMouseStateLocked(bool value) {
    if (value == _mouseStateLocked) return;
    if (value) {
        _unlockedMouseState = _mouseState;
        _mouseStateLocked = true;
    } else {
        _mouseStateLocked = false;
        setMouseState(_unlockedMouseState);
    }
}

void Button::setMouseState(const std::string& state) {
    if (_mouseStateLocked) {
        _unlockedMouseState = state;
        return;
    }
    if (state == _mouseState) return;
    _mouseState = state;
    render();
}

void Button::render() { stateRenderer().render(_enabled ? _mouseState : ButtonState::DISABLED); }

void Button::destroy() {
    _over.disconnect();
    _out.disconnect();
    // The renderer is disposed but not removed, so stateRenderer() still has an object to refer
    // to.
    stateRenderer().dispose();
    clearAccessible();
    UIControl::destroy();
}

}  // namespace frettle
