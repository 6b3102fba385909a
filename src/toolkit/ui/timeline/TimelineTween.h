#pragma once

#include <functional>
#include <memory>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Tween.h"

namespace frettle {

// Plays a clip's frames forward (animateIn, to the last frame) or back (animateOut, to frame 1)
// as a linear frame tween over the full duration however far it has to go. A reversal mid-run
// starts from the frame reached and calls only the new direction's callback.
class TimelineTween : public rt::DisplayContainer {
public:
    using Callback = std::function<void()>;

    static std::shared_ptr<TimelineTween> create(rt::ClipPtr asset, double inDuration = 0.2,
                                                 double outDuration = 0.2);
    ~TimelineTween() override;

    rt::ClipPtr asset() const { return _asset; }
    int frame() const { return _asset->currentFrame(); }
    void setFrame(int frame);
    int totalFrames() const { return _asset->totalFrames(); }
    void animateIn(Callback callback = nullptr);
    void animateOut(Callback callback = nullptr);
    bool animating() const { return _tween != nullptr; }
    // Stops any running playback without calling back.
    void stop();

    double inDuration = 0.2;
    double outDuration = 0.2;

protected:
    TimelineTween(rt::ClipPtr asset, double inDuration, double outDuration);

private:
    void run(int target, double duration);
    rt::ClipPtr _asset;
    rt::TweenPtr _tween;
    int _direction = 0;
    Callback _inCallback, _outCallback;
};

}  // namespace frettle
