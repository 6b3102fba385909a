#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "src/model/WorryList.h"
#include "src/model/WorryStatus.h"
#include "tests/support/AppScenario.h"

namespace frettle {
// These serve only as template arguments for the screen registry, so declarations without
// definitions are enough.
class AddActionView;
class AddWorryView;
class ForceSetTimeView;
class HelpView;
class HistoryView;
class HomeView;
class IntroView;
class MyWorriesOnboardingView;
class ReviewView;
class SetFrettleView;
}  // namespace frettle

namespace frettle::apptest {

// What the stand-in screens were given, in order of presentation.
struct Presented {
    std::string viewClass;
    // Shared with the sender, so a test can still read it after the event that carried it is gone.
    std::shared_ptr<const EventData> data;
};
// Global because the app creates the screens itself and a test has no way to hand them a place to
// record to. SetUp empties it for each test.
std::vector<Presented> g_presented;

// One class stands in for nine screens, and the name passed in tells which of them was asked for.
class Recorder : public frettle_test::StandInScreen {
public:
    Recorder(DispatcherPtr d, std::shared_ptr<const EventData> data, const std::string& name)
        : StandInScreen(std::move(d), name) {
        // Recorded on construction, so an entry means that the screen was created, even if its
        // transition hasn't finished.
        g_presented.push_back({name, data});
    }
};

// Copied out of the event, which a listener gets only by reference for the time of the call.
struct Tracked {
    std::string type;
    std::shared_ptr<const EventData> data;
};

struct AppScenario : frettle_test::AppScenarioBase {
    std::vector<Tracked> tracked;

    // The store is opened here but the app is not started, which gives a test the chance to store
    // values before it calls boot.
    void SetUp() override {
        g_presented.clear();
        openStore();
        registerStandIns();
    }
    // Ours win over the real screens the app registers as it starts.
    void registerStandIns() {
        standIn<IntroView, Recorder>();
        standIn<ForceSetTimeView, Recorder>();
        standIn<HomeView, Recorder>();
        standIn<SetFrettleView, Recorder>();
        standIn<HistoryView, Recorder>();
        standIn<AddWorryView, Recorder>();
        standIn<AddActionView, Recorder>();
        standIn<MyWorriesOnboardingView, Recorder>();
        standIn<ReviewView, Recorder>();
    }
    void TearDown() override {
        closeApp();
        // The real screens back for the tests after these.
        restoreRealScreens<IntroView, ForceSetTimeView, HomeView, SetFrettleView, HistoryView,
                           AddWorryView, AddActionView, MyWorriesOnboardingView, ReviewView>();
        forgetApp();
    }

    std::string storedText(const std::string& key) {
        auto v = stored(key);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<none>";
    }

