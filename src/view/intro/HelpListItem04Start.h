#pragma once

#include "src/view/intro/IntroHelpPage.h"

namespace frettle {

// Starting Frettle: an open sheet showing a worry as the review screen shows it.
class HelpListItem04Start : public IntroHelpPage {
public:
    static inline const std::string ASSET = "IntroHelp04StartAsset";
    static inline const std::string WORRY_CARD = "ReviewWorryContentAsset";
    static inline const std::string SAMPLE_WORRY = "I\u2019m worried that I will fail my exams.";
    // In the sheet's 750-pixel content space.
    static constexpr double SAMPLE_FONT_SIZE = 84;
    static constexpr double SHEET_SIDE = 750;

    // The card on the sheet; null until the page is built.
    const rt::DisplayContainerPtr& worryCard() const { return _worryCard; }
    void release() override;

protected:
    HelpListItem04Start() : IntroHelpPage(ASSET) {}
    void addArt() override;

private:
    rt::DisplayContainerPtr _worryCard;
};

}  // namespace frettle
