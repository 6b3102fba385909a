#pragma once

#include "src/view/home/FrettleState.h"

namespace frettle {

// Inside the period: the clock on a blue disc and "Start Frettle", which opens the review.
class FrettleStateUnlocked : public FrettleState {
public:
    static inline const std::string NAME = "unlocked";
    static inline const std::string TITLE = "Start Frettle";
    static constexpr double RETURN_FADE_SECONDS = 0.2;
    static constexpr double UNLOCKED_DISC_SCALE = 1.367;

    explicit FrettleStateUnlocked(HomeView& context) : FrettleState(context, NAME) {}

    void onEnter(IFrettleState* oldState) override;
    void onFrettleSignal(const FrettleSignalData& data) override;
    void onButton(rt::Event* event) override;
};

}  // namespace frettle
