#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Motion.h"

namespace rt {

struct FrameLabel {
    std::string name;
    int frame;  // from 1
};

// A timeline item: a container whose content changes with a current frame (numbered from 1).
// Content per frame comes from children placed on frame ranges and from a frame builder that
// updates children for a frame (keyframe tracks, procedural art). A playing clip advances one
// frame per stage frame; frame scripts run when their frame is entered.
//
// With reduced motion (MotionPreference) a clip that is not Essential does not play its frames
// one by one: at the stage frame it would first move, it runs on (scripts and all) to the frame
// that stops it, or, when nothing stops it (a loop), holds the frame it was played from.
class Clip : public DisplayContainer {
public:
    using FrameBuilder = std::function<void(Clip& clip, int frame)>;
    using FrameScript = std::function<void(Clip& clip)>;

    static std::shared_ptr<Clip> create(int totalFrames = 1, std::string name = {});

    int totalFrames() const { return _totalFrames; }
    void setTotalFrames(int frames);
    int currentFrame() const { return _currentFrame; }

    void addFrameLabel(const std::string& label, int frame);
    const std::vector<FrameLabel>& frameLabels() const { return _labels; }
    bool hasLabel(const std::string& label) const;
    std::optional<int> frameOfLabel(const std::string& label) const;
    // The label on the current frame or the nearest one before it; empty when none.
    std::string currentLabel() const;

    // Out-of-range numbers are clamped to 1..totalFrames; an unknown label throws
    // MissingPartError naming the clip and the label.
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void play();
    void stop();
    bool isPlaying() const { return _playing; }
    void nextFrame();
    void prevFrame();

    // The child is present only on frames first..last (inclusive); added at the given stacking
    // position among the clip's frame children.
    void addFrameChild(DisplayObjectPtr child, int firstFrame, int lastFrame);
    void setFrameBuilder(FrameBuilder builder);
    void addFrameScript(int frame, FrameScript script);
    // Runs the scripts of the current frame (a new clip shows frame 1 without running them, so a
    // loader adds its scripts and then calls this).
    void runFrameScripts();

    // Advances a playing clip by one frame (wraps to 1 after the last). Called by the stage.
    void advanceFrame();

    // What its playing means to the person watching; Decorative unless told.
    Motion motion() const { return _motion; }
    void setMotion(Motion motion) { _motion = motion; }
    // Playing, but standing still on its first pose for reduced motion: it needs no frames.
    bool heldStill() const;

protected:
    explicit Clip(int totalFrames);
    void onStageChanged() override;

private:
    void enterFrame(int frame, bool runScripts);
    void settleForReducedMotion();
    struct Ranged {
        DisplayObjectPtr child;
        int first, last;
        int order;
    };
    int _totalFrames;
    int _currentFrame = 0;
    bool _playing = false;
    Motion _motion = Motion::Decorative;
    int _playedFrom = 1;     // where the last play began: a held loop's pose
    bool _loopHeld = false;  // found to loop while motion is reduced
    std::vector<FrameLabel> _labels;
    std::vector<Ranged> _ranged;
    FrameBuilder _builder;
    std::map<int, std::vector<FrameScript>> _scripts;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace rt
