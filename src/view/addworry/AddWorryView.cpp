/*
 * Runs the worry entry screen from construction through entrance, typing and submission to
 * teardown. The constructor builds the controls under the interface lock; arrival on the stage
 * starts the entrance, and onViewDisplayed then creates the native field and lifts the lock.
 * Presses, accessibility actions and the keyboard's back share the same handlers. Submitting
 * stores the trimmed text in the worry and sends it out, then swaps the native field for the drawn
 * card, which can travel on the paper sheet. Dispatched events may lead to release, so code that
 * runs after a dispatch has to allow for that.
 */
#include "src/view/addworry/AddWorryView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/textinput/TextInputTypes.h"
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
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/addworry/AddWorryViewTransitionController.h"
#include "src/view/addworry/WorryTextRules.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

namespace {

// Missing data and a missing "worry" entry end alike, in the exception, so the view can use _worry
// without a null check until release.
WorryPtr requireWorry(const std::shared_ptr<const EventData>& data) {
    WorryPtr worry = data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr;
    if (!worry) throw std::invalid_argument("EditView expects a worry object in view data");
    return worry;
}

rt::TextInputService& textInput() { return rt::Runtime::current().textInput(); }

}  // namespace

// If a constructor throws, its destructor never runs and release would not lift the interface
// lock, so the worry is checked ahead of lockUI.
AddWorryView::AddWorryView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create("EditWorryAsset")) {
    // Before anything is taken that would have to be given back.
    WorryPtr worry = requireWorry(data);

    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _header = _root->part<rt::DisplayContainer>("header");
    _title = _header->part("title");
    _bg = _root->part("bg");
    _worryText = _root->part<rt::DisplayContainer>("worryText");
    _footer = _root->part<rt::DisplayContainer>("footer");

    // The same card serves twice: tinted as the prompt now, and in submit, with the tint taken
    // off, as the finished worry.
    _placeholder = assets().create("ReviewWorryContentAsset");
    _placeholderText = _placeholder->part<rt::TextField>("text");
    // One flat colour over the whole card, so the prompt reads grey.
    _placeholder->setColorTransform(rt::ColorTransform::tint(PROMPT_COLOR, 1));
    _placeholder->setVisible(false);
    _placeholder->part("addActionsButton")->setVisible(false);
    _placeholder->part("count")->setVisible(false);
    _worryText->addChild(_placeholder);
    // The native field becomes a child of _root, not of this container, so it still receives taps.
    _worryText->setMouseEnabled(false);
    _worryText->setMouseChildren(false);

    _backButton = wrap(_footer, "backButton", &AddWorryView::onBack);
    _okButton = wrap(_footer, "okButton", &AddWorryView::onOk);
    _completeButton = wrap(_root, "complete", &AddWorryView::onComplete);
    // Stays disabled until TextEntry::attach validates the field's text; after that each change
    // decides anew.
    _okButton->setEnabled(false);
    // A disabled OK still answers a press, with the click.
    _okButton->setMouseEnabled(true);
    _completeButton->setVisible(false);
    setUpAccessibility();

    addConstraints();
    // Held until onViewDisplayed, so Back and OK do nothing during the entrance. If the screen is
    // never displayed, release gives the lock back.
    lockUI(true);
    setWorry(worry);

    // Needs _footer and _okButton to be set already. It has no field until createNativeText
    // attaches one, but it tracks the menu and the app lock from here on.
    _entry = std::make_unique<TextEntry>(
        AppView::dispatcher(), PROMPT, _footer, _okButton,
        TextEntry::Hooks{
            .textTop = [this] { return Constraint::read(*_header, A::BOTTOM); },
            // Once the user has started, the prompt stays away, even over an empty field.
            .firstChange = [this] { _placeholder->setVisible(false); },
            .leave = [this] { onBack(); }});

    // After the base has applied the constraints (it listens first).
    _placed = _root->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Only the root's own arrival counts. Disconnecting keeps onPlaced to one run; a second
        // would push the footer down again from where it then stands.
        if (e.target() != _root.get()) return;
        _placed.disconnect();
        onPlaced();
    });
}

AddWorryView::~AddWorryView() {
    if (!released()) AddWorryView::release();
}

std::shared_ptr<IViewTransitionController> AddWorryView::getViewTransitionController() {
    // shared_from_this needs a shared_ptr that already owns the view, so this can't be called from
    // the constructor.
    return std::make_shared<AddWorryViewTransitionController>(dispatcher(), shared_from_this());
}

// Acts on pointer down, without waiting for the finger to lift. The listener captures a bare this,
// so its connection is kept in _presses for release to drop before the buttons are destroyed.
std::shared_ptr<Button> AddWorryView::wrap(const rt::DisplayContainerPtr& parent,
                                           const std::string& name,
                                           void (AddWorryView::*onPress)()) {
    auto button = Button::create(parent->part<rt::Clip>(name));
    _presses.push_back(button->connect(rt::PointerEvents::DOWN,
                                       [this, onPress](rt::Event&) { (this->*onPress)(); }));
    return button;
}

