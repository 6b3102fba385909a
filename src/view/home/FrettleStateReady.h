#pragma once

#include "src/view/home/FrettleState.h"

namespace frettle {

// While the home screen fades in: the badge is an empty outline. Reports and presses are ignored.
class FrettleStateReady : public FrettleState {
public:
    static inline const std::string NAME = "ready";
    explicit FrettleStateReady(HomeView& context) : FrettleState(context, NAME) {}
    void onEnter(IFrettleState* oldState) override;
};

}  // namespace frettle
