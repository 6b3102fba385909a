/*
 * Ties the add button, the period badge and the shared paper sheet together. The constructor
 * builds the controls, enters the ready state and locks the interface; onViewDisplayed() then
 * picks the locked or unlocked state and lifts the lock. From there the model's signals update the
 * view's copies of the period and are passed to the current state, which may ask for a switch
 * through setFrettleState(). A press on the badge goes to that state, while a press on the add
 * button locks the interface again until the sheet has unfolded. release() takes everything down,
 * states before buttons.
 */
#include "src/view/home/HomeView.h"

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/controller/PaperAnimationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Frettle.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/help/HomeHelpView.h"
#include "src/view/home/FrettleState.h"
#include "src/view/home/FrettleStateLocked.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeViewTransitionController.h"
#include "src/view/home/TimeLeftWords.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

HomeView::HomeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _addButton = Button::create(_asset->part<rt::Clip>("addButton"));
    _worryButton = Button::create(_asset->part<rt::Clip>("worryButton"));
    _presses.push_back(
        _addButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onAddButton(); }));
    _presses.push_back(_worryButton->connect(rt::PointerEvents::DOWN,
                                             [this](rt::Event& e) { onWorryButton(&e); }));
    // The transition controller fades these in.
    _addButton->clip()->part("content.label")->setAlpha(0);
    _worryButton->setAlpha(0);

    // The states read asset() and the badge's clip in their constructors, so both must exist by
    // now.
    _stateLocked = std::make_shared<FrettleStateLocked>(*this);
    _stateUnlocked = std::make_shared<FrettleStateUnlocked>(*this);
    _stateReady = std::make_shared<FrettleStateReady>(*this);

    setUpAccessibility();
    addConstraints();
    // After the base has applied the constraints (it listens first).
    _placed = _asset->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Children joining the stage may report through the same listener; only the view's own
        // arrival counts.
        if (e.target() != _asset.get()) return;
        // One arrival is enough: later layouts are handled by onLayout().
        _placed.disconnect();
        setUpPaper();
    });

    if (Frettle* model = frettleModel())
        _frettleConnection = model->frettleSignal().connect(this, &HomeView::onFrettleSignal);
    else
        rt::log::debug("HomeView found no period model; the badge will not follow the clock");

    // Points into data and is copied below. An entry that cannot be read as a Time is treated like
    // a missing one: the ready state is skipped and _frettle keeps its initial value.
    const Time* start = nullptr;
    if (data && data->has("frettle")) {
        try {
            start = &data->get<Time>("frettle");
        } catch (const EventDataError&) {
            start = nullptr;
        }
    }
    if (start) {
        _frettle = *start;
        setFrettleState(_stateReady.get());
    } else {
        rt::log::debug("HomeView error: HomeView expects a frettle objecxt in view data");
    }

    // Holds back presses during the fade-in; onViewDisplayed() gives the lock back.
    lockUI();

    _homeHelpView = std::make_shared<HomeHelpView>(this->dispatcher(), *this);
    _asset->addChild(_homeHelpView->view());
}

HomeView::~HomeView() {
    // The qualified call names the version that runs, since overrides in a derived class are out
    // of reach in a destructor.
    if (!released()) HomeView::release();
}

void HomeView::setUpAccessibility() {
    _asset->makeAccessible(rt::AccessibleRole::Frame, FrettleStateLocked::TITLE);
    for (const char* art : {"page", "header"}) _asset->part(art)->setAccessibilityHidden(true);

    auto addLabel = _addButton->clip()->part<rt::DisplayContainer>("content.label");
    auto& add = _addButton->makeAccessibleButton(addLabel->part<rt::TextField>("text")->text(),
                                                 [this] { onAddButton(); });
    std::string hint = addLabel->part<rt::TextField>("hint")->text();
    // The hint is broken into lines for the artwork; as a description it should read as one
    // sentence.
    std::replace(hint.begin(), hint.end(), '\n', ' ');
    add.setDescription(hint);
    // The button itself now carries name and action, so its artwork is hidden to keep the same
    // text from being announced twice.
    _addButton->clip()->setAccessibilityHidden(true);

    _worryButton->makeAccessibleButton(FrettleStateLocked::TITLE,
                                       [this] { onWorryButton(nullptr); });
    _worryButton->clip()->setAccessibilityHidden(true);
    // Hangs on the button beside the clip, not inside it: the clip is hidden from accessibility,
    // and its children are made invisible while the badge is pictured.
    _timeLeftLabel = rt::DisplayContainer::create("timeLeft");
    _timeLeftLabel->makeAccessible(rt::AccessibleRole::Label, "");
    _timeLeftLabel->setVisible(false);
    _worryButton->addChild(_timeLeftLabel);
}

