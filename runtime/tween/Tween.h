#pragma once

// Tweens and timelines.
//
// A tween moves properties of one target from their values when it starts (or from a given
// start) to target values over a duration, shaped by an easing curve:
//
//     Tween::to(badge, 0.2, {Prop::scale(1.2)}, {.ease = Ease::quadInOut(),
//                                                .onComplete = [this] { countAgain(); }});
//     auto fadeIn = Tween::to(root, 0.5, {Prop::alpha(1)}, {.playback = Playback::Paused});
//     Tween::to(anim, 0.2, {Prop::frame(20)}, {.ease = Ease::linear()});
//     Tween::set(sticker, {Prop::alpha(0), Prop::visible(true)});   // at once
//
// With no curve named a tween eases out quadratically (Ease::standard()). Ready-made properties
// cover display items (x, y, scale, rotation, alpha, visible, autoAlpha, a Clip's frame, a tint);
// Prop::of and Prop::custom reach any numeric property through a getter and a setter:
//
//     Tween::to(lockedState, 0.7, {Prop::of("ring", &LockedState::ringPercent,
//                                           &LockedState::setRingPercent, 0.4).from(0)});
//
// A timeline (Timeline.h) places steps at absolute times from its own start, runs callbacks at a
// time, nests other timelines, and plays, reverses (onReverseComplete at the start), seeks and
// kills as one:
//
//     auto tl = Timeline::create({.onComplete = done});
//     tl->to(asset, 0.5, {Prop::x(closed.x), Prop::y(closed.y)}, 0.0);
//     tl->to(anim, 0.5, {Prop::frame(1)}, 0.5);
//     tl->to(sheet, 0.6, {Prop::scale(0.95 * s)}, 0.0);
//     tl->set(sticker, {Prop::alpha(1)}, 1.0);
//     tl->call(1.0, [this] { stickerShown(); });
//     ...
//     tl->reverse();
//
// Top-level tweens and timelines run on the frame loop by the frame's time (TweenEngine); one
// created playing starts moving at the next frame and needs no owner: the engine keeps it until
// it ends. Targets are held weakly: a tween never keeps an item alive, and one whose target is
// gone stops without calling back. Owners still kill their items' tweens when they release them
// (Tween::killTweensOf), which also drops the callbacks. A killed tween never calls back.
//
// When two tweens drive the same property of one target at the same time, the one that started
// later wins: the earlier one stops touching that property (and goes on with its others and its
// callbacks). Overwrite::None opts out.

#include <memory>
#include <string>
#include <vector>

#include "runtime/tween/Animation.h"
#include "runtime/tween/Ease.h"
#include "runtime/tween/Prop.h"

namespace rt {

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

enum class Overwrite { Auto, None };
enum class KillScope { Item, Subtree };

struct TweenOptions {
    Ease ease = Ease::standard();
    double delay = 0;
    Playback playback = Playback::Playing;  // ignored inside a timeline
    Overwrite overwrite = Overwrite::Auto;
    Animation::Callback onStart{};
    Animation::Callback onUpdate{};
    Animation::Callback onComplete{};
    Animation::Callback onReverseComplete{};
    Motion motion = Motion::Decorative;  // ignored inside a timeline
};

class Tween final : public Animation {
public:
    template <class T>
    static TweenPtr to(const std::shared_ptr<T>& target, double duration, std::vector<Prop> props,
                       TweenOptions options = {}) {
        return make(tween_detail::targetOf(target), duration, std::move(props), std::move(options),
                    true);
    }
    // Applies the values at once; returns the finished zero-length tween.
    template <class T>
    static TweenPtr set(const std::shared_ptr<T>& target, std::vector<Prop> props) {
        auto t = make(tween_detail::targetOf(target), 0, std::move(props), {}, false);
        t->render(0, true, SeekCallbacks::Fire);
        return t;
    }

    // Kills every tween of the target, inside timelines too. Returns how many were killed.
    template <class T>
    static int killTweensOf(const T* target) {
        return killByIdentity(tween_detail::identityOf(target));
    }
    template <class T>
    static int killTweensOf(const std::shared_ptr<T>& target) {
        return killTweensOf(target.get());
    }
    // With KillScope::Subtree, also the tweens of every descendant of a container.
    static int killTweensOf(const DisplayObject* item, KillScope scope);
    // How many live tweens the target has (running, paused or waiting in a timeline).
    template <class T>
    static int countTweensOf(const T* target) {
        return countByIdentity(tween_detail::identityOf(target));
    }

    ~Tween() override;

    double duration() const override { return _duration; }
    const Ease& ease() const { return _ease; }
    // Whether the tween still drives the named property ("x", "alpha", "frame", a custom key).
    bool drives(const std::string& key) const;
    bool targetAlive() const { return !_target.life.expired(); }

private:
    friend class Timeline;
    struct Channel {
        Prop::SpecPtr propSpec;
        void* object = nullptr;  // the target as the property needs it; valid while it lives
        double start = 0;
        double end = 0;
        ColorTransform ctStart, ctEnd;
        bool active = true;
    };

    Tween() = default;
    static TweenPtr make(tween_detail::TargetRef target, double duration, std::vector<Prop> props,
                         TweenOptions options, bool topLevel);
    static int killByIdentity(const void* identity);
    static int countByIdentity(const void* identity);
    bool bind(const Prop::SpecPtr& propSpec, Channel& channel) const;
    void capture(Channel& channel) const;
    void applyChannel(Channel& channel, double progress, double ratio);
    void overwriteOthers();
    void yieldTo(const Tween& winner);
    std::string describeTarget() const;

    bool starting() override;
    bool apply(double prevTime, double time, bool forward, SeekCallbacks callbacks,
               std::uint64_t generation) override;
    void onKilled() override;

    tween_detail::TargetRef _target;
    std::vector<Channel> _channels;
    Ease _ease = Ease::standard();
    double _duration = 0;
    Overwrite _overwrite = Overwrite::Auto;
    bool _initialized = false;
    bool _indexed = false;
    bool _applying = false;
    bool _runsOutsideCode = false;  // a frame or custom channel
};

}  // namespace rt
