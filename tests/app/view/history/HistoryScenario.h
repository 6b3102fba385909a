#pragma once

// The real app on the headless host with the real history and home screens; the intro is a
// stand-in. Archived worries get there the way the app puts them there: written, then flicked
// away (REMOVE_WORRY on an open worry).

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/model/WorryList.h"
#include "src/view/history/HistoryDetailView.h"
#include "src/view/history/HistoryListItem.h"
#include "src/view/history/HistoryView.h"
#include "tests/support/AppScenario.h"

namespace frettle {
class IntroView;
}

namespace frettle::historytest {

using frettle_test::Heard;
using frettle_test::IntroStandIn;

struct HistoryScenario : frettle_test::AppScenarioBase {
    std::weak_ptr<HistoryView> built;

    void SetUp() override {
        openStore();
        setLocalTime(14, 37);
    }
    void TearDown() override {
        closeApp();
        restoreRealScreens<IntroView, HistoryView>();
        forgetApp();
    }

    // Start-up with a period set, up to the intro.
    void boot() {
        store(Settings::FRETTLE, std::string("21:30"));
        store(Settings::WORRY_DURATION, std::int64_t{900});
        startApp([this] {
            registerWatched(built);
            standIn<IntroView, IntroStandIn>();
        });
        hearSounds();
        hearTracking({TrackingEvent::FLURRY_EVENT, TrackingEvent::GA_SCREEN_VIEW});
        hearGaEvents();
        hearRequests({AppEvent::NAV_HOME, AppEvent::REMOVE_WORRY, AppEvent::RESTORE_WORRY});
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // The app closed and started again on the same data folder.
    void restart() {
        closeApp();
        restoreRealScreens<IntroView, HistoryView>();
        forgetApp();
        heard.clear();
        openStore();
        boot();
    }
    WorryPtr archive(const std::string& text, int count = 1,
                     const std::vector<std::string>& actions = {}) {
        auto worry = Worry::create();
        worry->setText(text);
        worry->setWorryCount(count);
        worry->timeStampCreation();
        send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
        for (const auto& a : actions) {
            auto action = std::make_shared<WorryAction>();
            action->setText(a);
            action->timeStamp();
            send(AppEvent::ADD_ACTION, EventData{{"worry", worry}, {"action", action}});
            host.advance(60000);  // each action a minute newer
        }
        send(AppEvent::REMOVE_WORRY, EventData{{"worry", worry}});
        return worry;
    }
    WorryList& archived() { return *AppComponent::modelAs<WorryList>(ModelList::ARCHIVED_WORRIES); }
    void openHistory() {
        send(AppEvent::NAV_HISTORY);
        host.advance(2000);
        ASSERT_EQ(current(), "HistoryView");
    }

    HistoryView& history() {
        auto view = built.lock();
        if (!view || view->released()) throw std::logic_error("there is no history screen");
        return *view;
    }
    std::shared_ptr<HistoryListItem> row(int index) {
        auto r = history().row(index);
        if (!r) throw std::logic_error("there is no row " + std::to_string(index));
        return r;
    }
    // Where a finger lands on a row's text, left of the badge.
    rt::Point onRow(int index) {
        rt::Rect box = row(index)->textField()->getBounds(nullptr);
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    // Near the row's right edge for a swipe left, its left edge for one right, so that a long
    // swipe stays on the screen.
    rt::Point swipeStart(int index, double dx = -1) {
        return {host.stage().stageWidth() * (dx < 0 ? 0.85 : 0.15), onRow(index).y};
    }
    void swipe(int index, double dx) {
        drag(swipeStart(index, dx), dx, 0, 6, 0);
        host.advance(300);
    }
    void tapDelete(int index) {
        tapOn(*row(index)->deleteButton());
        host.advance(100);
    }
    void pressBack() { tapOn(*history().backButton()->clip()->getChildByName("hit")); }
    double scale() { return host.stage().stageWidth() / 750.0; }
};

}  // namespace frettle::historytest
