/*
 * Drives a LibnotifyPresenter against a fake notification service and checks both directions: what
 * showing and closing send to the service, and which of its signals reach the caller's handlers.
 * The bus, the daemon and the session connection are made once for the suite, while each test gets
 * a fresh presenter and empty lists for its handlers to fill. The daemon's records and settings
 * therefore outlive a test, so tests look at the newest entries or count from a starting size, and
 * undo what they changed.
 */
#include "runtime/notifications/LibnotifyPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/notifications/LocalNotification.h"
#include "tests/runtime/notifications/FakeNotificationDaemon.h"

using frettle_test::FakeNotificationDaemon;
using frettle_test::PrivateSessionBus;
using rt::LibnotifyPresenter;
using rt::Presentation;

namespace {

constexpr std::int64_t REPLY_WAIT_MS = 10000;

// The id is the same for every connection to one bus and differs between buses. A failed call
// gives an empty string.
std::string busId(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!reply) return {};
    const gchar* id = nullptr;
    g_variant_get(reply, "(&s)", &id);
    // Copied before the unref, because "&s" points into the reply.
    std::string out = id;
    g_variant_unref(reply);
    return out;
}

// libnotify talks to the process's session bus. These tests give the process a session bus of
// its own with a fake notification daemon on it, and check that the process's session
// connection really is that bus before anything is shown: the real desktop is never reached.
struct LibnotifyTest : ::testing::Test {
    static inline PrivateSessionBus* bus = nullptr;
    static inline FakeNotificationDaemon* daemon = nullptr;
    static inline GDBusConnection* session = nullptr;
    static inline std::optional<std::string> oldAddress;
    // Empty while all is well. A failure in the suite's setup is kept here for SetUp to report in
    // each test.
    static inline std::string setUpProblem;

    static void SetUpTestSuite() {
        bus = new PrivateSessionBus();
        if (!bus->running()) {
            setUpProblem = "dbus-daemon could not be started";
            return;
        }
        // The old value is copied before setenv replaces it. The new one must be in place before
        // g_bus_get_sync, which finds the bus through it, and is set before the daemon's thread
        // starts, as setenv is not thread-safe.
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) oldAddress = old;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
        daemon = new FakeNotificationDaemon(bus->address());
        if (!daemon->error().empty()) {
            setUpProblem = "the fake daemon failed: " + daemon->error();
            return;
        }
        // GLib shares one session connection within the process: if something connected earlier
        // and still holds it, this returns that one, whatever the variable says now. The id
        // comparison below catches this.
        session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session) {
            setUpProblem = "no session connection";
            return;
        }
        // The bus goes away before the process does.
        g_dbus_connection_set_exit_on_close(session, FALSE);
        // A second connection, made by explicit address, is certain to be on the private bus, so
        // its id is the one to match.
        GDBusConnection* direct = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        const std::string ours = direct ? busId(direct) : std::string();
        if (direct) {
            g_dbus_connection_close_sync(direct, nullptr, nullptr);
            g_object_unref(direct);
        }
        // An empty id counts as a mismatch; otherwise two failed calls would compare equal.
        if (ours.empty() || busId(session) != ours)
            setUpProblem = "the process is already connected to another session bus";
    }
    static void TearDownTestSuite() {
        // The session connection and the daemon's own are closed before the bus is stopped. After
        // a setup that ended early some pointers are still null, which delete accepts.
        if (session) {
            g_dbus_connection_close_sync(session, nullptr, nullptr);
            g_object_unref(session);
            session = nullptr;
        }
        delete daemon;
        daemon = nullptr;
        delete bus;
        bus = nullptr;
        oldAddress ? ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress->c_str(), 1)
                   : ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    std::unique_ptr<LibnotifyPresenter> presenter;
    std::vector<std::string> activations;
    std::vector<int> closings;

    void SetUp() override {
        // Without a running bus the tests are skipped; any other setup problem fails them at the
        // assertion, before a presenter exists.
        if (bus && !bus->running()) GTEST_SKIP() << setUpProblem;
        ASSERT_EQ(setUpProblem, "");
        presenter = std::make_unique<LibnotifyPresenter>("Frettle");
    }
    // The handlers write to activations and closings, which are declared after presenter and so
    // would be destroyed before it. Resetting it here ends its use of them first.
    void TearDown() override { presenter.reset(); }

    Presentation reminder(int id) {
        Presentation p;
        p.id = id;
        p.title = "It's time to start Frettle";
        p.body = "";
        p.iconPath = "/opt/frettle/assets/icons/clock.svg";
        p.actionLabel = "Open Frettle";
        return p;
    }
    // Both lambdas hold a bare this, so they are valid only as long as the test object.
    rt::INotificationPresenter::Handlers handlers() {
        return {[this](const std::string& token) { activations.push_back(token); },
                [this](int reason) { closings.push_back(reason); }};
    }
    // The id the daemon gave the last notification.
    std::uint32_t lastDaemonId() { return daemon->notified().back().id; }
};

