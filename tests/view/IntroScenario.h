#pragma once

// The real app on the headless host from the splash into the intro: the paper sheet, the
// onboarding pages and the way home. The home screen and the app lock are stand-ins here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/controller/PaperAnimationController.h"
#include "src/core/AppComponent.h"
#include "src/core/IAppLockState.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Settings.h"
#include "src/view/AppView.h"
#include "src/view/Screens.h"
#include "src/view/ViewRegistry.h"
#include "src/view/intro/IntroHelpPage.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "tests/store/TempDir.h"

namespace frettle::introtest {

// The screen the intro leads to once a period is set.
class HomeView : public AppView {
public:
    HomeView(DispatcherPtr d, std::shared_ptr<const EventData>)
        : AppView(std::move(d), rt::DisplayContainer::create("HomeView")) {}
};

// The app lock as far as the intro sees it: locked when start-up completes with a PIN stored,
// unlocked when the test says so.
class LockStandIn : public AppComponent, public IAppLockState {
public:
    explicit LockStandIn(DispatcherPtr d) : AppComponent(std::move(d)) {
        registerController(ControllerList::APP_LOCK);
        _startUp = dispatcher()->addEventListener(AppEvent::START_UP_COMPLETE, [this](rt::Event&) {
            auto* s = modelAs<Settings>(ModelList::SETTINGS);
            if (!s || !s->secured()) return;
            _locked = true;
            AppEvent e(AppEvent::APP_LOCKED);
            dispatcher()->dispatchEvent(e);
        }, this);
    }
    ~LockStandIn() override {
        if (!released()) LockStandIn::release();
    }
    bool locked() const override { return _locked; }
    void unlock() {
        _locked = false;
        AppEvent e(AppEvent::APP_UNLOCKED);
        dispatcher()->dispatchEvent(e);
    }
    void release() override {
        if (auto& d = dispatcher()) d->removeEventListener(_startUp);
        AppComponent::release();
    }

private:
    bool _locked = false;
    rt::ListenerId _startUp = 0;
};

// What the app asked for, in order: sounds, tracking and application requests.
struct Heard {
    std::string type;
    std::string what;  // sound id, Flurry name, screen name, event action, or "" for app events
    std::shared_ptr<const EventData> data;
};

struct IntroScenario : ::testing::Test {
    using Paper = PaperAnimationController;

    frettle_test::TempDir dir;
    rt::HeadlessHost host{375, 667};
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<Main> main;
    std::shared_ptr<LockStandIn> lock;
    std::vector<Heard> heard;
    rt::log::Capture log;
    // Whether the app's own home screen follows the intro instead of the stand-in.
    bool realHome = false;
    // The last intro navigation built, also before it is displayed.
    std::weak_ptr<IntroView> built;

    void SetUp() override {
        AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(dir.path());
        storage->makeCurrent();
    }
    void TearDown() override {
        if (main) main->removeFromParent();
        main.reset();
        if (lock) lock->release();
        lock.reset();
        // The stand-in goes; the app's own screens come back for whoever runs next.
        ViewRegistry::remove("HomeView");
        registerScreens();
        Device::reset();
        AppComponent::clearRegistries();
        storage.reset();
    }

    // Stored values before the app starts.
    void store(const std::string& key, rt::StoreValue value) {
        storage->local(Settings::STORE_NAME).save(key, std::move(value));
    }
    // What the store holds, read through a second connection as a restarted app would.
    std::optional<rt::StoreValue> stored(const std::string& key) {
        rt::Storage reopened(dir.path());
        return reopened.local(Settings::STORE_NAME).load(key);
    }

