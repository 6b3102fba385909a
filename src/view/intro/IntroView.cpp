/*
 * Runs the intro as a chain of steps, each started by the end of the one before: the shared paper
 * sheet comes in, unfolds around the logo, pauses and folds. fold() then picks the branch, either
 * goHome() or showPages(), depending on the stored don't-show choice. If no shared sheet is
 * registered, onViewDisplayed() takes the same decision at once. The view borrows the sheet
 * through a raw pointer and gives it up in onPagesShown() or release(). Timers and animation
 * callbacks capture the view itself, so release() has to stop them before it frees anything.
 */
#include "src/view/intro/IntroView.h"

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Settings.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/intro/IntroViewTransitionController.h"

namespace frettle {

namespace A = LayoutAttribute;
using Paper = PaperAnimationController;

// Prepares the parts while they are still off the stage. Work that needs final positions, such as
// measuring the skip button, waits for onPlaced().
IntroView::IntroView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _header = _root->part("header");
    _footer = _root->part<rt::DisplayContainer>("footer");

    auto skipClip = _footer->part<rt::Clip>("skipButton");
    _skipButton = LabelButton::create(skipClip, skipClip->part<rt::TextField>("label"));
    _skipButton->setText(SKIP);
    _dontShowButton = SelectableButton::create(_footer->part<rt::Clip>("dontShowButton"));
    Settings* s = settings();
    // Without a settings store the toggle starts unselected.
    _dontShowButton->setSelected(s && s->dontShowIntro());
    _presses.push_back(
        _skipButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onSkip(); }));
    _presses.push_back(
        _dontShowButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onDontShow(); }));
    _root->makeAccessible(rt::AccessibleRole::Frame, ACCESSIBLE_NAME);
    // Activation by keyboard or screen reader ends in the same handlers as a pointer press, so
    // sound and tracking are the same for both.
    _skipButton->makeAccessibleButton(_skipButton->text(), [this] { onSkip(); });
    _dontShowButton->makeAccessibleButton(
        _dontShowButton->clip()->part<rt::TextField>("label")->text(), [this] { onDontShow(); },
        rt::AccessibleRole::ToggleButton);
    for (const auto& button : {std::static_pointer_cast<Button>(_skipButton),
                               std::static_pointer_cast<Button>(_dontShowButton)})
        button->clip()->setAccessibilityHidden(true);

    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({_header, A::WIDTH, screen, A::WIDTH});
    addConstraint({_footer, A::WIDTH, screen, A::WIDTH});
    addConstraint({_footer, A::BOTTOM, screen, A::BOTTOM});
    _header->setVisible(false);
    // The footer stays hidden during the sheet sequence; the timeline in showPages() reveals it.
    _footer->setVisible(false);

    const rt::Rect& stage = Device::currentDevice().stageRect();
    drawBackdrop(stage.width, stage.height);
    // After the base has applied the constraints (it listens first).
    _placed = _root->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        if (e.target() != _root.get()) return;
        // One placement is enough: running onPlaced() again would attach the sheet a second time.
        _placed.disconnect();
        onPlaced();
    });
}

IntroView::~IntroView() {
    if (!released()) IntroView::release();
}

// Looked up on each call and may be null, so callers check the result before using it.
Settings* IntroView::settings() const { return modelAs<Settings>(ModelList::SETTINGS); }

std::shared_ptr<IViewTransitionController> IntroView::getViewTransitionController() {
    return std::make_shared<IntroViewTransitionController>(dispatcher(), shared_from_this());
}

// The backdrop is the root's own drawing, below every part, so that the sheet can lie at the
// bottom of the asset's parts and still show.
void IntroView::drawBackdrop(double width, double height) {
    auto& g = _root->graphics();
    // Resizing draws again, and without clearing first the rectangles would pile up in the same
    // graphics.
    g.clear();
    g.beginFill(BACKDROP_COLOR);
    g.drawRect(0, 0, width, height);
    g.endFill();
}

