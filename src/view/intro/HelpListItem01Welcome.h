#pragma once

#include "src/view/intro/IntroHelpPage.h"

namespace frettle {

// The welcome page. Its sheet comes only once the intro's shared sheet has gone, in exactly the
// place that one folded to; added after the page was drawn into its picture, it stays live.
class HelpListItem01Welcome : public IntroHelpPage {
public:
    static inline const std::string ASSET = "IntroHelp01WelcomeAsset";

    // Adds the page's own folded sheet (worry sticker) above the page's picture. Once only.
    void attachPaper();

protected:
    HelpListItem01Welcome() : IntroHelpPage(ASSET) {}
};

}  // namespace frettle
