/*
 * Holds what one display item tells assistive technology and runs the actions it offers. Setters
 * end in changed(), which counts the change and passes the news to the owner; those for simple
 * values first return early when nothing differs.
 */
#include "runtime/display/Accessible.h"

#include "runtime/display/DisplayObject.h"

namespace rt {

namespace {
// A role missing from the list counts as a control and takes the focus.
bool focusableByDefault(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame:
        case AccessibleRole::List:
        case AccessibleRole::Label:
            return false;
        default:
            return true;
    }
}
}  // namespace

Accessible::Accessible(DisplayObject& owner, AccessibleRole role, std::string name)
    : _owner(owner), _role(role), _name(std::move(name)), _focusable(focusableByDefault(role)) {}

// Leaves the focusable flag alone: a Label turned into a PushButton still needs setFocusable(true)
// to become a Tab stop.
void Accessible::setRole(AccessibleRole role) {
    if (role == _role) return;
    _role = role;
    changed();
}

void Accessible::setName(std::string name) {
    if (name == _name) return;
    _name = std::move(name);
    changed();
}

void Accessible::setDescription(std::string description) {
    if (description == _description) return;
    _description = std::move(description);
    changed();
}

void Accessible::setChecked(std::optional<bool> checked) {
    if (checked == _checked) return;
    _checked = checked;
    changed();
}

void Accessible::setEnabled(bool enabled) {
    if (enabled == _enabled) return;
    _enabled = enabled;
    changed();
}

void Accessible::setFocusable(bool focusable) {
    if (focusable == _focusable) return;
    _focusable = focusable;
    changed();
}

// Callbacks cannot be compared, so each call counts as a change, even with the same actions.
void Accessible::setActions(std::vector<AccessibleAction> actions) {
    _actions = std::move(actions);
    changed();
}

void Accessible::addAction(std::string name, std::function<void()> perform) {
    _actions.push_back({std::move(name), std::move(perform)});
    changed();
}

bool Accessible::perform(const std::string& name) const {
    if (!_enabled) return false;
    for (const auto& action : _actions) {
        // An entry with an empty callback is passed over, so a later one of the same name can
        // still run.
        if (action.name != name || !action.perform) continue;
        // The action may release this record (a screen closing): run a copy.
        auto run = action.perform;
        run();
        return true;
    }
    return false;
}

bool Accessible::performDefault() const {
    if (!_enabled || _actions.empty() || !_actions.front().perform) return false;
    // Copied for the same reason as in perform(): the callback may destroy this record and its
    // action list.
    auto run = _actions.front().perform;
    run();
    return true;
}

void Accessible::setRange(std::optional<AccessibleRange> range) {
    _range = std::move(range);
    changed();
}

void Accessible::setText(std::optional<AccessibleText> text) {
    _text = std::move(text);
    changed();
}

void Accessible::changed() {
    ++_version;
    _owner.noteAccessibilityChanged();
}

}  // namespace rt