TEST_F(LibnotifyTest, ConnectsToTheNotificationService) {
    std::string why;
    auto server = presenter->connect(why);
    ASSERT_TRUE(server) << why;
    // The fake daemon answers with four strings in the order name, vendor, version, protocol
    // version, and each must land in its own field.
    EXPECT_EQ(server->name, "frettle-test-daemon");
    EXPECT_EQ(server->vendor, "frettle tests");
    EXPECT_EQ(server->version, "0.1");
    EXPECT_EQ(server->protocolVersion, "1.2");
    EXPECT_EQ(server->capabilities, (std::vector<std::string>{"actions", "body", "sound"}));
    // npos means that no character other than a digit or a dot was found, so the check holds for
    // any installed release.
    EXPECT_EQ(LibnotifyPresenter::libraryVersion().find_first_not_of("0123456789."),
              std::string::npos);
}

TEST_F(LibnotifyTest, ShowsTheTitleBodyIconSoundAndTheOpenAction) {
    // Earlier tests have left their records in the shared daemon. With 3 of them, this test's two
    // are at indexes 3 and 4.
    const std::size_t before = daemon->notified().size();
    Presentation withSound = reminder(1);
    withSound.soundFile = "/opt/frettle/assets/sounds/notification.ogg";
    presenter->show(withSound, handlers());
    Presentation silent = reminder(2);
    silent.silent = true;
    presenter->show(silent, handlers());

    const auto notified = daemon->notified();
    ASSERT_EQ(notified.size(), before + 2);
    const auto& n = notified[before];
    EXPECT_EQ(n.appName, "Frettle");
    EXPECT_EQ(n.summary, "It's time to start Frettle");
    EXPECT_EQ(n.body, "");
    // The presenter was given a plain path; the service must receive it as a file URI.
    EXPECT_EQ(n.appIcon, "file:///opt/frettle/assets/icons/clock.svg");
    EXPECT_EQ(n.actions, (std::vector<std::string>{"default", "Open Frettle"}));
    // The inner quotes come from the printed GVariant string.
    EXPECT_EQ(n.hints.at("sound-file"), "'/opt/frettle/assets/sounds/notification.ogg'");
    EXPECT_EQ(n.hints.count("suppress-sound"), 0u);
    EXPECT_EQ(n.hints.at("urgency"), "0x01") << "normal";
    const auto& s = notified[before + 1];
    EXPECT_EQ(s.hints.at("suppress-sound"), "true");
    EXPECT_EQ(s.hints.count("sound-file"), 0u);
    // Both notifications are still open, so their handlers can still be called.
    EXPECT_TRUE(presenter->awaitingReplies());
}

TEST_F(LibnotifyTest, AClickComesBackWithItsActivationTokenAndAClosingWithItsReason) {
    presenter->show(reminder(1), handlers());
    const std::uint32_t id = lastDaemonId();
    daemon->invokeAction(id, "default", "token-42");
    presenter->waitForReplies(REPLY_WAIT_MS);
    EXPECT_EQ(activations, (std::vector<std::string>{"token-42"}));
    // A click alone does not count as a closing; that arrives as a signal of its own, sent next.
    EXPECT_TRUE(closings.empty());

    daemon->closed(id, 2);
    presenter->waitForReplies(REPLY_WAIT_MS);
    EXPECT_EQ(closings, (std::vector<int>{2}));
    EXPECT_FALSE(presenter->awaitingReplies());
}

