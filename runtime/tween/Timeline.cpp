/*
 * Plays child animations at fixed start times under one playhead. add() detaches the child from
 * its old timeline, adopts it and inserts it by start time; apply() relies on that order to walk
 * forwards or backwards and hands the children their local time. The total length is cached, and
 * adding or removing a step marks it stale here and in the timelines around this one.
 */
#include "runtime/tween/Timeline.h"

#include <algorithm>
#include <cmath>

#include "runtime/util/Log.h"

namespace rt {

namespace {

// A zero-length step that runs a function whenever the playhead passes it.
class CallStep final : public Animation {
public:
    explicit CallStep(Callback fn) : _fn(wrap(std::move(fn))) {}
    double duration() const override { return 0; }

private:
    bool apply(double, double, bool, SeekCallbacks callbacks, std::uint64_t generation) override {
        if (callbacks == SeekCallbacks::Fire && _fn) {
            // The function may kill this step, and onKilled() drops _fn; the local pointer keeps
            // the function alive until it returns.
            CallbackPtr hold = _fn;
            (*hold)();
        }
        return current(generation);
    }
    void onKilled() override { _fn.reset(); }
    CallbackPtr _fn;
};

}  // namespace

TimelinePtr Timeline::create(TimelineOptions options) {
    TimelinePtr tl(new Timeline());
    tl->initCallbacks(std::move(options.onStart), std::move(options.onUpdate),
                      std::move(options.onComplete), std::move(options.onReverseComplete));
    tl->setMotion(options.motion);
    tl->begin(options.playback);
    return tl;
}

Timeline::~Timeline() {
    // A step may outlive the timeline when someone else holds it, so its link to this parent must
    // be cut.
    for (auto& c : _children) c->releasedByParent();
}

Timeline& Timeline::add(AnimationPtr child, double at) {
    if (!child) {
        log::debug("timeline: add() without an animation ignored");
        return *this;
    }
    if (!std::isfinite(at) || at < 0) {
        log::debug("timeline: position {} is not valid; using 0", at);
        at = 0;
    }
    if (child->isKilled()) {
        log::debug("timeline: add() of a killed animation ignored");
        return *this;
    }
    // Walks up through the enclosing timelines. Adding one of them here would close a loop in
    // which duration() calls itself without end.
    for (const Animation* a = this; a; a = a->timeline()) {
        if (a == child.get()) {
            log::debug("timeline: a timeline cannot contain itself; add() ignored");
            return *this;
        }
    }
    // This also covers a step that is already in this timeline: adding it again moves it rather
    // than listing it twice.
    if (Timeline* old = child->timeline()) old->remove(child);
    // A step added at 2 with a delay of 0.5 starts at 2.5.
    const double start = snap(at + child->delay());
    child->adoptedBy(this, start);
    // Finds the place behind steps with an equal start, so that two steps at the same time render
    // in the order they were added.
    auto pos = std::upper_bound(_children.begin(), _children.end(), start,
                                [](double s, const AnimationPtr& c) { return s < c->startTime(); });
    _children.insert(pos, std::move(child));
    invalidateDuration();
    return *this;
}

Timeline& Timeline::add(AnimationPtr child, const std::string& label) {
    auto at = labelTime(label);
    if (!at) {
        log::debug("timeline: no label '{}'; the step goes at the end", label);
        return add(std::move(child));
    }
    return add(std::move(child), *at);
}

Timeline& Timeline::add(AnimationPtr child) {
    // Measured before the step is detached, so a step already in this timeline still counts
    // towards the end it is moved to.
    const double end = duration();
    return add(std::move(child), end);
}

Timeline& Timeline::call(double at, Callback fn) {
    if (!fn) {
        log::debug("timeline: call() without a function ignored");
        return *this;
    }
    return add(std::make_shared<CallStep>(std::move(fn)), at);
}

Timeline& Timeline::addLabel(const std::string& name, double at) {
    if (!std::isfinite(at) || at < 0) {
        log::debug("timeline: label '{}' at {} ignored", name, at);
        return *this;
    }
    // A repeated name replaces the old time; steps already placed by that label stay where they
    // are.
    _labels[name] = snap(at);
    return *this;
}

std::optional<double> Timeline::labelTime(const std::string& name) const {
    auto it = _labels.find(name);
    if (it == _labels.end()) return std::nullopt;
    return it->second;
}

void Timeline::seek(const std::string& label, SeekCallbacks callbacks) {
    auto at = labelTime(label);
    if (!at) {
        log::debug("timeline: seek to unknown label '{}' ignored", label);
        return;
    }
    seek(*at, callbacks);
}

bool Timeline::remove(const AnimationPtr& child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return false;
    // The argument may refer to the very element being erased, so the copy keeps the animation
    // alive for the call below.
    AnimationPtr keep = *it;
    _children.erase(it);
    keep->releasedByParent();
    invalidateDuration();
    return true;
}

void Timeline::invalidateDuration() {
    for (Timeline* t = this; t; t = t->timeline()) t->_durationDirty = true;
}

double Timeline::duration() const {
    if (_durationDirty) {
        double d = 0;
        // Steps at 0 lasting 2 and at 1.5 lasting 1 give 2.5; an empty timeline gives 0.
        for (const auto& c : _children) d = std::max(d, c->startTime() + c->duration());
        _duration = snap(d);
        _durationDirty = false;
    }
    return _duration;
}

bool Timeline::apply(double prevTime, double time, bool forward, SeekCallbacks callbacks,
                     std::uint64_t generation) {
    if (_children.empty()) return true;
    // Callbacks may add or take out steps; this render works on the steps as they were.
    const std::vector<AnimationPtr> steps = _children;
    if (forward) {
        for (const auto& c : steps) {
            if (c->startTime() > time) break;
            // A callback earlier in this render may have taken the step out or moved it to another
            // timeline.
            if (c->timeline() != this) continue;
            c->render(time - c->startTime(), true, callbacks);
            if (!current(generation)) return false;
        }
    } else {
        for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
            const auto& c = *it;
            // Steps that start after prevTime had not been reached and need no undoing. A step the
            // playhead has moved back over gets a negative local time: going from 3 to 1, a step
            // at 2 is rendered at -1.
            if (c->startTime() > prevTime || c->timeline() != this) continue;
            c->render(time - c->startTime(), false, callbacks);
            if (!current(generation)) return false;
        }
    }
    return true;
}

void Timeline::collectKeyTimes(std::vector<double>& out, double offset) const {
    Animation::collectKeyTimes(out, offset);
    // Offsets add up through nesting: a step at 1 in a timeline placed at 2 reports its times from
    // 3.
    for (const auto& c : _children) c->collectKeyTimes(out, offset + c->startTime());
}

void Timeline::onKilled() {
    // The copy keeps the loop valid if killing a step changes _children.
    const std::vector<AnimationPtr> steps = _children;
    for (const auto& c : steps) c->kill();
}

}  // namespace rt
