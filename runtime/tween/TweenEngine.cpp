/*
 * Moves top-level animations along on a runtime's frame hook and keeps the index of tweens by
 * target. An animation enters the list through add(), is moved by step() on each frame, and is
 * dropped at the end of a step that finds it no longer running. With reduced motion, step() leaves
 * the decorative ones to fastForward(). The index and the list of engines are shared by all
 * runtimes and take no lock.
 */
#include "runtime/tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "runtime/Runtime.h"
#include "runtime/tween/MotionPreference.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

using TargetIndex = std::unordered_map<const void*, std::vector<Tween*>>;

TargetIndex& targetIndex() {
    static TargetIndex index;
    return index;
}

// Built after the index, so torn down before it: engines dropping their tweens still find it.
std::vector<std::shared_ptr<TweenEngine>>& engines() {
    targetIndex();
    static std::vector<std::shared_ptr<TweenEngine>> list;
    return list;
}

// Rounds to a tenth of a microsecond, so 1.23456789 becomes 1.2345679 and times that differ only
// by floating-point noise compare equal.
double snapTime(double t) { return std::round(t * 1e7) / 1e7; }

}  // namespace

std::shared_ptr<TweenEngine> TweenEngine::forCurrentRuntime() {
    if (!Runtime::hasCurrent()) return nullptr;
    Runtime* runtime = &Runtime::current();
    auto& list = engines();
    for (auto& e : list)
        if (e->_runtime == runtime) return e;
    std::shared_ptr<TweenEngine> e(new TweenEngine(*runtime));
    list.push_back(e);
    // Not done in the constructor: weak_from_this() gives an empty pointer until a shared_ptr owns
    // the engine.
    e->hook();
    return e;
}

TweenEngine::TweenEngine(Runtime& runtime) : _runtime(&runtime) {}

TweenEngine::~TweenEngine() {
    if (_runtime && _hookId && !_token.expired()) _runtime->removeFrameHook(*_hookId);
}

void TweenEngine::hook() {
    // The token lives in our hook only: when the runtime drops its hooks, it tells us.
    std::weak_ptr<TweenEngine> weak = weak_from_this();
    // Both lambdas hold the engine weakly, so the hook never keeps it alive, and a deleter run
    // from the destructor finds nothing to lock.
    std::shared_ptr<void> token(new int(0), [weak](int* p) {
        delete p;
        if (auto e = weak.lock()) e->runtimeGone();
    });
    _token = token;
    _hookId = _runtime->addFrameHook([weak, token](double now) {
        auto e = weak.lock();
        return e ? e->step(now) : false;
    });
}

void TweenEngine::runtimeGone() {
    _runtime = nullptr;
    _hookId.reset();
    // Moved out first, so that code run while the animations are released finds an empty list;
    // add() already refuses new ones because _runtime is null.
    auto dropped = std::move(_list);
    _list.clear();
    for (auto& a : dropped) {
        a->_running = false;
        a->_listed = false;
    }
    dropped.clear();
    auto& list = engines();
    auto self = shared_from_this();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

// Adding a listed animation again has no effect on the list, so none is stepped twice a frame.
// Inside a step no frame is requested, because step() itself reports that the list is not empty.
void TweenEngine::add(const AnimationPtr& animation) {
    if (!_runtime) return;
    if (!animation->_listed) {
        animation->_listed = true;
        _list.push_back(animation);
    }
    // The runtime runs no frames for a hook that said it was done until asked to.
    if (_idle && !_stepping) _runtime->requestFrame();
    _idle = false;
}

bool TweenEngine::step(double nowSeconds) {
    if (!_runtime) return false;
    _stepping = true;
    _stepTime = snapTime(nowSeconds);
    _frameTime = _stepTime;
    const bool reduced = MotionPreference::reduced();
    // Animations started by callbacks join the list's end and first move next frame.
    const std::size_t n = _list.size();
    // Goes by index because a callback's add() may reallocate the vector; finished animations stay
    // in place until the loops are over.
    for (std::size_t i = 0; i < n; ++i) {
        Animation* a = _list[i].get();
        if (reduced && a->_motion == Motion::Decorative) continue;
        a->step(_stepTime);
    }
    if (reduced) fastForward();
    _stepTime = _frameTime;
    _stepping = false;
    std::erase_if(_list, [](const AnimationPtr& a) {
        if (a->_running) return false;
        // Lets add() list the animation again if it is restarted later.
        a->_listed = false;
        return true;
    });
    _idle = _list.empty();
    return !_idle;
}

// Each round searches the whole list again for the earliest key time. With stops at 0.2 and 0.5 in
// one animation and 0.3 in another, the order is 0.2, 0.3, 0.5, across both.
void TweenEngine::fastForward() {
    for (int stops = 0; stops < FAST_FORWARD_STOPS; ++stops) {
        AnimationPtr next;
        double nextHead = 0;
        double nextAt = 0;
        // Callbacks add to the list as it goes; the earliest time wins, ties go by list order.
        for (std::size_t i = 0; i < _list.size(); ++i) {
            const AnimationPtr& a = _list[i];
            if (!a->fastForwards()) continue;
            auto [head, at] = a->nextKeyTime();
            if (!next || at < nextAt) {
                next = a;
                nextHead = head;
                nextAt = at;
            }
        }
        if (!next) return;
        _stepTime = snapTime(nextAt);
        next->advance(nextHead);
    }
    log::debug("tween: fast forward stopped after {} stops; the rest moves on next frame",
               FAST_FORWARD_STOPS);
}

// When fast forward has taken _stepTime half a second ahead, an animation that is not decorative
// still gets the frame's time and so is not placed in the future.
double TweenEngine::nowFor(const Animation& animation) const {
    if (_stepping && animation._motion != Motion::Decorative) return _frameTime;
    return now();
}

double TweenEngine::now() const {
    if (_stepping) return _stepTime;
    if (!_runtime) return _stepTime;
    return snapTime(_runtime->clock().monotonicSeconds());
}

std::size_t TweenEngine::runningCount() const {
    return static_cast<std::size_t>(std::count_if(
        _list.begin(), _list.end(), [](const AnimationPtr& a) { return a->_running; }));
}

// The index holds plain pointers and owns nothing, so a tween must be unindexed before it is
// destroyed.
void TweenEngine::indexTween(const void* target, Tween* tween) {
    targetIndex()[target].push_back(tween);
}

void TweenEngine::unindexTween(const void* target, Tween* tween) {
    auto& index = targetIndex();
    auto it = index.find(target);
    if (it == index.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), tween), v.end());
    if (v.empty()) index.erase(it);
}

// Returns a copy, so a caller can go through it while tweens are unindexed.
std::vector<Tween*> TweenEngine::tweensOf(const void* target) {
    auto& index = targetIndex();
    auto it = index.find(target);
    if (it == index.end()) return {};
    return it->second;
}

}  // namespace rt
