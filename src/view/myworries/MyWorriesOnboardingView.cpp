/*
 * Lays out a help sheet over the screen, describes it for accessibility, and answers a single
 * press. Construction adds the constraints and records; onViewDisplayed() connects the press
 * listener, and that connection also decides whether the accessible button responds. Both routes
 * end in onPress(), which asks for the view to be closed, stores that the help was seen and
 * reports the events. The transition controller it hands out does the sliding.
 */
#include "src/view/myworries/MyWorriesOnboardingView.h"

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Settings.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/myworries/MyWorriesOnboardingTransitionController.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

MyWorriesOnboardingView::MyWorriesOnboardingView(DispatcherPtr dispatcher,
                                                 std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    // One tap target: presses on any of its parts reach the screen itself.
    _asset->setMouseChildren(false);

    auto screen = rt::Runtime::current().stagePtr();
    auto bg = _asset->part("bg");
    auto pointer = _asset->part("pointer");
    addConstraint({bg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    // The sheet covers all but a strip at the top: its height is reduced by SHEET_TOP and its top
    // edge pushed down by the same amount, so both constraints must change together for the bottom
    // to meet the screen's.
    addConstraint({bg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, SHEET_TOP, Scale::SCALE_X, false});
    addConstraint({bg, A::TOP, screen, A::TOP, Op::PLUS, SHEET_TOP, Scale::SCALE_X});
    addConstraint({pointer, A::WIDTH, screen, A::WIDTH, Op::MULT, POINTER_SHARE});
    // Sinks the pointer one unit into the sheet, so the two overlap instead of just touching.
    addConstraint({pointer, A::BOTTOM, bg, A::TOP, Op::PLUS, 1});
    addConstraint({pointer, A::RIGHT, screen, A::RIGHT, Op::MINUS, POINTER_RIGHT, Scale::SCALE_X});
    for (const auto& name : {"icon", "text", "gotIt"})
        addConstraint({_asset->part(name), A::WIDTH, screen, A::WIDTH});
    addConstraint({_asset->part("icon"), A::TOP, bg, A::TOP});
    addConstraint({_asset->part("text"), A::CENTER_V, bg, A::CENTER_V});
    addConstraint({_asset->part("gotIt"), A::TOP, _asset->part("text"), A::BOTTOM, Op::PLUS,
                   GOT_IT_GAP, Scale::SCALE_Y});

    // The whole sheet takes the tap; to a keyboard it reads as its words and a "Got it" button.
    _asset->makeAccessible(rt::AccessibleRole::Frame,
                           _asset->part<rt::TextField>("text.title")->text());
    auto body = _asset->part("text.body");
    body->makeAccessible(rt::AccessibleRole::Label,
                         _asset->part<rt::TextField>("text.body")->text());
    auto gotIt = _asset->part("gotIt");
    gotIt
        ->makeAccessible(rt::AccessibleRole::PushButton,
                         _asset->part<rt::TextField>("gotIt.label")->text())
        .addAction(Button::PRESS_ACTION, [this] {
            // As a tap: only once the sheet is up.
            if (_press.connected()) onPress();
        });
    // These are decoration, with nothing for a screen reader to say.
    for (const char* art : {"bg", "pointer", "icon"})
        _asset->part(art)->setAccessibilityHidden(true);
}

MyWorriesOnboardingView::~MyWorriesOnboardingView() {
    if (!released()) MyWorriesOnboardingView::release();
}

std::shared_ptr<IViewTransitionController> MyWorriesOnboardingView::getViewTransitionController() {
    // shared_from_this() needs the view to be owned by a shared pointer already, so this cannot be
    // called from the constructor. Each call makes a new controller.
    return std::make_shared<MyWorriesOnboardingTransitionController>(dispatcher(),
                                                                     shared_from_this());
}

void MyWorriesOnboardingView::onViewDisplayed() {
    AppView::onViewDisplayed();
    // Connected here rather than in the constructor, so taps while the sheet is still rising do
    // nothing.
    _press = _asset->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onPress(); });
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::MY_WORRIES_HELP_SCREEN));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::MY_WORRIES_HELP_SCREEN));
}

void MyWorriesOnboardingView::onPress() {
    // One answer per showing: the sheet is already on its way down.
    if (_closing) return;
    // Set before the events go out and not lowered again, so a press arriving while they are
    // handled is dropped.
    _closing = true;
    _press.disconnect();
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::MY_WORRIES_HELP_SCREEN,
                                            .action = GA_TAPPED,
                                            .label = GA_GOT_IT}));
    d.dispatchEvent(AppEvent(AppEvent::NAV_CLOSE_VIEW,
                             EventData{{"view", static_cast<IAppView*>(this)}}, this));
    // With no settings model the sheet still closes, but the viewed flag is not stored.
    if (auto* settings = modelAs<Settings>(ModelList::SETTINGS))
        settings->setMyWorriesHelpViewed(true);
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
}

void MyWorriesOnboardingView::release() {
    _press.disconnect();
    // Child records are cleared while the asset is still held; on a second call the asset is null
    // and this step is skipped.
    if (_asset)
        for (const char* part : {"text.body", "gotIt"}) _asset->part(part)->clearAccessible();
    if (_asset) _asset->clearAccessible();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
