/*
 * Gives the notification tests a D-Bus world of their own: one class starts and stops a bus
 * process, the other connects to that bus and answers as the notification service. A test makes
 * the bus first, checks that it is running and hands its address to the fake daemon. Calls arrive
 * on the daemon's own thread and are recorded under a mutex; the test's thread reads copies of the
 * records and sends signals over the same connection. The daemon's constructor blocks until the
 * service is up or its setup has failed, so error() comes before any other use.
 */
#pragma once

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

// POSIX leaves this declaration to the program. The bus process is started with this environment.
extern char** environ;

namespace frettle_test {

// A D-Bus session bus of our own: a dbus-daemon on a socket in /tmp with no service files, so
// nothing on it can start a real notification service.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        // The listen entry names only a directory, so dbus-daemon picks the socket's name itself
        // and the address is known only once the process prints it.
        const std::string config = _dir / "bus.conf";
        writeFile(
            config,
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=" +
                _dir.path() +
                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");
        int out[2];
        // Both ends are close-on-exec, so the child keeps just the copy that dup2 puts on its
        // standard output.
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
        const std::string configArg = "--config-file=" + config;
        // --nofork keeps the bus in the very process whose pid is stored, so the destructor can
        // signal and reap it. --print-address=1 sends the address to descriptor 1, the pipe.
        const char* argv[] = {"dbus-daemon", configArg.c_str(),   "--nofork",
                              "--nopidfile", "--print-address=1", nullptr};
        int rc = ::posix_spawnp(&_pid, argv[0], &files, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        ::close(out[1]);
        // A failed spawn does not throw: pid 0 and an empty address make running() false, and the
        // destructor has nothing to reap.
        if (rc != 0) {
            ::close(out[0]);
            _pid = 0;
            return;
        }
        // The parent's write end is already closed, so a child that exits without printing gives
        // end of file here and the loop ends instead of blocking.
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') _address += c;
        ::close(out[0]);
    }
    ~PrivateSessionBus() {
        // Waiting after the signal leaves no zombie, and the bus has gone by the time _dir is
        // destroyed, which happens after this body.
        if (_pid > 0) {
            ::kill(_pid, SIGTERM);
            int status = 0;
            ::waitpid(_pid, &status, 0);
        }
    }
    // A copy would signal and reap the same pid a second time.
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Both parts count: the spawn can succeed and the process still exit before it prints an
    // address, which leaves a pid to reap but no bus to use.
    bool running() const { return _pid > 0 && !_address.empty(); }
    const std::string& address() const { return _address; }

private:
    TempDir _dir;
    pid_t _pid = 0;
    std::string _address;
};

// An org.freedesktop.Notifications service on its own thread and main context, recording every
// notification it is given and sending the replies a test asks for.
class FakeNotificationDaemon {
public:
    // One accepted Notify call with the id it was answered with. A replacesId of 0 asks for a new
    // notification.
    struct Notified {
        std::string appName;
        std::uint32_t replacesId = 0;
        std::string appIcon;
        std::string summary;
        std::string body;
        std::vector<std::string> actions;          // key, label, key, label ...
        std::map<std::string, std::string> hints;  // printed GVariant values
        std::uint32_t id = 0;
    };

    explicit FakeNotificationDaemon(const std::string& address) : _address(address) {
        _thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> lock(_mutex);
        // The predicate is checked under the mutex, so a report that run() makes before this wait
        // starts is not missed.
        _changed.wait(lock, [this] { return _ready || !_error.empty(); });
    }
    ~FakeNotificationDaemon() {
        // _loop is null when setup failed, and run() then ends by itself. Otherwise the quit makes
        // g_main_loop_run return, and join waits until run() has cleaned up.
        if (_loop) g_main_loop_quit(_loop);
        _thread.join();
    }
    FakeNotificationDaemon(const FakeNotificationDaemon&) = delete;
    FakeNotificationDaemon& operator=(const FakeNotificationDaemon&) = delete;

