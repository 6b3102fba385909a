/*
 * Builds the app's root display object and brings the rest of the app up piece by piece once that
 * object is on the stage. Start-up shows a launch picture at once, then a frame listener works
 * through a queue of actions that create models, views, services and controllers, which share one
 * event dispatcher. Each component goes through keep(), whose list the destructor walks backwards.
 * The queue's order matters: the view containers must exist before the controllers that are handed
 * them, and the app controller starts last. After that, stage resizes are passed on as app events.
 */
#include "src/Main.h"

#include <algorithm>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/analytics/FlurryJournalClient.h"
#include "runtime/analytics/GoogleAnalyticsClient.h"
#include "runtime/analytics/IFacebookSdk.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/BuildSettings.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/Version.h"
#include "src/controller/AppController.h"
#include "src/controller/AppLockController.h"
#include "src/controller/FacebookController.h"
#include "src/controller/FlurryController.h"
#include "src/controller/GoogleAnalyticsController.h"
#include "src/controller/NavigationController.h"
#include "src/controller/PaperAnimationController.h"
#include "src/controller/PhoneCallController.h"
#include "src/controller/SoundController.h"
#include "src/controller/StoredDataController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Frettle.h"
#include "src/model/FrettleNotifications.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "src/view/Screens.h"
#include "src/view/StartUpView.h"
#include "src/view/menu/MenuView.h"
#include "src/view/myworries/MyWorriesView.h"