// Must follow the wrap calls, as it uses all three buttons. Spoken names are read from the labels
// drawn in the asset, so the two can't drift apart, and the actions call the press handlers, so
// the interface lock and a disabled OK count here too.
void AddWorryView::setUpAccessibility() {
    _root->makeAccessible(rt::AccessibleRole::Frame,
                          _header->part<rt::TextField>("title.label")->text());
    for (const char* art : {"bg", "header", "worryText"})
        _root->part(art)->setAccessibilityHidden(true);
    auto name = [](const std::shared_ptr<Button>& button, const char* path) {
        return button->clip()->part<rt::TextField>(path)->text();
    };
    _backButton->makeAccessibleButton(name(_backButton, "label"), [this] { onBack(); });
    _okButton->makeAccessibleButton(name(_okButton, "label"), [this] { onOk(); });
    // The confirmation panel is one big button: its words say what happened and where it leads.
    auto& complete = _completeButton->makeAccessibleButton(name(_completeButton, "home.label"),
                                                           [this] { onComplete(); });
    complete.setDescription(name(_completeButton, "title") + " " + name(_completeButton, "text"));
    for (const auto& button : {_backButton, _okButton, _completeButton})
        button->clip()->setAccessibilityHidden(true);
}

// The card's container hangs from the header's bottom, the same edge at which createNativeText
// places the field. The footer's place at the screen's bottom is only its start: TextEntry sets
// its y directly once a keyboard rectangle is reported.
void AddWorryView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({_header, A::WIDTH, screen, A::WIDTH});
    addConstraint({_bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_worryText, A::WIDTH, screen, A::WIDTH});
    addConstraint({_footer, A::WIDTH, screen, A::WIDTH});
    addConstraint({_completeButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({_worryText, A::TOP, _header, A::BOTTOM});
    addConstraint({_footer, A::BOTTOM, screen, A::BOTTOM});
}

// The prompt goes onto the card only. The worry keeps its empty text, and that is what the native
// field is filled with.
void AddWorryView::setWorry(const WorryPtr& worry) {
    _worry = worry;
    _placeholderText->setText(_worry->text().empty() ? PROMPT : _worry->text());
}

double AddWorryView::screenWidth() const { return Device::currentDevice().stageRect().width; }
double AddWorryView::screenHeight() const { return Device::currentDevice().stageRect().height; }

// Null when no such controller is registered; the callers test for it and carry on without the
// sheet.
PaperAnimationController* AddWorryView::paper() const {
    auto* p = controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
    if (!p) rt::log::debug("AddWorryView: there is no shared paper sheet");
    return p;
}

// Passes on changes only, so a repeated unlock, such as the one in release after onViewDisplayed,
// doesn't call setUIEnabled again and can't lift a lock held by someone else.
void AddWorryView::lockUI(bool locked) {
    if (locked == _holdsUILock) return;
    _holdsUILock = locked;
    setUIEnabled(!locked);
}

// Placed on the screen --------------------------------------------------------------------------

void AddWorryView::onPlaced() {
    // The panel's backdrop reaches down the whole screen from wherever the panel stops.
    _completeButton->clip()->part("bg")->setHeight(screenHeight() / _completeButton->scaleY());

    // Lowers the footer by its height times its scale: a height of 100 at scale 0.5 adds 50. The
    // timeline below brings back only its alpha.
    _footer->setY(_footer->y() + _footer->height() * _footer->scaleX());
    _footer->setAlpha(0);
    _bg->setVisible(true);
    _placeholder->setVisible(true);

    // The resting place is read before the title moves, because the tween has to end there: a
    // title at 130 starts at 20 and returns to 130.
    double titleY = _title->y();
    _title->setY(titleY - 110);
    _placeholder->setAlpha(0);
    // Title and card share the first 0.4 seconds and the footer fades in over the next 0.4, so the
    // entrance takes 0.8 seconds unless submit cuts it short.
    _introTimeline = rt::Timeline::create();
    _introTimeline->to(_title, 0.4, {rt::Prop::y(titleY)}, 0, {.ease = rt::Ease::cubicOut()});
    _introTimeline->to(_placeholder, 0.4, {rt::Prop::alpha(1)}, 0);
    _introTimeline->to(_footer, 0.4, {rt::Prop::alpha(1)}, 0.4);

    if (auto* p = paper()) p->clearContent();
}

// Displayed ---------------------------------------------------------------------------------------

void AddWorryView::onViewDisplayed() {
    AppView::onViewDisplayed();
    // The field doubles as the mark that this has run. A second pass would lay another field over
    // the first, which would stay on the stage.
    if (_nativeText) {
        rt::log::debug("AddWorryView displayed twice; ignored");
        return;
    }
    // The field has to exist before setActive, which gives it the focus.
    createNativeText();
    _entry->setActive(true);
    lockUI(false);
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::ADD_WORRY_SCREEN));
}