    // Read without the lock: _error is written only by fail(), which runs before the constructor's
    // wait can end.
    const std::string& error() const { return _error; }
    // Hands out a copy, since the daemon's thread may append while the caller looks through it.
    std::vector<Notified> notified() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _notified;
    }
    std::vector<std::uint32_t> closeRequests() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _closeRequests;
    }
    // The user clicks / the notification goes (reason 2: dismissed).
    void invokeAction(std::uint32_t id, const std::string& key, const std::string& token = {}) {
        // The token goes first, so a listener already has it when the action arrives; D-Bus keeps
        // the order of one sender's messages. With an empty token only the action is sent.
        if (!token.empty()) emit("ActivationToken", g_variant_new("(us)", id, token.c_str()));
        emit("ActionInvoked", g_variant_new("(us)", id, key.c_str()));
    }
    // The id is not checked against the records, here or in invokeAction, so a test can send
    // signals for a notification that was never shown.
    void closed(std::uint32_t id, std::uint32_t reason) {
        emit("NotificationClosed", g_variant_new("(uu)", id, reason));
    }
    // Notify answers with an error while set.
    void refuseNotifications(bool refuse) {
        // Notify reads the flag before anything else; a refused call is neither recorded nor given
        // an id.
        std::lock_guard<std::mutex> lock(_mutex);
        _refuse = refuse;
    }
    // Gives up (or takes back) the service's name, as a daemon that quits and starts again.
    bool ownName(bool own) {
        // Only the name changes hands; the connection and the registered object stay. The result
        // tells whether the bus answered the call, and the code inside the reply is not read.
        GVariant* reply = g_dbus_connection_call_sync(
            _connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            own ? "RequestName" : "ReleaseName",
            own ? g_variant_new("(su)", NAME, 4u) : g_variant_new("(s)", NAME),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply) g_variant_unref(reply);
        return reply != nullptr;
    }

