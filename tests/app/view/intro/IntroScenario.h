#pragma once

// The real app on the headless host from the splash into the intro: the paper sheet, the
// onboarding pages and the way home. The home screen and the app lock are stand-ins here.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/controller/PaperAnimationController.h"
#include "src/core/IAppLockState.h"
#include "src/view/intro/IntroHelpPage.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class HomeView;
}  // namespace frettle

namespace frettle::introtest {

using frettle_test::Heard;
using frettle_test::StandInScreen;

// The app lock as far as the intro sees it: locked when start-up completes with a PIN stored,
// unlocked when the test says so.
class LockStandIn : public AppComponent, public IAppLockState {
public:
    explicit LockStandIn(DispatcherPtr d) : AppComponent(std::move(d)) {
        registerController(ControllerList::APP_LOCK);
        _startUp = dispatcher()->addEventListener(
            AppEvent::START_UP_COMPLETE,
            [this](rt::Event&) {
                auto* s = modelAs<Settings>(ModelList::SETTINGS);
                if (!s || !s->secured()) return;
                _locked = true;
                AppEvent e(AppEvent::APP_LOCKED);
                dispatcher()->dispatchEvent(e);
            },
            this);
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

struct IntroScenario : frettle_test::AppScenarioBase {
    using Paper = PaperAnimationController;

    std::shared_ptr<LockStandIn> lock;
    // Whether the app's own home screen follows the intro instead of the stand-in.
    bool realHome = false;
    // The last intro navigation built, also before it is displayed.
    std::weak_ptr<IntroView> built;

    void TearDown() override {
        closeApp();
        if (lock) lock->release();
        lock.reset();
        // The stand-in goes; the app's own screens come back for whoever runs next.
        restoreRealScreens<HomeView, IntroView>();
        forgetApp();
    }

    // Start-up up to the splash, listening from then on. `beforeSplashEnds` runs while the
    // splash shows (the models exist then).
    void boot(const std::function<void()>& beforeSplashEnds = {}) {
        startApp([this] {
            // Ours wins over whatever the app files at start-up: a stand-in for the screen the
            // intro leads to once a period is set.
            if (!realHome) standIn<HomeView>();
            // The real intro, kept in sight from the moment navigation builds it.
            registerWatched(built);
        });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents(TrackingEvent::ACTION);
        main->dispatcher()->addEventListener(AppEvent::NAV_HOME, [this](rt::Event& e) {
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
        ASSERT_TRUE(advanceUntil(
            [this] { return count(TrackingEvent::FLURRY_EVENT, "screen-intro") > 0; }));
        ASSERT_EQ(current(), "IntroView");
    }
    // On to the pages, once the intro has let go of its sheet.
    void bootToPages() {
        bootToIntro();
        ASSERT_TRUE(advanceUntil([this] { return intro().helpView() && !intro().paper(); }));
    }

    IntroView& intro() {
        auto* view = currentAs<IntroView>();
        if (!view) throw std::logic_error("the intro is not showing");
        return *view;
    }
    IntroHelpView& pages() { return *intro().helpView(); }
    Paper& sharedPaper() { return *AppComponent::controllerAs<Paper>(ControllerList::PAPER_ANIM); }
    Settings& settings() { return *AppComponent::modelAs<Settings>(ModelList::SETTINGS); }
    double pageIndex() { return pages().listView()->scrollIndexFloat(); }

    // A finger on the pages moved sideways by `dx` screen pixels in `steps` moves a frame apart,
    // then lifted: at once (a flick), or after resting (no speed left). Then the throw settles.
    enum class Lift { Flick, AtRest };
    void swipe(double dx, int steps = 10, Lift lift = Lift::AtRest) {
        const double x = dx < 0 ? 360 : 15, y = 250;
        drag({x, y}, dx, 0, steps, lift == Lift::AtRest ? 5 : 0);
        host.advance(1500);
    }
    // A press on one of the page dots.
    void tapDot(int dot) {
        tapOn(*pages().pageIndicator()->buttons().at(static_cast<std::size_t>(dot)));
    }

    std::vector<std::string> pagesTracked() const {
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (h.type == TrackingEvent::FLURRY_EVENT && h.what == "screen-intro-help")
                out.push_back(
                    trackingText(h.data->get<TrackingParams>(TrackingEvent::PARAMS).at("PAGE")));
        return out;
    }

    // Runs when NAV_HOME is heard, just after the app has taken the request.
    std::function<void()> onNavHome;
};

}  // namespace frettle::introtest
