/*
 * Runs the locked badge as a cycle of live animation and still picture. onEnter() and
 * notFrettleAnimation() drop the picture, set _animatingIn and play a timeline whose end clears
 * the flag and takes a new picture. While the flag is set, clock signals and further reveals are
 * ignored, so nothing pictures the badge halfway through a move. Between animations
 * onFrettleSignal() redraws the ring in coarse steps and hands over to the unlocked state when the
 * period begins.
 */
#include "src/view/home/FrettleStateLocked.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/display/TextField.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/util/GraphicsUtil.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeView.h"

namespace frettle {

using rt::Ease;
using rt::Prop;

// With 21600 seconds to go the result is (86400 - 21600) / 86400 = 0.75; with 864 to go it would
// be 0.99 and is held at 0.98. More than a day ahead it turns negative, which
// setWorryRingPercent() draws as no ring.
double FrettleStateLocked::calcFrettlePercent() const {
    if (context()->isFrettle()) return 1;
    double waited =
        static_cast<double>(SECONDS_PER_DAY - context()->timeUntilFrettle()) / SECONDS_PER_DAY;
    return std::min(waited, MAX_LOCKED_PERCENT);
}

void FrettleStateLocked::setWorryRingPercent(double percent) {
    _worryRingPercent = percent;
    // The value is stored even after release, but there is no content left to draw in.
    if (released()) return;
    auto ring = std::static_pointer_cast<rt::DisplayContainer>(part("ring"));
    auto& g = ring->graphics();
    g.clear();
    // Zero and negative fractions leave the ring cleared, and so does NaN, which a test for
    // percent <= 0 would let through.
    if (!(percent > 0)) return;
    g.lineStyle(HomeView::RING_STROKE, HomeView::RING_COLOR);
    // The arc starts at twelve o'clock: a fraction of 0.25 runs from -pi/2 to 0, a quarter turn.
    const double top = -std::numbers::pi / 2;
    GraphicsUtil::drawArc(g, 0, 0, HomeView::RING_RADIUS, top, top + 2 * std::numbers::pi * percent,
                          HomeView::RING_SEGMENTS);
}

// The target is fixed when the timeline is built. The ring is emptied at once, shown at 0.75 s and
// full to its target at 1.45 s, redrawn by the setter as the tween moves. shared_from_this()
// requires the state to be owned by a shared_ptr, as it is in HomeView.
void FrettleStateLocked::addRingFill(const rt::TimelinePtr& timeline) {
    double target = calcFrettlePercent();
    setWorryRingPercent(0);
    auto self = std::static_pointer_cast<FrettleStateLocked>(shared_from_this());
    timeline->set(part("ring"), {Prop::visible(true)}, RING_FILL_AT);
    timeline->to(self, RING_FILL_SECONDS,
                 {Prop::of("worryRingPercent", &FrettleStateLocked::worryRingPercent,
                           &FrettleStateLocked::setWorryRingPercent, target)
                      .from(0)},
                 RING_FILL_AT, {.ease = Ease::quadOut()});
}

void FrettleStateLocked::onAnimationDone() {
    _animatingIn = false;
    cacheContent();
}

void FrettleStateLocked::onEnter(IFrettleState* oldState) {
    auto titleText = std::static_pointer_cast<rt::TextField>(part("title.label.text"));
    titleText->setText(TITLE);
    // The live children are hidden while the picture stands, so it must go before the timeline
    // moves them.
    invalidateCache();
    _animatingIn = true;
    killTimeline();
    auto tl = rt::Timeline::create({.onComplete = [this] { onAnimationDone(); }});
    _timeline = tl;

    auto lockIcon = part("lockIcon");
    auto lockShape = part("lockIcon.shape");
    auto circleFill = part("circle.fill");
    auto greyCircle = part("greyCircle");
    auto greyFill = part("greyCircle.fill");
    auto title = part("title");
    auto titleLabel = part("title.label");
    auto clockIcon = part("clockIcon");

    // The old state picks the animation. Coming from the ready state the inner parts have alpha 0
    // and are faded in one after another; otherwise they hold the unlocked look, which has to be
    // undone.
    if (oldState && oldState->name() == FrettleStateReady::NAME) {
        // First display: the badge fills in piece by piece.
        tl->set(lockIcon, {Prop::visible(true)}, 0);
        tl->set(circleFill, {Prop::alpha(0), Prop::visible(true)}, 0);
        tl->to(circleFill, 0.15, {Prop::alpha(1)}, 0);
        tl->set(lockShape, {Prop::alpha(0), Prop::visible(true)}, 0.15);
        tl->to(lockShape, 0.2, {Prop::alpha(1)}, 0.15);
        tl->set(greyFill, {Prop::alpha(0), Prop::visible(true)}, 0.35);
        tl->to(greyFill, 0.2, {Prop::alpha(1)}, 0.35);
        tl->set(titleLabel, {Prop::alpha(0), Prop::visible(true)}, 0.55);
        tl->to(titleLabel, 0.2, {Prop::alpha(1)}, 0.55);
    } else {
        // The period has just ended (or there was no state): the clock gives way to the padlock.
        tl->set(lockIcon, {Prop::alpha(0), Prop::visible(true)}, 0);
        tl->set(lockShape, {Prop::alpha(1), Prop::visible(true)}, 0);
        tl->to(clockIcon, 0.0666, {Prop::scale(1.09)}, 0, {.ease = Ease::quadIn()});
        tl->to(clockIcon, 0.1833, {Prop::scale(0.28)}, 0.0666);
        tl->set(clockIcon, {Prop::visible(false)}, 0.0666 + 0.1833);
        tl->to(greyCircle, 0.05, {Prop::scale(1.55)}, 0, {.ease = Ease::quadIn()});
        // Takes back the disc scale and the tint that the unlocked state left behind.
        tl->to(greyCircle, 0.42, {Prop::scale(1), Prop::tint(HomeView::UNLOCKED_TINT, 0)}, 0.05,
               {.ease = Ease::quadInOut()});
        tl->to(lockIcon, 0.183, {Prop::alpha(1).from(0), Prop::scale(1.2).from(0.28)}, 0.267);
        tl->to(lockIcon, 0.05, {Prop::scale(1)}, 0.45, {.ease = Ease::quadOut()});
        tl->to(title, 0.05, {Prop::y(86)}, 0);
        tl->to(title, 0.2, {Prop::y(-72), Prop::alpha(0)}, 0.05,
               {.onComplete = [titleText] { titleText->setText(TITLE); }});
        tl->to(title, 0.2, {Prop::y(86), Prop::alpha(1)}, 0.5);
        tl->to(title, 0.05, {Prop::y(78)}, 0.7);
    }
    // The ring ends at 1.45 s, after the other tweens, which are done by 0.75 s, so it decides
    // when onAnimationDone() runs.
    addRingFill(tl);
}

void FrettleStateLocked::onFrettleSignal(const FrettleSignalData& data) {
    if (_animatingIn) return;
    // Rounds down to a step of 100: 3670 becomes 3600 and stays there until the time falls below
    // 3600. The stored value starts at -1, which is no multiple of 100, so the first signal
    // handled draws the ring.
    int approx =
        static_cast<int>(std::floor(context()->timeUntilFrettle() / double(RING_STEP_SECONDS))) *
        RING_STEP_SECONDS;
    if (approx != _lastApproxTimeUntil) {
        // Picture off, ring redrawn, picture taken again: drawing under the old picture would not
        // show.
        invalidateCache();
        setWorryRingPercent(calcFrettlePercent());
        _lastApproxTimeUntil = approx;
        cacheContent();
    }
    // Comes last because the switch ends this state's timeline and lets the unlocked state drop
    // the picture just taken.
    if (data.isFrettle) context()->setFrettleState(context()->stateUnlocked());
}

void FrettleStateLocked::onButton(rt::Event*) {
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::NOT_FRETTLE));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = HomeView::GA_CATEGORY,
                                            .action = HomeView::GA_TAPPED,
                                            .label = HomeView::GA_FRETTLE,
                                            .value = 0}));
    // Sound and tracking go out for a press during an animation too; only the reveal is skipped
    // then.
    notFrettleAnimation();
}

