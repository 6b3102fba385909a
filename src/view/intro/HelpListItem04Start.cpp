#include "src/view/intro/HelpListItem04Start.h"

#include <algorithm>

#include "runtime/display/TextField.h"
#include "src/core/Assets.h"

namespace frettle {

void HelpListItem04Start::addArt() {
    _paper = makeSheet(PaperAnimationController::ICON_ADD, artScale());
    // Opened and settled, as a review page shows it: the creases are marks, not fresh folds.
    _paper->expandedPosition.copy(_paper->closedPosition);
    _paper->attach(self(), 1, PaperAnimationController::STATE_EXPANDED);

    _worryCard = assets().create(WORRY_CARD);
    // The sheet is small here: the words are set larger than on a review page to stay legible.
    auto text = _worryCard->part<rt::TextField>("text");
    text->setText(SAMPLE_WORRY);
    text->setFontSize(SAMPLE_FONT_SIZE);
    text->setWeight(rt::FontWeight::Light);
    text->setAlign(rt::TextAlign::Center);
    // In the middle of the sheet, not hugging its top.
    text->setY(std::max(0.0, (SHEET_SIDE - text->textHeight()) / 2));
    _worryCard->part("count")->setVisible(false);
    _worryCard->part("addActionsButton")->setVisible(false);
    // Only a picture of a worry: nothing on it can be pressed or selected.
    _worryCard->setMouseEnabled(false);
    _worryCard->setMouseChildren(false);
    _paper->addContent(_worryCard, 1);
}

void HelpListItem04Start::release() {
    _worryCard.reset();
    IntroHelpPage::release();
}

}  // namespace frettle
