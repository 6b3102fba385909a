/*
 * Drives a folding paper sheet through the position of the whole asset, the scale and frame of the
 * fold clip, and the scale and opacity of the sticker. playAnim() stops the previous timeline, has
 * build() make a new one from the current poses and stores the callbacks that the timeline's
 * handlers look up. Gestures write frames and opacity directly through setOpenedness() and
 * setScrunchedness(); the latter depends on the restore frame, frame offset and pose pair chosen
 * beforehand. Content fades run outside the timeline, so release() stops them separately.
 */
#include "src/controller/PaperAnimationController.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "runtime/display/Stage.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/PaperFoldAnimation.h"
#include "src/PaperFoldAnimationAsset.h"

namespace frettle {

namespace {

using rt::Ease;
using rt::Prop;

// Sticker labels by icon number.
const std::array<const std::string*, 4> ICON_LABELS = {
    &PaperFoldAnimationAsset::STICKER_OFF, &PaperFoldAnimationAsset::STICKER_PLUS,
    &PaperFoldAnimationAsset::STICKER_TICK, &PaperFoldAnimationAsset::STICKER_WORRY};

// Frame numbers from a fraction: floor, forgiving the last bit of rounding.
int wholeFrame(double f) { return static_cast<int>(std::floor(f + 1e-9)); }

// The span is added to the first frame, so crumpling runs over 81 to 110 from the expanded sheet
// (offset 0) and 111 to 140 from the open one (offset 30).
constexpr int CRUMPLE_FIRST = 81;  // with the frame offset: 81 or 111
constexpr int CRUMPLE_SPAN = 29;

}  // namespace

PaperAnimationController::PaperAnimationController(DispatcherPtr dispatcher,
                                                   rt::DisplayContainerPtr asset)
    : AppComponent(std::move(dispatcher)), _asset(std::move(asset)) {
    if (!_asset)
        throw std::invalid_argument("PaperAnimationController needs a PaperFoldAnimationAsset");
    _anim = _asset->part<rt::Clip>(PaperFoldAnimationAsset::ANIM);
    _sticker = _asset->part<rt::Clip>(PaperFoldAnimationAsset::STICKER);
    _container = _anim->part<rt::Clip>(PaperFoldAnimation::CONTAINER);

    // Fading the sheet fades it as one piece.
    _asset->setCompositeAsLayer(true);
    // Only what is put on the sheet takes the pointer.
    _asset->setMouseEnabled(false);
    // Content sits inside the asset, the fold clip and the holder, so children must stay enabled
    // at all three levels for it to get the pointer. The sticker turns off both itself and its
    // children.
    _asset->setMouseChildren(true);
    _sticker->setMouseEnabled(false);
    _sticker->setMouseChildren(false);
    _anim->setMouseEnabled(false);
    _anim->setMouseChildren(true);
    _container->setMouseEnabled(false);
    _container->setMouseChildren(true);
    setIcon(_icon);
}

PaperAnimationController::~PaperAnimationController() {
    if (!released()) PaperAnimationController::release();
}

// Position goes to the whole asset, while paper and sticker are scaled separately inside it. The
// overall scale from setScale() is left alone and multiplies with these.
void PaperAnimationController::applyPose(const AnimPosition& pose) {
    _asset->setPosition(pose.x, pose.y);
    _sticker->setScale(pose.stickerScale);
    _anim->setScale(pose.animScale);
}

void PaperAnimationController::showFrame(int frame) {
    if (_anim->currentFrame() != frame) _anim->gotoAndStop(frame);
}

void PaperAnimationController::attach(const rt::DisplayContainerPtr& container, int atIndex,
                                      int state) {
    if (!container) {
        rt::log::debug("paper: attach without a container ignored");
        return;
    }
    // Adding the sheet to itself or to something it holds would make a loop in the display tree.
    // Like the other checks here, this comes before the pose is touched, so an ignored call
    // changes nothing.
    if (_asset.get() == container.get() || _asset->contains(container.get())) {
        rt::log::debug("paper: cannot attach the sheet inside itself");
        return;
    }
    if (state != STATE_CLOSED && state != STATE_OPEN && state != STATE_EXPANDED) {
        rt::log::debug("paper: attach with unknown state {} ignored", state);
        return;
    }
    const bool closed = state == STATE_CLOSED;
    applyPose(closed ? closedPosition : state == STATE_OPEN ? openPosition : expandedPosition);
    showFrame(closed ? CLOSED_FRAME : state == STATE_OPEN ? OPEN_FRAME : EXPANDED_FRAME);
    // The sticker seals the folded sheet only.
    _sticker->setAlpha(closed ? 1 : 0);
    // A sheet already in this container does not count, as it gives up its place when it moves.
    // With three children including the sheet, the highest index is 2, which puts it on top.
    int children = container->numChildren() - (_asset->parent() == container.get() ? 1 : 0);
    int index = std::clamp(atIndex, 0, children);
    if (index != atIndex)
        rt::log::debug("paper: attach index {} is outside 0..{}; using {}", atIndex, children,
                       index);
    container->addChildAt(_asset, index);
}

void PaperAnimationController::remove() { _asset->removeFromParent(); }

void PaperAnimationController::show() { _asset->setVisible(true); }

void PaperAnimationController::hide() { _asset->setVisible(false); }

void PaperAnimationController::setIcon(int icon) {
    // The range is checked while the number is still signed, and a rejected icon leaves the
    // current one showing.
    if (icon < 0 || icon >= static_cast<int>(ICON_LABELS.size())) {
        rt::log::debug("paper: unknown icon {} ignored", icon);
        return;
    }
    _icon = icon;
    _sticker->gotoAndStop(*ICON_LABELS[static_cast<std::size_t>(icon)]);
}

void PaperAnimationController::setScale(double scale) {
    if (!std::isfinite(scale)) {
        rt::log::debug("paper: scale {} ignored", scale);
        return;
    }
    _scale = scale;
    _asset->setScale(scale);
}

void PaperAnimationController::move(double x, double y) { _asset->setPosition(x, y); }

void PaperAnimationController::enableCache() {
    // Drawn at the resolution the sheet has on the screen now; later moves and scales reuse it.
    rt::Matrix m = _asset->concatenatedMatrix();
    // The stage's content scale is included so that the picture matches real screen pixels; a
    // sheet that is not on a stage uses its own matrix alone.
    if (const rt::Stage* stage = _asset->stage()) {
        double s = stage->contentScale();
        m = rt::Matrix::scaling(s, s) * m;
    }
    // Only scale, rotation and skew affect the resolution, so the translation is dropped. A sheet
    // scaled to zero has no invertible matrix; it is then cached without one.
    rt::Matrix space{m.a, m.b, m.c, m.d, 0, 0};
    _asset->setCacheAsBitmapMatrix(space.isInvertible() && space.isFinite() ? std::optional(space)
                                                                            : std::nullopt);
    _asset->setCacheAsBitmap(true);
}

void PaperAnimationController::disableCache() {
    _asset->setCacheAsBitmap(false);
    _asset->setCacheAsBitmapMatrix(std::nullopt);
}

void PaperAnimationController::addContent(const rt::DisplayObjectPtr& content,
                                          std::optional<double> alpha) {
    if (!content) {
        rt::log::debug("paper: addContent without content ignored");
        return;
    }
    // Content that contains the holder would end up inside itself. The cast is valid because
    // isContainer() is tested first.
    if (content->isContainer() &&
        static_cast<const rt::DisplayContainer&>(*content).contains(_container.get())) {
        rt::log::debug("paper: {} holds the sheet; it cannot go on it", content->describe());
        return;
    }
    _container->addChild(content);
    // The opacity belongs to the holder, so it also applies to content added earlier.
    if (alpha) setContentAlpha(*alpha);
}

void PaperAnimationController::clearContent() { _container->removeChildren(); }

void PaperAnimationController::setContentAlpha(double alpha) {
    if (!std::isfinite(alpha)) {
        rt::log::debug("paper: content alpha {} ignored", alpha);
        return;
    }
    _container->setAlpha(std::clamp(alpha, 0.0, 1.0));
}

void PaperAnimationController::fadeContent(double alpha, double duration, Callback callback) {
    // release() stops fades only once, so one started afterwards would have nothing left to stop
    // it.
    if (released()) {
        rt::log::debug("paper: fadeContent on a released controller ignored");
        return;
    }
    if (!std::isfinite(alpha) || !std::isfinite(duration) || duration < 0) {
        rt::log::debug("paper: fadeContent({}, {}) ignored", alpha, duration);
        return;
    }
    rt::Tween::to(_container, duration, {Prop::alpha(std::clamp(alpha, 0.0, 1.0))},
                  {.onComplete = std::move(callback)});
}

void PaperAnimationController::playAnim(const std::string& id, Callback callback, Callback update) {
    if (released()) {
        rt::log::debug("paper: playAnim('{}') on a released controller ignored", id);
        return;
    }
    // Must come before the new callbacks are stored, because it clears both callback fields.
    killAllTweens();
    auto timeline = build(id);
    if (!timeline) {
        rt::log::debug("paper: unknown animation '{}'; nothing started", id);
        return;
    }
    // Stored only after the id has proved known, so an unknown one leaves no callbacks behind.
    _onComplete = std::move(callback);
    _onUpdate = std::move(update);
    _timeline = std::move(timeline);
}

void PaperAnimationController::onAnimComplete() {
    // The callback is moved out and all state cleared before it is called. It therefore finds
    // animating() false and may call playAnim() itself without the new timeline and callbacks
    // being wiped on return.
    Callback done = std::move(_onComplete);
    _onComplete = {};
    _onUpdate = {};
    _timeline.reset();
    if (done) done();
}

rt::TimelinePtr PaperAnimationController::build(const std::string& id) {
    // The timeline is killed before this controller goes, and a killed timeline never calls
    // back, so its steps may hold `this`.
    rt::TimelineOptions options{
        .onUpdate =
            [this] {
                if (_onUpdate) _onUpdate();
            },
        .onComplete = [this] { onAnimComplete(); },
    };
    const AnimPosition& closed = closedPosition;
    const AnimPosition& open = openPosition;
    const AnimPosition& expanded = expandedPosition;
    rt::TimelinePtr tl;
    // Called only inside a matching branch, so an unknown id leaves tl null, which playAnim()
    // tests. In the steps below, the number before the properties is a duration and the one after
    // them a start time.
    auto make = [&] { tl = rt::Timeline::create(options); };

    if (id == ANIM_IN) {
        make();
        tl->set(_asset, {Prop::x(closed.x), Prop::y(closed.y)}, 0);
        tl->set(_anim, {Prop::scale(closed.animScale)}, 0);
        tl->set(_sticker, {Prop::scale(closed.stickerScale)}, 0);
        // These tweens end at the values just set, so nothing moves; they give the timeline a
        // length of 0.14 before it completes.
        tl->to(_anim, 0.14, {Prop::scale(closed.animScale)}, 0);
        tl->to(_sticker, 0.14, {Prop::scale(closed.stickerScale)}, 0);
    } else if (id == ANIM_OPEN) {
        make();
        // The sticker shrinks until 0.13 and is gone by 0.14, when the unfolding starts; that ends
        // at 0.97. The asset is not moved, so the x and y of the open pose play no part here.
        tl->to(_sticker, 0.13, {Prop::scale(0.5)}, 0, {.ease = Ease::quadIn()});
        tl->to(_sticker, 0.01, {Prop::alpha(0)}, 0.13);
        tl->to(_anim, 0.83, {Prop::frame(OPEN_FRAME)}, 0.14);
        tl->to(_anim, 0.133, {Prop::scale(open.animScale)}, 0);
    } else if (id == ANIM_EXPAND) {
        make();
        tl->to(_asset, 0.5, {Prop::x(expanded.x), Prop::y(expanded.y)}, 0,
               {.ease = Ease::quadInOut()});
        tl->to(_anim, 0.5, {Prop::frame(EXPANDED_FRAME)}, 0);
        tl->to(_anim, 0.5, {Prop::scale(expanded.animScale)}, 0, {.ease = Ease::quadInOut()});
    } else if (id == ANIM_OPEN_EXPAND) {
        make();
        tl->to(_sticker, 0.13, {Prop::alpha(0)}, 0);
        // The fold reaches its last frame at 0.6, while growth and movement go on until 0.8.
        tl->to(_anim, 0.6, {Prop::frame(EXPANDED_FRAME)}, 0);
        tl->to(_anim, 0.8, {Prop::scale(expanded.animScale)}, 0, {.ease = Ease::quadInOut()});
        tl->to(_asset, 0.8, {Prop::x(expanded.x), Prop::y(expanded.y)}, 0,
               {.ease = Ease::quadInOut()});
    } else if (id == ANIM_CONTRACT) {
        make();
        tl->to(_anim, 0.5, {Prop::frame(OPEN_FRAME)}, 0);
        tl->to(_asset, 0.5, {Prop::x(open.x), Prop::y(open.y)}, 0, {.ease = Ease::quadOut()});
        tl->to(_anim, 0.5, {Prop::scale(open.animScale)}, 0, {.ease = Ease::quadOut()});
    } else if (id == ANIM_CLOSE) {
        make();
        // The sheet moves until 0.5, then folds until 1.0. Its scale dips to 0.95 of the closed
        // value at 0.6 and recovers by 0.7: with 0.266 closed, it goes to 0.2527 and back.
        tl->to(_asset, 0.5, {Prop::x(closed.x), Prop::y(closed.y)}, 0);
        tl->to(_anim, 0.5, {Prop::frame(CLOSED_FRAME)}, 0.5);
        tl->to(_anim, 0.6, {Prop::scale(0.95 * closed.animScale)}, 0);
        tl->to(_anim, 0.1, {Prop::scale(closed.animScale)}, 0.6);
        // Content is removed only once it has faded out. The holder then returns to full opacity,
        // or the next content put on the sheet would be invisible.
        tl->to(_container, 0.2, {Prop::alpha(0)}, 0.5, {.onComplete = [this] {
                   clearContent();
                   setContentAlpha(1);
               }});
        // The sticker's scaling starts at 0.96 but it becomes visible at 1.0, so it appears
        // already in motion and settles at 1.06.
        tl->set(_sticker, {Prop::alpha(1)}, 1.0);
        tl->to(_sticker, 0.1, {Prop::scale(closed.stickerScale)}, 0.96, {.ease = Ease::backOut()});
    } else if (id == ANIM_CONTRACT_CLOSE) {
        make();
        tl->to(_asset, 1, {Prop::x(closed.x), Prop::y(closed.y)}, 0);
        tl->to(_anim, 1, {Prop::frame(CLOSED_FRAME), Prop::scale(closed.animScale)}, 0,
               {.ease = Ease::quadOut()});
        // Unlike ANIM_CLOSE, this leaves the content on the sheet with the holder at opacity 0; a
        // caller that reuses the sheet has to clear the content and raise the opacity.
        tl->to(_container, 0.2, {Prop::alpha(0)}, 0.8);
        tl->to(_sticker, 0.1, {Prop::alpha(1)}, 0.9);
    }
    return tl;
}

void PaperAnimationController::killAllTweens() {
    if (_timeline) _timeline->kill();
    _timeline.reset();
    _onComplete = {};
    _onUpdate = {};
}

// Not clamped: frames past the open one give more than 1, for example 79/49, about 1.61, at frame
// 80.
double PaperAnimationController::openedness() const { return (_anim->currentFrame() - 1) / 49.0; }

void PaperAnimationController::setOpenedness(double openedness) {
    if (!std::isfinite(openedness)) {
        rt::log::debug("paper: openedness {} ignored", openedness);
        return;
    }
    // A fraction of 0.5 gives 25.5 and so frame 25. The rounding allowance in wholeFrame() lets a
    // value read from openedness() lead back to the same frame.
    int frame = wholeFrame(1 + 49 * std::clamp(openedness, 0.0, 1.0));
    showFrame(frame);
    // Frame 7, for example, gives (7 - 5) / 5 = 0.4.
    double alpha = frame < 5 ? 0 : frame > 10 ? 1 : (frame - 5) / 5.0;
    _container->setAlpha(alpha);
}

double PaperAnimationController::expandedness() const {
    int f = _anim->currentFrame();
    // Frames above 110 belong to crumpling from the open sheet, which counts as not expanded.
    // Frame 65 gives 15/30 = 0.5; in the crumpling range, 81 gives 1 and 110 gives 0.
    if (f < OPEN_FRAME || f > 110) return 0;
    if (f <= EXPANDED_FRAME) return (f - OPEN_FRAME) / 30.0;
    return 1 - (f - 81) / 29.0;
}

void PaperAnimationController::setScrunchedness(double scrunchedness) {
    if (!std::isfinite(scrunchedness)) {
        rt::log::debug("paper: scrunchedness {} ignored", scrunchedness);
        return;
    }
    double p = std::clamp(scrunchedness, 0.0, 1.0);
    _scrunchedness = p;
    const AnimPosition& from = *_scrunchStart;
    const AnimPosition& to = *_scrunchEnd;
    // From the expanded sheet with the default poses, 0.5 gives scale 0.7765 and frame 95. From
    // the open sheet both pointers name the same pose, so scale and y hold still while the frame
    // changes.
    _anim->setScale(from.animScale + (to.animScale - from.animScale) * p);
    _asset->setY(from.y + (to.y - from.y) * p);
    const int first = _frameOffset + CRUMPLE_FIRST;
    int frame = wholeFrame(first + CRUMPLE_SPAN * p);
    // At the first crumpling frame the sheet is still smooth: show it exactly as it was.
    showFrame(frame == first ? _restoreFrame : frame);
    // Content shows only while the sheet is smooth, which lasts until the fraction reaches 1/29,
    // about 0.034.
    _container->setAlpha(frame > first ? 0 : 1);
}

bool PaperAnimationController::saveUnscrunchRestoreFrame() {
    int f = _anim->currentFrame();
    if (f > EXPANDED_FRAME) return false;
    // Any frame from 51 to 80 counts as expanded, even part of the way there; 50 and below count
    // as open.
    if (f > OPEN_FRAME) {
        _restoreFrame = EXPANDED_FRAME;
        _frameOffset = 0;
        // These point at the pose members and are not copies, so a pose changed later takes effect
        // at the next setScrunchedness().
        _scrunchStart = &expandedPosition;
        _scrunchEnd = &openPosition;
    } else {
        resetUnscrunchRestoreFrame();
    }
    return true;
}

// Sets the same values as the field initialisers and leaves the frame on show alone.
void PaperAnimationController::resetUnscrunchRestoreFrame() {
    _restoreFrame = OPEN_FRAME;
    _frameOffset = 30;
    _scrunchStart = &openPosition;
    _scrunchEnd = &openPosition;
}

// Changes the frame only; scale, y, content opacity and the stored scrunchedness stay as they are.
void PaperAnimationController::unscrunchRestore() { showFrame(_restoreFrame); }

void PaperAnimationController::release() {
    if (released()) return;
    // Tweens stop before the sheet is emptied and detached, so no step or completion handler can
    // act on it afterwards.
    killAllTweens();
    // Content fades are ours too.
    rt::Tween::killTweensOf(_container.get());
    clearContent();
    remove();
    AppComponent::release();
}

}  // namespace frettle
