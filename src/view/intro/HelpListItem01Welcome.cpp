/*
 * Adds the welcome page's sheet on request, not while the page is built, and ignores calls that
 * come too early or twice.
 */
#include "src/view/intro/HelpListItem01Welcome.h"

#include "runtime/util/Log.h"
#include "src/device/Device.h"

namespace frettle {

void HelpListItem01Welcome::attachPaper() {
    // _asset is null before init and again after release.
    if (index < 0 || !_asset) {
        rt::log::debug("{}: attachPaper on a page that was never built ignored", toString());
        return;
    }
    if (_paper) {
        rt::log::debug("{}: the welcome sheet is already attached", toString());
        return;
    }
    // Scaled by width, where the add-worry and start pages use artScale.
    _paper = makeSheet(PaperAnimationController::ICON_MY_WORRIES, Device::currentDevice().scaleX());
    _paper->attach(self(), 1, PaperAnimationController::STATE_CLOSED);
}

}  // namespace frettle
