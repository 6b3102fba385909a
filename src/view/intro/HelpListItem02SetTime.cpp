/*
 * Puts the clock at the shared art centre, scaled by the screen's height like the halo.
 */
#include "src/view/intro/HelpListItem02SetTime.h"

#include "src/core/Assets.h"

namespace frettle {

void HelpListItem02SetTime::addArt() {
    _timeIcon = assets().create(TIME_ICON);
    _timeIcon->setScale(artScale());
    rt::Point centre = artCentre();
    _timeIcon->setPosition(centre.x, centre.y);
    addChild(_timeIcon);
}

void HelpListItem02SetTime::release() {
    // Only this page's own reference is dropped here; the base releases the rest.
    _timeIcon.reset();
    IntroHelpPage::release();
}

}  // namespace frettle
