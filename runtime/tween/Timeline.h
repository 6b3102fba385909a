#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/tween/Tween.h"

namespace rt {

class Timeline;
using TimelinePtr = std::shared_ptr<Timeline>;

struct TimelineOptions {
    Playback playback = Playback::Playing;  // ignored when nested in another timeline
    Animation::Callback onStart{};
    Animation::Callback onUpdate{};
    Animation::Callback onComplete{};
    Animation::Callback onReverseComplete{};
    Motion motion = Motion::Decorative;  // ignored when nested in another timeline
};

// Steps placed at absolute times from the timeline's start. Playing forward renders the steps in
// order of their start; playing backwards visits them in reverse order, so each property ends
// where it was before the timeline moved it. A zero-length step takes effect at once when the
// playhead reaches its time and is undone when the playhead goes back before it. A callback that
// moves the playhead or kills the timeline stops the rest of that render at once.
class Timeline final : public Animation {
public:
    static TimelinePtr create(TimelineOptions options = {});
    ~Timeline() override;

    // Places an animation `at` seconds from the start (its own delay is added). It leaves any
    // other timeline and is driven by this one from now on.
    Timeline& add(AnimationPtr child, double at);
    Timeline& add(AnimationPtr child, const std::string& label);
    // At the current end.
    Timeline& add(AnimationPtr child);

    template <class T>
    TweenPtr to(const std::shared_ptr<T>& target, double duration, std::vector<Prop> props,
                double at, TweenOptions options = {}) {
        auto t = Tween::make(tween_detail::targetOf(target), duration, std::move(props),
                             std::move(options), false);
        add(t, at);
        return t;
    }
    // A zero-length step: the values apply when the playhead reaches `at`.
    template <class T>
    TweenPtr set(const std::shared_ptr<T>& target, std::vector<Prop> props, double at) {
        return to(target, 0, std::move(props), at, {});
    }
    // Runs `fn` whenever the playhead passes `at`, in either direction.
    Timeline& call(double at, Callback fn);

    Timeline& addLabel(const std::string& name, double at);
    std::optional<double> labelTime(const std::string& name) const;
    using Animation::seek;
    void seek(const std::string& label, SeekCallbacks callbacks = SeekCallbacks::Suppress);

    // Latest end of any step.
    double duration() const override;
    const std::vector<AnimationPtr>& children() const { return _children; }
    // Takes a step out (it is not killed).
    bool remove(const AnimationPtr& child);

private:
    Timeline() = default;
    void invalidateDuration();
    bool apply(double prevTime, double time, bool forward, SeekCallbacks callbacks,
               std::uint64_t generation) override;
    void onKilled() override;
    void collectKeyTimes(std::vector<double>& out, double offset) const override;

    std::vector<AnimationPtr> _children;  // by start time, then by order of adding
    std::map<std::string, double> _labels;
    mutable double _duration = 0;
    mutable bool _durationDirty = false;
};

}  // namespace rt
