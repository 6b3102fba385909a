#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/tween/Animation.h"

namespace rt {

class Runtime;
class Tween;

// Steps the top-level tweens and timelines of one runtime on its frame loop. It registers one
// frame hook with the runtime; the hook reports work only while something runs, so an idle app
// sleeps. Created on first use; goes away with its runtime, dropping whatever it still ran.
class TweenEngine : public std::enable_shared_from_this<TweenEngine> {
public:
    // The engine of the current runtime, or nullptr when no runtime is current.
    static std::shared_ptr<TweenEngine> forCurrentRuntime();

    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Moves every running top-level animation to `nowSeconds` (the frame's monotonic time).
    // Returns whether any still runs. The frame hook calls this; benchmarks may too.
    bool step(double nowSeconds);
    // The time animations are placed at: the frame's time inside a step, else the clock's.
    double now() const;
    // Fast forward stops at most this many times a frame, so that an animation that restarts
    // itself for ever cannot hold the frame.
    static constexpr int FAST_FORWARD_STOPS = 10000;
    std::size_t runningCount() const;

private:
    friend class Animation;
    friend class Tween;
    explicit TweenEngine(Runtime& runtime);
    bool alive() const { return _runtime != nullptr; }
    void add(const AnimationPtr& animation);
    void hook();
    void runtimeGone();
    // With reduced motion: moves the decorative animations to their ends, stopping at every key
    // time of each in the order of the times (the engine's time follows, so that an animation a
    // callback starts is placed where it would be placed when playing).
    void fastForward();
    // now() for this animation: during a fast forward the frame's own time for those it does not
    // drive.
    double nowFor(const Animation& animation) const;

    // Tweens by target, for the overwrite rule and killTweensOf.
    static void indexTween(const void* target, Tween* tween);
    static void unindexTween(const void* target, Tween* tween);
    static std::vector<Tween*> tweensOf(const void* target);

    Runtime* _runtime;
    std::optional<std::uint64_t> _hookId;
    std::weak_ptr<void> _token;  // alive while a hook of ours is registered
    std::vector<AnimationPtr> _list;
    bool _stepping = false;
    bool _idle = false;
    double _stepTime = 0;
    double _frameTime = 0;
};

}  // namespace rt
