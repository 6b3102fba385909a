#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/display/Clip.h"
#include "runtime/event/EventDispatcher.h"
#include "src/toolkit/ui/core/UIControl.h"

namespace frettle {

// A control over a clip whose frame labels show its states. The pointer entering and leaving
// it sets its mouse state; on a touch screen a press enters and a release leaves.
class Button : public UIControl, public virtual IButton {
public:
    static std::shared_ptr<Button> create(rt::ClipPtr content, bool mouseChildren = false);
    // The default action's name, the one a screen reader's "press" and Enter take.
    static inline const std::string PRESS_ACTION = "press";

    rt::ClipPtr clip() const { return std::dynamic_pointer_cast<rt::Clip>(_asset); }

    void setEnabled(bool value) override;
    bool highlighted() const override;
    void setHighlighted(bool value) override;
    bool mouseStateLocked() const override { return _mouseStateLocked; }
    void setMouseStateLocked(bool value) override;
    const std::string& mouseState() const { return _mouseState; }
    void destroy() override;

    // Gives the button its record for the keyboard and assistive technology: `name` in the
    // app's words, the default action "press" running `press` (the view passes what its tap
    // listener runs). From then on the record's enabled state follows the button's. The record
    // and its callback go in destroy().
    rt::Accessible& makeAccessibleButton(std::string name, std::function<void()> press,
                                         rt::AccessibleRole role = rt::AccessibleRole::PushButton);

protected:
    Button(rt::ClipPtr content, bool mouseChildren);
    void setupStates() override;
    void setMouseState(const std::string& state);
    virtual void render();
    // Brings the record's states in line with the button's.
    virtual void syncAccessible();

    std::string _mouseState;
    bool _mouseStateLocked = false;
    std::string _unlockedMouseState;

private:
    bool _mouseChildrenFlag;
    rt::Connection _over, _out;
};

}  // namespace frettle