namespace frettle {

namespace {
// Not owning: set by the constructor and cleared by the destructor, so it is null whenever no Main
// has been built yet.
Main* g_instance = nullptr;

// Main's constructor is protected, which std::make_shared cannot call; this subclass offers a
// public one.
class MainImpl : public Main {
public:
    MainImpl() = default;
};

// The two flags are separate: with takesTaps false and childrenTakeTaps true, the empty area of
// the container does not catch a tap but its contents still can.
rt::DisplayContainerPtr container(const std::string& name, bool takesTaps, bool childrenTakeTaps) {
    auto c = rt::DisplayContainer::create(name);
    c->setMouseEnabled(takesTaps);
    c->setMouseChildren(childrenTakeTaps);
    return c;
}
}  // namespace

std::shared_ptr<Main> Main::create() {
    auto m = std::make_shared<MainImpl>();
    // Continue once the root is on the screen.
    if (m->stage()) {
        m->start();
    } else {
        // The connection is stored in the Main it would call, so capturing a shared pointer here
        // would make the object keep itself alive.
        std::weak_ptr<Main> weak = m;
        m->_addedToStage = m->connect(rt::DisplayEvents::ADDED_TO_STAGE, [weak](rt::Event& e) {
            auto self = weak.lock();
            // Acts only on the event aimed at Main itself, not on one whose target is another
            // object.
            if (!self || e.target() != self.get()) return;
            // Disconnected before starting, so that being put on the stage again cannot start the
            // app twice.
            self->_addedToStage.disconnect();
            self->start();
        });
    }
    return m;
}

Main::Main() {
    g_instance = this;
    setName("Main");
}

// Two passes over the list: every component gets its release() call while the whole list is still
// held, and only then are the entries dropped.
Main::~Main() {
    // Latest first: later components may still talk to earlier ones while they go.
    for (auto it = _components.rbegin(); it != _components.rend(); ++it) (*it)->release();
    // Freed latest first too: what a later one still holds (navigation holds the screens) may
    // reach an earlier one as it goes.
    while (!_components.empty()) _components.pop_back();
    // A Main built later may have taken over the pointer; then it must stay as it is.
    if (g_instance == this) g_instance = nullptr;
}

Main* Main::instance() { return g_instance; }

void Main::start() {
    // Must come first: the launch picture is laid out from the screen size the device holds.
    Device::init(*stage());
    // A broken asset library stops the app here, with the library's own message.
    assets();
    registerScreens();
    showLaunchPicture();
    _frameCount = 0;
    _initActions.clear();
    rt::log::debug("Version.buildNumber {}", Version::buildNumber());
    // Has to exist before the first action runs, because the actions hand it to the components
    // they create.
    _dispatcher = std::make_shared<rt::EventDispatcher>();

    // Only queued here; onFrame runs them from the front. Views come before the lock, navigation
    // and resize steps, which use the containers made there.
    _initActions = {
        {"Initing Models...", [this] { initModels(); }},
        {"Initing Notifications...", [this] { initNotifications(); }},
        {"Initing Sounds...", [this] { initSounds(); }},
        {"Initing Views...", [this] { initViews(); }},
        {"Initing PaperAnimation...", [this] { initPaperAnimation(); }},
        {"Initing Resize Handler...", [this] { initResizeHandler(); }},
        {"Initing Flurry...", [this] { initFlurry(); }},
        {"Initing AppLock and Phone controllers...", [this] { initAppLockAndPhone(); }},
        {"Initing Facebook...", [this] { initFacebook(); }},
        {"Initing GoogleAnalytics...", [this] { initGoogleAnalytics(); }},
        {"", [this] { initNavigation(); }},
        {"", [this] { initAppController(); }},
    };
    _frameListener =
        stage()->connect(rt::StageEvents::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

// Any earlier picture is ended first, so there is one picture and one resize listener at most.
// Index 0 puts it beneath all other children.
void Main::showLaunchPicture() {
    endLaunchPicture();
    _launchPicture = StartUpView::createLaunchPicture();
    addChildAt(_launchPicture, 0);
    _launchPictureResize = stage()->connect(rt::StageEvents::RESIZE, [this](rt::Event&) {
        if (!_launchPicture) return;
        // The layout reads the screen from the device, whose own resize handling comes later.
        // Drawn anew, exactly as the splash will be drawn at this size.
        Device::currentDevice().onResize();
        auto fresh = StartUpView::createLaunchPicture();
        // The new picture takes the old one's index before the old one leaves, so its depth among
        // the children is unchanged.
        addChildAt(fresh, getChildIndex(_launchPicture.get()));
        _launchPicture->removeFromParent();
        _launchPicture = std::move(fresh);
    });
}

// Also called before any picture exists, and may be called repeatedly; with nothing shown it
// changes nothing.
void Main::endLaunchPicture() {
    _launchPictureResize.disconnect();
    if (_launchPicture) _launchPicture->removeFromParent();
    _launchPicture.reset();
}

void Main::onFrame() {
    // With a wait of 5, calls 1 to 5 return here and call 6 goes on and resets the count. Twelve
    // actions thus run on calls 6, 12, up to 72, and call 78 finds the queue empty and finishes
    // start-up.
    if (++_frameCount <= INIT_ACTION_WAIT_FRAMES) return;
    _frameCount = 0;
    if (_initActions.empty()) {
        _frameListener.disconnect();
        _startUpFinished = true;
        rt::log::debug("start");
        return;
    }
    // Taken out of the queue before it runs, so pendingActions() no longer counts the action in
    // progress.
    InitAction action = std::move(_initActions.front());
    _initActions.erase(_initActions.begin());
    if (!action.logLine.empty()) rt::log::debug("{}", action.logLine);
    action.run();
}

// The models, services and controllers arrive with their own work; until then each action
// keeps its place in the order so that the frame rule holds.
void Main::initModels() {
    // Two lists of the same class, told apart by the name they are registered under; only the
    // active one is given a default sort here.
    auto active = keep(std::make_shared<WorryList>(_dispatcher));
    active->setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
    active->registerModel(ModelList::WORRY_LIST);
    auto archived = keep(std::make_shared<WorryList>(_dispatcher));
    archived->registerModel(ModelList::ARCHIVED_WORRIES);
    keep(std::make_shared<Frettle>(_dispatcher));
    keep(std::make_shared<Settings>(_dispatcher));
}
void Main::initNotifications() { keep(std::make_shared<FrettleNotifications>(_dispatcher)); }
void Main::initSounds() { keep(std::make_shared<SoundController>(_dispatcher)); }

// Children are added in stacking order: viewContainer lowest, debugContainer on top. The debug
// layer takes no taps, neither itself nor through its children, so it does not block the layers
// below.
void Main::initViews() {
    _viewContainer = container("viewContainer", false, true);
    _menuContainer = container("menuContainer", false, true);
    _helpContainer = container("helpContainer", true, true);
    _lockScreenContainer = container("lockScreenContainer", false, true);
    _debugContainer = container("debugContainer", false, false);
    for (auto& c :
         {_viewContainer, _menuContainer, _helpContainer, _lockScreenContainer, _debugContainer})
        addChild(c);
    // The casts give both panels one element type, which the braced list needs. Both start hidden.
    for (const std::shared_ptr<AppView>& panel :
         {std::static_pointer_cast<AppView>(keep(std::make_shared<MenuView>(_dispatcher))),
          std::static_pointer_cast<AppView>(keep(std::make_shared<MyWorriesView>(_dispatcher)))}) {
        panel->view()->setVisible(false);
        _menuContainer->addChild(panel->view());
    }
    // What became of the stored data is said above everything else.
    keep(std::make_shared<StoredDataController>(_dispatcher, _debugContainer));
}

void Main::initPaperAnimation() {
    auto paper = keep(std::make_shared<PaperAnimationController>(
        _dispatcher, PaperFoldAnimationAsset::create(assets())));
    paper->registerController(ControllerList::PAPER_ANIM);
}

void Main::initResizeHandler() {
    // Run once by hand, so that the layout and the components created so far get the current size
    // without waiting for a real resize. Components made by later actions miss this first event.
    handleResize();
    _resizeListener =
        stage()->connect(rt::StageEvents::RESIZE, [this](rt::Event&) { handleResize(); });
}

void Main::handleResize() {
    Device& device = Device::currentDevice();
    // Refreshes the device before its status bar offset and stage size are read below.
    device.onResize();
    // The help and lock screen containers are not shifted by the status bar offset.
    for (auto* c : {_viewContainer.get(), _menuContainer.get(), _debugContainer.get()})
        if (c) c->setY(device.statusBarAdjust());
    AppEvent e(AppEvent::RESIZE, EventData{{"width", device.stageRect().width},
                                           {"height", device.stageRect().height}});
    _dispatcher->dispatchEvent(e);
}

std::shared_ptr<rt::BitmapData> Main::windowIcon(int size) {
    try {
        auto logo = assets().create(ICON_SYMBOL);
        auto face = logo->part(ICON_PART);
        // Measured in the face's own coordinates, so where the logo places it has no effect.
        rt::Rect b = face->getBounds(face.get());
        double side = std::max(b.width, b.height);
        // Guards the division below; an empty face or a size of zero or less gives no icon.
        if (side <= 0 || size <= 0) return nullptr;
        double s = size / side;
        // Scales the longer side to fill the icon and centres the shorter one. Bounds at (10, 20)
        // of 200 by 100 with size 50 give s = 0.25 and offsets -2.5 and 7.5, so the face spans x 0
        // to 50 and y 12.5 to 37.5.
        rt::Matrix m{
            s, 0, 0, s, -b.x * s + (size - b.width * s) / 2, -b.y * s + (size - b.height * s) / 2};
        return rt::snapshot(*face, m, size, size);
    } catch (const std::exception& e) {
        // A missing symbol or part that throws costs only the icon: the error is logged and the
        // caller gets nullptr.
        rt::log::warn("Main: no window icon: {}", e.what());
        return nullptr;
    }
}

// Empty when no storage has been set up.
std::string Main::dataDirectory() const {
    return rt::Storage::hasCurrent() ? rt::Storage::current().dataDirectory() : std::string();
}

// Created on first use and then shared, so the Flurry and Google Analytics clients write to the
// same journal whichever is set up first.
std::shared_ptr<rt::AnalyticsJournal> Main::journal() {
    if (!_journal) _journal = std::make_shared<rt::AnalyticsJournal>(dataDirectory());
    return _journal;
}

void Main::initFlurry() {
    keep(std::make_shared<FlurryController>(_dispatcher, build::FLURRY_KEY_IOS,
                                            build::FLURRY_KEY_ANDROID,
                                            std::make_shared<rt::FlurryJournalClient>(journal())));
}
void Main::initAppLockAndPhone() {
    keep(std::make_shared<AppLockController>(_dispatcher, _lockScreenContainer));
    keep(std::make_shared<PhoneCallController>(_dispatcher));
}
void Main::initFacebook() {
    keep(std::make_shared<FacebookController>(_dispatcher, std::make_shared<rt::FacebookSdk>(),
                                              build::FACEBOOK_APP_ID));
}

void Main::initGoogleAnalytics() {
    auto client = std::make_shared<rt::GoogleAnalyticsClient>(
        rt::GoogleAnalyticsOptions{.dataDirectory = dataDirectory(),
                                   .journal = journal(),
                                   .collectorUrl = build::GOOGLE_ANALYTICS_COLLECTOR,
                                   .appVersion = Version::buildNumber()});
    keep(std::make_shared<GoogleAnalyticsController>(_dispatcher, build::GOOGLE_ANALYTICS_ID,
                                                     client));
}
void Main::initNavigation() {
    // Held twice: in the component list for release, and in its own member for navigation().
    _navigation = keep(std::make_shared<NavigationController>(_dispatcher, _viewContainer));
    _navigation->registerController(ControllerList::ROOT_NAV);
}
void Main::initAppController() {
    auto controller = keep(std::make_shared<AppController>(_dispatcher));
    // After a reset the new controller takes the old one's place.
    controller->setOnReplaced(
        [this](std::shared_ptr<AppController> next) { keep(std::move(next)); });
    // Called only after the callback is set, so a replacement made during start-up is also kept.
    controller->startUp();
}

}  // namespace frettle
