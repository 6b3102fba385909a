#include "src/view/intro/HelpListItem03AddWorry.h"

#include "src/device/Device.h"

namespace frettle {

void HelpListItem03AddWorry::addArt() {
    _paper = makeSheet(PaperAnimationController::ICON_ADD, Device::currentDevice().scaleY());
    _paper->attach(self(), 1, PaperAnimationController::STATE_CLOSED);
}

}  // namespace frettle
