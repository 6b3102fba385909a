#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The removed worry's gap closes while the list is rebuilt. Not yet here: everything; the state
// only has its place in the machine.
class ReviewStateListUpdating : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateListUpdating";

    ReviewStateListUpdating(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
};

}  // namespace frettle