    void boot() {
        // Starting the app registers its real screens; the stand-ins go in again after that.
        startApp([this] { registerStandIns(); });  // twelve actions on frames 6 … 72
        // The listeners are added once the app has started, so events sent during the start are
        // not in the list. All three types share one vector, which keeps them in the order they
        // were sent.
        main->dispatcher()->addEventListener(TrackingEvent::FLURRY_EVENT, [this](rt::Event& e) {
            tracked.push_back({e.type(), e.as<TrackingEvent>().dataPtr()});
        });
        for (const auto& t : {TrackingEvent::FLURRY_START_TIMED, TrackingEvent::GA_EVENT})
            main->dispatcher()->addEventListener(t, [this](rt::Event& e) {
                tracked.push_back({e.type(), e.as<TrackingEvent>().dataPtr()});
            });
    }
    // Through the splash and into the intro.
    void bootToIntro() {
        boot();
        // Enough for the start-up actions, the splash's fade and its second on screen. A failed
        // ASSERT below leaves only this helper, and the calling test goes on.
        host.advance(3000);
        ASSERT_EQ(current(), "IntroView");
    }
    // Lets a second of host time pass after the request, so that the transition is over before the
    // test asks for the current screen.
    void navigate(const std::string& type, EventData data = {}) {
        send(type, std::move(data));
        host.advance(1000);
    }
    // Looks the model up on each call, so it also finds the new list after a reset. A reference
    // kept from before a reset must not be used.
    WorryList& active() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }
    WorryList& archived() { return *AppComponent::modelAs<WorryList>(ModelList::ARCHIVED_WORRIES); }
    // Searches from the end, so the latest event of the type wins, and gives null if there is
    // none. The pointer leads into the vector, and the next tracked event may invalidate it.
    const Tracked* lastTracked(const std::string& type) const {
        for (auto it = tracked.rbegin(); it != tracked.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
};

TEST_F(AppScenario, FirstLaunchShowsTheSplashForASecondThenTheIntro) {
    boot();
    host.advance(600);  // the splash has faded in
    EXPECT_EQ(current(), "StartUpView");
    // This makes 1500 ms since boot, still within the splash, while at 2700 ms the intro must be
    // there.
    host.advance(900);
    EXPECT_EQ(current(), "StartUpView") << "a second on screen, not less";
    host.advance(1200);
    EXPECT_EQ(current(), "IntroView");
    EXPECT_TRUE(log.contains("AppController.onStartUpComplete()"));
    // The request is for home, but without a stored period the app leads to the screen that sets
    // one.
    navigate(AppEvent::NAV_HOME);
    EXPECT_EQ(current(), "ForceSetTimeView") << "no period is set yet";
}

TEST_F(AppScenario, ATapEndsTheSplashEarlyAndOnlyOnce) {
    boot();
    host.advance(600);
    int completes = 0;
    main->dispatcher()->addEventListener(AppEvent::START_UP_COMPLETE,
                                         [&](rt::Event&) { ++completes; });
    // No time passes between the two taps, so the second arrives before the splash can leave. The
    // 2000 ms after them also cover the moment when the splash would have ended by itself, which
    // must not complete it again.
    host.tap(100, 100);
    host.tap(100, 100);
    host.advance(2000);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(current(), "IntroView");
}

TEST_F(AppScenario, StoredPeriodWithLengthZeroRestoresAsFiveMinutes) {
    store(Settings::FRETTLE, std::string("21:30"));
    // Zero seconds is stored, and the restored period has 300, the shortest length.
    store(Settings::WORRY_DURATION, std::int64_t(0));
    bootToIntro();
    EXPECT_EQ(frettle().getFrettle(), Time(21, 30));
    EXPECT_EQ(frettle().duration(), 300u);
    navigate(AppEvent::NAV_HOME);
    ASSERT_EQ(current(), "HomeView");
    // Stops the test here if nothing was presented, as back() on an empty vector is undefined.
    ASSERT_FALSE(g_presented.empty());
    const auto& data = *g_presented.back().data;
    EXPECT_EQ(data.get<Time>("frettle"), Time(21, 30));
    EXPECT_TRUE(data.get<bool>("frettleSet"));
}

TEST_F(AppScenario, OutOfRangeStoredLengthsRestoreSafely) {
    struct Case {
        std::int64_t stored;
        unsigned restored;
    };
    // A negative length reads as none (the shortest period); one longer than any period is
    // damage and restores as the default length.
    for (const Case& c :
         {Case{-40, 300}, Case{100000, Frettle::DEFAULT_DURATION}, Case{1200, 1200}}) {
        store(Settings::FRETTLE, std::string("07:05"));
        store(Settings::WORRY_DURATION, c.stored);
        bootToIntro();
        EXPECT_EQ(frettle().duration(), c.restored) << c.stored;
        // Each round starts another app on the same store, so the old one has to leave the stage
        // and the shared registries first.
        main->removeFromParent();
        main.reset();
        AppComponent::clearRegistries();
    }
}

TEST_F(AppScenario, MyWorriesHelpOnlyWithTwoWorriesAndNeverOnceViewed) {
    bootToIntro();
    navigate(AppEvent::NAV_HOME);  // the forced set-time stand-in; any screen will do
    // The number of presented screens is compared because a refused request shows no other sign:
    // the current screen simply stays.
    std::size_t before = g_presented.size();
    addWorry("the car");
    navigate(AppEvent::NAV_MY_WORRIES_ONBOARDING);
    EXPECT_EQ(g_presented.size(), before) << "one worry is not enough";
    addWorry("the rent");
    navigate(AppEvent::NAV_MY_WORRIES_ONBOARDING);
    ASSERT_EQ(g_presented.size(), before + 1);
    EXPECT_EQ(g_presented.back().viewClass, "MyWorriesOnboardingView");
    // The two worries are still there, so from here on only this flag can hold the help back.
    AppComponent::modelAs<Settings>(ModelList::SETTINGS)->setMyWorriesHelpViewed(true);
    navigate(AppEvent::NAV_MY_WORRIES_ONBOARDING);
    EXPECT_EQ(g_presented.size(), before + 1);
}

TEST_F(AppScenario, RequestsForScreensNotBuiltYetAreLoggedAndChangeNothing) {
    bootToIntro();
    // TearDown registers the real review screen again.
    ViewRegistry::remove<ReviewView>();  // as the app is until the review screen is built
    ViewRegistry::remove<HelpView>();
    const std::pair<std::string, std::string> requests[] = {
        {AppEvent::NAV_HELP, "HelpView"},
        {AppEvent::NAV_REVIEW, "ReviewView"},
    };
    for (const auto& [request, screen] : requests) {
        navigate(request);
        EXPECT_TRUE(log.contains("AppController cannot present " + screen +
                                 ": no such screen is registered"))
            << request;
        EXPECT_EQ(current(), "IntroView") << request;
    }
}

TEST_F(AppScenario, RemovingAWorryArchivesItThenTheHistoryDeletesIt) {
    bootToIntro();
    auto worry = addWorry("the exam");
    EXPECT_NE(storedText(Settings::WORRIES).find("the exam"), std::string::npos);
    // Two days and three hours later.
    host.clock().setEpochMs(host.clock().epochMs() + (2 * 24 + 3) * 3600 * 1000LL + 60 * 1000);
    // The event carries a clone, so the app has to find its own record by what the worry holds and
    // not by its address.
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", worry->clone()}});
    EXPECT_EQ(active().size(), 0u);
    ASSERT_EQ(archived().size(), 1u);
    EXPECT_EQ(archived().worries().front()->status(), WorryStatus::SCRUNCHED);
    const Tracked* flick = lastTracked(TrackingEvent::FLURRY_EVENT);
    ASSERT_NE(flick, nullptr);
    EXPECT_EQ(flick->data->text(TrackingEvent::NAME), "flick-worry");
    const auto& params = flick->data->get<TrackingParams>(TrackingEvent::PARAMS);
    EXPECT_EQ(params.at("DAYS"), TrackingValue(std::int64_t(2)));
    EXPECT_EQ(params.at("HOURS"), TrackingValue(std::int64_t(3)));
    EXPECT_EQ(params.at("WORRY_ID"), TrackingValue(*worry->id()));
    // Both lists are in the store, as a restarted app reads them.
    EXPECT_EQ(storedText(Settings::WORRIES).find("the exam"), std::string::npos);
    EXPECT_NE(storedText(Settings::HISTORY).find("Scrunched"), std::string::npos);

    // The same request again, but the worry is now in the history, and from there it is deleted
    // for good.
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", worry->clone()}});
    EXPECT_EQ(archived().size(), 0u);
    EXPECT_EQ(storedText(Settings::HISTORY).find("the exam"), std::string::npos);
    // A worry in neither list changes nothing and tracks nothing.
    std::size_t trackedBefore = tracked.size();
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", worry->clone()}});
    EXPECT_EQ(tracked.size(), trackedBefore);
}

TEST_F(AppScenario, AnArchivedWorryIsInTheHistoryBeforeItLeavesTheOpenList) {
    bootToIntro();
    auto worry = addWorry("the exam");
    // Each list is stored as it announces its change: the history must come first, so that a
    // stop between the two writes cannot lose the worry.
    std::vector<std::string> seen;
    // Both lists send this event, and the component it names tells them apart. When the open list
    // announces its change, the listener checks at that very moment whether the history already
    // has the worry.
    main->dispatcher()->addEventListener(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
        if (e.as<AppEvent>().appComponent() == &active())
            seen.push_back(archived().has(*worry) ? "open list, archived" : "open list, lost");
        else
            seen.push_back("history");
    });
    send(AppEvent::REMOVE_WORRY, EventData{{"worry", worry->clone()}});
    // No time is advanced before this check, so both announcements must come during the send
    // itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"history", "open list, archived"}));
}

TEST_F(AppScenario, SettingThePeriodStoresItAndTracksIt) {
    bootToIntro();
    // The duration is in seconds. It is stored as 900 but tracked in minutes, as 15.
    send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(21, 30)}, {"duration", 900}});
    EXPECT_EQ(storedText(Settings::FRETTLE), "21:30");
    auto duration = stored(Settings::WORRY_DURATION);
    ASSERT_TRUE(duration);
    EXPECT_EQ(std::get<std::int64_t>(*duration), 900);
    EXPECT_EQ(frettle().getFrettle(), Time(21, 30));

    const Tracked* set = lastTracked(TrackingEvent::FLURRY_EVENT);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->data->text(TrackingEvent::NAME), "set-frettle");
    const auto& params = set->data->get<TrackingParams>(TrackingEvent::PARAMS);
    // The same time takes three forms: "21:30" in the store, "9.30pm" in this parameter and "2130"
    // in the custom dimension below.
    EXPECT_EQ(params.at("TIME_SET"), TrackingValue(std::string("9.30pm")));
    EXPECT_EQ(params.at("DURATION"), TrackingValue(std::string("15MIN")));

    const Tracked* ga = lastTracked(TrackingEvent::GA_EVENT);
    ASSERT_NE(ga, nullptr);
    EXPECT_EQ(ga->data->text(TrackingEvent::CATEGORY), "Set Frettle");
    EXPECT_EQ(ga->data->text(TrackingEvent::ACTION), "Tapped");
    EXPECT_EQ(ga->data->text(TrackingEvent::LABEL), "OK");
    const auto& dims = ga->data->get<CustomDimensions>(TrackingEvent::CUSTOM_DIMENSIONS);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0].index, 2);
    EXPECT_EQ(trackingText(dims[0].dimension), "2130");
    EXPECT_EQ(dims[1].index, 3);
    EXPECT_EQ(trackingText(dims[1].dimension), "15");
}

