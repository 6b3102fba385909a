/*
 * Checks the Flurry client by reading back the journal records it writes in place of network
 * calls. A session is opened and closed around events, and each record carries the session number,
 * or null when none is open. Times and durations come from the host's clock, which the tests set
 * and advance by hand. The platform information is shared state that some tests change, so the
 * fixture puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/analytics/FlurryJournalClient.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/Platform.h"
#include "runtime/util/Log.h"
#include "tests/support/JournalLines.h"
#include "tests/support/TempDir.h"

using frettle_test::journalRecords;
using frettle_test::TempDir;

namespace {

struct FlurryJournalClientTest : ::testing::Test {
    rt::HeadlessHost host;
    TempDir dir;
    // Members are built in the order written: the folder must exist before the journal, and the
    // journal before the client that shares it.
    std::shared_ptr<rt::AnalyticsJournal> journal =
        std::make_shared<rt::AnalyticsJournal>(dir.path());
    rt::FlurryJournalClient client{journal};
    // A copy taken before the test body runs. TearDown writes it back through the reference that
    // current() returns.
    rt::PlatformInfo platform = rt::PlatformInfo::current();

    void TearDown() override { rt::PlatformInfo::current() = platform; }
    std::vector<nlohmann::json> records() { return journalRecords(journal->path()); }
};

TEST_F(FlurryJournalClientTest, SessionsAreNumberedAndTimed) {
    host.clock().setEpochMs(1'700'000'000'000);
    client.startSession();
    client.startSession();  // already open
    host.advance(2500);
    client.stopSession();
    client.stopSession();  // none open
    client.startSession();
    // Five calls leave three records, because starting an open session and stopping a closed one
    // write nothing.
    auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["service"], "flurry");
    EXPECT_EQ(r[0]["type"], "sessionStart");
    EXPECT_EQ(r[0]["session"], 1);
    EXPECT_EQ(r[0]["time"], 1'700'000'000'000);
    EXPECT_EQ(r[1]["type"], "sessionEnd");
    EXPECT_EQ(r[1]["durationMs"], 2500);
    // The ignored second start did not use up a number, so this session is 2 and not 3.
    EXPECT_EQ(r[2]["session"], 2);
    EXPECT_EQ(client.sessionCount(), 2);
}

TEST_F(FlurryJournalClientTest, TheSessionUsesTheKeyOfTheRunningPlatform) {
    client.setIOSAPIKey("AAAAAAAAAAAAAAAAAAA1");
    client.setAndroidAPIKey("BBBBBBBBBBBBBBBBBBB2");
    struct Case {
        const char* version;
        const char* manufacturer;
        const char* key;
    };
    const Case cases[] = {
        {"IOS 17,0,0", "Apple", "ios"},
        {"AND 13,0,0", "Android Pixel", "android"},
        {"LNX 1,0,0", "Linux", "none"},
    };
    for (const Case& c : cases) {
        rt::PlatformInfo::current().version = c.version;
        rt::PlatformInfo::current().manufacturer = c.manufacturer;
        client.startSession();
        client.stopSession();
        // Each pass adds a start and an end record, so the last but one is the start written in
        // this pass. It names the kind of key, with "none" for a platform that has no key.
        EXPECT_EQ(records()[records().size() - 2]["key"], c.key) << c.version;
    }
    // The keys themselves stay out of the journal.
    std::string text = frettle_test::readFile(journal->path());
    EXPECT_EQ(text.find("AAAAAAAAAAAAAAAAAAA1"), std::string::npos);
    EXPECT_EQ(text.find("BBBBBBBBBBBBBBBBBBB2"), std::string::npos);
}

TEST_F(FlurryJournalClientTest, MalformedKeysAreIgnored) {
    rt::log::Capture log;
    // The second key has the right length but the wrong case, so length alone is not enough to be
    // accepted.
    for (const char* key : {"short", "lowercaseletters0001", "AAAAAAAAAAAAAAAAAAAAA", ""})
        client.setIOSAPIKey(key);
    rt::PlatformInfo::current().version = "IOS 17,0,0";
    client.startSession();
    EXPECT_EQ(records()[0]["key"], "none");
    EXPECT_TRUE(log.contains("not 20 upper-case letters and digits"));
}

TEST_F(FlurryJournalClientTest, EventsKeepTheirParametersWithinFlurrysLimits) {
    client.startSession();
    client.logEvent("screen-home");
    client.logEvent("flick-worry", {{"WORRY_ID", "w-1"}, {"DAYS", "3"}});
    rt::FlurryParams many;
    // Makes twelve keys, PA to PL. Ten are kept, so PK, the eleventh, must be missing below.
    for (int i = 0; i < 12; ++i) many["P" + std::string(1, char('A' + i))] = std::to_string(i);
    many["PA"] = std::string(300, 'v');
    client.logEvent(std::string(260, 'n'), many);
    // An empty name writes nothing, which leaves the session start and three events.
    client.logEvent("");

    auto r = records();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1]["type"], "event");
    EXPECT_EQ(r[1]["name"], "screen-home");
    EXPECT_FALSE(r[1].contains("params"));
    EXPECT_EQ(r[2]["params"], (nlohmann::json{{"DAYS", "3"}, {"WORRY_ID", "w-1"}}));
    EXPECT_EQ(r[3]["name"].get<std::string>().size(), 255u);
    EXPECT_EQ(r[3]["params"].size(), 10u);
    EXPECT_EQ(r[3]["params"]["PA"].get<std::string>().size(), 255u);
    EXPECT_FALSE(r[3]["params"].contains("PK"));
}

TEST_F(FlurryJournalClientTest, TimedEventsAndErrors) {
    // No session is open here, so the records below carry a null session, yet timing still works.
    client.startTimedEvent("frettle");
    host.advance(600'000);
    client.endTimedEvent("frettle");
    rt::log::Capture log;
    // The first end used up the start, so this one is logged and adds no record.
    client.endTimedEvent("frettle");
    EXPECT_TRUE(log.contains("was not started"));
    client.logError("E1", "something failed");
    auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]["type"], "timedEventStart");
    EXPECT_EQ(r[0]["session"], nullptr);
    EXPECT_EQ(r[1]["type"], "timedEventEnd");
    EXPECT_EQ(r[1]["durationMs"], 600'000);
    // Comparing the whole object also catches extra fields. The time is copied from the record
    // itself because this test does not fix the clock.
    EXPECT_EQ(r[2], (nlohmann::json{{"service", "flurry"},
                                    {"time", r[2]["time"]},
                                    {"type", "error"},
                                    {"session", nullptr},
                                    {"errorId", "E1"},
                                    {"message", "something failed"}}));
}

}  // namespace
