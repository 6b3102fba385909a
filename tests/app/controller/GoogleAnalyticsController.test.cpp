/*
 * Puts tracking events on a dispatcher and checks what GoogleAnalyticsController makes the
 * analytics client write to its journal. In most tests start() builds the controller, send()
 * dispatches events, and hits() reads the records back. Since hits() releases the client first, a
 * test sends everything it wants recorded before calling it. The last two tests build a controller
 * of their own, over an unsupported service and with a property id that gets no tracker, and look
 * at the log and the registry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/analytics/GoogleAnalyticsClient.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/controller/GoogleAnalyticsController.h"
#include "src/core/Registries.h"
#include "src/event/TrackingEvent.h"
#include "src/model/Settings.h"
#include "src/tracking/GATrackingId.h"
#include "tests/support/JournalLines.h"
#include "tests/support/TempDir.h"

using namespace frettle;
using frettle_test::TempDir;

namespace {

const std::string PROPERTY = "UA-12345678-1";

// The real client, journalling into a folder of the test's own; the hits are read back after
// the worker is joined.
struct GoogleAnalyticsControllerTest : ::testing::Test {
    rt::HeadlessHost host;
    // Declared before storage and client because both take a path from it in their initialisers;
    // it is also destroyed after them.
    TempDir dir;
    rt::Storage storage{dir / "stores"};
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    std::unique_ptr<Settings> settings;
    std::shared_ptr<rt::GoogleAnalyticsClient> client = std::make_shared<rt::GoogleAnalyticsClient>(
        rt::GoogleAnalyticsOptions{.dataDirectory = dir.path()});
    std::unique_ptr<GoogleAnalyticsController> controller;

    void SetUp() override {
        // The registries are shared by all tests in the process, so they are emptied on both sides
        // of a test; otherwise a controller left by one test could be found by the next.
        AppComponent::clearRegistries();
        // Settings is given only the dispatcher, so the test's own storage has to be current
        // before it is built.
        storage.makeCurrent();
        settings = std::make_unique<Settings>(dispatcher);
    }
    void TearDown() override {
        // Null in the tests that build a local controller; those release it themselves.
        if (controller) controller->release();
        settings->release();
        AppComponent::clearRegistries();
    }
    GoogleAnalyticsController& start() {
        controller = std::make_unique<GoogleAnalyticsController>(dispatcher, PROPERTY, client);
        return *controller;
    }
    void send(TrackingEvent e) { dispatcher->dispatchEvent(e); }
    // Releasing the client ends the recording, so this comes after the last send. Each journal
    // record wraps its hit under "hit", and only that part is returned.
    std::vector<nlohmann::json> hits() {
        client->release();
        std::vector<nlohmann::json> out;
        for (auto& r : frettle_test::journalRecords(dir / rt::AnalyticsJournal::FILE_NAME))
            out.push_back(r["hit"]);
        return out;
    }
};

TEST_F(GoogleAnalyticsControllerTest, AHistoryScreenViewCarriesItsDimensionAndTheUserId) {
    start();
    // start() registers nothing itself, so finding the controller here shows that its constructor
    // did.
    EXPECT_EQ(AppComponent::getController(ControllerList::GOOGLE_ANALYTICS), controller.get());
    send(TrackingEvent::gaScreenView(GATrackingId::HISTORY_SCREEN,
                                     {{CustomDimensionIndex::WORRY_COUNT, 12}}));
    auto h = hits();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0]["t"], "screenview");
    EXPECT_EQ(h[0]["tid"], PROPERTY);
    EXPECT_EQ(h[0]["cd"], "History List");
    EXPECT_EQ(h[0]["cd4"], "12");
    // The event named only WORRY_COUNT; the controller adds the user id as cd1 on its own.
    EXPECT_EQ(h[0]["cd1"], settings->userId());
    EXPECT_EQ(settings->userId().size(), Settings::USER_ID_LENGTH);
}

TEST_F(GoogleAnalyticsControllerTest, AnEventWithOnlyCategoryAndActionSendsNoLabelOrValue) {
    start();
    send(TrackingEvent::gaEvent({.category = GATrackingId::HOME_SCREEN, .action = "tap"}));
    send(TrackingEvent::gaEvent({.category = GATrackingId::MENU_SCREEN,
                                 .action = "tap",
                                 .label = GATrackingId::SETTINGS_SCREEN,
                                 .value = 2.6}));
    auto h = hits();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0]["t"], "event");
    EXPECT_EQ(h[0]["ec"], "Home");
    EXPECT_EQ(h[0]["ea"], "tap");
    // The keys must be absent, not present with empty text.
    EXPECT_FALSE(h[0].contains("el"));
    EXPECT_FALSE(h[0].contains("ev"));
    EXPECT_EQ(h[1]["el"], "Settings");
    // 2.6 is rounded to the nearest whole number; cutting it off would give "2".
    EXPECT_EQ(h[1]["ev"], "3");
}

TEST_F(GoogleAnalyticsControllerTest, DimensionsAreSentAsTextAndTheScreenNameStays) {
    start();
    // Covers an int, a string and a double. 2.0 becomes "2" without a decimal part, and a count of
    // 0 is still sent rather than taken for a missing value.
    send(TrackingEvent::gaScreenView(GATrackingId::FRETTLE_SCREEN,
                                     {{CustomDimensionIndex::WORRY_COUNT, 3},
                                      {CustomDimensionIndex::WORRY_ID, std::string("a1b2")},
                                      {CustomDimensionIndex::WORRY_AGE_DAYS, 2.0},
                                      {CustomDimensionIndex::ACTION_COUNT, 0}}));
    send(TrackingEvent::gaEvent({.category = GATrackingId::SET_FRETTLE, .action = "set"},
                                {{CustomDimensionIndex::FRETTLE_START, std::string("2130")},
                                 {CustomDimensionIndex::FRETTLE_DURATION, 15}}));
    auto h = hits();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0]["cd4"], "3");
    EXPECT_EQ(h[0]["cd5"], "a1b2");
    EXPECT_EQ(h[0]["cd6"], "2");
    EXPECT_EQ(h[0]["cd7"], "0");
    // The second event names no screen. "Frettle" is carried over from the screen view before it,
    // so the order of the two sends matters.
    EXPECT_EQ(h[1]["cd"], "Frettle");
    EXPECT_EQ(h[1]["cd2"], "2130");
    EXPECT_EQ(h[1]["cd3"], "15");
    EXPECT_EQ(h[1]["cd1"], settings->userId());
}

TEST_F(GoogleAnalyticsControllerTest, OnlyTheNamedFieldsLeaveTheDevice) {
    start();
    const std::string secret = "I worry about the exam on Friday";
    // Built by hand instead of through gaEvent(), so that it can hold keys the controller does not
    // know.
    EventData data{{"category", std::string("Home")},
                   {"action", std::string("tap")},
                   {"worry", secret},
                   {"text", secret}};
    send(TrackingEvent(TrackingEvent::GA_EVENT, data));
    send(TrackingEvent(TrackingEvent::GA_SCREEN_VIEW,
                       EventData{{"name", std::string("Home")}, {"worry", secret}}));
    auto h = hits();
    // Unknown keys do not cost the event its hit; they are just left out.
    ASSERT_EQ(h.size(), 2u);
    // Searches the raw text, not parsed fields, so the word would be found under whatever key it
    // had been written. hits() has already released the client.
    std::string journal = frettle_test::readFile(dir / rt::AnalyticsJournal::FILE_NAME);
    EXPECT_EQ(journal.find("exam"), std::string::npos);
}

TEST_F(GoogleAnalyticsControllerTest, MalformedRequestsAreDropped) {
    // Listening before the client's worker starts.
    rt::log::Capture log;
    start();
    send(TrackingEvent(TrackingEvent::GA_SCREEN_VIEW));
    send(TrackingEvent(TrackingEvent::GA_SCREEN_VIEW, EventData{{"name", 5}}));
    // Category and action are valid here; only customDimensions has the wrong type, text instead
    // of a map. The whole event is dropped, not sent without its dimensions.
    send(TrackingEvent(TrackingEvent::GA_EVENT,
                       EventData{{"category", std::string("Home")},
                                 {"action", std::string("tap")},
                                 {"customDimensions", std::string("4=12")}}));
    EXPECT_TRUE(hits().empty());
    EXPECT_TRUE(log.contains("without data"));
    EXPECT_TRUE(log.contains("bad screen view"));
    EXPECT_TRUE(log.contains("bad event"));
}

TEST_F(GoogleAnalyticsControllerTest, NothingIsSentAfterRelease) {
    start();
    // TearDown releases the controller a second time, so release() has to bear being repeated.
    controller->release();
    EXPECT_EQ(AppComponent::getController(ControllerList::GOOGLE_ANALYTICS), nullptr);
    send(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
    EXPECT_TRUE(hits().empty());
}

// A service that reports itself unsupported and counts how often it is initialised and asked for a
// tracker.
class UnsupportedAnalytics : public rt::IGoogleAnalytics {
public:
    int inits = 0, trackers = 0;
    void init() override { ++inits; }
    bool isSupported() const override { return false; }
    rt::IGaTracker* tracker(const std::string&) override {
        ++trackers;
        return nullptr;
    }
};

TEST_F(GoogleAnalyticsControllerTest, WhereTheServiceIsMissingTheControllerStaysQuiet) {
    auto unsupported = std::make_shared<UnsupportedAnalytics>();
    rt::log::Capture log;
    GoogleAnalyticsController quiet(dispatcher, PROPERTY, unsupported);
    EXPECT_EQ(unsupported->inits, 1);
    // A null tracker is never even requested, because support is settled first.
    EXPECT_EQ(unsupported->trackers, 0);
    EXPECT_TRUE(log.contains("GoogleAnalytics not supported on this platform"));
    EXPECT_EQ(AppComponent::getController(ControllerList::GOOGLE_ANALYTICS), nullptr);
    EXPECT_FALSE(quiet.supported());
    send(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
    quiet.release();
}

TEST_F(GoogleAnalyticsControllerTest, ABadPropertyIdMeansNoTracker) {
    rt::log::Capture log;
    // The client is the same one that works in the other tests, so it is the property id alone
    // that leaves this controller without a tracker and out of the registry.
    GoogleAnalyticsController bad(dispatcher, "G-1234", client);
    EXPECT_FALSE(bad.supported());
    EXPECT_EQ(AppComponent::getController(ControllerList::GOOGLE_ANALYTICS), nullptr);
    send(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
    bad.release();
    EXPECT_TRUE(hits().empty());
}

}  // namespace