void AddWorryView::createNativeText() {
    auto field = NativeText::create(TEXT_LINES);
    // The field sits in _root, while the text it covers sits in the scaled container, so sizes and
    // offsets are multiplied by that scale. With the container at x 20, the text at 15 and a scale
    // of 2, the field lands at 50; a text width of 300 gives 604.
    double s = _worryText->scaleX();
    double w = _placeholderText->getBounds(_placeholderText.get()).width;
    field->setX(std::round(_worryText->x() + _placeholderText->x() * s));
    field->setY(std::round(Constraint::read(*_header, A::BOTTOM)));
    field->setWidth(std::round((w + 2) * s));
    field->setFontFamily(Device::currentDevice().isIOS() ? "HelveticaNeue-Thin"
                                                         : "sans-serif-thin");
    field->setFontSize(std::round(_placeholderText->format().fontSize * s));
    field->setColor(TEXT_COLOR);
    // Filled before attach connects its change listener, so this doesn't count as the user's first
    // change and the prompt stays.
    field->setText(_worry->text());
    _nativeText = field;
    _entry->attach(field);
    field->setAutoCapitalize(rt::AutoCapitalize::Sentence);
    field->setAutoCorrect(true);
    _root->addChild(field);
}

// Leaving
// ---------------------------------------------------------------------------------------------

void AddWorryView::onKeyboardBack() { onBack(); }

void AddWorryView::onBack() {
    if (!uiEnabled()) {
        rt::log::debug("AddWorryView ignored back, ui is disabled");
        return;
    }
    if (_submitted) {
        // The worry is kept already; leave as the confirmation panel does, sheet and all.
        goHome();
        return;
    }
    // A copy of the pointer, since a listener may release this view during a dispatch.
    auto d = dispatcher();
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // The sheet goes only when the worry is dropped; goHome leaves it in place.
    if (auto* p = paper()) p->remove();
    _entry->stopFocusTimer();
    // An inactive entry stops following the keyboard, and putting the keyboard away no longer
    // calls the leave hook, so leaving isn't triggered a second time that way.
    _entry->setActive(false);
    d->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void AddWorryView::onOk() {
    if (!uiEnabled()) {
        rt::log::debug("AddWorryView ignored ok, ui is disabled");
        return;
    }
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // The button's state comes from the last validation; submit checks the text again for itself.
    if (!_okButton->enabled()) return;
    _entry->stopFocusTimer();
    submit();
}

// The three checks come before any change, so a refused submit leaves the worry, the field and the
// focus as they were.
void AddWorryView::submit() {
    if (!_nativeText) {
        rt::log::debug("ignoring submit, nativeText is null");
        return;
    }
    if (_submitted) {
        rt::log::debug("ignoring submit, the worry has been sent already");
        return;
    }
    if (!_entry->valid()) {
        rt::log::debug("aborting submit - invalid worryText");
        return;
    }
    // Losing the focus may start the entry's focus timer again. By the time it fires the entry is
    // inactive, so the field doesn't take the focus back.
    textInput().clearFocus();
    std::string text = _entry->trimmedText();
    _nativeText->setText(text);
    _worry->setText(text);
    _worry->timeStampCreation();
    // Set before the dispatch, so a back or a second submit arriving from a listener already finds
    // the worry sent.
    _submitted = true;

    auto d = dispatcher();
    d->dispatchEvent(AppEvent(AppEvent::ADD_WORRY, EventData{{"worry", _worry}}, this));
    // The list's announcement may have released the screen.
    if (released()) return;

    _entry->setActive(false);
    if (_introTimeline) {
        // Whatever of the entrance is left would fight the exit.
        _introTimeline->seek(_introTimeline->duration());
        // Killing alone would freeze title, card and footer halfway; the seek has already put them
        // in their end state.
        _introTimeline->kill();
        _introTimeline.reset();
    }
    _bg->setVisible(false);

    auto* p = paper();
    if (p) {
        // On a screen 1000 high the closed sheet's y is 270, the same height at which playComplete
        // stops the panel.
        double h = screenHeight();
        p->setIcon(PaperAnimationController::ICON_TICK);
        // The closed x and the sheet's scale stay as the home screen left them.
        p->closedPosition.y = COMPLETE_Y * h;
        p->closedPosition.animScale = 0.22;
        p->closedPosition.stickerScale = 0.85;
        // One index above the panel, so the folded sheet lies over it when both reach the same
        // height. It starts expanded and is folded by the close animation below.
        p->attach(_root, _root->getChildIndex(_completeButton.get()) + 1,
                  PaperAnimationController::STATE_EXPANDED);
    }

    // The drawn card takes over from the native field with the same text. It has to be shown again
    // because the user's first change hid it.
    _entry->setEditing(false);
    _nativeText->setVisible(false);
    _placeholderText->setText(text);
    _placeholder->setVisible(true);
    _placeholder->setAlpha(1);
    _placeholder->setColorTransform(rt::ColorTransform{});
    // Without a sheet the card stays where it is, and the confirmation panel still slides in.
    if (p) {
        p->addContent(_placeholder, 1.0);
        p->disableCache();
        p->playAnim(PaperAnimationController::ANIM_CLOSE);
    }
    d->dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::ADD_WORRY_COMPLETE_SCREEN));
    playComplete();
}

