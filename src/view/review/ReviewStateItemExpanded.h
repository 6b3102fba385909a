#pragma once

#include "src/view/review/ReviewState.h"

namespace frettle {

// The centred worry opened to full size with its actions. Not yet here: everything — the
// expansion, the action list and the way back; the state only has its place in the machine.
class ReviewStateItemExpanded : public ReviewState {
public:
    static inline const std::string NAME = "ReviewStateItemExpanded";

    ReviewStateItemExpanded(ReviewView& context, DispatcherPtr dispatcher)
        : ReviewState(context, std::move(dispatcher), NAME) {}
};

}  // namespace frettle
