#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// A pinch scrunches the centred worry or smooths a ball. Not yet here: everything; the state
// only has its place in the machine.
class ReviewStateItemPinching : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListPinching";

    ReviewStateItemPinching(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
};

}  // namespace frettle