void AddWorryView::playComplete() {
    double h = screenHeight();
    // The panel waits just below the screen's bottom edge before it is made visible, so it doesn't
    // flash up in its old place.
    _completeButton->setY(h);
    _completeButton->setVisible(true);
    _completeTimeline = rt::Timeline::create();
    _completeTimeline->to(_footer, 0.3, {rt::Prop::y(h)}, 0, {.ease = rt::Ease::cubicInOut()});
    // The header leaves upwards by its height plus 10: from y 0 with a height of 120 it ends at
    // -130.
    _completeTimeline->to(_header, 0.3, {rt::Prop::y(_header->y() - (_header->height() + 10))}, 0.3,
                          {.ease = rt::Ease::quadIn()});
    _completeTimeline->to(_footer, 0.3, {rt::Prop::y(h)}, 0.3, {.ease = rt::Ease::quadIn()});
    // Overlaps the header's exit, running from 0.4 to 1.0 seconds; on a screen 1000 high the panel
    // rises from 1000 to 270.
    _completeTimeline->to(_completeButton, 0.6, {rt::Prop::y(COMPLETE_Y * h)}, 0.4,
                          {.ease = rt::Ease::cubicOut()});
}

// The confirmation panel answers even while something holds the interface lock.
void AddWorryView::onComplete() { goHome(); }

// Doesn't look at the interface lock; onBack has checked it before coming here, and onComplete
// passes it by.
void AddWorryView::goHome() {
    auto d = dispatcher();
    d->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d->dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

// Turns true when playComplete shows the panel, not when the worry is sent. After release the
// button is gone, so the answer, and with it both tracking ids, falls back to the input screen.
bool AddWorryView::addWorryCompleteShowing() const {
    return _completeButton && _completeButton->visible();
}

std::optional<std::string> AddWorryView::flurryTrackingId() const {
    return addWorryCompleteShowing() ? FlurryTrackingId::ADD_WORRY_COMPLETE_SCREEN
                                     : FlurryTrackingId::ADD_WORRY_SCREEN;
}

std::optional<std::string> AddWorryView::gaTrackingId() const {
    return addWorryCompleteShowing() ? GATrackingId::ADD_WORRY_COMPLETE_SCREEN
                                     : GATrackingId::ADD_WORRY_SCREEN;
}

void AddWorryView::release() {
    if (released()) return;
    // Goes first because the entry's frame handler and hooks read _header and _placeholder, which
    // are reset below.
    if (_entry) _entry->release();
    _placed.disconnect();
    _presses.clear();
    for (auto* timeline : {&_introTimeline, &_completeTimeline}) {
        if (*timeline) (*timeline)->kill();
        timeline->reset();
    }
    if (_root) rt::Tween::killTweensOf(_root.get(), rt::KillScope::Subtree);

    // The sheet goes on to the next screen; the card is ours, even while it rides on the sheet.
    if (auto* p = controllerAs<PaperAnimationController>(ControllerList::PAPER_ANIM);
        p && _root && p->asset()->parent() == _root.get())
        p->remove();
    // The card may hang on the sheet, outside the root's subtree, so the tween sweep and the
    // removal are done for it separately.
    if (_placeholder) {
        rt::Tween::killTweensOf(_placeholder.get(), rt::KillScope::Subtree);
        _placeholder->removeFromParent();
    }
    if (_root) _root->clearAccessible();
    destroyControls({_backButton, _okButton, _completeButton});
    _backButton.reset();
    _okButton.reset();
    _completeButton.reset();
    if (_nativeText) {
        _nativeText->release();
        _nativeText->removeFromParent();
        _nativeText.reset();
    }
    // Matters when the screen is released before it was displayed; otherwise the lock is already
    // gone and this does nothing.
    lockUI(false);
    _worry.reset();
    _placeholder.reset();
    _placeholderText.reset();
    _header.reset();
    _title.reset();
    _bg.reset();
    _worryText.reset();
    _footer.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