void IntroView::handleResize(double width, double height) {
    drawBackdrop(width, height);
    AppView::handleResize(width, height);
}

void IntroView::onPlaced() {
    // The registry's controller is only borrowed. Leaving _paper null is a valid state that the
    // later steps test for.
    _paper = controllerAs<Paper>(ControllerList::PAPER_ANIM);
    if (!_paper) {
        rt::log::error(
            "IntroView: there is no shared paper sheet ({}); the intro goes on without it",
            ControllerList::PAPER_ANIM);
        return;
    }
    const Device& device = Device::currentDevice();
    const rt::Rect& screen = device.stageRect();
    double skipHeight = _skipButton->getBounds(_root.get()).height;
    _paper->setIcon(Paper::ICON_OFF);
    _paper->closedPosition.x = screen.width / 2;
    // Centres the sheet in the space above the skip button: with a screen 1000 high and a button
    // 100 high, y is (1000 − 100) / 2 = 450.
    _paper->closedPosition.y = (screen.height - skipHeight) / 2;
    _paper->closedPosition.animScale = LOGO_PAPER_SCALE;
    _paper->setScale(device.scaleX());
    _paper->attach(_root, 0, Paper::STATE_CLOSED);
    // Keeps the logo invisible when onSheetIn() adds it; unfold() fades it in.
    _paper->setContentAlpha(0);
}

void IntroView::onViewDisplayed() {
    // The flag keeps a repeated call from starting a second sequence and from tracking the screen
    // twice.
    if (_sequenceStarted || released()) return;
    _sequenceStarted = true;
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::INTRO_SCREEN));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::INTRO_SCREEN));
    if (!_paper) {
        Settings* s = settings();
        if (s && s->dontShowIntro()) {
            // Navigation takes requests again only once this call is over.
            auto& timers = rt::Runtime::current().timers();
            // The scoped timer lets release() cancel the pending call, which would otherwise use a
            // destroyed view.
            _timer = rt::ScopedTimer(timers, timers.setTimeout(0, [this] { goHome(); }));
        } else {
            showPages();
        }
        return;
    }
    _paper->playAnim(Paper::ANIM_IN, [this] { onSheetIn(); });
}

void IntroView::onSheetIn() {
    _paper->addContent(assets().create(LOGO));
    // Opening at the closed position and scale makes the sheet unfold on the spot instead of
    // travelling.
    _paper->openPosition.x = _paper->closedPosition.x;
    _paper->openPosition.y = _paper->closedPosition.y;
    _paper->openPosition.animScale = LOGO_PAPER_SCALE;
    auto& timers = rt::Runtime::current().timers();
    // One timer member serves all the steps, since each step sets it only after the previous wait
    // has ended.
    _timer = rt::ScopedTimer(timers, timers.setTimeout(UNFOLD_DELAY_MS, [this] { unfold(); }));
}

void IntroView::unfold() {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::PAPER_UNFOLDING));
    // The end of the opening animation, not of the logo's fade, leads on to onSheetOpen(), so a
    // change to the fade time does not move the sequence.
    _paper->playAnim(Paper::ANIM_OPEN, [this] { onSheetOpen(); });
    _paper->fadeContent(1, LOGO_FADE_IN_SECONDS);
}

void IntroView::onSheetOpen() {
    auto& timers = rt::Runtime::current().timers();
    _timer = rt::ScopedTimer(timers, timers.setTimeout(OPEN_PAUSE_MS, [this] { fold(); }));
}