TEST_F(AppScenario, StartingThePeriodTwiceStartsTheTimedEventOnce) {
    bootToIntro();
    send(AppEvent::START_FRETTLE);
    send(AppEvent::START_FRETTLE);
    int timed = 0;
    // The comparison adds 1 for each timed start and 0 for any other event.
    for (const auto& t : tracked) timed += t.type == TrackingEvent::FLURRY_START_TIMED;
    EXPECT_EQ(timed, 1);
    EXPECT_TRUE(frettle().frettleStarted());
}

TEST_F(AppScenario, DamagedListTextIsKeptAsideAndTheAppGoesOn) {
    // The text breaks off inside a string, as if only part of it had been written, so no worry can
    // be read from it.
    const std::string damaged = R"({"worries": [{"id": 7, "text": "half a worr)";
    store(Settings::WORRIES, damaged);
    bootToIntro();
    EXPECT_EQ(active().size(), 0u);
    // Asks the store anew on each call, so the checks after the save see its present state and not
    // an earlier copy.
    auto kept = [&] { return storage->local(Settings::STORE_NAME).asideEntries(); };
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(kept()[0].key, Settings::WORRIES);
    EXPECT_EQ(kept()[0].value, rt::StoreValue(damaged));
    // The next save writes a good list; the damaged text is still aside.
    addWorry("a new one");
    EXPECT_NE(storedText(Settings::WORRIES).find("a new one"), std::string::npos);
    // Still one entry: the save neither cleared the damaged text nor put a second one aside.
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(kept()[0].value, rt::StoreValue(damaged));
}