void HomeView::updateBadgeAccessible() {
    if (!_worryButton || !_worryButton->accessible()) return;
    _worryButton->accessible()->setName(_frettleState == _stateUnlocked.get()
                                            ? FrettleStateUnlocked::TITLE
                                            : FrettleStateLocked::TITLE);
    std::string words;
    if (Frettle* model = frettleModel()) {
        // Starts from the model's data and puts the view's own values over it, so the words agree
        // with what the badge shows.
        FrettleSignalData data = model->frettleSignalData();
        data.frettle = _frettle;
        data.isFrettle = _isFrettle;
        data.timeUntilFrettle = _timeUntilFrettle;
        // In the ready state the words stay empty, and an empty label is hidden below.
        if (_frettleState != _stateReady.get()) words = TimeLeftWords::forSignal(data);
    }
    _timeLeftLabel->accessible()->setName(words);
    _timeLeftLabel->setVisible(!words.empty());
}

Frettle* HomeView::frettleModel() const { return modelAs<Frettle>(ModelList::FRETTLE); }

void HomeView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto addClip = _addButton->clip();
    auto worryClip = _worryButton->clip();
    auto addBg = addClip->part("bg");
    auto addContent = addClip->part("content");
    auto worryBg = worryClip->part("bg");
    auto worryContent = worryClip->part("content");
    auto page = _asset->part("page");

    addConstraint({page, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    addConstraint({page, A::HEIGHT, screen, A::HEIGHT, Op::MULT, 1, Scale::NONE, false});
    addConstraint({_asset->part("header"), A::WIDTH, screen, A::WIDTH});
    addConstraint({addBg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    // Each half takes 0.5 of the screen height: on a screen 800 high the add half and the badge
    // half are 400 each, and the badge button's top lies at 400.
    addConstraint({addBg, A::HEIGHT, screen, A::HEIGHT, Op::MULT, 0.5, Scale::NONE, false});
    addConstraint({addContent, A::WIDTH, screen, A::WIDTH, Op::MULT, ADD_CONTENT_SHARE});
    addConstraint({addContent, A::CENTER_H, addBg, A::CENTER_H});
    addConstraint({addContent, A::CENTER_V, addBg, A::CENTER_V});
    addConstraint({worryBg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    addConstraint({worryBg, A::HEIGHT, screen, A::HEIGHT, Op::MULT, 0.5, Scale::NONE, false});
    addConstraint({worryContent, A::WIDTH, screen, A::WIDTH, Op::MULT, BADGE_CONTENT_SHARE});
    addConstraint({worryContent, A::CENTER_H, worryBg, A::CENTER_H});
    // fitContentsToHalves() applies the same raise as BADGE_RAISE * scaleX(); the two have to
    // change together.
    addConstraint(
        {worryContent, A::CENTER_V, worryBg, A::CENTER_V, Op::MINUS, BADGE_RAISE, Scale::SCALE_X});
    addConstraint({_worryButton, A::TOP, screen, A::HEIGHT, Op::MULT, 0.5});
}

// At a new screen size the folded sheet takes its place on the new layout, unless it is on its
// way somewhere (the interface is locked while it animates).
void HomeView::onLayout() {
    // Goes first because setUpPaper() measures where the add button's content lies.
    fitContentsToHalves();
    if (!_paperController || !uiEnabled()) return;
    // The sheet is shared between views, so it is moved only while it hangs in this one.
    if (_paperController->asset()->parent() != _asset.get()) return;
    setUpPaper();
}

// The badge may stand as a picture of itself: it is laid out live and pictured again.
void HomeView::handleResize(double width, double height) {
    auto* state = dynamic_cast<FrettleState*>(_frettleState);
    bool pictured = state && _cachedContent;
    // The layout has to work on the live children. The picture was also drawn at the old pixel
    // density, so it is replaced and not stretched.
    if (pictured) state->invalidateCache();
    AppView::handleResize(width, height);
    if (pictured) state->cacheContent();
}

// On a screen wider than a phone's (a desktop window) the halves are too low for contents
// scaled to the width: such a content is scaled down to fill its half and centred in it again.
void HomeView::fitContentsToHalves() {
    const auto& device = Device::currentDevice();
    // Both boxes are measured in the content's parent, so they can be compared. With a limit of
    // 300 and a content 600 high the factor is 0.5, applied to both axes to keep the proportions;
    // a content within the limit is left alone.
    auto fit = [](const rt::DisplayObjectPtr& content, const rt::DisplayObjectPtr& bg,
                  double raise) {
        const rt::DisplayObject* space = content->parent();
        rt::Rect b = content->getBounds(space);
        rt::Rect half = bg->getBounds(space);
        double limit = half.height * HALF_FILL;
        if (b.height <= limit || b.height <= 0) return;
        double f = limit / b.height;
        content->setScaleX(content->scaleX() * f);
        content->setScaleY(content->scaleY() * f);
        // Scaling shifts the centre unless the content's origin lies there, so both centres are
        // written again.
        Constraint::write(*content, A::CENTER_H, half.x + half.width / 2, true);
        Constraint::write(*content, A::CENTER_V, half.y + half.height / 2 - raise, true);
    };
    fit(_addButton->clip()->part("content"), _addButton->clip()->part("bg"), 0);
    fit(_worryButton->clip()->part("content"), _worryButton->clip()->part("bg"),
        BADGE_RAISE * device.scaleX());
    Constraint::write(*_worryButton, A::TOP, device.stageRect().height * 0.5, true);
}

void HomeView::setUpPaper() {
    _paperController = controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
    if (!_paperController) {
        rt::log::debug("HomeView found no paper controller {}", ControllerList::PAPER_ANIM);
        return;
    }
    const auto& device = Device::currentDevice();
    auto& paper = *_paperController;
    paper.setScale(device.scaleX());
    paper.setIcon(PaperAnimationController::ICON_ADD);
    // The content's origin in the view's coordinates: the sheet is a child of the view, not of the
    // button.
    rt::Point content =
        _addButton->clip()->part("content")->transformTo(_asset.get()).apply({0, 0});
    // Set before attach(), which is told to start in the closed state.
    paper.closedPosition = {content.x, content.y - PAPER_ABOVE_CONTENT, PAPER_CLOSED_SCALE,
                            STICKER_CLOSED_SCALE};
    auto header = _asset->part("header");
    paper.attach(_asset, _asset->getChildIndex(header.get()) - 1,
                 PaperAnimationController::STATE_CLOSED);
    // The open sheet keeps the closed sheet's place and differs in scale, so the first part of the
    // unfolding happens on the spot; only the expanded position moves it to the middle of the
    // stage.
    paper.openPosition.x = content.x;
    paper.openPosition.y = content.y - PAPER_ABOVE_CONTENT;
    paper.openPosition.animScale = PAPER_OPEN_SCALE;
    paper.expandedPosition.x = device.stageRect().width / 2;
    paper.expandedPosition.y = PAPER_EXPANDED_DESIGN_Y * device.appScale();
    paper.expandedPosition.animScale = 1;
}

void HomeView::onViewDisplayed() {
    AppView::onViewDisplayed();
    if (Frettle* model = frettleModel()) {
        // Read straight from the model, since no signal need have arrived yet. Without a model the
        // earlier values stand.
        _isFrettle = model->isFrettle();
        _timeUntilFrettle = model->timeUntilFrettle();
    }
    // Negative hours lead to the locked state even if the model reports a running period.
    if (_frettle.hours < 0 || !_isFrettle)
        setFrettleState(_stateLocked.get());
    else
        setFrettleState(_stateUnlocked.get());
    // The lock goes only after a pressable state is in place; the ready state ignores presses.
    unlockUI();
    if (_paperController) _paperController->enableCache();

    auto& timers = rt::Runtime::current().timers();
    // Offers the onboarding once the home screen has stood for the set time. Pressing the add
    // button or releasing the view cancels it.
    _myWorriesOnboardingTimer =
        rt::ScopedTimer(timers, timers.setTimeout(MY_WORRIES_ONBOARDING_MS, [this] {
            _myWorriesOnboardingTimer = {};
            if (auto& d = dispatcher())
                d->dispatchEvent(AppEvent(AppEvent::NAV_MY_WORRIES_ONBOARDING, nullptr, this));
        }));

    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::HOME_SCREEN));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
}

void HomeView::onFrettleSignal(const FrettleSignalData& data) {
    // Stored before the state is told, because the locked state computes its ring from the view's
    // values and not from data.
    _isFrettle = data.isFrettle;
    _timeUntilFrettle = data.timeUntilFrettle;
    if (_frettleState) _frettleState->onFrettleSignal(data);
    updateBadgeAccessible();
}

void HomeView::setFrettleState(IFrettleState* state) {
    // Entering the same state again would restart its animation.
    if (state == _frettleState) {
        rt::log::debug("WARNING HomeView ignored state change request to same review state ({})",
                       state ? state->name() : std::string("none"));
        return;
    }
    IFrettleState* old = _frettleState;
    if (old) old->onExit(state);
    // The new state gets the old one to choose its animation. _frettleState still names the old
    // state until onEnter() returns, so onEnter() must not rely on it.
    if (state) state->onEnter(old);
    _frettleState = state;
    updateBadgeAccessible();
}

void HomeView::onAddButton() {
    if (!uiEnabled()) {
        rt::log::debug("ignored add button click, ui is disabled");
        return;
    }
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::OPEN_ADD_WORRY));
    d.dispatchEvent(TrackingEvent::gaEvent(
        {.category = GA_CATEGORY, .action = GA_TAPPED, .label = GA_ADD_WORRY}));
    // Otherwise the onboarding could open on top of the page being added to.
    _myWorriesOnboardingTimer.cancel();
    // The worry may be typed while its page unfolds: the keys wait for the page's field.
    rt::Runtime::current().textInput().holdTypingForNextField(
        {.autoCapitalize = rt::AutoCapitalize::Sentence, .autoCorrect = true, .multiline = true});
    lockUI();
    // A tween of length 0 with a delay serves as a timed switch; release() kills it if the view
    // goes first.
    rt::Tween::to(_asset->part("header"), 0, {rt::Prop::visible(true)},
                  {.delay = HEADER_DELAY_SECONDS});
    // The label sits below the folded sheet; the growing sheet would leave it peeking out.
    rt::Tween::to(_addButton->clip()->part("content.label"), LABEL_FADE_SECONDS,
                  {rt::Prop::alpha(0)});
    if (_paperController) {
        _paperController->disableCache();
        // The sheet's controller is shared and may outlive this view. The weak pointer is tested
        // before this is touched, and released() covers a view that is still held but already
        // taken down.
        std::weak_ptr<IAppView> alive = weak_from_this();
        _paperController->playAnim(PaperAnimationController::ANIM_OPEN_EXPAND, [this, alive] {
            if (alive.expired() || released()) return;
            // The lock is given back before navigating, so it is not left standing if the view is
            // released during the dispatch.
            unlockUI();
            dispatcher()->dispatchEvent(AppEvent(AppEvent::NAV_ADD_WORRY, nullptr, this));
        });
    } else {
        unlockUI();
        d.dispatchEvent(AppEvent(AppEvent::NAV_ADD_WORRY, nullptr, this));
    }
    // Slides the badge half down until its top meets the stage's lower edge, for example from 400
    // to 800 on a stage 800 high.
    rt::Tween::to(_worryButton, BADGE_DROP_SECONDS,
                  {rt::Prop::y(Device::currentDevice().stageRect().height)},
                  {.ease = rt::Ease::cubicIn()});
}

void HomeView::onWorryButton(rt::Event* event) {
    if (!uiEnabled()) {
        rt::log::debug("ignored worry button click, ui is disabled");
        return;
    }
    // The event is null when the press comes from the accessible action; states must not depend on
    // it.
    if (_frettleState) _frettleState->onButton(event);
}

void HomeView::lockUI() {
    // The flag lets the view hold one lock at a time, so repeated calls do not pile up and every
    // setUIEnabled(false) is matched by one true.
    if (_holdsUILock) return;
    _holdsUILock = true;
    setUIEnabled(false);
}

void HomeView::unlockUI() {
    if (!_holdsUILock) return;
    _holdsUILock = false;
    setUIEnabled(true);
}

void HomeView::setCachedContent(rt::BitmapPtr picture, rt::BitmapDataPtr pixels) {
    // Only stores the pair. Adding the picture to the badge or removing it is left to
    // FrettleState.
    _cachedContent = std::move(picture);
    _cachedContentData = std::move(pixels);
}

void HomeView::releaseCachedContent() {
    if (_cachedContent && _cachedContent->parent())
        _cachedContent->parent()->removeChild(_cachedContent.get());
    _cachedContent.reset();
    _cachedContentData.reset();
}

std::shared_ptr<IViewTransitionController> HomeView::getViewTransitionController() {
    // shared_from_this() requires the view to be owned by a shared_ptr by the time a transition is
    // asked for.
    return std::make_shared<HomeViewTransitionController>(dispatcher(), shared_from_this());
}

void HomeView::release() {
    if (released()) return;
    // Timer, signal and press sources are cut first, so nothing calls into the view while it is
    // being taken apart.
    _myWorriesOnboardingTimer.cancel();
    _frettleConnection.disconnect();
    _placed.disconnect();
    _presses.clear();
    if (_asset) rt::Tween::killTweensOf(_asset->part("header"));
    if (_worryButton) rt::Tween::killTweensOf(_worryButton);
    // The shared sheet stays with whoever holds it now; if that is still us, it leaves with us.
    if (auto* paper = controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
        paper && _asset && paper->asset()->parent() == _asset.get()) {
        // Its tweens are stopped before it is removed, so a pending unfold does not go on moving a
        // detached sheet.
        paper->killAllTweens();
        paper->disableCache();
        paper->remove();
    }
    // Done while the badge button still exists: a state's release() drops the picture through the
    // button's clip.
    for (const std::shared_ptr<FrettleState>& state :
         {std::static_pointer_cast<FrettleState>(_stateLocked),
          std::static_pointer_cast<FrettleState>(_stateUnlocked),
          std::static_pointer_cast<FrettleState>(_stateReady)})
        if (state) state->release();
    // A plain pointer to one of the states below, so it is cleared before their owners let go.
    _frettleState = nullptr;
    _stateLocked.reset();
    _stateUnlocked.reset();
    _stateReady.reset();
    if (_timeLeftLabel) _timeLeftLabel->removeFromParent();
    _timeLeftLabel.reset();
    if (_asset) _asset->clearAccessible();
    destroyControls({_addButton, _worryButton});
    _addButton.reset();
    _worryButton.reset();
    if (_homeHelpView) _homeHelpView->release();
    _homeHelpView.reset();
    releaseCachedContent();
    // If the view goes while still locked, for instance in mid-unfold, the lock is returned here.
    unlockUI();
    _paperController = nullptr;
    _asset.reset();
    // The base goes last, as the steps above still use its controllers and its interface switch.
    AppView::release();
}

}  // namespace frettle
