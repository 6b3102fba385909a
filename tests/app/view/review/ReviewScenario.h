#pragma once

// The real app on the headless host with the real review and home screens, inside the period
// (14:30 to 14:45 on the test day, the clock at 14:37). The intro and the add-action screen are
// stand-ins; the add-action one closes itself the way the real one will, with NAV_CLOSE_VIEW.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/display/TextField.h"
#include "src/controller/PaperAnimationController.h"
#include "src/model/Worry.h"
#include "src/model/WorryList.h"
#include "src/tracking/TrackingValue.h"
#include "src/view/IAddActionView.h"
#include "src/view/home/HomeView.h"
#include "src/view/review/IReviewState.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class AddActionView;
class IntroView;
}  // namespace frettle

namespace frettle::reviewtest {

using frettle_test::IntroStandIn;
using frettle_test::StandInScreen;

class AddActionStandIn : public StandInScreen, public IAddActionView {
public:
    AddActionStandIn(DispatcherPtr d, std::shared_ptr<const EventData> data, std::string name)
        : StandInScreen(std::move(d), data, name),
          _worry(data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr) {}
    WorryPtr worry() const override { return _worry; }
    // OK or back, as the real screen closes.
    void closeWith(const std::string& label) {
        AppEvent e(AppEvent::NAV_CLOSE_VIEW,
                   std::make_shared<const EventData>(
                       EventData{{"view", static_cast<IAppView*>(this)}, {"label", label}}),
                   this);
        dispatcher()->dispatchEvent(e);
    }

private:
    WorryPtr _worry;
};

struct ReviewScenario : frettle_test::AppScenarioBase {
    using AppScenarioBase::AppScenarioBase;  // a screen size of the test's own
    std::weak_ptr<ReviewView> built;

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, AddActionView, ReviewView>();
        forgetApp();
    }

    // Start-up with the help seen before (unless `helpSeen` is false), up to the intro.
    void boot(bool helpSeen = true) {
        if (helpSeen) store(Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
        startApp([this] {
            registerWatched(built);
            standIn<IntroView, IntroStandIn>();
            standIn<AddActionView, AddActionStandIn>();
        });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW,
                      TrackingEvent::FLURRY_END_TIMED});
        hearGaEvents();
        hearRequests({AppEvent::START_FRETTLE, AppEvent::NAV_HOME, AppEvent::FRETTLE_HELP_VIEWED,
                      AppEvent::NAV_ADD_ACTION});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(14, 30)}, {"duration", 900}});
    }
    // Counted once unless told: a worry that has come back to mind.
    WorryPtr addWorry(const std::string& text, int count = 1) {
        return AppScenarioBase::addWorry(text, count);
    }
    // The review as "Start Frettle" opens it, displayed.
    void openReview() {
        send(AppEvent::NAV_REVIEW);
        host.advance(2000);
        ASSERT_EQ(current(), "ReviewView");
    }

    ReviewView& review() {
        auto view = built.lock();
        if (!view || view->released()) throw std::logic_error("there is no review screen");
        return *view;
    }
    std::string stateName() {
        return review().reviewState() ? review().reviewState()->name() : "none";
    }
    rt::DisplayObjectPtr part(const std::string& path) { return review().asset()->part(path); }
    std::string pageCount() {
        return review().asset()->part<rt::TextField>("pageCount.text")->text();
    }
    std::shared_ptr<ReviewWorryItem> page(int index) {
        return std::dynamic_pointer_cast<ReviewWorryItem>(
            review().worriesListView()->getChildItem(index));
    }
    // A finger on the Back button itself (the footer around it lets presses through).
    void pressBack() { tapOn(*review().backButton()->clip()->getChildByName("hit")); }
    double screenWidth() { return host.stage().stageWidth(); }
    // Where a finger lands on the centred page.
    rt::Point onPage() { return centreOf(*part("expandedPaperSize")); }
    // The middle of page `index`'s sheet on the screen, wherever the list has got to.
    rt::Point sheetOf(int index) { return centreOf(*page(index)->paperController()->asset()); }

    static constexpr double FRAME_MS = 1000.0 / 60.0;
    // A finger put down at `from`, moved by `dx` at an even speed over `frames` frames with
    // `movesPerFrame` pointer moves in each, and lifted while still moving.
    void flick(rt::Point from, double dx, int frames, int movesPerFrame = 1) {
        host.press(from.x, from.y);
        int moves = frames * movesPerFrame;
        for (int i = 1; i <= moves; ++i) {
            host.advance(FRAME_MS / movesPerFrame);
            host.move(from.x + dx * i / moves, from.y);
        }
        host.release(from.x + dx, from.y);
    }
    // Runs the clock to just after the period's second-last tick: the tick that ends the time
    // comes one second later.
    void runToLastSecond() {
        auto remaining = [this] { return frettle().frettleSignalData().frettleRemaining; };
        while (remaining() > 3) host.advance(500);
        while (remaining() != 1) host.advance(1);
    }
};

// The review on a phone-sized screen with what letting go of a worry needs: pinches, throws, and
// the two lists as a restarted app reads them.
struct ScrunchScenario : ReviewScenario {
    ScrunchScenario() : ReviewScenario(750, 1334) {}

    PaperAnimationController& paper(int index = -1) {
        return *page(index < 0 ? review().worryIndex() : index)->paperController();
    }
    double scrunchedness() { return paper().scrunchedness(); }

    // Two fingers land on the centred page (the first one first, as a touch always begins) and
    // move apart or together to `total` of their distance in `steps` frames.
    void pinchBy(double total, int steps = 4) { pinchAt(onPage(), total, steps); }
    void lift() { liftPinch(onPage()); }
    void scrunch() {
        pinchBy(0.7);
        lift();
        ASSERT_EQ(stateName(), ReviewStateItemScrunched::NAME);
        host.advance(600);
    }
    // A finger picks the ball up and throws it upwards at `speed` pixels per 1/60 s.
    void throwBall(double speed, int frames = 8) { drag(onPage(), 0, -speed * frames, frames, 0); }
    // Thrown hard: the ball flies off, and the message shows from the moment it has gone.
    void flick() {
        throwBall(60);
        for (int i = 0; i < 61 && stateName() != ReviewStateItemFlickDone::NAME; ++i)
            host.advance(FRAME_MS);
        ASSERT_EQ(stateName(), ReviewStateItemFlickDone::NAME);
    }
    // Three worries, counted 3, 2 and 1 times: in that order in the review.
    void openThree() {
        boot();
        addWorry("First", 3);
        addWorry("Second", 2);
        addWorry("Third", 1);
        openReview();
    }
    void centre(int index) {
        review().worriesListView()->setScrollIndexFloat(index);
        host.advance(100);
        ASSERT_EQ(review().worryIndex(), index);
    }
    // The store as a restarted app reads it: the worry archived as scrunched, and no longer open.
    void expectStoredAsScrunched(const std::string& id) {
        bool archived = false;
        for (const auto& w : storedList(Settings::HISTORY))
            if (w.value("id", "") == id) {
                archived = true;
                EXPECT_EQ(w.value("status", ""), "Scrunched");
                EXPECT_FALSE(w.value("statusDateString", "").empty());
            }
        EXPECT_TRUE(archived) << id << " is not in the history";
        for (const auto& w : storedList(Settings::WORRIES))
            EXPECT_NE(w.value("id", ""), id) << id << " is still open";
    }
    std::string worryIdText(const frettle_test::Heard* h) {
        if (!h) return "";
        return trackingText(h->data->get<TrackingParams>(TrackingEvent::PARAMS).at("WORRY_ID"));
    }
};

}  // namespace frettle::reviewtest