// As in a window, where nothing settles the stores' work at the frames: the stored lists are
// read beside the splash, and the intro never comes before both are there, whole. What a save
// then stores is byte for byte the worries' stored forms in the list's envelope.
TEST_F(AppScenario, TheSplashHandsOverOnlyOnceTheStoredListsAreRead) {
    // Enough worries for the read to go on over a number of frames, so an intro that came too
    // early could be caught with a partial list.
    const int stored = 3000;
    {
        WorryList scratch(nullptr);
        for (int i = 0; i < stored; ++i) {
            auto w = Worry::create();
            w->setText("stored worry " + std::to_string(i));
            w->setWorryCount(i % 4);
            scratch.add(w);
        }
        store(Settings::WORRIES, scratch.toJSON());
        store(Settings::HISTORY, std::string(R"({"worries":[{"id":"h1","text":"old"}]})"));
    }
    // Turned off before boot, so the start itself already runs without the host waiting for the
    // store at each frame.
    host.setSettleWrites(false);
    boot();
    bool introSeen = false;
    // Up to 300 frames of 16 ms, 4800 ms of host time. Running out without the intro is no
    // failure, as the read takes real time and the frames may overtake it.
    for (int frame = 0; frame < 300 && !introSeen; ++frame) {
        host.advance(16);
        introSeen = current() == "IntroView";
        if (introSeen) {
            EXPECT_EQ(active().size(), std::size_t(stored)) << "at frame " << frame;
            EXPECT_EQ(archived().size(), 1u) << "at frame " << frame;
        }
    }
    // However far the read got meanwhile, once it is done the intro follows.
    storage->settle();
    host.advance(1500);
    ASSERT_EQ(current(), "IntroView");
    ASSERT_EQ(active().size(), std::size_t(stored));
    // On again, so that the save below has reached the store when its text is compared.
    host.setSettleWrites(true);

    // Control characters, multi-byte UTF-8, a quote and a backslash: the places where two ways of
    // writing JSON would most likely differ.
    addWorry("awkward \x01\x1f\x7f \xE2\x80\xA8 \xF0\x9F\x98\x9F \"\\");
    host.advance(100);
    std::string expected = R"({"worries":[)";
    // Builds the expected text from each worry's own JSON, so a faster way of writing the whole
    // list may not differ from it by a byte.
    for (std::size_t i = 0; i < active().worries().size(); ++i)
        expected += (i ? "," : "") + active().worries()[i]->toObject().json();
    expected += "]}";
    EXPECT_EQ(storedText(Settings::WORRIES), expected);
    // Equal text alone wouldn't show that it can be read, so the list is parsed again and the
    // awkward worry, added last, is compared.
    WorryList back(nullptr);
    back.fromJSON(storedText(Settings::WORRIES));
    ASSERT_EQ(back.size(), std::size_t(stored + 1));
    EXPECT_EQ(back.worries().back()->text(), active().worries().back()->text());
    back.release();
}

