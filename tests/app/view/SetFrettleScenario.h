#pragma once

// The real app on the headless host with the set-period screens and the prompt, and stand-ins
// for the intro and home screens: what a first-time user (or one with a stored period) sees.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "src/view/ForceSetTimeView.h"
#include "src/view/LabelledListItem.h"
#include "src/view/SetFrettleView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class HomeView;
class IntroView;
}  // namespace frettle

namespace frettle::setfrettletest {

using frettle_test::Heard;
using frettle_test::StandInScreen;

struct SetFrettleScenario : frettle_test::AppScenarioBase {
    // The last set-period screen navigation built, also before it is displayed.
    std::weak_ptr<SetFrettleView> built;

    void SetUp() override {
        openStore();
        registerScreens();
        // A Tuesday afternoon, 14:37, unless a test says otherwise.
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, HomeView, SetFrettleView>();
        forgetApp();
    }

    // Ours win over whatever the app files at start-up.
    void registerScreens() {
        // The screens around the ones under test.
        standIn<IntroView>();
        standIn<HomeView>();
        registerWatched(built);
    }

    // Start-up, the splash, the intro stand-in.
    void boot() {
        startApp([this] { registerScreens(); });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents();
        hearRequests({AppEvent::SET_FRETTLE, AppEvent::NAV_HOME, AppEvent::NAV_SET_TIME});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // From the intro through the prompt (no period yet) or straight to the set-period screen,
    // until its panels have opened.
    void openSetFrettle() {
        send(AppEvent::NAV_SET_TIME);
        host.advance(3000);
        ASSERT_EQ(current(), "SetFrettleView");
    }

    SetFrettleView& screen() {
        auto* view = currentAs<SetFrettleView>();
        if (!view) throw std::logic_error("the set-period screen is not showing");
        return *view;
    }
    SetTimeView& timePanel() { return *screen().setTimeView(); }
    SetDurationView& durationPanel() { return *screen().setDurationView(); }

    bool backKey() { return host.key(rt::Keys::BACK); }

    // A finger on the column's touch area, moved by `dy` screen pixels in `steps` even moves,
    // one frame apart, then lifted: at once (a flick at dy / steps pixels per move), or after
    // resting a few frames (no speed left).
    enum class Lift { Flick, AtRest };
    void drag(SetTimeView::Column column, double dy, int steps, Lift lift = Lift::AtRest) {
        AppScenarioBase::drag(centreOf(*timePanel().gestures(column)->view()), 0, dy, steps,
                              lift == Lift::AtRest ? 5 : 0);
    }
    // One row of a centre list on the screen.
    double rowHeight(SetTimeView::Column column) {
        return timePanel().list(column)->spacing() * timePanel().picker()->scaleY();
    }

    // Where a column stands.
    double index(SetTimeView::Column column) {
        return timePanel().list(column)->scrollIndexFloat();
    }
    std::string centreLabel(SetTimeView::Column column) {
        auto list = timePanel().list(column);
        int i = static_cast<int>(std::floor(list->scrollIndexFloat() + 0.5));
        auto item = std::dynamic_pointer_cast<LabelledListItem>(list->getChildItem(i));
        return item ? item->label()->text() : "<none>";
    }

    int clicks() const { return count(SoundEvent::PLAY_SFX, SoundEvent::SET_TIME_CLICK); }
};

}  // namespace frettle::setfrettletest
