/*
 * Checks the Google Analytics client from building a hit to delivering it. A builder collects the
 * fields of one hit, a tracker holds values that go with every hit sent through it, and compose()
 * joins both with the fixed values. Without a collector address the result becomes a journal line;
 * with one it is posted over HTTP by a worker, which release() joins. The delivery tests use a
 * small server on the loopback interface, and the journal tests release the client before they
 * read the file.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "runtime/analytics/GoogleAnalyticsClient.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "tests/support/JournalLines.h"
#include "tests/support/TempDir.h"

using frettle_test::journalRecords;
using frettle_test::TempDir;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Copies into a plain list so that comparisons check the order of the fields as well as their
// values.
Params params(const rt::GaParams& p) { return Params(p.begin(), p.end()); }

// Decodes an application/x-www-form-urlencoded body.
std::map<std::string, std::string> formFields(const std::string& body) {
    // Turns each percent sign and its two hex digits into one byte, so "%2F" becomes "/" and
    // "%C3%A9" becomes the two bytes of one accented letter. The extra step of 2 passes the
    // digits, and the loop's own step passes the sign. A sign without two characters after it is
    // copied unchanged.
    auto decode = [](const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size()) {
                out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                out += s[i] == '+' ? ' ' : s[i];
            }
        }
        return out;
    };
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The last pair ends at body.size(), which sets start one past it and ends the loop. An empty
    // body still makes one pass, and its empty pair is skipped.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        std::string pair = body.substr(start, end - start);
        // Split before decoding, so an encoded "&" or "=" inside a value is not taken for a
        // separator.
        std::size_t eq = pair.find('=');
        if (!pair.empty())
            fields[decode(pair.substr(0, eq))] =
                eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
        start = end + 1;
    }
    return fields;
}

TEST(GoogleAnalyticsHit, AScreenViewCarriesTheFixedValuesTheTrackerValuesAndItsDimensions) {
    auto hit = rt::GaHitBuilder::screenView();
    // Dimension 4 is set twice. The later value replaces the first but keeps its place, so cd4 is
    // "13" and still comes before cd5.
    hit.setCustomDimension(4, "12").setCustomDimension(5, "w1").setCustomDimension(4, "13");
    rt::GaParams tracker = {{"cd1", "ab12"}, {"cd", "History List"}};
    auto sent = rt::GoogleAnalyticsClient::compose("UA-12345678-1", "cid-1", "Frettle", "0.1.0",
                                                   tracker, hit);
    // The order is fixed values, then tracker values, then the fields of the hit itself.
    EXPECT_EQ(params(sent), (Params{{"v", "1"},
                                    {"tid", "UA-12345678-1"},
                                    {"cid", "cid-1"},
                                    {"t", "screenview"},
                                    {"ds", "app"},
                                    {"aip", "1"},
                                    {"an", "Frettle"},
                                    {"av", "0.1.0"},
                                    {"cd1", "ab12"},
                                    {"cd", "History List"},
                                    {"cd4", "13"},
                                    {"cd5", "w1"}}));
}

TEST(GoogleAnalyticsHit, EventFieldsAreSentOnlyWhenSet) {
    auto hit = rt::GaHitBuilder::event();
    hit.setCategory("Home").setAction("tap");
    EXPECT_EQ(params(hit.params()), (Params{{"ec", "Home"}, {"ea", "tap"}}));
    hit.setLabel("Add Worry").setValue(3);
    EXPECT_EQ(params(hit.params()),
              (Params{{"ec", "Home"}, {"ea", "tap"}, {"el", "Add Worry"}, {"ev", "3"}}));
}

TEST(GoogleAnalyticsHit, BadFieldsAreLeftOut) {
    rt::log::Capture log;
    auto view = rt::GaHitBuilder::screenView();
    // 0 and 201 lie just outside the accepted range, and a category does not belong to a screen
    // view. A refused call still returns the builder, so the chain goes on.
    view.setCategory("Home").setCustomDimension(0, "x").setCustomDimension(201, "y");
    auto event = rt::GaHitBuilder::event();
    event.setValue(-1);
    EXPECT_TRUE(view.params().empty());
    EXPECT_TRUE(event.params().empty());
    EXPECT_TRUE(log.contains("a screenview hit has no ec"));
    EXPECT_TRUE(log.contains("outside 1…200"));
    EXPECT_TRUE(log.contains("negative"));
}

TEST(GoogleAnalyticsHit, LongValuesAreCutToWhatGoogleAnalyticsKeeps) {
    auto hit = rt::GaHitBuilder::event();
    hit.setCategory(std::string(400, 'c')).setAction(std::string(600, 'a'));
    // One byte over the limit of 150, to catch a cut that is off by one.
    hit.setCustomDimension(2, std::string(151, 'd'));
    // The empty version leaves "av" out altogether instead of sending it blank.
    auto sent = rt::GoogleAnalyticsClient::compose("UA-1-1", "c", "Frettle", "", {}, hit);
    std::map<std::string, std::string> m(sent.begin(), sent.end());
    EXPECT_EQ(m["ec"].size(), 150u);
    EXPECT_EQ(m["ea"].size(), 500u);
    EXPECT_EQ(m["cd2"].size(), 150u);
    EXPECT_FALSE(m.count("av"));
}

TEST(GoogleAnalyticsHit, ThePayloadIsFormEncoded) {
    rt::GaHit hit{{{"cd", "History List"}, {"el", "a&b=c/é"}, {"ev", "3"}}, 0};
    // A space becomes %20 and not "+", and the accented letter is encoded byte by byte.
    EXPECT_EQ(hit.payload(), "cd=History%20List&el=a%26b%3Dc%2F%C3%A9&ev=3");
    EXPECT_EQ(formFields(hit.payload())["el"], "a&b=c/é");
}

TEST(GoogleAnalyticsClient, PropertyIdsAndCollectorsAreChecked) {
    for (const char* id : {"UA-12345678-1", "UA-1-1"})
        EXPECT_TRUE(rt::GoogleAnalyticsClient::validPropertyId(id)) << id;
    // These break different parts of the pattern: a missing number, a letter among the digits,
    // another prefix, lower case and a surplus group.
    for (const char* id :
         {"", "UA-", "UA--1", "UA-123-", "UA-12a4-1", "G-ABCDEF", "ua-1-1", "UA-1-1-1"})
        EXPECT_FALSE(rt::GoogleAnalyticsClient::validPropertyId(id)) << id;

    rt::log::Capture log;
    EXPECT_EQ(rt::GaHitSender::checkCollector(""), "");
    EXPECT_EQ(rt::GaHitSender::checkCollector("https://collector.example/collect"),
              "https://collector.example/collect");
    EXPECT_EQ(rt::GaHitSender::checkCollector("http://127.0.0.1:8080/collect"),
              "http://127.0.0.1:8080/collect");
    // A refused address gives the same empty string as no address at all, so callers have one case
    // to handle.
    for (const char* bad : {"ftp://collector.example/collect", "file:///etc/passwd", "not a url"})
        EXPECT_EQ(rt::GaHitSender::checkCollector(bad), "") << bad;
    EXPECT_TRUE(log.contains("is not an http or https address"));
}

struct GoogleAnalyticsJournalTest : ::testing::Test {
    rt::HeadlessHost host;
    TempDir dir;
    // Declared after the folder, so the client is destroyed before the folder it writes into.
    std::unique_ptr<rt::GoogleAnalyticsClient> client;
    void SetUp() override {
        client = std::make_unique<rt::GoogleAnalyticsClient>(
            rt::GoogleAnalyticsOptions{.dataDirectory = dir.path(), .appVersion = "0.1.0"});
        client->init();
    }
    std::vector<nlohmann::json> hits() {
        // Releasing first means no hit is still on its way when the file is read. Later sends are
        // dropped, so call this after the last one.
        client->release();
        return journalRecords(dir / rt::AnalyticsJournal::FILE_NAME);
    }
};

TEST_F(GoogleAnalyticsJournalTest, WithoutACollectorEveryHitIsOneJournalLine) {
    host.clock().setEpochMs(1'700'000'000'000);
    rt::IGaTracker* tracker = client->tracker("UA-12345678-1");
    ASSERT_NE(tracker, nullptr);
    // The same property id gives the same tracker, so values set through either pointer are
    // shared.
    EXPECT_EQ(client->tracker("UA-12345678-1"), tracker);
    EXPECT_EQ(client->collector(), "");
    // The leading "&" is not part of the stored name: the journal shows "cd1".
    tracker->set("&cd1", "ab12");
    tracker->setScreenName("History List");
    tracker->send(rt::GaHitBuilder::screenView().setCustomDimension(4, "12"));
    tracker->send(rt::GaHitBuilder::event().setCategory("History List").setAction("delete"));
    auto r = hits();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["service"], "google-analytics");
    EXPECT_EQ(r[0]["time"], 1'700'000'000'000);
    const auto& view = r[0]["hit"];
    EXPECT_EQ(view["t"], "screenview");
    EXPECT_EQ(view["tid"], "UA-12345678-1");
    EXPECT_EQ(view["cid"], client->clientId());
    EXPECT_EQ(view["cd"], "History List");
    EXPECT_EQ(view["cd1"], "ab12");
    EXPECT_EQ(view["cd4"], "12");
    // The screen name stays on the tracker for the event that follows.
    EXPECT_EQ(r[1]["hit"]["cd"], "History List");
    EXPECT_FALSE(r[1]["hit"].contains("el"));
    EXPECT_FALSE(r[1]["hit"].contains("ev"));
    // The dimension was set on the first hit and not on the tracker, so it does not carry over.
    // Label and value were never set and are absent, not empty.
    EXPECT_FALSE(r[1]["hit"].contains("cd4"));
}

TEST_F(GoogleAnalyticsJournalTest, TheClientIdIsStableAcrossRuns) {
    std::string first = client->clientId();
    client->release();
    // A second client on the same folder stands for the next run and must find the id that the
    // first one stored.
    rt::GoogleAnalyticsClient again({.dataDirectory = dir.path()});
    again.init();
    EXPECT_EQ(again.clientId(), first);
}

TEST_F(GoogleAnalyticsJournalTest, EmptyTrackerValuesAreRemovedAndIncompleteEventsNotSent) {
    rt::log::Capture log;
    rt::IGaTracker* tracker = client->tracker("UA-1-1");
    tracker->set("&cd1", "");
    tracker->set("cd3", "15");
    // "cd3" and "&cd3" name the same field, so this empty value removes the "15" set just before.
    tracker->set("&cd3", "");
    tracker->send(rt::GaHitBuilder::event().setCategory("Home"));
    tracker->send(rt::GaHitBuilder::screenView());
    auto r = hits();
    // The event has a category but no action and is refused, so the one record left is the screen
    // view.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0]["hit"].contains("cd1"));
    EXPECT_FALSE(r[0]["hit"].contains("cd3"));
    EXPECT_TRUE(log.contains("an event needs a category and an action"));
    // A malformed property id yields a null tracker, which callers must check for before sending.
    EXPECT_EQ(client->tracker("G-NOTUA"), nullptr);
}

TEST_F(GoogleAnalyticsJournalTest, HitsAfterReleaseAreDropped) {
    rt::IGaTracker* tracker = client->tracker("UA-1-1");
    client->release();
    rt::log::Capture log;
    // The tracker pointer stays usable after release() because the client object still exists; the
    // hit is only logged as dropped.
    tracker->send(rt::GaHitBuilder::screenView());
    EXPECT_TRUE(log.contains("after release"));
    EXPECT_TRUE(journalRecords(dir / rt::AnalyticsJournal::FILE_NAME).empty());
}

// A collector of the test's own on the loopback interface: it answers one request and stops;
// every wait is bounded, so a client that never calls ends the server too.
class OneRequestServer {
public:
    // Binding and listening finish before the constructor returns, so a client can connect at
    // once, even if the thread has not reached accept yet. Port 0 lets the system pick a free
    // port, and getsockname() reads back which one it chose.
    OneRequestServer() {
        _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (_listen < 0 || ::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(_listen, 1) != 0)
            throw std::runtime_error("cannot listen on the loopback interface");
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        // Started last, because serve() reads the listening socket set above.
        _thread = std::thread([this] { serve(); });
    }
    ~OneRequestServer() {
        // Join before closing, so the thread never waits on a closed descriptor. After request()
        // the thread is already joined and this is skipped.
        if (_thread.joinable()) _thread.join();
        ::close(_listen);
    }
    int port() const { return _port; }
    // The request as received; "" when none came in time.
    std::string request() {
        // The join also makes reading _request correct without a lock, since its only writer has
        // finished. A second call returns the same text.
        if (_thread.joinable()) _thread.join();
        return _request;
    }

private:
    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        // Waits up to ten seconds. A timeout gives 0 and an error gives -1, and both count as not
        // readable.
        return ::poll(&p, 1, 10'000) == 1;
    }
    void serve() {
        if (!readable(_listen)) return;
        int conn = ::accept4(_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) return;
        std::string data;
        char buffer[4096];
        // A request may arrive in several pieces, so keep reading until the headers and the
        // announced body are complete, the peer closes, or a wait runs out.
        while (readable(conn)) {
            ssize_t n = ::read(conn, buffer, sizeof buffer);
            if (n <= 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
            std::size_t head = data.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            std::size_t at = data.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
            // digits. Without that header the body counts as empty.
            std::size_t length = at == std::string::npos ? 0 : std::stoul(data.substr(at + 16));
            // The 4 is the blank line that ends the headers: with head at 100 and a body of 50 the
            // request is complete at 154 bytes.
            if (data.size() >= head + 4 + length) break;
        }
        _request = data;
        // The empty body and "Connection: close" let the client finish without waiting for more.
        // The write leaves out the string's terminating zero.
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::write(conn, reply, sizeof reply - 1);
        ::close(conn);
    }
    int _listen = -1;
    int _port = 0;
    std::string _request;
    std::thread _thread;
};

TEST(GoogleAnalyticsCollector, AHitIsPostedToTheCollector) {
    TempDir dir;
    OneRequestServer server;
    std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/collect";
    rt::GoogleAnalyticsClient client(
        {.dataDirectory = dir.path(), .collectorUrl = url, .appVersion = "0.1.0"});
    // init() is not called in this test, so tracker() has to work without it.
    rt::IGaTracker* tracker = client.tracker("UA-12345678-1");
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(client.collector(), url);
    tracker->set("&cd1", "ab12");
    tracker->setScreenName("History List");
    tracker->send(rt::GaHitBuilder::screenView().setCustomDimension(4, "12"));

    // Waits for the server thread before release() is called, so the hit has its chance to go out
    // first.
    std::string request = server.request();
    client.release();
    ASSERT_FALSE(request.empty()) << "the collector heard nothing";
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(request.rfind("POST /collect HTTP/1.1\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(request.find("User-Agent: Frettle/0.1.0"), std::string::npos);
    std::string body = request.substr(request.find("\r\n\r\n") + 4);
    auto fields = formFields(body);
    // Comparing the whole map means an unexpected extra field fails as well as a missing one.
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"v", "1"},
                                                          {"tid", "UA-12345678-1"},
                                                          {"cid", client.clientId()},
                                                          {"t", "screenview"},
                                                          {"ds", "app"},
                                                          {"aip", "1"},
                                                          {"an", "Frettle"},
                                                          {"av", "0.1.0"},
                                                          {"cd1", "ab12"},
                                                          {"cd", "History List"},
                                                          {"cd4", "12"}}));
    // Sent, so not journalled.
    EXPECT_TRUE(journalRecords(dir / rt::AnalyticsJournal::FILE_NAME).empty());
}

TEST(GoogleAnalyticsCollector, AFailedSendIsLoggedAndDropped) {
    TempDir dir;
    // A port with nobody listening: the connection is refused at once.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one. Its number is kept for the
    // address, and the socket is closed without ever listening.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/collect";

    rt::log::Capture log;
    {
        rt::GoogleAnalyticsClient client({.dataDirectory = dir.path(), .collectorUrl = url});
        client.tracker("UA-1-1")->send(rt::GaHitBuilder::screenView());
        // Joins the worker: the hit in flight is tried once.
        client.release();
    }
    // Either message may appear, depending on whether the attempt fails before release() steps in.
    // Exactly one must, so the hit is neither lost silently nor reported twice.
    int failures = 0;
    for (const auto& l : log.lines())
        if (l.find("not delivered") != std::string::npos ||
            l.find("not sent before release") != std::string::npos)
            ++failures;
    EXPECT_EQ(failures, 1);
    // A hit that could not be delivered is not written to the journal instead.
    EXPECT_TRUE(journalRecords(dir / rt::AnalyticsJournal::FILE_NAME).empty());
}

}  // namespace
