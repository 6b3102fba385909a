/*
 * Writes a count into its badge, then scales and centres the text.
 */
#include "src/view/history/HistoryCountBadge.h"

#include <string>

#include "runtime/display/TextField.h"

namespace frettle {

void HistoryCountBadge::show(rt::DisplayContainer& badge, int count) {
    badge.setVisible(count > 0);
    auto text = badge.part<rt::TextField>("text");
    text->setText(std::to_string(count));
    double room = badge.part("background")->getBounds(&badge).width - TEXT_PADDING;
    double width = text->textWidth();
    // A disc 40 wide leaves room for 32, so text 64 wide gets scale 0.5.
    double scale = width > room && width > 0 ? room / width : 1;
    text->setScale(scale);
    text->setX(-text->boxWidth() * scale / 2);
    text->setY(-text->boxHeight() * scale / 2);
}

}  // namespace frettle