private:
    static constexpr const char* NAME = "org.freedesktop.Notifications";
    // GDBus checks calls against this description before onCall sees them, so the types must agree
    // with the format strings there: Notify's inputs spell susssasa{sv}i. A method missing here
    // never reaches onCall.
    static constexpr const char* XML =
        "<node><interface name='org.freedesktop.Notifications'>"
        "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/>"
        "<arg type='i' direction='in'/><arg type='u' direction='out'/></method>"
        "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
        "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
        "<method name='GetServerInformation'><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/><arg type='s' direction='out'/>"
        "<arg type='s' direction='out'/></method>"
        "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
        "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
        "<signal name='ActivationToken'><arg type='u'/><arg type='s'/></signal>"
        "</interface></node>";

    // The text must not be empty: the constructor takes an empty _error for "not failed yet" and
    // would go on waiting.
    void fail(const std::string& why) {
        std::lock_guard<std::mutex> lock(_mutex);
        _error = why;
        _changed.notify_all();
    }

    // The thread's body. Each setup step runs only if the one before it worked, so the first
    // failure leaves owned null and its message in error.
    void run() {
        GMainContext* context = g_main_context_new();
        // GDBus delivers an object's calls to the context that is thread-default when the object
        // is registered, so this has to come before the registration for onCall to run on this
        // thread.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // A connection of its own, not GLib's shared session connection, so closing it at the end
        // cuts off no other user.
        _connection = g_dbus_connection_new_for_address_sync(
            _address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = _connection ? g_dbus_node_info_new_for_xml(XML, &error) : nullptr;
        guint object = 0;
        if (node) {
            static const GDBusInterfaceVTable vtable = {
                &FakeNotificationDaemon::onCall, nullptr, nullptr, {}};
            object = g_dbus_connection_register_object(
                _connection, "/org/freedesktop/Notifications", node->interfaces[0], &vtable, this,
                nullptr, &error);
        }
        GVariant* owned = nullptr;
        if (object) {
            // The name is requested after the object is registered, so a client that finds the
            // name also finds an object that answers.
            owned = g_dbus_connection_call_sync(
                _connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        }
        if (!owned) {
            fail(error ? error->message : "cannot set the fake daemon up");
            g_clear_error(&error);
        } else {
            g_variant_unref(owned);
            _loop = g_main_loop_new(context, FALSE);
            // Ready once the loop runs, so that a quit can never come before it.
            GSource* ready = g_idle_source_new();
            // g_main_loop_run marks the loop as running when it starts, so an earlier quit would
            // be lost and the destructor's join would hang. This callback is what lets the
            // constructor return.
            g_source_set_callback(
                ready,
                [](gpointer data) -> gboolean {
                    auto* self = static_cast<FakeNotificationDaemon*>(data);
                    std::lock_guard<std::mutex> lock(self->_mutex);
                    self->_ready = true;
                    self->_changed.notify_all();
                    return G_SOURCE_REMOVE;
                },
                this, nullptr);
            g_source_attach(ready, context);
            g_source_unref(ready);
            g_main_loop_run(_loop);
            g_main_loop_unref(_loop);
        }
        // Reached after a quit and after a failed setup alike, hence the checks. Closing the
        // connection also makes the bus drop the service's name.
        if (object) g_dbus_connection_unregister_object(_connection, object);
        if (node) g_dbus_node_info_unref(node);
        if (_connection) {
            g_dbus_connection_close_sync(_connection, nullptr, nullptr);
            g_object_unref(_connection);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    // Used from the test's thread and from onCall. The null destination broadcasts the signal,
    // args is consumed if floating, and the flush returns once the message has been written out,
    // not once a listener has handled it.
    void emit(const char* signal, GVariant* args) {
        g_dbus_connection_emit_signal(_connection, nullptr, "/org/freedesktop/Notifications",
                                      "org.freedesktop.Notifications", signal, args, nullptr);
        g_dbus_connection_flush_sync(_connection, nullptr, nullptr);
    }

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* method, GVariant* params, GDBusMethodInvocation* invocation,
                       gpointer data) {
        auto* self = static_cast<FakeNotificationDaemon*>(data);
        const std::string m = method;
        if (m == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation,
                g_variant_new("(ssss)", "frettle-test-daemon", "frettle tests", "0.1", "1.2"));
        } else if (m == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", "sound", nullptr};
            // "^as" copies the strings, so the local array need not outlive the call.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(^as)", const_cast<gchar**>(caps)));
        } else if (m == "CloseNotification") {
            std::uint32_t id = 0;
            g_variant_get(params, "(u)", &id);
            {
                std::lock_guard<std::mutex> lock(self->_mutex);
                self->_closeRequests.push_back(id);
            }
            g_dbus_method_invocation_return_value(invocation, nullptr);
            // Follows the reply, with the lock already released. Any id is confirmed this way,
            // even one that was never given out.
            self->emit("NotificationClosed", g_variant_new("(uu)", id, 3u));
        } else if (m == "Notify") {
            bool refuse = false;
            {
                std::lock_guard<std::mutex> lock(self->_mutex);
                refuse = self->_refuse;
            }
            if (refuse) {
                g_dbus_method_invocation_return_dbus_error(
                    invocation, "org.freedesktop.Notifications.Error.ExcessNotificationGeneration",
                    "Created too many similar notifications in quick succession");
                return;
            }
            Notified n;
            const gchar *app, *icon, *summary, *body;
            GVariantIter *actions, *hints;
            gint32 timeout;
            // The "&s" strings point into params and are copied below; the two iterators are
            // allocated and must be freed. The timeout is read because the format needs it, but is
            // not recorded.
            g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &n.replacesId, &icon, &summary,
                          &body, &actions, &hints, &timeout);
            n.appName = app;
            n.appIcon = icon;
            n.summary = summary;
            n.body = body;
            const gchar* action;
            while (g_variant_iter_next(actions, "&s", &action)) n.actions.emplace_back(action);
            const gchar* key;
            GVariant* value;
            while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
                // Printing without type annotations turns values of any type into comparable text:
                // a string keeps its quotes, as in 'a.ogg', a byte gives 0x01 and a boolean true.
                gchar* printed = g_variant_print(value, FALSE);
                n.hints[key] = printed;
                g_free(printed);
                g_variant_unref(value);
            }
            g_variant_iter_free(actions);
            g_variant_iter_free(hints);
            {
                // Recorded before the reply goes out, so a client that has its answer can rely on
                // notified() holding the entry.
                std::lock_guard<std::mutex> lock(self->_mutex);
                // New ids count up from 1, leaving 0 to mean "replaces nothing". Two new
                // notifications get 1 and 2; one that replaces 1 is answered with 1 again, and the
                // next new one gets 3.
                n.id = n.replacesId ? n.replacesId : ++self->_lastId;
                self->_notified.push_back(n);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", n.id));
        } else {
            // GDBus already turns away methods the XML does not list, so this answers one that was
            // listed there without a branch here.
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
    }

    std::string _address;
    std::thread _thread;
    // Held for every write to _ready, _error, _notified, _closeRequests, _lastId and _refuse.
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _ready = false;
    std::string _error;
    // This and _loop are set by run() before _ready, so the constructor's wait on the mutex makes
    // them visible to the test's thread.
    GDBusConnection* _connection = nullptr;
    GMainLoop* _loop = nullptr;
    std::vector<Notified> _notified;
    std::vector<std::uint32_t> _closeRequests;
    std::uint32_t _lastId = 0;
    bool _refuse = false;
};

}  // namespace frettle_test
