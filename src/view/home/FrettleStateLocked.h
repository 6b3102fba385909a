#pragma once

#include "src/view/home/FrettleState.h"

namespace frettle {

// Outside the period: a padlock, the title "Frettle" and a ring that fills over the day before
// the period. A press reveals the start time for about two seconds.
class FrettleStateLocked : public FrettleState {
public:
    static inline const std::string NAME = "locked";
    static inline const std::string TITLE = "Frettle";
    static constexpr int SECONDS_PER_DAY = 86400;
    // The ring never closes while locked.
    static constexpr double MAX_LOCKED_PERCENT = 0.98;
    // The ring moves only when the time to the period crosses one of these steps.
    static constexpr int RING_STEP_SECONDS = 100;
    static constexpr double RING_FILL_SECONDS = 0.7;
    static constexpr double RING_FILL_AT = 0.75;
    static constexpr double REVEAL_STEP_SECONDS = 0.27;

    explicit FrettleStateLocked(HomeView& context) : FrettleState(context, NAME) {}

    void onEnter(IFrettleState* oldState) override;
    void onFrettleSignal(const FrettleSignalData& data) override;
    void onButton(rt::Event* event) override;

    // 1 in the period, else the share of the day already waited, at most 0.98.
    double calcFrettlePercent() const;
    double worryRingPercent() const { return _worryRingPercent; }
    // Stores the fraction and redraws the ring at once.
    void setWorryRingPercent(double percent);
    bool animatingIn() const { return _animatingIn; }
    int lastApproxTimeUntil() const { return _lastApproxTimeUntil; }

    // The start-time reveal.
    void notFrettleAnimation();

private:
    void addRingFill(const rt::TimelinePtr& timeline);
    void onAnimationDone();

    double _worryRingPercent = 0;
    bool _animatingIn = false;
    int _lastApproxTimeUntil = -1;
};

}  // namespace frettle