    // Start-up up to the splash, listening from then on. `beforeSplashEnds` runs while the
    // splash shows (the models exist then).
    void boot(const std::function<void()>& beforeSplashEnds = {}) {
        main = Main::create();
        host.stage().addChild(main);
        // Ours wins over whatever the app files at start-up.
        if (!realHome) ViewRegistry::add<HomeView>("HomeView");
        // The real intro, kept in sight from the moment navigation builds it.
        ViewRegistry::add({"IntroView", [this](DispatcherPtr d, std::shared_ptr<const EventData> data) {
                               auto view = std::make_shared<IntroView>(std::move(d), std::move(data));
                               built = view;
                               return std::static_pointer_cast<IAppComponent>(view);
                           }});
        host.advance(1300);
        auto& d = *main->dispatcher();
        d.addEventListener(SoundEvent::PLAY_SFX, [this](rt::Event& e) {
            const auto& a = e.as<AppEvent>();
            heard.push_back({e.type(), a.requireData().text(SoundEvent::ID), a.dataPtr()});
        });
        d.addEventListener(TrackingEvent::FLURRY_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
        });
        d.addEventListener(TrackingEvent::GA_SCREEN_VIEW, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->text(TrackingEvent::NAME), t.dataPtr()});
        });
        d.addEventListener(TrackingEvent::GA_EVENT, [this](rt::Event& e) {
            const auto& t = e.as<TrackingEvent>();
            heard.push_back({e.type(), t.data()->getOr<std::string>(TrackingEvent::ACTION, ""), t.dataPtr()});
        });
        d.addEventListener(AppEvent::NAV_HOME, [this](rt::Event& e) {
            heard.push_back({e.type(), "", nullptr});
            if (onNavHome) onNavHome();
        });
        if (beforeSplashEnds) beforeSplashEnds();
    }
    // Runs frames until `done` holds; false when it never did within `limitMs` of app time.
    bool advanceUntil(const std::function<bool()>& done, double limitMs = 10000) {
        for (double t = 0; t < limitMs; t += 16) {
            if (done()) return true;
            host.advance(16);
        }
        return done();
    }
    // Through the splash until the intro has been displayed.
    void bootToIntro(const std::function<void()>& beforeSplashEnds = {}) {
        boot(beforeSplashEnds);
        ASSERT_TRUE(advanceUntil([this] { return count(TrackingEvent::FLURRY_EVENT, "screen-intro") > 0; }));
        ASSERT_EQ(current(), "IntroView");
    }
    // On to the pages, once the intro has let go of its sheet.
    void bootToPages() {
        bootToIntro();
        ASSERT_TRUE(advanceUntil([this] { return intro().helpView() && !intro().paper(); }));
    }

    std::string current() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto v = nav ? nav->currentView() : nullptr;
        auto* c = dynamic_cast<AppComponent*>(v.get());
        return c ? c->className() : "none";
    }
    IntroView& intro() {
        auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
        auto* view = nav ? dynamic_cast<IntroView*>(nav->currentView().get()) : nullptr;
        if (!view) throw std::logic_error("the intro is not showing");
        return *view;
    }
    IntroHelpView& pages() { return *intro().helpView(); }
    Paper& sharedPaper() { return *AppComponent::controllerAs<Paper>(ControllerList::PAPER_ANIM); }
    Settings& settings() { return *AppComponent::modelAs<Settings>(ModelList::SETTINGS); }
    bool uiEnabled() {
        return AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV)->getUIEnabled();
    }
    double pageIndex() { return pages().listView()->scrollIndexFloat(); }

    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    void tapOn(const rt::DisplayObject& item) {
        rt::Point p = centreOf(item);
        host.tap(p.x, p.y);
    }
    // A finger on the pages moved sideways by `dx` screen pixels in `steps` moves a frame apart,
    // then lifted: at once (a flick), or after resting (no speed left). Then the throw settles.
    enum class Lift { Flick, AtRest };
    void swipe(double dx, int steps = 10, Lift lift = Lift::AtRest) {
        const double x = dx < 0 ? 360 : 15, y = 250;
        host.press(x, y);
        for (int i = 1; i <= steps; ++i) {
            host.advance(16);
            host.move(x + dx * i / steps, y);
        }
        if (lift == Lift::AtRest)
            for (int i = 0; i < 5; ++i) {
                host.advance(16);
                host.move(x + dx, y);
            }
        host.release(x + dx, y);
        host.advance(1500);
    }
    // A press on one of the page dots.
    void tapDot(int dot) { tapOn(*pages().pageIndicator()->buttons().at(static_cast<std::size_t>(dot))); }

    int count(const std::string& type, const std::string& what) const {
        int n = 0;
        for (const auto& h : heard)
            if (h.type == type && h.what == what) ++n;
        return n;
    }
    std::vector<std::string> pagesTracked() const {
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (h.type == TrackingEvent::FLURRY_EVENT && h.what == "screen-intro-help")
                out.push_back(trackingText(h.data->get<TrackingParams>(TrackingEvent::PARAMS).at("PAGE")));
        return out;
    }
    const Heard* last(const std::string& type, const std::string& what) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type && it->what == what) return &*it;
        return nullptr;
    }

    // Runs when NAV_HOME is heard, just after the app has taken the request.
    std::function<void()> onNavHome;

    // Where screenshots go: $FRETTLE_SHOTS_DIR when set, else this test's own folder.
    std::string shotPath(const std::string& name) const {
        const char* out = std::getenv("FRETTLE_SHOTS_DIR");
        return (out && *out ? std::string(out) : dir.path()) + "/" + name + ".png";
    }
};

}  // namespace frettle::introtest
