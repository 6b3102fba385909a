#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The flicked ball has gone and a message confirms it. Not yet here: everything; the state
// only has its place in the machine.
class ReviewStateItemFlickDone : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemFlickDone";

    ReviewStateItemFlickDone(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
};

}  // namespace frettle
