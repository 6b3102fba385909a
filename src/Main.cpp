#include "src/Main.h"

#include "runtime/display/Stage.h"
#include "runtime/util/Log.h"
#include "src/Version.h"
#include "src/controller/NavigationController.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"

namespace frettle {

namespace {
Main* g_instance = nullptr;

class MainImpl : public Main {
public:
    MainImpl() = default;
};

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
        std::weak_ptr<Main> weak = m;
        m->_addedToStage = m->connect(rt::DisplayEvents::ADDED_TO_STAGE, [weak](rt::Event& e) {
            auto self = weak.lock();
            if (!self || e.target() != self.get()) return;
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

Main::~Main() {
    if (g_instance == this) g_instance = nullptr;
}

Main* Main::instance() { return g_instance; }

void Main::start() {
    Device::init(*stage());
    _frameCount = 0;
    _initActions.clear();
    rt::log::debug("Version.buildNumber {}", Version::buildNumber());
    _dispatcher = std::make_shared<rt::EventDispatcher>();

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
    _frameListener = stage()->connect(rt::StageEvents::ENTER_FRAME, [this](rt::Event&) { onFrame(); });
}

void Main::onFrame() {
    if (++_frameCount <= INIT_ACTION_WAIT_FRAMES) return;
    _frameCount = 0;
    if (_initActions.empty()) {
        _frameListener.disconnect();
        _startUpFinished = true;
        rt::log::debug("start");
        return;
    }
    InitAction action = std::move(_initActions.front());
    _initActions.erase(_initActions.begin());
    if (!action.logLine.empty()) rt::log::debug("{}", action.logLine);
    action.run();
}

// The models, services and controllers arrive with their own work; until then each action
// keeps its place in the order so that the frame rule holds.
void Main::initModels() {}
void Main::initNotifications() {}
void Main::initSounds() {}

void Main::initViews() {
    _viewContainer = container("viewContainer", false, true);
    _menuContainer = container("menuContainer", false, true);
    _helpContainer = container("helpContainer", true, true);
    _lockScreenContainer = container("lockScreenContainer", false, true);
    _debugContainer = container("debugContainer", false, false);
    for (auto& c : {_viewContainer, _menuContainer, _helpContainer, _lockScreenContainer,
                    _debugContainer})
        addChild(c);
}

void Main::initPaperAnimation() {}

void Main::initResizeHandler() {
    handleResize();
    _resizeListener =
        stage()->connect(rt::StageEvents::RESIZE, [this](rt::Event&) { handleResize(); });
}

void Main::handleResize() {
    Device& device = Device::currentDevice();
    device.onResize();
    for (auto* c : {_viewContainer.get(), _menuContainer.get(), _debugContainer.get()})
        if (c) c->setY(device.statusBarAdjust());
    AppEvent e(AppEvent::RESIZE,
               EventData{{"width", device.stageRect().width}, {"height", device.stageRect().height}});
    _dispatcher->dispatchEvent(e);
}

void Main::initFlurry() {}
void Main::initAppLockAndPhone() {}
void Main::initFacebook() {}
void Main::initGoogleAnalytics() {}
void Main::initNavigation() {
    _navigation = std::make_shared<NavigationController>(_dispatcher, _viewContainer);
    _navigation->registerController(ControllerList::ROOT_NAV);
}
void Main::initAppController() {}

}  // namespace frettle