void FrettleStateLocked::notFrettleAnimation() {
    if (_animatingIn) return;
    killTimeline();
    invalidateCache();
    _animatingIn = true;
    std::static_pointer_cast<rt::TextField>(part("titleWithFrettle.label.text"))
        ->setText(context()->frettle().formatString());

    // The start time stays readable for its two seconds whatever the motion setting: it is the
    // answer to the press.
    auto tl = rt::Timeline::create(
        {.onComplete = [this] { onAnimationDone(); }, .motion = rt::Motion::Essential});
    _timeline = tl;
    const rt::TweenOptions step{.ease = Ease::quadInOut()};
    // Lifts the badge parts by 54 units and later puts them back, for example the ring from -41 to
    // -95 and the title from 78.1 to 24.1. The start time fades in at 78.1, the place the title
    // has left.
    auto moveBadge = [&](double at, double ringY, double lockY, double circleY, double titleY) {
        tl->to(part("ring"), REVEAL_STEP_SECONDS, {Prop::y(ringY)}, at, step);
        tl->to(part("lockIcon"), REVEAL_STEP_SECONDS, {Prop::y(lockY)}, at, step);
        tl->to(part("greyCircle"), REVEAL_STEP_SECONDS, {Prop::y(ringY)}, at, step);
        tl->to(part("circle"), REVEAL_STEP_SECONDS, {Prop::y(circleY)}, at, step);
        tl->to(part("title"), REVEAL_STEP_SECONDS, {Prop::y(titleY)}, at, step);
    };
    auto startTime = part("titleWithFrettle");
    moveBadge(0, -95, -97.2, -95.5, 24.1);
    tl->to(startTime, REVEAL_STEP_SECONDS, {Prop::y(78.1), Prop::alpha(1)}, 0.22, step);
    tl->to(startTime, REVEAL_STEP_SECONDS, {Prop::y(92.1), Prop::alpha(0)}, 2.17, step);
    // Starts at 2.35 s, while the start time is still fading out until 2.44 s, and ends the reveal
    // at 2.62 s.
    moveBadge(2.35, -41, -43.2, -41.5, 78.1);
}

}  // namespace frettle
