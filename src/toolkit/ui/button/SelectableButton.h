/*
 * Two independent extensions of Button: one holds a selected flag that changes the state drawn,
 * the other reads and writes a text field handed in by the caller. Both are made through create,
 * since wrapping needs an object that a shared pointer already owns.
 */
#pragma once

#include "src/toolkit/ui/button/Button.h"

namespace frettle {

class SelectableButton : public Button, public virtual ISelectable {
public:
    static std::shared_ptr<SelectableButton> create(rt::ClipPtr content,
                                                    bool mouseChildren = false);
    bool selected() const override { return _selected; }
    // Neither a roll-over nor a press toggles the selection here; whoever handles the press sets
    // it.
    void setSelected(bool value) override;

protected:
    SelectableButton(rt::ClipPtr content, bool mouseChildren)
        : Button(std::move(content), mouseChildren) {}
    void render() override;
    void syncAccessible() override;
    bool _selected = false;
};

// A button with a text label (the field may be absent: reading gives nothing, writing is
// ignored).
class LabelButton : public Button, public virtual ILabelButton {
public:
    static std::shared_ptr<LabelButton> create(rt::ClipPtr content, rt::TextFieldPtr textField,
                                               bool mouseChildren = false);
    std::string text() const override { return _textField ? _textField->text() : std::string(); }
    void setText(const std::string& text) override;
    rt::TextFieldPtr textField() const override { return _textField; }

protected:
    LabelButton(rt::ClipPtr content, rt::TextFieldPtr textField, bool mouseChildren)
        : Button(std::move(content), mouseChildren), _textField(std::move(textField)) {}
    void syncAccessible() override;
    rt::TextFieldPtr _textField;
};

}  // namespace frettle
