#pragma once

#include "src/view/intro/IntroHelpPage.h"

namespace frettle {

// Writing worries down: the folded sheet with its plus sticker, as on the home screen.
class HelpListItem03AddWorry : public IntroHelpPage {
public:
    static inline const std::string ASSET = "IntroHelp03AddWorryAsset";

protected:
    HelpListItem03AddWorry() : IntroHelpPage(ASSET) {}
    void addArt() override;
};

}  // namespace frettle
