#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The ball follows the finger until it is thrown. Not yet here: everything; the state only has
// its place in the machine.
class ReviewStateItemFlickDrag : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemFlickDrag";

    ReviewStateItemFlickDrag(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
};

}  // namespace frettle
