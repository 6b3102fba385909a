/*
 * Builds the launch picture and the splash from one symbol and one set of logo constraints, so the
 * first can give way to the second unnoticed. Once displayed, the splash sends its tracking events
 * and waits on two triggers, a press and a timer, which both end in complete(). Whichever comes
 * first drops the other and sends the start-up event.
 */
#include "src/view/StartUpView.h"

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "src/Main.h"
#include "src/controller/DefaultViewTransitionController.h"
#include "src/core/Assets.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"

namespace frettle {

namespace A = LayoutAttribute;

namespace {

// Takes the launch picture's place when it is still showing. The fade's length is kept, so the
// splash lasts as long as it always did.
class StartUpViewTransition : public DefaultViewTransitionController {
public:
    using DefaultViewTransitionController::DefaultViewTransitionController;

protected:
    // The base step runs first, so the alpha of 1 stands whatever that step set. The splash is
    // opaque before the launch picture ends, which leaves no gap between them.
    void onOpenStart() override {
        DefaultViewTransitionController::onOpenStart();
        Main* main = Main::instance();
        if (!main || !main->showsLaunchPicture()) return;
        _view->view()->setAlpha(1);
        main->endLaunchPicture();
    }
};

// Off before on, so that a logo cached at an earlier size is drawn anew instead of keeping its old
// bitmap.
void startUpViewCacheLogo(const rt::DisplayObjectPtr& logo) {
    logo->setCacheAsBitmap(false);
    logo->setCacheAsBitmap(true);
    logo->setCacheAsBitmapMatrix(rt::Matrix::identity());
}

}  // namespace

// Width comes first because the launch picture applies these in order and centring depends on the
// width. On a screen 750 wide the logo becomes about 283 wide.
std::vector<Constraint> StartUpView::logoLayout(const rt::DisplayContainerPtr& root) {
    auto logo = root->part("logo");
    auto screen = rt::Runtime::current().stagePtr();
    return {
        {logo, A::WIDTH, screen, A::WIDTH, LayoutOp::MULT, 0.37733333333333335},
        {logo, A::CENTER_H, screen, A::CENTER_H},
        {logo, A::CENTER_V, screen, A::CENTER_V},
    };
}

rt::DisplayContainerPtr StartUpView::createLaunchPicture() {
    auto picture = std::static_pointer_cast<rt::DisplayContainer>(assets().create(SYMBOL));
    picture->setName("launchPicture");
    layOutLaunchPicture(picture);
    return picture;
}

void StartUpView::layOutLaunchPicture(const rt::DisplayContainerPtr& picture) {
    // As AppView lays the splash out: the constraints, then the logo drawn again at its size.
    for (auto& c : logoLayout(picture)) c.apply();
    startUpViewCacheLogo(picture->part("logo"));
}

StartUpView::StartUpView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create(SYMBOL)) {
    auto root = std::static_pointer_cast<rt::DisplayContainer>(view());
    // The splash has nothing to press; it passes in a second.
    root->makeAccessible(rt::AccessibleRole::Frame, "Frettle");
    for (auto& c : logoLayout(root)) addConstraint(std::move(c));
    addCacheAsBitmapItem(root->part("logo"));
}

StartUpView::~StartUpView() { _timer.cancel(); }

std::shared_ptr<IViewTransitionController> StartUpView::getViewTransitionController() {
    return std::make_shared<StartUpViewTransition>(dispatcher(), shared_from_this());
}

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

// The flag is set and both triggers are dropped before the event goes out, since a listener may
// release this view in response.
void StartUpView::complete() {
    if (_completed) return;
    _completed = true;
    _timer.cancel();
    _press.disconnect();
    if (auto& d = dispatcher()) d->dispatchEvent(AppEvent(AppEvent::START_UP_COMPLETE));
}

// Closing the splash before either trigger has fired ends it silently: no START_UP_COMPLETE is
// sent from here.
void StartUpView::release() {
    _timer.cancel();
    _press.disconnect();
    if (auto& root = view()) root->clearAccessible();
    AppView::release();
}

}  // namespace frettle
