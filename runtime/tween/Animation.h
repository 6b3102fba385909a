#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/tween/Motion.h"

namespace rt {

class Timeline;
class TweenEngine;

// Whether a new tween or timeline starts moving on the next frame or waits for play().
enum class Playback { Playing, Paused };
// Whether moving the playhead by seek()/restart() runs the callbacks it passes.
enum class SeekCallbacks { Suppress, Fire };

// What tweens and timelines share: a playhead over [0, duration], play/pause/reverse/seek/kill,
// and the callbacks. A top-level animation is stepped by the tween engine on the frame loop; one
// inside a timeline is driven by that timeline only.
class Animation : public std::enable_shared_from_this<Animation> {
public:
    using Callback = std::function<void()>;

    virtual ~Animation();
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Length of one pass in seconds, delay not included.
    virtual double duration() const = 0;
    // Wait before the start: on its own, from creation or play; in a timeline, added to its
    // position.
    double delay() const { return _delay; }
    // Playhead in seconds, 0..duration.
    double time() const { return _time; }
    // Playhead as 0..1; a zero-length animation reads 1 once it has taken effect.
    double progress() const { return _progress; }
    // Where it sits in its timeline (delay included); 0 on its own.
    double startTime() const { return _startTime; }
    Timeline* timeline() const { return _parent; }

    // How reduced motion treats it as a top-level animation.
    Motion motion() const { return _motion; }
    void setMotion(Motion motion) { _motion = motion; }

    bool isPaused() const { return _paused; }
    bool isReversed() const { return _reversed; }
    bool isKilled() const { return _killed; }
    // Moving right now: its playhead strictly inside its span and every timeline around it playing.
    bool isActive() const;

    // Playback of a top-level animation. Inside a timeline these are ignored (with a debug line):
    // control the timeline instead.
    void play();  // forward from where it is
    void pause();
    void resume();   // go on in the current direction
    void reverse();  // backwards from where it is; onReverseComplete at the start
    void restart();  // back to the start (callbacks suppressed), then forward
    void seek(double time, SeekCallbacks callbacks = SeekCallbacks::Suppress);
    // Stops for good: nothing is touched and no callback runs any more. Safe from a callback.
    void kill();

    // onStart: the playhead leaves 0 forward. onUpdate: every step that moved it. onComplete: it
    // reached the end going forward. onReverseComplete: it reached the start going backward.
    void setOnStart(Callback fn) { _onStart = wrap(std::move(fn)); }
    void setOnUpdate(Callback fn) { _onUpdate = wrap(std::move(fn)); }
    void setOnComplete(Callback fn) { _onComplete = wrap(std::move(fn)); }
    void setOnReverseComplete(Callback fn) { _onReverseComplete = wrap(std::move(fn)); }

protected:
    Animation() = default;
    using CallbackPtr = std::shared_ptr<const Callback>;
    static CallbackPtr wrap(Callback fn) {
        return fn ? std::make_shared<const Callback>(std::move(fn)) : nullptr;
    }
    void setDelay(double d) { _delay = d; }
    void initCallbacks(Callback onStart, Callback onUpdate, Callback onComplete,
                       Callback onReverseComplete);

    // Moves the playhead to local time `t` (any value: it is clamped) and shows that state.
    // `forward` says which side a zero-length animation shows at exactly its position.
    void render(double t, bool forward, SeekCallbacks callbacks);
    // Subclass parts of a render. `starting` runs before onStart when the playhead leaves the
    // start; `apply` shows the new state. Either returns false when the render must stop (the
    // animation was killed, or a callback moved the playhead).
    virtual bool starting() { return true; }
    virtual bool apply(double prevTime, double time, bool forward, SeekCallbacks callbacks,
                       std::uint64_t generation) = 0;
    virtual void onKilled() {}
    // The playhead times at which something starts or ends, shifted by `offset`: where fast
    // forwarding stops so that callbacks run in the order playing would run them.
    virtual void collectKeyTimes(std::vector<double>& out, double offset) const;
    // Whether the render with this generation is still the latest and the animation alive.
    bool current(std::uint64_t generation) const { return !_killed && _generation == generation; }

    // A new top-level animation: running from its delay on, or paused there.
    void begin(Playback playback);
    // Puts a top-level animation on (or takes it off) its engine's list of running ones.
    void startRunning(double head);
    void stopRunning();
    // Called by the timeline that takes or lets go of this animation.
    void adoptedBy(Timeline* parent, double startTime);
    void releasedByParent();
    bool insideTimeline(const char* what) const;
    void clearCallbacks();

private:
    friend class Timeline;
    friend class TweenEngine;
    // The engine steps top-level animations through this.
    void step(double now);
    // Moves the playhead to `h` (local time, negative during the delay) as a step would.
    void advance(double h);
    // Whether the engine's fast forward drives it rather than the frame's time.
    bool fastForwards() const;
    // The next key time in the direction of play: the local playhead and the engine time at it.
    std::pair<double, double> nextKeyTime() const;
    double head(double now) const;
    double currentHead() const;
    void anchor(double head, double now);
    static double snap(double t);

    double _delay = 0;
    double _startTime = 0;
    double _time = 0;
    double _progress = 0;
    bool _rendered = false;
    bool _paused = false;
    bool _reversed = false;
    bool _killed = false;
    Timeline* _parent = nullptr;
    std::uint64_t _generation = 0;  // bumped by every render and playback change

    // Top-level scheduling: the playhead is (now - _rootStart), or (_rootStart - now) reversed.
    std::weak_ptr<TweenEngine> _engine;
    double _rootStart = 0;
    double _head = 0;  // playhead when last stepped or changed; negative during a delay
    bool _running = false;
    bool _listed = false;  // on the engine's list (which drops stopped ones lazily)
    Motion _motion = Motion::Decorative;
    double _timeScale = 1;  // playhead seconds per engine second (Brief with reduced motion)

    CallbackPtr _onStart, _onUpdate, _onComplete, _onReverseComplete;
};

using AnimationPtr = std::shared_ptr<Animation>;

}  // namespace rt
