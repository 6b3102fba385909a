#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
#include "src/controller/AnimPosition.h"
#include "src/core/AppComponent.h"

namespace frettle {

// Places the paper sheet (a PaperFoldAnimationAsset) in a screen, puts content on it and plays
// its named animations between three poses (closed, open, expanded) by tweening the asset's
// position, the paper's scale, the sticker and the fold's frame together. Gestures may instead
// set the sheet directly to a fraction of opened or scrunched.
//
// One shared controller is registered as PAPER_ANIM at start-up and passed from screen to
// screen; review pages and help pages make private ones (a null dispatcher is fine for those).
class PaperAnimationController : public AppComponent {
public:
    static constexpr int ICON_OFF = 0;
    static constexpr int ICON_ADD = 1;
    static constexpr int ICON_TICK = 2;
    static constexpr int ICON_MY_WORRIES = 3;

    static constexpr int STATE_CLOSED = 0;
    static constexpr int STATE_OPEN = 1;
    static constexpr int STATE_EXPANDED = 2;

    static inline const std::string ANIM_IN = "ANIM_IN";
    static inline const std::string ANIM_OPEN = "ANIM_OPEN";
    static inline const std::string ANIM_EXPAND = "ANIM_EXPAND";
    static inline const std::string ANIM_OPEN_EXPAND = "ANIM_OPEN_EXPAND";
    static inline const std::string ANIM_CONTRACT = "ANIM_CONTRACT";
    static inline const std::string ANIM_CLOSE = "ANIM_CLOSE";
    static inline const std::string ANIM_CONTRACT_CLOSE = "ANIM_CONTRACT_CLOSE";

    // Fold frames the poses and gestures use.
    static constexpr int CLOSED_FRAME = 1;
    static constexpr int OPEN_FRAME = 50;
    static constexpr int EXPANDED_FRAME = 80;

    using Callback = std::function<void()>;

    // `asset` is a PaperFoldAnimationAsset; a missing part throws rt::MissingPartError and a
    // null asset std::invalid_argument.
    PaperAnimationController(DispatcherPtr dispatcher, rt::DisplayContainerPtr asset);
    ~PaperAnimationController() override;

    // The sheet's asset and its fold timeline.
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const rt::ClipPtr& anim() const { return _anim; }
    const rt::ClipPtr& sticker() const { return _sticker; }
    // The holder of the sheet's content.
    const rt::ClipPtr& contentHolder() const { return _container; }

    // Poses; screens change them before attaching or playing.
    AnimPosition closedPosition{0, 0, 0.266, 1};
    AnimPosition openPosition{0, 0, 0.553, 0.553};
    AnimPosition expandedPosition{0, 0, 1, 1};

    // Sets the pose of `state` and adds the sheet to `container` at child index `atIndex`
    // (clamped to the container's children), moving it there if it was elsewhere.
    void attach(const rt::DisplayContainerPtr& container, int atIndex, int state = STATE_CLOSED);
    // Takes the sheet out of its container; pose and content stay.
    void remove();
    void show();
    void hide();

    int icon() const { return _icon; }
    void setIcon(int icon);
    double scale() const { return _scale; }
    void setScale(double scale);
    void move(double x, double y);

    // Draw the whole sheet from one picture, at the resolution it is shown at now, that moves
    // and scales without being redrawn / stop doing so (and free the picture).
    void enableCache();
    void disableCache();

    // Adds `content` on top of the sheet's content; `alpha` sets the holder's opacity.
    void addContent(const rt::DisplayObjectPtr& content,
                    std::optional<double> alpha = std::nullopt);
    void clearContent();
    void setContentAlpha(double alpha);
    // Tweens the holder's opacity, quadratic ease-out; not stopped by the named animations.
    void fadeContent(double alpha, double duration, Callback callback = {});

    // Stops the running animation (its callback is dropped), then builds `id` from the poses as
    // they are now and starts it. `update` runs on every step, `callback` once at the end. An
    // unknown id starts nothing (and calls neither); the running animation is stopped all the same.
    void playAnim(const std::string& id, Callback callback = {}, Callback update = {});
    // Stops the running animation without calling its callback.
    void killAllTweens();
    bool animating() const { return _timeline != nullptr; }

    // 0 folded … 1 open: the fold frames 1 … 50, the content fading in over frames 5 … 10.
    double openedness() const;
    void setOpenedness(double openedness);
    // 0 open … 1 expanded, from the frame shown (frames 50 … 80 and back in 81 … 110).
    double expandedness() const;

    // 0 smooth … 1 a ball. The frames and poses it moves between are chosen by
    // saveUnscrunchRestoreFrame() and resetUnscrunchRestoreFrame().
    double scrunchedness() const { return _scrunchedness; }
    void setScrunchedness(double scrunchedness);
    // Remembers whether the sheet is expanded or open so that scrunchedness 0 looks like that
    // again; false (and nothing changes) while it is already scrunching.
    bool saveUnscrunchRestoreFrame();
    // From now on, unscrunching returns to the open look.
    void resetUnscrunchRestoreFrame();
    // Shows the remembered smooth look.
    void unscrunchRestore();

    void release() override;

private:
    rt::TimelinePtr build(const std::string& id);
    void applyPose(const AnimPosition& pose);
    void showFrame(int frame);
    void onAnimComplete();

    rt::DisplayContainerPtr _asset;
    rt::ClipPtr _anim;
    rt::ClipPtr _sticker;
    rt::ClipPtr _container;

    int _icon = ICON_OFF;
    double _scale = 1;

    rt::TimelinePtr _timeline;
    Callback _onComplete;
    Callback _onUpdate;

    int _restoreFrame = OPEN_FRAME;
    int _frameOffset = 30;
    const AnimPosition* _scrunchStart = &openPosition;
    const AnimPosition* _scrunchEnd = &openPosition;
    double _scrunchedness = 0;
};

}  // namespace frettle
