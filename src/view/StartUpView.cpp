#include "src/view/StartUpView.h"

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "src/core/Assets.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"

namespace frettle {

namespace A = LayoutAttribute;

StartUpView::StartUpView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create("StartUpAsset")) {
    auto root = std::static_pointer_cast<rt::DisplayContainer>(view());
    auto logo = root->part("logo");
    // The splash has nothing to press; it passes in a second.
    root->makeAccessible(rt::AccessibleRole::Frame, "Frettle");
    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({logo, A::WIDTH, screen, A::WIDTH, LayoutOp::MULT, 0.37733333333333335});
    addConstraint({logo, A::CENTER_H, screen, A::CENTER_H});
    addConstraint({logo, A::CENTER_V, screen, A::CENTER_V});
    addCacheAsBitmapItem(logo);
}

StartUpView::~StartUpView() { _timer.cancel(); }

void StartUpView::onViewDisplayed() {
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryStart());
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::SPLASH_SCREEN));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::SPLASH_SCREEN));
    auto& runtime = rt::Runtime::current();
    _press = runtime.stage().connect(rt::PointerEvents::DOWN, [this](rt::Event&) { complete(); });
    _timer = rt::ScopedTimer(runtime.timers(),
                             runtime.timers().setTimeout(SPLASH_MS, [this] { complete(); }));
}

void StartUpView::complete() {
    if (_completed) return;
    _completed = true;
    _timer.cancel();
    _press.disconnect();
    if (auto& d = dispatcher()) d->dispatchEvent(AppEvent(AppEvent::START_UP_COMPLETE));
}

void StartUpView::release() {
    _timer.cancel();
    _press.disconnect();
    if (auto& root = view()) root->clearAccessible();
    AppView::release();
}

}  // namespace frettle
