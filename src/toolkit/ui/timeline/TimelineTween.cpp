/*
 * Wraps a clip in a container that takes over its place, then drives the clip's frame number with
 * one tween at a time. Both animate calls record a direction and a callback and hand over to run,
 * which replaces the current tween; when that tween completes, the direction picks the callback.
 */
#include "src/toolkit/ui/timeline/TimelineTween.h"

#include <stdexcept>

namespace frettle {

namespace {
// std::make_shared cannot reach the protected constructor, so this subclass exposes it publicly.
class Made : public TimelineTween {
public:
    Made(rt::ClipPtr a, double i, double o) : TimelineTween(std::move(a), i, o) {}
};
}  // namespace

std::shared_ptr<TimelineTween> TimelineTween::create(rt::ClipPtr asset, double inDuration,
                                                     double outDuration) {
    if (!asset) throw std::invalid_argument("TimelineTween needs a clip asset (got none)");
    auto t = std::make_shared<Made>(asset, inDuration, outDuration);
    // Take the clip's place in its parent, as every wrapped control does.
    t->setPosition(asset->x(), asset->y());
    t->setRotation(asset->rotation());
    // The index is read while the clip is still in its parent, so the wrapper lands at the clip's
    // depth before addChild moves the clip inside.
    if (auto* parent = asset->parent()) parent->addChildAt(t, parent->getChildIndex(asset.get()));
    asset->setPosition(0, 0);
    asset->setRotation(0);
    t->addChild(asset);
    asset->gotoAndStop(1);
    return t;
}

TimelineTween::TimelineTween(rt::ClipPtr asset, double in, double out)
    : inDuration(in), outDuration(out), _asset(std::move(asset)) {}

TimelineTween::~TimelineTween() { stop(); }

void TimelineTween::setFrame(int frame) {
    stop();
    _asset->gotoAndStop(frame);
}

void TimelineTween::stop() {
    if (_tween) _tween->kill();
    _tween.reset();
}

void TimelineTween::animateIn(Callback callback) {
    _direction = 1;
    _inCallback = std::move(callback);
    run(_asset->totalFrames(), inDuration);
}

void TimelineTween::animateOut(Callback callback) {
    _direction = -1;
    _outCallback = std::move(callback);
    run(1, outDuration);
}

void TimelineTween::run(int target, double duration) {
    stop();
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    // The callback holds a weak pointer because this object owns the tween; a strong one would
    // form a cycle.
    _tween = rt::Tween::to(_asset, duration, {rt::Prop::frame(target)},
                           {.ease = rt::Ease::linear(), .onComplete = [weak] {
                                auto self = std::static_pointer_cast<TimelineTween>(weak.lock());
                                if (!self) return;
                                // Cleared before the callback runs, so the callback sees
                                // animating() as false and may start a new run.
                                self->_tween.reset();
                                Callback cb =
                                    self->_direction > 0 ? self->_inCallback : self->_outCallback;
                                if (cb) cb();
                            }});
}

}  // namespace frettle
