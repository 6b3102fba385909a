#pragma once

#include "src/view/help/ReviewHelpPage.h"

namespace frettle {

// How the review's gestures work: swipe, tap, pinch, flick, and the desktop's mouse and wheel.
class ReviewHelpListItem01Gestures : public ReviewHelpPage {
public:
    static inline const std::string NAME = "ReviewHelpListItem01GesturesView";
    static inline const std::string ASSET = "ReviewHelpContent01Gestures";
    static inline const std::string CONTENT_NAME = "ReviewHelpContent01GesturesAsset";

protected:
    ReviewHelpListItem01Gestures() : ReviewHelpPage(NAME, ASSET, CONTENT_NAME) {}
};

}  // namespace frettle
