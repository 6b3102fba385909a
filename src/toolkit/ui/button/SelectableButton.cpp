/*
 * Adds selection and a text label to Button by overriding its hooks for drawing and for the
 * accessibility record. The setters store the new value first and then call the hooks, which read
 * it back.
 */
#include "src/toolkit/ui/button/SelectableButton.h"

#include "src/toolkit/ui/button/ButtonState.h"

namespace frettle {

std::shared_ptr<SelectableButton> SelectableButton::create(rt::ClipPtr content,
                                                           bool mouseChildren) {
    return makeControl<SelectableButton>(std::move(content), mouseChildren);
}

void SelectableButton::setSelected(bool value) {
    _selected = value;
    render();
    syncAccessible();
}

// A toggle says whether it is on; a dot of a page indicator whether its page shows.
void SelectableButton::syncAccessible() {
    Button::syncAccessible();
    if (auto* record = accessible()) record->setChecked(_selected);
}

// Disabled wins over selection, so a disabled selected button looks like any disabled one.
// Otherwise a selected button shows "onSelected" when its mouse state is "on" and "offSelected" in
// other cases, and an unselected one shows the mouse state itself.
void SelectableButton::render() {
    if (!_enabled) {
        stateRenderer().render(ButtonState::DISABLED);
    } else if (_selected) {
        stateRenderer().render(_mouseState == ButtonState::ON ? ButtonState::ON_SELECTED
                                                              : ButtonState::OFF_SELECTED);
    } else {
        stateRenderer().render(_mouseState);
    }
}

std::shared_ptr<LabelButton> LabelButton::create(rt::ClipPtr content, rt::TextFieldPtr textField,
                                                 bool mouseChildren) {
    return makeControl<LabelButton>(std::move(content), std::move(textField), mouseChildren);
}

void LabelButton::setText(const std::string& text) {
    if (!_textField) return;
    _textField->setText(text);
    syncAccessible();
}

// The record reads what the label shows ("Skip", then "Go").
void LabelButton::syncAccessible() {
    Button::syncAccessible();
    // makeAccessibleButton also ends in this call, so with a field present the name given there is
    // replaced by the label's text at once.
    if (auto* record = accessible(); record && _textField) record->setName(_textField->text());
}

}  // namespace frettle
