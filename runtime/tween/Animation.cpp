/*
 * Moves a playhead over an animation's length and fires callbacks when it reaches or leaves the
 * ends. On each engine step the engine time becomes a head position, which is clamped and rendered
 * by the subclass before the update and end callbacks run. Playback methods read the current head,
 * change the state and anchor the head to engine time again. Callbacks may re-enter the same
 * object, so a generation counter tells an outer render that a newer change has replaced it.
 */
#include "runtime/tween/Animation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "runtime/tween/MotionPreference.h"
#include "runtime/tween/Timeline.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/util/Log.h"

namespace rt {

Animation::~Animation() = default;

// Times are kept on a 0.1 µs grid, so that sums of step times and frame times that meet on
// paper also meet in floating point.
double Animation::snap(double t) {
    // Infinities become plus or minus 1e12 and NaN becomes 0, so later clamping and arithmetic
    // stay finite.
    if (!std::isfinite(t)) return t > 0 ? 1e12 : (t < 0 ? -1e12 : 0);
    return std::round(t * 1e7) / 1e7;
}

void Animation::initCallbacks(Callback onStart, Callback onUpdate, Callback onComplete,
                              Callback onReverseComplete) {
    _onStart = wrap(std::move(onStart));
    _onUpdate = wrap(std::move(onUpdate));
    _onComplete = wrap(std::move(onComplete));
    _onReverseComplete = wrap(std::move(onReverseComplete));
}

void Animation::clearCallbacks() {
    _onStart.reset();
    _onUpdate.reset();
    _onComplete.reset();
    _onReverseComplete.reset();
}

// Climbs to the outermost animation. Each level must be strictly inside its span, but the running
// and paused flags count at the root alone, since adoptedBy() clears them on children.
bool Animation::isActive() const {
    for (const Animation* a = this; a; a = a->_parent) {
        if (a->_killed || !a->_rendered || a->_progress <= 0 || a->_progress >= 1) return false;
        if (!a->_parent) return a->_running && !a->_paused;
    }
    return false;
}

void Animation::render(double t, bool forward, SeekCallbacks callbacks) {
    if (_killed) return;
    const double d = duration();
    t = snap(t);
    double time;
    double progress;
    if (d <= 0) {
        time = 0;
        // With no length there is no fraction: progress is 0 before the position, 1 after it, and
        // the direction decides exactly at it.
        progress = (t > 0 || (t == 0 && forward)) ? 1 : 0;
    } else {
        time = std::clamp(t, 0.0, d);
        progress = time >= d ? 1 : time / d;
    }
    // Before it ever moved, the start is what is shown already.
    if (!_rendered && progress == 0) return;
    // An unchanged state fires no callbacks and leaves the generation as it was.
    if (_rendered && time == _time && progress == _progress) return;

    const double prevTime = _time;
    const double prevProgress = _progress;
    // The time of a zero-length animation stays 0, so its direction has to come from the change in
    // progress.
    const bool movingForward = time != prevTime
                                   ? time > prevTime
                                   : (progress != prevProgress ? progress > prevProgress : forward);
    _time = time;
    _progress = progress;
    _rendered = true;
    const std::uint64_t gen = ++_generation;
    const bool fire = callbacks == SeekCallbacks::Fire;

    auto run = [&](const CallbackPtr& cb) {
        if (!fire || !cb) return true;
        // The callback may replace or drop itself: this copy keeps it alive while it runs.
        CallbackPtr hold = cb;  // NOLINT(performance-unnecessary-copy-initialization)
        (*hold)();
        // False once the callback killed or moved the animation; the callbacks still to come would
        // then report an outdated state.
        return current(gen);
    };

    // onStart runs before apply() shows the new state, although _time and _progress have already
    // moved.
    if (prevProgress == 0 && progress > 0 && movingForward) {
        if (!starting() || !current(gen)) return;
        if (!run(_onStart)) return;
    }
    if (!apply(prevTime, time, movingForward, callbacks, gen) || !current(gen)) return;
    if (!run(_onUpdate)) return;
    if (progress == 1 && prevProgress < 1) {
        run(_onComplete);
    } else if (progress == 0 && prevProgress > 0) {
        run(_onReverseComplete);
    }
}

bool Animation::insideTimeline(const char* what) const {
    if (!_parent) return false;
    log::debug("tween: {}() ignored on an animation inside a timeline; control the timeline", what);
    return true;
}

double Animation::head(double now) const {
    return snap((_reversed ? _rootStart - now : now - _rootStart) * _timeScale);
}

double Animation::currentHead() const {
    // Between steps the engine time may have moved on, so a running head is computed afresh; _head
    // is the fallback when stopped or without a live engine.
    if (_running) {
        if (auto e = _engine.lock(); e && e->alive()) return head(e->nowFor(*this));
    }
    return _head;
}

void Animation::anchor(double h, double now) {
    _head = h;
    // Inverse of head(). With h 0.5, scale 2 and now 10, forward gives 9.75, and (10 - 9.75) * 2
    // is 0.5 again; reversed gives 10.25.
    _rootStart = _reversed ? now + h / _timeScale : now - h / _timeScale;
}

void Animation::begin(Playback playback) {
    if (_killed) return;
    if (playback == Playback::Playing) {
        // The delay is a negative head: with 0.5 s it starts at -0.5, and render() shows nothing
        // until the head passes 0.
        startRunning(-_delay);
    } else {
        _paused = true;
        _head = -_delay;
    }
}

// `h` must be read before the call, because the scale and anchor that currentHead() depends on are
// replaced here.
void Animation::startRunning(double h) {
    auto engine = _engine.lock();
    if (!engine || !engine->alive()) {
        engine = TweenEngine::forCurrentRuntime();
        if (!engine) {
            // The position is kept, so a later play() can try again from it.
            _head = h;
            _running = false;
            log::debug("tween: no runtime is current, so the animation does not run");
            return;
        }
        _engine = engine;
    }
    _timeScale = 1;
    if (_motion == Motion::Brief && MotionPreference::reduced()) {
        // Includes any delay still to wait. If ten times BRIEF_SECONDS is left, the scale becomes
        // 10 and the rest takes BRIEF_SECONDS.
        const double left = _reversed ? h : duration() - h;
        if (left > MotionPreference::BRIEF_SECONDS)
            _timeScale = left / MotionPreference::BRIEF_SECONDS;
    }
    anchor(h, engine->nowFor(*this));
    _running = true;
    engine->add(shared_from_this());
}

void Animation::stopRunning() {
    if (!_running) return;
    // Must come before _running is cleared, or currentHead() would return the old stored head.
    _head = currentHead();
    _running = false;
}

void Animation::step(double now) {
    if (!_running || _paused || _killed) return;
    advance(head(now));
}

void Animation::advance(double h) {
    _head = h;
    const std::uint64_t before = _generation;
    render(h, !_reversed, SeekCallbacks::Fire);
    // render() bumps the generation once; anything more means a callback took control.
    if (_killed || _generation > before + 1 || !_running) return;
    const double d = duration();
    if (_reversed ? h <= 0 : h >= d) {
        _running = false;
        // Drops the overshoot of the last frame: 1.03 with a length of 1 leaves the head at 1.
        _head = std::clamp(h, 0.0, d);
    }
}

void Animation::play() {
    if (_killed || insideTimeline("play")) return;
    const double h = currentHead();
    // Not raised when already playing forward, so calling play() from onUpdate does not cut off
    // the render in progress.
    if (_reversed || _paused) ++_generation;
    _reversed = false;
    _paused = false;
    if (_rendered && _progress >= 1 && h >= duration()) {
        stopRunning();
        _head = h;
        return;
    }
    startRunning(h);
}

void Animation::pause() {
    if (_killed || insideTimeline("pause") || _paused) return;
    const double h = currentHead();
    ++_generation;
    _paused = true;
    _running = false;
    // May be negative: pausing 0.2 s before the start keeps -0.2, and resume() waits out that
    // rest.
    _head = h;
}

void Animation::resume() {
    if (_killed || insideTimeline("resume") || !_paused) return;
    ++_generation;
    _paused = false;
    const double h = _head;
    // The _rendered test lets a zero-length animation that has not yet taken effect still run,
    // though its head is already at its duration.
    const bool atEnd = _reversed ? h <= 0 : (_rendered && _progress >= 1 && h >= duration());
    if (atEnd) return;
    startRunning(h);
}

void Animation::reverse() {
    if (_killed || insideTimeline("reverse")) return;
    // Clamping discards a delay still being waited out: from -0.3 the head becomes 0 and the
    // animation stops at once, without a render.
    const double h = std::clamp(currentHead(), 0.0, duration());
    if (!_reversed || _paused) ++_generation;
    _reversed = true;
    _paused = false;
    if (h <= 0) {
        stopRunning();
        _head = 0;
        return;
    }
    startRunning(h);
}

void Animation::restart() {
    if (_killed || insideTimeline("restart")) return;
    auto self = shared_from_this();  // a callback may drop the caller's last reference
    ++_generation;
    _reversed = false;
    _paused = false;
    render(0, false, SeekCallbacks::Suppress);
    if (_killed) return;
    // Starts from 0, not from -_delay, so the delay is not repeated.
    startRunning(0);
}

void Animation::seek(double t, SeekCallbacks callbacks) {
    if (_killed || insideTimeline("seek")) return;
    if (!std::isfinite(t)) {
        log::debug("tween: seek to {} ignored", t);
        return;
    }
    const double target = std::clamp(snap(t), 0.0, duration());
    auto self = shared_from_this();  // a callback may drop the caller's last reference
    ++_generation;
    render(target, target >= _time, callbacks);
    if (_killed) return;
    _head = target;
    if (_paused) return;
    const bool atEnd = _reversed ? target <= 0 : target >= duration();
    if (_running) {
        // Without a new anchor the next step would jump back to the position before the seek.
        if (auto e = _engine.lock(); e && e->alive()) anchor(target, e->nowFor(*this));
    } else if (!atEnd && _rendered) {
        // A finished animation moved back into its span plays on from there.
        startRunning(target);
    }
}

void Animation::kill() {
    if (_killed) return;
    _killed = true;
    // Makes a render in progress stop at its next current() check; a callback running now survives
    // clearCallbacks() through the copy that render() holds.
    ++_generation;
    _running = false;
    clearCallbacks();
    onKilled();
}

bool Animation::fastForwards() const {
    return _running && !_paused && !_killed && _motion == Motion::Decorative;
}

void Animation::collectKeyTimes(std::vector<double>& out, double offset) const {
    // Just past the start, one step of the time grid: where onStart has run and nothing moved.
    out.push_back(snap(offset + 1e-7));
    // Rounded up, so that a stop there reaches the end of a length that is off the grid.
    const double end = offset + duration();
    // The 1e-4 absorbs floating-point noise, so an end already on the grid is not pushed one step
    // further.
    out.push_back(std::isfinite(end) ? std::ceil(end * 1e7 - 1e-4) / 1e7 : end);
}

std::pair<double, double> Animation::nextKeyTime() const {
    std::vector<double> keys;
    collectKeyTimes(keys, 0);
    std::sort(keys.begin(), keys.end());
    const double d = duration();
    double k;
    if (!_reversed) {
        // Strictly after the head, so a stop already reached is not returned again. Past the last
        // key, the fallback lies just beyond the end.
        auto it = std::upper_bound(keys.begin(), keys.end(), _head);
        k = it != keys.end() ? *it : std::max(_head, d + 1e-7);
        return {k, _rootStart + k / _timeScale};
    }
    auto it = std::lower_bound(keys.begin(), keys.end(), _head);
    // The nearest key strictly below the head; with none left, a time just before 0 makes render()
    // clamp to the start.
    k = it != keys.begin() ? *std::prev(it) : std::min(_head, -1e-7);
    return {k, _rootStart - k / _timeScale};
}

// Top-level playback state is reset because the parent's playhead now drives this one; the new
// generation ends a render still in progress.
void Animation::adoptedBy(Timeline* parent, double startTime) {
    _running = false;
    _paused = false;
    _reversed = false;
    _parent = parent;
    _startTime = startTime;
    ++_generation;
}

void Animation::releasedByParent() {
    _parent = nullptr;
    _startTime = 0;
    // Leaves it stopped at the time last shown, from where play() can continue.
    _head = _time;
    ++_generation;
}

}  // namespace rt
