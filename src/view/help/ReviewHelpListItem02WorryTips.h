/*
 * Supplies the three names for one page of the review help; ReviewHelpPage does the loading,
 * scaling and placing.
 */
#pragma once

#include "src/view/help/ReviewHelpPage.h"

namespace frettle {

// Tips for a good Frettle time.
class ReviewHelpListItem02WorryTips : public ReviewHelpPage {
public:
    static inline const std::string NAME = "ReviewHelpContent02WorryTipsView";
    static inline const std::string ASSET = "ReviewHelpContent02WorryTips";
    static inline const std::string CONTENT_NAME = "ReviewHelpContent02WorryTipsAsset";

protected:
    // Protected, so an instance comes about only through a derived class.
    ReviewHelpListItem02WorryTips() : ReviewHelpPage(NAME, ASSET, CONTENT_NAME) {}
};

}  // namespace frettle