TEST_F(AppScenario, ResetClearsEverythingAndStartsOverWithTheSplash) {
    bootToIntro();
    addWorry("one");
    send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(8, 0)}, {"duration", 600}});
    // Kept only to compare addresses. The reset replaces the controller, so this pointer must not
    // be dereferenced afterwards.
    auto* before = AppComponent::getController(ControllerList::APP);
    send(AppEvent::RESET);
    auto* after = AppComponent::getController(ControllerList::APP);
    EXPECT_NE(after, nullptr);
    EXPECT_NE(after, before);
    host.advance(1000);
    EXPECT_EQ(current(), "StartUpView");
    EXPECT_EQ(active().size(), 0u);
    EXPECT_FALSE(frettle().getFrettle().isSet());
    EXPECT_EQ(storedText(Settings::WORRIES), "<none>");
    EXPECT_EQ(storedText(Settings::FRETTLE), "<none>");
    host.advance(2000);
    EXPECT_EQ(current(), "IntroView");
    // Home leads to setting the time again, as on a first launch, because the period was cleared
    // too.
    navigate(AppEvent::NAV_HOME);
    EXPECT_EQ(current(), "ForceSetTimeView");
}

TEST_F(AppScenario, CountingAWorryAgainSavesTheList) {
    bootToIntro();
    auto worry = addWorry("the dentist");
    // Read from the list by id, so the check concerns the app's own record whatever object
    // addWorry returned.
    const int before = active().getWorry(*worry->id())->worryCount();
    send(AppEvent::INCREMENT_WORRY_COUNT, EventData{{"worryId", *worry->id()}});
    EXPECT_EQ(active().getWorry(*worry->id())->worryCount(), before + 1);
    EXPECT_NE(storedText(Settings::WORRIES).find("\"worryCount\":" + std::to_string(before + 1)),
              std::string::npos);
    // Compared as whole text, so an unknown id may neither raise another worry's count nor add a
    // record.
    const std::string saved = storedText(Settings::WORRIES);
    send(AppEvent::INCREMENT_WORRY_COUNT, EventData{{"worryId", std::string("no-such-id")}});
    EXPECT_EQ(storedText(Settings::WORRIES), saved) << "an unknown id changes nothing";
}

}  // namespace frettle::apptest