// Folds the sheet towards the place where the next screen shows its own. Only y and the scales
// change; x keeps the centre set in onPlaced().
void IntroView::fold() {
    Settings* s = settings();
    // Read when the fold begins, so this is the moment at which the choice between home and the
    // pages is made.
    const bool straightHome = s && s->dontShowIntro();
    const Device& device = Device::currentDevice();
    const rt::Rect& screen = device.stageRect();

    // The fade is not one of the sheet's named animations: it outlives them, so it checks that
    // the intro is still there.
    std::weak_ptr<IAppView> alive = weak_from_this();
    _paper->fadeContent(0, LOGO_FADE_OUT_SECONDS, [this, alive] {
        // The expiry test has to come first: released() and _paper are members and may be read
        // only while the view still exists.
        if (alive.expired() || released() || !_paper) return;
        _paper->clearContent();
    });
    AnimPosition& closed = _paper->closedPosition;
    if (straightHome) {
        _paper->setIcon(Paper::ICON_ADD);
        // On a screen 1024 high this gives 1024 × 0.25 − 36 = 220. The target is filled in before
        // playAnim() starts the closing.
        closed.y = screen.height * HOME_Y_SHARE - HOME_Y_OFFSET;
        closed.animScale = HOME_PAPER_SCALE;
        closed.stickerScale = HOME_STICKER_SCALE;
        _paper->playAnim(Paper::ANIM_CLOSE, [this] { goHome(); });
    } else {
        closed.animScale = PAGE_PAPER_SCALE;
        closed.stickerScale = PAGE_STICKER_SCALE;
        // The design position is scaled to the device: with a scaleY of 2, y is 444 × 2 = 888.
        closed.y = PAGE_SHEET_DESIGN_Y * device.scaleY();
        _paper->setIcon(Paper::ICON_MY_WORRIES);
        _paper->playAnim(Paper::ANIM_CLOSE, [this] { showPages(); });
    }
    dispatcher()->dispatchEvent(
        SoundEvent::play(SoundEvent::PAPER_FOLDING, {.delay = FOLDING_SOUND_DELAY_MS}));
}

// The sheet stays where it folded: the home screen takes it over from there.
void IntroView::goHome() {
    dispatcher()->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

// Fades the pages in behind the sheet, then slides the footer up. The interface stays locked until
// onPagesShown().
void IntroView::showPages() {
    // Until the welcome page has its own sheet, a drag would slide the page from under the
    // shared one.
    _holdsLock = true;
    setUIEnabled(false);
    _helpView = std::make_shared<IntroHelpView>(dispatcher());
    const auto& pages = _helpView->view();
    // Made transparent before being added, so the pages cannot flash up at full strength before
    // the timeline starts.
    pages->setAlpha(0);
    // Index 0 puts the pages below the sheet, which was itself attached at 0 and now moves up by
    // one. With the root on the stage, this also triggers the help view's build().
    _root->addChildAt(pages, 0);

    double footerY = _footer->y();
    double drop = _header->height();
    _pagesIn = rt::Timeline::create({.onComplete = [this] { onPagesShown(); }});
    _pagesIn->set(pages, {rt::Prop::alpha(0)}, 0);
    _pagesIn->to(pages, PAGES_FADE_SECONDS, {rt::Prop::alpha(1)}, 0);
    // The footer is moved down while hidden, then shown and slid back. With y at 900 and a header
    // 80 high it is set to 980 at 0 s, becomes visible at 0.3 s and is back at 900 at 0.6 s.
    _pagesIn->set(_footer, {rt::Prop::y(footerY + drop)}, 0);
    _pagesIn->set(_footer, {rt::Prop::visible(true)}, PAGES_FADE_SECONDS);
    _pagesIn->to(_footer, FOOTER_SLIDE_SECONDS, {rt::Prop::y(footerY)}, PAGES_FADE_SECONDS);
}

void IntroView::onPagesShown() {
    _pagesIn.reset();
    // The shared sheet is removed first, then the welcome page attaches its own, and only then is
    // the lock lifted. Null here means that the intro ran without a sheet.
    if (_paper) {
        _paper->clearContent();
        _paper->remove();
        // The home screen attaches it again.
        _paper = nullptr;
    }
    _helpView->onIntroPaperRemoved();
    _holdsLock = false;
    setUIEnabled(true);
    // Connected only now, so the label follows scrolling from the moment the user can drag.
    if (const auto& list = _helpView->listView())
        _scrolled = list->scrollSignal.connect([this](double) { updateSkipLabel(); });
}

void IntroView::updateSkipLabel() {
    int page = IntroHelpView::pageAt(_helpView->listView()->scrollIndexFloat());
    // The label changes with the nearest page, before the list comes to rest: an index of 2.4
    // gives Skip, 2.6 already gives Go.
    const std::string& label = page == IntroHelpView::PAGE_COUNT - 1 ? GO : SKIP;
    if (_skipButton->text() != label) _skipButton->setText(label);
}

void IntroView::onSkip() {
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // Stops the sheet's animations, whose completion would otherwise carry the sequence on after
    // the user has left it.
    if (_paper) _paper->killAllTweens();
    const std::string label = _skipButton->text();
    const bool selected = _dontShowButton->selected();
    // The label also decides which event is sent, so onSkip() relies on updateSkipLabel() keeping
    // it in step with the page.
    d.dispatchEvent(TrackingEvent::flurryEvent(
        label == GO ? FlurryTrackingId::INTRO_GO : FlurryTrackingId::INTRO_SKIP,
        TrackingParams{{DONT_SHOW_AGAIN, selected ? "SELECTED" : "UNSELECTED"}}));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = GA_CATEGORY,
                                            .action = label,
                                            .label = std::string(selected ? "True" : "False")}));
    d.dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void IntroView::onDontShow() {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    bool selected = !_dontShowButton->selected();
    // The button changes before the store is checked, so the toggle responds, and onSkip() reports
    // its state, even when the choice cannot be saved.
    _dontShowButton->setSelected(selected);
    Settings* s = settings();
    if (!s) {
        rt::log::error("IntroView: no settings store; the don't-show-again choice is not kept");
        return;
    }
    s->setDontShowIntro(selected);
}

