/*
 * Gives the page a closed sheet with the ICON_ADD sticker, which IntroHelpPage::release later
 * releases.
 */
#include "src/view/intro/HelpListItem03AddWorry.h"

namespace frettle {

void HelpListItem03AddWorry::addArt() {
    _paper = makeSheet(PaperAnimationController::ICON_ADD, artScale());
    _paper->attach(self(), 1, PaperAnimationController::STATE_CLOSED);
}

}  // namespace frettle
