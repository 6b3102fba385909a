#pragma once

#include <memory>
#include <stdexcept>

#include "runtime/display/DisplayContainer.h"
#include "src/toolkit/ui/core/Interfaces.h"

namespace frettle {

// Wraps a designer part in place: the control takes the part's position, rotation and place
// among its siblings, and holds the part as its child.
class UIControl : public rt::DisplayContainer, public virtual IUIControl {
public:
    static std::shared_ptr<UIControl> create(rt::DisplayObjectPtr asset);
    ~UIControl() override;

    rt::DisplayObjectPtr asset() const override { return _asset; }
    bool enabled() const override { return _enabled; }
    void setEnabled(bool value) override { _enabled = value; }
    // Removes the part from the control (when still its child) and forgets it.
    void destroy() override;

    IRenderer& stateRenderer() const { return *_stateRenderer; }
    void setStateRenderer(std::unique_ptr<IRenderer> renderer);

protected:
    explicit UIControl(rt::DisplayObjectPtr asset);
    // Second construction step, once the object is owned by a shared pointer.
    void wrap();
    virtual void setupStates();

    rt::DisplayObjectPtr _asset;
    bool _enabled = false;
    std::unique_ptr<IRenderer> _stateRenderer;
};

// Builds a control of type T and wraps its part.
template <class T, class... Args>
std::shared_ptr<T> makeControl(Args&&... args) {
    struct Made : T {
        explicit Made(Args&&... a) : T(std::forward<Args>(a)...) {}
        void finishWrap() { this->wrap(); }
    };
    auto control = std::make_shared<Made>(std::forward<Args>(args)...);
    control->finishWrap();
    return control;
}

}  // namespace frettle