// Can be called at any stage of the sequence. The sources of callbacks are stopped first, then the
// sheet is handed back, and the view's own parts are let go last.
void IntroView::release() {
    if (released()) return;
    _timer.cancel();
    // Killed rather than left to finish, so that onPagesShown() does not run on a view being taken
    // down.
    if (_pagesIn) _pagesIn->kill();
    _pagesIn.reset();
    _scrolled.disconnect();
    _placed.disconnect();
    _presses.clear();
    // The shared sheet may be gone already when the app quits: it is only touched while it is
    // still the one registered (a released controller leaves the registry).
    if (_paper && controllerAs<Paper>(ControllerList::PAPER_ANIM) != _paper) _paper = nullptr;
    if (_paper) {
        // Only while the sheet is still ours: the home screen may have taken it already.
        if (_paper->asset()->parent() == _root.get()) {
            _paper->killAllTweens();
            // The logo's fade is a tween of its own on the content holder and is ended separately
            // from the sheet's animations.
            rt::Tween::killTweensOf(_paper->contentHolder().get());
            // The logo is the intro's own; whoever takes the sheet next starts from a clean one.
            _paper->clearContent();
            // Undoes the zero alpha from onPlaced(), which would hide the content of the sheet's
            // next user.
            _paper->setContentAlpha(1);
            _paper->remove();
        }
        _paper = nullptr;
    }
    // The help view goes before the lock is returned below, as its release may give back a lock
    // held by a page jump.
    if (_helpView) _helpView->release();
    _helpView.reset();
    // True only if the view is released between showPages() and onPagesShown(); without this the
    // interface would stay locked on the next screen.
    if (_holdsLock) {
        _holdsLock = false;
        setUIEnabled(true);
    }
    if (_root) _root->clearAccessible();
    destroyControls({_skipButton, _dontShowButton});
    _skipButton.reset();
    _dontShowButton.reset();
    _header.reset();
    _footer.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
