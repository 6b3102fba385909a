/*
 * Builds a control around an existing display object in two steps: the constructor takes the part,
 * and wrap puts the control in the part's place. wrap uses shared_from_this, so it must wait until
 * a shared pointer owns the control.
 */
#include "src/toolkit/ui/core/UIControl.h"

#include "src/toolkit/ui/core/StateRenderers.h"

namespace frettle {

std::shared_ptr<UIControl> UIControl::create(rt::DisplayObjectPtr asset) {
    return makeControl<UIControl>(std::move(asset));
}

UIControl::UIControl(rt::DisplayObjectPtr asset) : _asset(std::move(asset)) {
    if (!_asset) throw std::invalid_argument("UIControl content is null");
    _stateRenderer = std::make_unique<NullStateRenderer>();
}

UIControl::~UIControl() = default;

void UIControl::wrap() {
    setPosition(_asset->x(), _asset->y());
    setRotation(_asset->rotation());
    if (rt::DisplayContainer* parent = _asset->parent()) {
        int index = parent->getChildIndex(_asset.get());
        parent->addChildAt(shared_from_this(), index);
    }
    // The control now carries the position and rotation; left on the part as well, they would
    // apply twice, and a part at x 40 would show at 80.
    _asset->setPosition(0, 0);
    _asset->setRotation(0);
    addChild(_asset);
    setupStates();
}

void UIControl::setupStates() { _stateRenderer = std::make_unique<NullStateRenderer>(); }

void UIControl::setStateRenderer(std::unique_ptr<IRenderer> renderer) {
    _stateRenderer = renderer ? std::move(renderer) : std::make_unique<NullStateRenderer>();
}

void UIControl::destroy() {
    if (_asset && _asset->parent() == this) removeChild(_asset.get());
    _asset.reset();
}

}  // namespace frettle