TEST_F(LibnotifyTest, OtherActionsAndOtherNotificationsAreNotClicks) {
    presenter->show(reminder(1), handlers());
    const std::uint32_t id = lastDaemonId();
    // The first signal has the right key but an id not given out yet, the second the right id but
    // another key. Both are sent before the closing, so they have been delivered once it is heard.
    daemon->invokeAction(id + 1000, "default");
    daemon->invokeAction(id, "snooze");
    daemon->closed(id, 1);  // something to wait for
    presenter->waitForReplies(REPLY_WAIT_MS);
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(closings, (std::vector<int>{1}));
}

TEST_F(LibnotifyTest, ShowingTheSameIdAgainReplacesTheNotificationOnTheScreen) {
    presenter->show(reminder(1), handlers());
    const std::uint32_t first = lastDaemonId();
    presenter->show(reminder(1), handlers());
    const auto notified = daemon->notified();
    // The first show sends replacesId 0 and gets a new id, say 7. The second must send 7, which
    // the daemon answers with 7; another 0 would have given 8.
    EXPECT_EQ(notified.back().replacesId, first);
    EXPECT_EQ(notified.back().id, first);
}

TEST_F(LibnotifyTest, ClosingTakesItOffTheScreenAndItsRepliesAreNoLongerHeard) {
    presenter->show(reminder(1), handlers());
    const std::uint32_t id = lastDaemonId();
    // The presenter is called with the caller's id, 1, while the request must carry the id the
    // daemon gave.
    presenter->close(1);
    const auto requests = daemon->closeRequests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back(), id);
    EXPECT_FALSE(presenter->awaitingReplies());
    // The daemon's "closed" for it, and a late click, reach nobody. A second notification's
    // closing, sent after them, shows when they have all been delivered.
    daemon->invokeAction(id, "default");
    presenter->show(reminder(2), handlers());
    daemon->closed(lastDaemonId(), 1);
    presenter->waitForReplies(REPLY_WAIT_MS);
    EXPECT_TRUE(activations.empty());
    // The daemon confirmed the first closing with reason 3, so a 3 in this list would mean the
    // closed notification was still being heard.
    EXPECT_EQ(closings, (std::vector<int>{1})) << "only the second one's";
    presenter->close(77);  // unknown: ignored
}

TEST_F(LibnotifyTest, ARefusedNotificationIsAnErrorWithTheServicesReason) {
    daemon->refuseNotifications(true);
    try {
        presenter->show(reminder(1), handlers());
        // Reached only if show returned without throwing.
        ADD_FAILURE() << "the refusal was not reported";
    } catch (const rt::NotificationError& e) {
        EXPECT_NE(std::string(e.what()).find("too many similar notifications"), std::string::npos)
            << e.what();
    }
    // The daemon is shared, so a flag left set would refuse the notifications of later tests too.
    daemon->refuseNotifications(false);
    EXPECT_FALSE(presenter->awaitingReplies());
    EXPECT_NO_THROW(presenter->show(reminder(1), handlers())) << "the same id works afterwards";
}

TEST_F(LibnotifyTest, WithoutAServiceConnectingSaysSo) {
    // The daemon stays connected but gives up its name, and the private bus has no service file
    // from which to start another owner.
    ASSERT_TRUE(daemon->ownName(false));
    std::string why;
    EXPECT_FALSE(presenter->connect(why));
    EXPECT_EQ(why, "no notification service answers on the session bus");
    EXPECT_THROW(presenter->show(reminder(1), handlers()), rt::NotificationError);
    // Needed for the check below and for any test that runs later on the same daemon.
    ASSERT_TRUE(daemon->ownName(true));
    EXPECT_TRUE(presenter->connect(why)) << "found again once it is back";
}

}  // namespace
