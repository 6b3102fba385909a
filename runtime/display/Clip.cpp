/*
 * Runs a timeline in which enterFrame does the work for each frame shown: it adds or removes the
 * ranged children, lets the builder adjust them, marks the content dirty and, if asked, runs the
 * frame's scripts. Playing is a flag plus a registration with the stage, which calls advanceFrame
 * to step; onStageChanged registers a playing clip again when it reaches a stage. Under reduced
 * motion advanceFrame goes to settleForReducedMotion instead, which runs on to a stop or parks the
 * clip. A current frame of 0 is never shown and means that the frame must be built.
 */
#include "runtime/display/Clip.h"

#include <algorithm>

#include "runtime/display/Stage.h"
#include "runtime/tween/MotionPreference.h"

namespace rt {

namespace {
// Gives make_shared a public constructor to call, as Clip's own is protected.
class PlainClip : public Clip {
public:
    explicit PlainClip(int frames) : Clip(frames) {}
};
}  // namespace

std::shared_ptr<Clip> Clip::create(int totalFrames, std::string name) {
    auto c = std::make_shared<PlainClip>(totalFrames);
    c->setName(std::move(name));
    c->enterFrame(1, false);
    return c;
}

Clip::Clip(int totalFrames) : _totalFrames(std::max(1, totalFrames)) {}

void Clip::setTotalFrames(int frames) {
    _totalFrames = std::max(1, frames);
    if (_currentFrame > _totalFrames) enterFrame(_totalFrames, true);
}

void Clip::addFrameLabel(const std::string& label, int frame) {
    frame = std::clamp(frame, 1, _totalFrames);
    for (auto& l : _labels) {
        if (l.name == label) {
            l.frame = frame;
            return;
        }
    }
    _labels.push_back({label, frame});
    std::stable_sort(_labels.begin(), _labels.end(),
                     [](const FrameLabel& a, const FrameLabel& b) { return a.frame < b.frame; });
}

bool Clip::hasLabel(const std::string& label) const { return frameOfLabel(label).has_value(); }

std::optional<int> Clip::frameOfLabel(const std::string& label) const {
    for (auto& l : _labels)
        if (l.name == label) return l.frame;
    return std::nullopt;
}

std::string Clip::currentLabel() const {
    std::string found;
    for (auto& l : _labels)
        if (l.frame <= _currentFrame) found = l.name;
    return found;
}

void Clip::gotoAndStop(int frame) {
    // Stopped before the frame is entered, so a script there that calls play() has the last word.
    stop();
    enterFrame(std::clamp(frame, 1, _totalFrames), true);
}

void Clip::gotoAndStop(const std::string& label) {
    auto f = frameOfLabel(label);
    if (!f) throw MissingPartError(describe() + " has no frame label '" + label + "'");
    gotoAndStop(*f);
}

void Clip::gotoAndPlay(int frame) {
    // Entered before play(), so _playedFrom becomes the new frame or the one its scripts went on
    // to; a stop() in those scripts does not last.
    enterFrame(std::clamp(frame, 1, _totalFrames), true);
    play();
}

void Clip::gotoAndPlay(const std::string& label) {
    auto f = frameOfLabel(label);
    if (!f) throw MissingPartError(describe() + " has no frame label '" + label + "'");
    gotoAndPlay(*f);
}

void Clip::play() {
    if (_totalFrames <= 1) return;
    _playedFrom = _currentFrame;
    _loopHeld = false;
    if (_playing) return;
    _playing = true;
    if (Stage* s = stage()) s->registerPlayingClip(this);
}

void Clip::stop() {
    _loopHeld = false;
    if (!_playing) return;
    _playing = false;
    if (Stage* s = stage()) s->unregisterPlayingClip(this);
}

void Clip::nextFrame() { gotoAndStop(std::min(_currentFrame + 1, _totalFrames)); }

void Clip::prevFrame() { gotoAndStop(std::max(_currentFrame - 1, 1)); }

void Clip::advanceFrame() {
    if (!_playing) return;
    if (_motion != Motion::Essential && MotionPreference::reduced()) {
        settleForReducedMotion();
        return;
    }
    _loopHeld = false;
    enterFrame(_currentFrame >= _totalFrames ? 1 : _currentFrame + 1, true);
}

bool Clip::heldStill() const {
    return _playing && _loopHeld && _motion != Motion::Essential && MotionPreference::reduced();
}

void Clip::settleForReducedMotion() {
    if (_loopHeld) return;
    auto keep = shared_from_this();
    // Only a frame script can stop a clip: without one it loops for ever.
    if (!_scripts.empty()) {
        // At most one round: from frame 3 of 5 it enters 4, 5, 1, 2 and 3, unless a script stops
        // it sooner.
        for (int step = 0; step < _totalFrames && _playing; ++step)
            enterFrame(_currentFrame >= _totalFrames ? 1 : _currentFrame + 1, true);
        if (!_playing) return;
    }
    _loopHeld = true;
    enterFrame(_playedFrom, false);
}

void Clip::addFrameChild(DisplayObjectPtr child, int firstFrame, int lastFrame) {
    int order = static_cast<int>(_ranged.size());
    _ranged.push_back({std::move(child), firstFrame, lastFrame, order});
    int f = _currentFrame;
    // With 0 here enterFrame does not take the frame for a repeat and places the new child;
    // scripts stay off, as the frame itself has not changed.
    _currentFrame = 0;
    enterFrame(f, false);
}

void Clip::setFrameBuilder(FrameBuilder builder) {
    _builder = std::move(builder);
    int f = _currentFrame;
    _currentFrame = 0;
    enterFrame(f, false);
}

void Clip::addFrameScript(int frame, FrameScript script) {
    _scripts[frame].push_back(std::move(script));
}

void Clip::enterFrame(int frame, bool runScripts) {
    // Going to the frame already shown does nothing, so its scripts do not run again.
    if (frame == _currentFrame) return;
    _currentFrame = frame;
    // Frame children keep their relative stacking; other children stay where they are.
    for (auto& r : _ranged) {
        bool present = frame >= r.first && frame <= r.last;
        // The parent is asked each time, so a child moved elsewhere by hand is fetched back on its
        // next frame in range and left alone outside it.
        bool isChild = r.child->parent() == this;
        if (present && !isChild) {
            // The slot just above the highest present frame child of lower order: if orders 0 and
            // 2 sit at indexes 0 and 3, order 1 goes in at 1.
            int index = 0;
            for (auto& other : _ranged) {
                if (other.order < r.order && other.child->parent() == this)
                    index = std::max(index, getChildIndex(other.child.get()) + 1);
            }
            addChildAt(r.child, index);
        } else if (!present && isChild) {
            removeChild(r.child.get());
        }
    }
    if (_builder) _builder(*this, frame);
    invalidate(DirtyContent);
    if (runScripts) runFrameScripts();
}

void Clip::runFrameScripts() {
    int frame = _currentFrame;
    auto it = _scripts.find(frame);
    if (it == _scripts.end()) return;
    // Scripts may change frames or clear scripts; run a copy.
    auto scripts = it->second;
    auto keep = shared_from_this();
    for (auto& s : scripts) {
        s(*this);
        // The new frame's scripts have run inside that call; the rest of this list belongs to a
        // frame already left.
        if (_currentFrame != frame) break;
    }
}

void Clip::onStageChanged() {
    if (!_playing) return;
    // The playing state survives leaving the stage; frames advance only while on it.
    if (Stage* s = stage()) s->registerPlayingClip(this);
}

}  // namespace rt
