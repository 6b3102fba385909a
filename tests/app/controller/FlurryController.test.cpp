/*
 * Checks that FlurryController turns tracking events on the app's dispatcher into calls on a
 * Flurry client, and opens and closes the session as the app goes to the background and returns.
 * Most tests set expectations on a strict mock client, build the controller with start(), then
 * send events or move the host between active and inactive. Expectations have to stand before the
 * action that meets them. The last test puts the real journal client in place of the mock and
 * reads back the records it wrote.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/analytics/FlurryJournalClient.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Platform.h"
#include "runtime/util/Log.h"
#include "src/controller/FlurryController.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "tests/support/JournalLines.h"
#include "tests/support/TempDir.h"

using namespace frettle;
using ::testing::_;
using ::testing::InSequence;
using ::testing::StrictMock;

namespace {

// Both forms of logEvent are mocked, because the controller chooses between them by whether the
// event came with parameters.
class MockFlurry : public rt::IFlurryClient {
public:
    MOCK_METHOD(void, setIOSAPIKey, (const std::string&), (override));
    MOCK_METHOD(void, setAndroidAPIKey, (const std::string&), (override));
    MOCK_METHOD(void, startSession, (), (override));
    MOCK_METHOD(void, stopSession, (), (override));
    MOCK_METHOD(void, logEvent, (const std::string&), (override));
    MOCK_METHOD(void, logEvent, (const std::string&, const rt::FlurryParams&), (override));
    MOCK_METHOD(void, startTimedEvent, (const std::string&), (override));
    MOCK_METHOD(void, endTimedEvent, (const std::string&), (override));
    MOCK_METHOD(void, logError, (const std::string&, const std::string&), (override));
};

const std::string IOS_KEY = "IOSKEY00000000000001";
const std::string ANDROID_KEY = "ANDKEY00000000000002";

struct FlurryControllerTest : ::testing::Test {
    rt::HeadlessHost host;
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    // Strict means that a call without a matching expectation fails the test. Tests that want
    // silence therefore simply set no expectation.
    std::shared_ptr<StrictMock<MockFlurry>> flurry = std::make_shared<StrictMock<MockFlurry>>();
    std::unique_ptr<FlurryController> controller;
    // A copy of the process-wide platform data, taken before a test changes it and put back in
    // TearDown().
    rt::PlatformInfo platform = rt::PlatformInfo::current();

    void SetUp() override { AppComponent::clearRegistries(); }
    void TearDown() override {
        // Some tests have already released the controller by this point, so release() has to bear
        // being called twice.
        if (controller) controller->release();
        controller.reset();
        AppComponent::clearRegistries();
        rt::PlatformInfo::current() = platform;
    }
    // On a second call the new controller is built before the old one is destroyed. A test that
    // starts several has to release the old one first, or both would be connected at once.
    FlurryController& start() {
        controller = std::make_unique<FlurryController>(dispatcher, IOS_KEY, ANDROID_KEY, flurry);
        return *controller;
    }
    void send(TrackingEvent e) { dispatcher->dispatchEvent(e); }
};

TEST_F(FlurryControllerTest, RegistersAndGivesTheClientTheKeyOfThePlatform) {
    struct Case {
        const char* version;
        const char* manufacturer;
        bool ios, android;
    };
    const Case cases[] = {
        {"IOS 17,0,0", "Apple", true, false},
        {"AND 13,0,0", "Android Pixel", false, true},
        {"LNX 1,0,0", "Linux", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Set before start(), because the controller picks the key while it is being constructed.
        rt::PlatformInfo::current().version = c.version;
        rt::PlatformInfo::current().manufacturer = c.manufacturer;
        // Times(0) names the key that must not be handed over. On the third platform neither key
        // is given.
        EXPECT_CALL(*flurry, setIOSAPIKey(IOS_KEY)).Times(c.ios ? 1 : 0);
        EXPECT_CALL(*flurry, setAndroidAPIKey(ANDROID_KEY)).Times(c.android ? 1 : 0);
        start();
        EXPECT_EQ(AppComponent::getController(ControllerList::FLURRY), controller.get());
        EXPECT_FALSE(controller->started());
        ::testing::Mock::VerifyAndClearExpectations(flurry.get());
        controller->release();
    }
}

TEST_F(FlurryControllerTest, TheBackgroundClosesAndReopensTheSessionOnlyAfterStart) {
    // Nothing is expected of the client yet, so the strict mock would fail the test if the trip to
    // the background opened or closed a session.
    start();
    // Before the splash has started tracking, the app's comings and goings open nothing.
    host.deactivate();
    host.activate();

    {
        // While this object lives, new expectations must be met in the order written: opened by
        // the start event, closed by the first deactivate, opened again by the last activate. The
        // repeated activate and deactivate must add no call, as each expectation allows just one.
        InSequence order;
        EXPECT_CALL(*flurry, startSession());
        EXPECT_CALL(*flurry, stopSession());
        EXPECT_CALL(*flurry, startSession());
    }
    send(TrackingEvent::flurryStart());
    EXPECT_TRUE(controller->started());
    EXPECT_TRUE(controller->sessionOpen());
    host.activate();  // already open
    host.deactivate();
    EXPECT_FALSE(controller->sessionOpen());
    host.deactivate();  // already closed
    host.activate();
    EXPECT_TRUE(controller->sessionOpen());
}

TEST_F(FlurryControllerTest, EndStopsTheSessionAndTheBackgroundRules) {
    start();
    EXPECT_CALL(*flurry, startSession());
    EXPECT_CALL(*flurry, stopSession());
    send(TrackingEvent::flurryStart());
    send(TrackingEvent::flurryEnd());
    EXPECT_FALSE(controller->started());
    // The one start and one stop expected are used up by now, so another call to either from this
    // trip would fail the test.
    host.deactivate();
    host.activate();
}

TEST_F(FlurryControllerTest, EventsErrorsAndTimedEventsReachTheClient) {
    start();
    {
        InSequence order;
        EXPECT_CALL(*flurry, logEvent(FlurryTrackingId::HOME_SCREEN));
        // Parameter values reach the client as text whatever they were sent as: the number 3
        // becomes "3", 2.5 becomes "2.5" and true becomes "true".
        EXPECT_CALL(*flurry, logEvent(FlurryTrackingId::FLICK_WORRY,
                                      rt::FlurryParams{{"WORRY_ID", "w-7"},
                                                       {"DAYS", "3"},
                                                       {"ACTIONS_COUNT", "2.5"},
                                                       {"DONT_SHOW_AGAIN", "true"}}));
        // An empty set of parameters still goes to the two-argument form, while HOME_SCREEN, sent
        // without any, goes to the one-argument form.
        EXPECT_CALL(*flurry, logEvent(FlurryTrackingId::MENU, rt::FlurryParams{}));
        EXPECT_CALL(*flurry, logError("E42", "store failed"));
        EXPECT_CALL(*flurry, startTimedEvent(FlurryTrackingId::FRETTLE));
        EXPECT_CALL(*flurry, endTimedEvent(FlurryTrackingId::FRETTLE));
    }
    send(TrackingEvent::flurryEvent(FlurryTrackingId::HOME_SCREEN));
    send(TrackingEvent::flurryEvent(
        FlurryTrackingId::FLICK_WORRY,
        TrackingParams{
            {"WORRY_ID", "w-7"}, {"DAYS", 3}, {"ACTIONS_COUNT", 2.5}, {"DONT_SHOW_AGAIN", true}}));
    send(TrackingEvent::flurryEvent(FlurryTrackingId::MENU, TrackingParams{}));
    send(TrackingEvent::flurryError("E42", "store failed"));
    send(TrackingEvent::flurryStartTimed(FlurryTrackingId::FRETTLE));
    // The end of the timed event forwards its name only.
    send(TrackingEvent::flurryEndTimed(FlurryTrackingId::FRETTLE,
                                       TrackingParams{{"STATE", "finished"}}));
}

TEST_F(FlurryControllerTest, MalformedRequestsAreDroppedWithALogLine) {
    start();
    struct Case {
        const char* what;
        std::shared_ptr<rt::Event> event;
    };
    // Each event has a type the controller listens for but the wrong contents or class. The last
    // has the type string of a start but is an AppEvent, so matching the string alone is not
    // enough to open a session.
    const Case cases[] = {
        {"no data", std::make_shared<TrackingEvent>(TrackingEvent::FLURRY_EVENT)},
        {"name not text",
         std::make_shared<TrackingEvent>(TrackingEvent::FLURRY_EVENT, EventData{{"name", 3}})},
        {"params of the wrong kind",
         std::make_shared<TrackingEvent>(
             TrackingEvent::FLURRY_EVENT,
             EventData{{"name", std::string("x")}, {"params", std::string("a=b")}})},
        {"error without a name",
         std::make_shared<TrackingEvent>(TrackingEvent::FLURRY_ERROR,
                                         EventData{{"errorId", std::string("E")}})},
        {"not a tracking event", std::make_shared<AppEvent>(TrackingEvent::FLURRY_START)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::log::Capture log;
        dispatcher->dispatchEvent(*c.event);
        // The strict mock checks the other half: with no expectations set, a malformed request
        // that got through to the client would fail the test.
        EXPECT_TRUE(log.contains("FlurryController"));
    }
    EXPECT_FALSE(controller->started());
}

TEST_F(FlurryControllerTest, NothingArrivesAfterRelease) {
    start();
    controller->release();
    EXPECT_EQ(AppComponent::getController(ControllerList::FLURRY), nullptr);
    // A start after release() must not reach the client either, so the later trip to the
    // background has no session to close.
    send(TrackingEvent::flurryStart());
    send(TrackingEvent::flurryEvent(FlurryTrackingId::HOME_SCREEN));
    host.deactivate();
    host.activate();
}

// Runs without the fixture, so it clears the registries itself before it builds the controller.
TEST(FlurryControllerJournal, TheJournalHoldsWhatTheControllerForwarded) {
    AppComponent::clearRegistries();
    rt::HeadlessHost host;
    frettle_test::TempDir dir;
    auto journal = std::make_shared<rt::AnalyticsJournal>(dir.path());
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    FlurryController controller(dispatcher, IOS_KEY, ANDROID_KEY,
                                std::make_shared<rt::FlurryJournalClient>(journal));
    dispatcher->dispatchEvent(TrackingEvent::flurryStart());
    dispatcher->dispatchEvent(TrackingEvent::flurryStartTimed(FlurryTrackingId::FRETTLE));
    // Five minutes on the host's clock, which come back exactly as the durationMs of the timed
    // event.
    host.advance(300'000);
    dispatcher->dispatchEvent(TrackingEvent::flurryEndTimed(FlurryTrackingId::FRETTLE,
                                                            TrackingParams{{"STATE", "done"}}));
    // Going to the background closes the session and gives the fourth record. The release() that
    // follows must not add a second sessionEnd.
    host.deactivate();
    controller.release();

    auto records = frettle_test::journalRecords(journal->path());
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["type"], "sessionStart");
    EXPECT_EQ(records[1]["type"], "timedEventStart");
    EXPECT_EQ(records[2]["type"], "timedEventEnd");
    EXPECT_EQ(records[2]["durationMs"], 300'000);
    // The client's endTimedEvent takes a name and nothing else, so the STATE sent with the end has
    // no way into the record.
    EXPECT_FALSE(records[2].contains("params"));
    EXPECT_EQ(records[3]["type"], "sessionEnd");
}

}  // namespace
