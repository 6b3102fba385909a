/*
 * Splits what a control can do into small interfaces that classes combine. They are inherited
 * virtually because the paths meet again: LabelButton reaches IButton both through Button and
 * through ILabelButton, and with one shared base the overrides in Button serve both.
 */
#pragma once

#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/TextField.h"

namespace frettle {

class IEnableable {
public:
    virtual ~IEnableable() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool value) = 0;
};

class IUIControl : public virtual IEnableable {
public:
    // The wrapped visual item.
    virtual rt::DisplayObjectPtr asset() const = 0;
    // UIControl drops its asset here, so asset() is null afterwards.
    virtual void destroy() = 0;
};

class IHighlightable {
public:
    virtual ~IHighlightable() = default;
    virtual bool highlighted() const = 0;
    virtual void setHighlighted(bool value) = 0;
};

class ISelectable {
public:
    virtual ~ISelectable() = default;
    virtual bool selected() const = 0;
    virtual void setSelected(bool value) = 0;
};

class ILabel {
public:
    virtual ~ILabel() = default;
    virtual std::string text() const = 0;
    virtual void setText(const std::string& text) = 0;
    virtual rt::TextFieldPtr textField() const = 0;
};

class IButton : public virtual IUIControl, public virtual IHighlightable {
public:
    virtual bool mouseStateLocked() const = 0;
    // In Button, changes asked for while locked are held back, and the latest one applies on
    // unlocking.
    virtual void setMouseStateLocked(bool value) = 0;
};

class ILabelButton : public virtual IButton, public virtual ILabel {};

// Shows a control's state on its asset.
class IRenderer {
public:
    virtual ~IRenderer() = default;
    virtual void render(const std::string& state) = 0;
    virtual void dispose() = 0;
};

}  // namespace frettle
