/*
 * Scales a badge's number down when it is too wide and centres it on the background.
 */
#include "src/view/CountBadge.h"

#include "runtime/display/TextField.h"

namespace frettle::CountBadge {

void fit(rt::DisplayContainer& badge, double margin) {
    auto background = badge.part("background");
    auto text = badge.part<rt::TextField>("text");
    double room = background->getBounds(background.get()).width - margin;
    double width = text->textWidth();
    // With a background 40 wide, margin 8 and text 64 wide, the room is 32 and the scale 0.5.
    double scale = width > room && width > 0 ? room / width : 1;
    text->setScale(scale);
    text->setPosition(background->x() - text->boxWidth() * scale / 2,
                      background->y() - text->boxHeight() * scale / 2);
}

}  // namespace frettle::CountBadge
