/*
 * Runs the set-frettle screen inside the booted app with simulated taps, back keys and clock
 * steps, then checks the visible tab and footer, the events sent and the values stored. Most tests
 * open the screen, clear the list of heard events and then act, so the assertions that follow see
 * only what that action caused. Tests that boot once per table row take the app down at the end of
 * each pass, while stored settings carry over to the next one. The last fixture skips the app and
 * builds the views directly, to check how they reject bad data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "tests/app/view/SetFrettleScenario.h"

namespace frettle::setfrettletest {
namespace {

using Col = SetTimeView::Column;

// The footer as the user sees it.
struct Footer {
    bool back, ok, next;
    // Lets EXPECT_EQ compare the whole footer at once, so a button that is visible when it should
    // be hidden fails the test as well.
    bool operator==(const Footer&) const = default;
};
// gtest finds this operator through the namespace of Footer and uses it in failure messages;
// without it a mismatch would print as raw bytes.
std::ostream& operator<<(std::ostream& os, const Footer& f) {
    return os << "{back " << f.back << ", ok " << f.ok << ", next " << f.next << "}";
}

struct SetFrettleScreen : SetFrettleScenario {
    // The values fill Footer by position, so their order must stay back, ok, next.
    Footer footer() {
        return {screen().backButton()->visible(), screen().okButton()->visible(),
                screen().nextButton()->visible()};
    }
    // The tab the user sees: its header on the active frame, its help text and its panel shown.
    int shownTab() {
        auto& s = screen();
        // A tab counts as shown only when two separate signs agree: its header clip stands on
        // frame 1 and its panel is visible.
        bool time =
            s.tabButton(0)->clip()->currentFrame() == 1 && s.setTimeView()->view()->visible();
        bool duration =
            s.tabButton(1)->clip()->currentFrame() == 1 && s.setDurationView()->view()->visible();
        // Equal flags mean that both tabs or neither look active. That has no valid answer, so -1
        // makes any comparison with 0 or 1 fail.
        if (time == duration) return -1;
        auto root = std::static_pointer_cast<rt::DisplayContainer>(s.view());
        // Each help text must match its own tab. With the time tab active, tab1Help has to be
        // visible and tab2Help hidden; any other mix gives -1.
        bool helpsAgree = root->part("tab1Help")->visible() == time &&
                          root->part("tab2Help")->visible() == duration;
        return helpsAgree ? (time ? 0 : 1) : -1;
    }
    void press(const rt::DisplayObject& button) { tapOn(button); }
};

TEST_F(SetFrettleScreen, FirstUseLeadsFromThePromptThroughNextToOk) {
    boot();
    send(AppEvent::NAV_HOME);
    // Navigation is animated, so the clock has to move on before the current view is the new one.
    host.advance(1000);
    ASSERT_EQ(current(), "ForceSetTimeView") << "no period is set yet";
    // The raw pointer is borrowed from the navigation controller and only proves the view's type;
    // it is not used after the null check, since the tap below replaces that view.
    auto* prompt = dynamic_cast<ForceSetTimeView*>(
        AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV)
            ->currentView()
            .get());
    ASSERT_NE(prompt, nullptr);
    heard.clear();
    host.tap(60, 600);  // anywhere on the screen
    EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
    EXPECT_EQ(count(AppEvent::NAV_SET_TIME, ""), 1);
    // Long enough for the prompt to go, the screen to appear and the columns to finish spinning;
    // the exact column positions below depend on that.
    host.advance(3000);
    ASSERT_EQ(current(), "SetFrettleView");

    EXPECT_FALSE(screen().frettleSet());
    EXPECT_EQ(shownTab(), 0);
    EXPECT_EQ(footer(), (Footer{.back = false, .ok = false, .next = true}));
    // The picker opened on the local time, 14:37, with the afternoon chosen by itself.
    EXPECT_DOUBLE_EQ(index(Col::HOURS), 14);
    EXPECT_DOUBLE_EQ(index(Col::MINS), 37);
    EXPECT_DOUBLE_EQ(index(Col::AM_PM), 1);
    // The hour column has 24 items labelled on a 12-hour dial, so index 14 reads "2"; with minute
    // 37 and am/pm index 1 the text is 2:37pm.
    EXPECT_EQ(centreLabel(Col::HOURS) + ":" + centreLabel(Col::MINS) + centreLabel(Col::AM_PM),
              "2:37pm");
    EXPECT_EQ(durationPanel().selectedIndex(), 2) << "the model's default of 900 s is 15 minutes";
    EXPECT_EQ(
        durationPanel().durationRadioButtons()[2]->clip()->part<rt::TextField>("text")->text(),
        "15");

    heard.clear();
    press(*screen().nextButton());
    EXPECT_EQ(shownTab(), 1);
    EXPECT_EQ(footer(), (Footer{.back = true, .ok = true, .next = false}));
    // what() lists the heard events of one type in order, so comparing with a one-element vector
    // also proves that nothing was sent twice.
    EXPECT_EQ(what(TrackingEvent::GA_EVENT), std::vector<std::string>{"Next"});
    EXPECT_EQ(what(TrackingEvent::FLURRY_EVENT),
              std::vector<std::string>{FlurryTrackingId::SET_WORRY_DURATION_SCREEN});
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW),
              std::vector<std::string>{GATrackingId::SET_WORRY_DURATION_SCREEN});
    EXPECT_TRUE(what(SoundEvent::PLAY_SFX).empty()) << "Next makes no sound";

    // Back on the first tab again: OK is reachable only on the second.
    press(*screen().backButton());
    EXPECT_EQ(shownTab(), 0);
    EXPECT_EQ(footer(), (Footer{.back = false, .ok = false, .next = true}));
}

TEST_F(SetFrettleScreen, TheFooterFollowsTheTabAndWhetherAPeriodExisted) {
    struct Case {
        const char* stored;  // nullptr: no period yet
        int tab;
        Footer footer;
    };
    // The rows without a period must come first. A stored setting outlives the pass, so a nullptr
    // row placed after a "13:05" row would still find a period. Next appears in just one of the
    // four combinations: no period, first tab.
    const std::vector<Case> cases = {
        {nullptr, 0, {.back = false, .ok = false, .next = true}},
        {nullptr, 1, {.back = true, .ok = true, .next = false}},
        {"13:05", 0, {.back = true, .ok = true, .next = false}},
        {"13:05", 1, {.back = true, .ok = true, .next = false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " tab " + std::to_string(c.tab));
        if (c.stored) store(Settings::FRETTLE, std::string(c.stored));
        boot();
        openSetFrettle();
        EXPECT_EQ(screen().frettleSet(), c.stored != nullptr);
        // Switches the tab directly instead of tapping a button, because Next is not on show in
        // every row.
        screen().activateTab(c.tab);
        EXPECT_EQ(shownTab(), c.tab);
        EXPECT_EQ(footer(), c.footer);
        // The fixture is reused by the next row, so the old app leaves the stage and is released,
        // then its events and registrations are dropped before boot() runs again.
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(SetFrettleScreen, TabsTrackTheirScreenAndTheTapWithoutSoundEvenWhileLocked) {
    boot();
    send(AppEvent::NAV_SET_TIME);
    // The time is chosen to fall between two moments: the screen is already current, but the
    // opening still holds the interface lock. The two assertions below stop the test if either no
    // longer holds.
    host.advance(1000);  // displayed; the panels are still opening
    ASSERT_EQ(current(), "SetFrettleView");
    ASSERT_FALSE(uiEnabled());
    heard.clear();
    // Three taps, on Set Duration, Set Duration and Set Time, so each expected list below has
    // three entries in that order.
    press(*screen().tabButton(1));
    EXPECT_EQ(shownTab(), 1) << "tab headers are not gated by the interface lock";
    press(*screen().tabButton(1));
    press(*screen().tabButton(0));
    EXPECT_EQ(shownTab(), 0);
    EXPECT_EQ(what(TrackingEvent::GA_EVENT),
              (std::vector<std::string>{"Set Duration", "Set Duration", "Set Time"}));
    EXPECT_EQ(what(TrackingEvent::GA_SCREEN_VIEW),
              (std::vector<std::string>{GATrackingId::SET_WORRY_DURATION_SCREEN,
                                        GATrackingId::SET_WORRY_DURATION_SCREEN,
                                        GATrackingId::SET_FRETTLE_SCREEN}))
        << "re-tapping the active tab sends its screen view again";
    EXPECT_EQ(what(TrackingEvent::FLURRY_EVENT),
              (std::vector<std::string>{FlurryTrackingId::SET_WORRY_DURATION_SCREEN,
                                        FlurryTrackingId::SET_WORRY_DURATION_SCREEN,
                                        FlurryTrackingId::SET_FRETTLE_SCREEN}));
    const Heard* tap = last(TrackingEvent::GA_EVENT);
    EXPECT_EQ(tap->data->text(TrackingEvent::CATEGORY), "Set Frettle");
    EXPECT_EQ(tap->data->text(TrackingEvent::ACTION), "Tapped");
    EXPECT_TRUE(what(SoundEvent::PLAY_SFX).empty());
}

TEST_F(SetFrettleScreen, OpeningTracksTheTimeTab) {
    boot();
    openSetFrettle();
    // The events are not cleared after opening, so the count covers everything since boot and
    // would catch a screen view sent twice.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::SET_FRETTLE_SCREEN), 1);
    EXPECT_EQ(count(TrackingEvent::GA_SCREEN_VIEW, GATrackingId::SET_FRETTLE_SCREEN), 1);
    auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    EXPECT_EQ(nav->currentViewFlurryTrackingId(), std::optional<std::string>("set-frettle"));
}

TEST_F(SetFrettleScreen, BackOnEitherTab) {
    struct Case {
        const char* name;
        const char* stored;
        bool button;  // the footer's Back, else the device key
        int tab;
        int tabAfter;            // -1: the screen goes
        const char* nextScreen;  // after NAV_HOME
    };
    // The order matters here too: the first two rows rely on no period being stored yet. The same
    // NAV_HOME leads to the prompt without a period and to the home screen with one.
    const std::vector<Case> cases = {
        {"key on Set Duration returns to Set Time", nullptr, false, 1, 0, "SetFrettleView"},
        {"key on Set Time with no period shows the prompt again", nullptr, false, 0, -1,
         "ForceSetTimeView"},
        // From here on a period is stored.
        {"button on Set Duration returns to Set Time", "07:30", true, 1, 0, "SetFrettleView"},
        {"key on Set Time with a period goes home", "07:30", false, 0, -1, "HomeView"},
        {"button on Set Time with a period goes home", "07:30", true, 0, -1, "HomeView"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) store(Settings::FRETTLE, std::string(c.stored));
        boot();
        openSetFrettle();
        // Done before the events are cleared, so the tracking of this switch does not mix with
        // that of the Back action.
        screen().activateTab(c.tab);
        heard.clear();
        if (c.button) {
            press(*screen().backButton());
        } else {
            EXPECT_FALSE(backKey()) << "the screen consumes the key";
        }
        EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
        // Must be an ASSERT, because front() on an empty vector is undefined behaviour.
        ASSERT_FALSE(what(TrackingEvent::GA_EVENT).empty());
        EXPECT_EQ(what(TrackingEvent::GA_EVENT).front(), "Back");
        // Going back from the second tab stays inside the screen and must not navigate; only
        // leaving from the first tab sends NAV_HOME, once.
        EXPECT_EQ(count(AppEvent::NAV_HOME, ""), c.tabAfter < 0 ? 1 : 0);
        if (c.tabAfter >= 0) {
            EXPECT_EQ(shownTab(), c.tabAfter);
        }
        host.advance(1500);
        EXPECT_EQ(current(), c.nextScreen);
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

TEST_F(SetFrettleScreen, BackAndOkAreIgnoredWhileTheInterfaceIsLocked) {
    // With a stored period the first tab shows both Back and OK, so the presses below land on
    // visible buttons and only the lock can stop them.
    store(Settings::FRETTLE, std::string("07:30"));
    boot();
    send(AppEvent::NAV_SET_TIME);
    host.advance(1000);  // displayed, the opening animations running
    ASSERT_EQ(current(), "SetFrettleView");
    ASSERT_FALSE(uiEnabled());
    heard.clear();
    // The key counts as consumed even though the screen ignores it, so it does not fall through to
    // the host.
    EXPECT_FALSE(backKey());
    press(*screen().backButton());
    press(*screen().okButton());
    // The log lines prove that the presses reached their handlers and were turned down there; the
    // zero counts alone would also pass if the taps had missed.
    EXPECT_TRUE(log.contains("SetTimeView ignored back uiEnabled false"));
    EXPECT_TRUE(log.contains("SetTimeView ignored ok button uiEnabled false"));
    EXPECT_EQ(count(AppEvent::NAV_HOME, ""), 0);
    EXPECT_EQ(count(AppEvent::SET_FRETTLE, ""), 0);
    EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::BUTTON_TAP), 0);
    host.advance(1000);
    EXPECT_TRUE(uiEnabled()) << "the lock ends with the picker's opening";
    // The same press works once the lock is gone, which shows that the lock was what blocked it.
    press(*screen().okButton());
    EXPECT_EQ(count(AppEvent::SET_FRETTLE, ""), 1);
}

TEST_F(SetFrettleScreen, OkStoresThePeriodAndGoesHome) {
    boot();
    openSetFrettle();
    press(*screen().nextButton());
    press(*durationPanel().durationRadioButtons()[1]);  // "10"
    heard.clear();
    press(*screen().okButton());
    EXPECT_EQ(what(SoundEvent::PLAY_SFX), std::vector<std::string>{SoundEvent::BUTTON_TAP});
    const Heard* set = last(AppEvent::SET_FRETTLE);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->data->get<Time>("frettle"), Time(14, 37));
    EXPECT_EQ(set->data->get<int>("duration"), 600);
    // SET_FRETTLE, then NAV_HOME.
    std::vector<std::string> order;
    // Keeps only the two event types of interest, so tracking events in between do not matter,
    // while a repeated or swapped one fails the comparison.
    for (const auto& h : heard)
        if (h.type == AppEvent::SET_FRETTLE || h.type == AppEvent::NAV_HOME)
            order.push_back(h.type);
    EXPECT_EQ(order, (std::vector<std::string>{AppEvent::SET_FRETTLE, AppEvent::NAV_HOME}));
    // The confirmation's tracking is the controller's, not the screen's.
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::SET_FRETTLE), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "OK"), 1);

    host.advance(1500);
    EXPECT_EQ(current(), "HomeView");
    // The result is checked twice, in the running model and in the stored settings, since either
    // could be updated without the other.
    EXPECT_EQ(frettle().getFrettle(), Time(14, 37));
    EXPECT_EQ(frettle().duration(), 600u);
    auto period = stored(Settings::FRETTLE);
    auto length = stored(Settings::WORRY_DURATION);
    // Checks that a value exists and has the expected type first, because std::get on the wrong
    // alternative throws. The period is stored as 24-hour text and the length as a 64-bit number
    // of seconds.
    ASSERT_TRUE(period && std::holds_alternative<std::string>(*period));
    ASSERT_TRUE(length && std::holds_alternative<std::int64_t>(*length));
    EXPECT_EQ(std::get<std::string>(*period), "14:37");
    EXPECT_EQ(std::get<std::int64_t>(*length), 600);
}

TEST_F(SetFrettleScreen, ReleasingTheScreenFreesThePanelsAndLiftsTheirLocks) {
    boot();
    send(AppEvent::NAV_SET_TIME);
    host.advance(1000);
    ASSERT_EQ(current(), "SetFrettleView");
    ASSERT_FALSE(uiEnabled());
    // Weak pointers let the test watch the panels without keeping them alive; a shared_ptr held
    // here would make the expired() checks fail.
    std::weak_ptr<SetTimeView> time = screen().setTimeView();
    std::weak_ptr<SetDurationView> duration = screen().setDurationView();
    std::weak_ptr<ScrollingListView> hours = time.lock()->list(Col::HOURS);
    // Another screen replaces it in the middle of its opening.
    auto* nav = AppComponent::controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    // Replaces the screen while its opening still holds the lock, so the normal end of the
    // animation can no longer lift it.
    nav->presentView(*ViewRegistry::find<HomeView>(), PresentMode::REPLACE);
    host.advance(2000);
    EXPECT_EQ(current(), "HomeView");
    EXPECT_TRUE(time.expired());
    EXPECT_TRUE(duration.expired());
    EXPECT_TRUE(hours.expired());
    EXPECT_TRUE(uiEnabled()) << "a panel released mid-animation gives its lock back";
}

// The screen on the real start-up at two phone shapes: the layout rules, and the panels
// centred between the divider and the footer.
TEST_F(SetFrettleScreen, LayoutFitsTheScreen) {
    for (auto [w, h] : {std::pair{375, 667}, std::pair{414, 896}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // The size is set before boot, so the screen is laid out for it from the start and not
        // through a later resize.
        host.resize(w, h);
        boot();
        openSetFrettle();
        auto root = std::static_pointer_cast<rt::DisplayContainer>(screen().view());
        // The layout is designed 750 units wide. At 375 pixels the scale is 0.5, so the 40-unit
        // gap above the help text becomes 20 pixels; at 414 the scale is 0.552.
        const double sx = w / 750.0;
        auto header = root->part("header");
        auto footer = root->part("footer");
        auto divider = root->part("divider");
        auto help = root->part("tab1Help");
        // Measures in the parent's coordinates, so items with the same parent can be compared
        // directly.
        auto box = [](const rt::DisplayObjectPtr& item) { return item->getBounds(item->parent()); };
        EXPECT_NEAR(box(root->part("bg")).width, w, 1e-6);
        EXPECT_NEAR(box(root->part("bg")).height, h, 1e-6);
        EXPECT_NEAR(box(header).width, w, 1e-6);
        EXPECT_NEAR(box(footer).bottom(), h, 1e-6);
        EXPECT_NEAR(box(help).y, box(header).bottom() + 40 * sx, 1e-6);
        EXPECT_NEAR(box(help).x + box(help).width / 2, w / 2.0, 1e-6);
        EXPECT_NEAR(box(divider).y, box(help).bottom() + 150 * sx, 1e-6);
        auto tab1 = box(screen().tabButton(0));
        auto tab2 = box(screen().tabButton(1));
        // The tabs stand 10 units either side of the middle: at width 375 the first ends at 182.5
        // and the second starts at 192.5.
        EXPECT_NEAR(tab1.right(), w / 2.0 - 10 * sx, 1e-6);
        EXPECT_NEAR(tab2.x, w / 2.0 + 10 * sx, 1e-6);
        // The tabs reach 3 units below the divider's lower edge, 1.5 pixels at width 375.
        EXPECT_NEAR(tab1.bottom(), box(divider).bottom() + 3 * sx, 1e-6);
        EXPECT_NEAR(tab1.width, 320 * sx, 1e-6);
        // The panels sit below the divider in stacking order, the time panel on top.
        int dividerAt = root->getChildIndex(divider.get());
        // A higher child index is drawn later, so the divider covers the time panel, which in turn
        // covers the duration panel.
        EXPECT_EQ(root->getChildIndex(screen().setTimeView()->view().get()), dividerAt - 1);
        EXPECT_EQ(root->getChildIndex(screen().setDurationView()->view().get()), dividerAt - 2);
        const auto& picker = timePanel().picker();
        EXPECT_NEAR(picker->width(), w, 1e-6);
        double room = footer->y() - divider->y();
        // The spare height is halved and rounded down to a whole pixel. With a room of 400 and a
        // scale of 0.5 the picker is 328.5 high, (400 - 328.5) / 2 is 35.75, and it sits 35 below
        // the divider's top.
        EXPECT_DOUBLE_EQ(picker->y(),
                         divider->y() + std::floor((room - 657 * picker->scaleY()) / 2));
        const auto& duration = durationPanel().durationPart();
        EXPECT_DOUBLE_EQ(duration->y(),
                         divider->y() + std::floor((room - 460 * duration->scaleY()) / 2));
        EXPECT_GT(picker->y(), divider->y());
        EXPECT_LT(picker->y() + 657 * picker->scaleY(), footer->y());
        main->removeFromParent();
        main.reset();
        heard.clear();
        AppComponent::clearRegistries();
    }
}

// Building the screens with bad data is a programming error that names what was expected.
struct SetFrettleData : ::testing::Test {
    rt::HeadlessHost host{375, 667};
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    // The views need Device to know the stage before they are built. TearDown runs before the
    // fixture's members are destroyed, so the reset happens while the host still exists.
    void SetUp() override { Device::init(host.stage()); }
    void TearDown() override { Device::reset(); }
};

TEST_F(SetFrettleData, ScreensThrowNamingTheMissingData) {
    using Data = std::shared_ptr<const EventData>;
    auto data = [](EventData d) { return std::make_shared<const EventData>(std::move(d)); };
    // Both texts are compared character for character with the exception's message, so they must
    // change together with the views.
    const std::string noFrettle = "SetTimeView expects a frettle objecxt in view data";
    const std::string noDuration = "SetTimeView expects a duration value in view data";
    struct Case {
        const char* name;
        Data data;
        std::string message;  // empty: builds
    };
    // The period is checked before the duration: with no data at all, the message about the period
    // is expected. A duration must be a whole number above zero, so 900.0 passes and 899.5 does
    // not, while an unset period is accepted.
    const std::vector<Case> cases = {
        {"no data", nullptr, noFrettle},
        {"no frettle", data({{"duration", 900}}), noFrettle},
        {"frettle as text", data({{"frettle", std::string("13:05")}, {"duration", 900}}),
         noFrettle},
        {"no duration", data({{"frettle", Time(13, 5)}}), noDuration},
        {"duration 0", data({{"frettle", Time(13, 5)}, {"duration", 0}}), noDuration},
        {"duration with a fraction", data({{"frettle", Time(13, 5)}, {"duration", 899.5}}),
         noDuration},
        {"duration as text", data({{"frettle", Time(13, 5)}, {"duration", std::string("900")}}),
         noDuration},
        {"whole double", data({{"frettle", Time(13, 5)}, {"duration", 900.0}}), ""},
        {"unset period", data({{"frettle", Time()}, {"duration", 900}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            auto view = std::make_shared<SetFrettleView>(dispatcher, c.data);
            // Reached only when nothing was thrown, so it fails for a row that expects a message.
            EXPECT_EQ(c.message, "") << "built";
            view->release();
        } catch (const std::invalid_argument& e) {
            // A row that should build has an empty message, so an unexpected exception fails here
            // with its text shown.
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // Each panel checks its own part of the data.
    EXPECT_THROW(SetTimeView(dispatcher, data({{"duration", 900}})), std::invalid_argument);
    // Given only the other panel's value, so the exception must come from the panel's own check
    // and not from SetFrettleView.
    EXPECT_THROW(SetDurationView(dispatcher, data({{"frettle", Time(13, 5)}})),
                 std::invalid_argument);
}

}  // namespace
}  // namespace frettle::setfrettletest
