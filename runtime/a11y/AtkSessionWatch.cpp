/*
 * Opens a connection of its own to the session bus, reads two accessibility switches over it and
 * listens for them turning on. A GDBus filter picks the matching signal out of the traffic and
 * calls the function held in a heap-allocated listener. The listener's mutex orders that call
 * against stopWatching(), and GDBus frees the listener once the filter is gone. connect(), watch()
 * and ask() all wait for the bus before they return.
 */
#include "runtime/a11y/AtkSessionWatch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <utility>

#include "runtime/util/Log.h"

namespace rt {

namespace {

constexpr const char* ATK_WATCH_BUS_NAME = "org.a11y.Bus";
constexpr const char* ATK_WATCH_BUS_PATH = "/org/a11y/bus";
constexpr const char* ATK_WATCH_STATUS_INTERFACE = "org.a11y.Status";
constexpr const char* ATK_WATCH_PROPERTIES_INTERFACE = "org.freedesktop.DBus.Properties";

std::string atkSessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    // GLib's own default; without it, GDBus would try to launch a bus of its own.
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        // With XDG_RUNTIME_DIR set to /tmp/x, the candidate is /tmp/x/bus, and it counts only if
        // it exists and is a socket.
        std::string path = std::string(dir) + "/bus";
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + path;
    }
    return {};
}

// The two switches in a property dictionary, where it has them.
struct AtkStatusSwitches {
    bool enabled = false, reader = false;
    bool on() const { return enabled || reader; }
    std::string describe() const {
        return std::string("org.a11y.Status IsEnabled=") + (enabled ? "true" : "false") +
               " ScreenReaderEnabled=" + (reader ? "true" : "false");
    }
};

AtkStatusSwitches atkStatusSwitches(GVariant* properties) {
    gboolean enabled = FALSE, reader = FALSE;
    // g_variant_lookup leaves its output alone when the key is missing or has another type, so
    // FALSE stands. A change signal that carries one switch therefore reads the other as off.
    g_variant_lookup(properties, "IsEnabled", "b", &enabled);
    g_variant_lookup(properties, "ScreenReaderEnabled", "b", &reader);
    return {enabled != FALSE, reader != FALSE};
}

}  // namespace

std::unique_ptr<AtkSessionWatch> AtkSessionWatch::connect(std::string* why) {
    std::string address = atkSessionBusAddress();
    if (address.empty()) {
        if (why) *why = "no session bus";
        return nullptr;
    }
    GError* error = nullptr;
    // A private connection, not GLib's shared one, so the destructor can close it without cutting
    // off other users in the process.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
        if (why) *why = std::string("session bus unreachable: ") + error->message;
        g_error_free(error);
        return nullptr;
    }
    return std::unique_ptr<AtkSessionWatch>(new AtkSessionWatch(bus));
}

// Shared with GDBus's thread, which may still be inside the filter while it is removed.
struct AtkSessionWatch::Listener {
    std::mutex mutex;
    std::function<void(const std::string&)> turnedOn;
};

namespace {

constexpr const char* ATK_WATCH_MATCH_RULE =
    "type='signal',sender='org.a11y.Bus',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged',path='/org/a11y/bus',arg0='org.a11y.Status'";

GDBusMessage* atkWatchFilter(GDBusConnection*, GDBusMessage* message, gboolean incoming,
                             gpointer data) {
    // The filter sees traffic in both directions and returns the message on every path, so it
    // observes without swallowing anything.
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL ||
        g_strcmp0(g_dbus_message_get_path(message), ATK_WATCH_BUS_PATH) != 0 ||
        g_strcmp0(g_dbus_message_get_interface(message), ATK_WATCH_PROPERTIES_INTERFACE) != 0 ||
        g_strcmp0(g_dbus_message_get_member(message), "PropertiesChanged") != 0)
        return message;
    GVariant* body = g_dbus_message_get_body(message);
    // The type is checked first because g_variant_get needs a body that matches its format string.
    if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sa{sv}as)"))) return message;
    const gchar* interface = nullptr;
    GVariant* changed = nullptr;
    // "&s" borrows the string from the body, "@a{sv}" hands over a reference that must be
    // released, and the null skips the third member.
    g_variant_get(body, "(&s@a{sv}@as)", &interface, &changed, nullptr);
    AtkStatusSwitches switches = atkStatusSwitches(changed);
    g_variant_unref(changed);
    if (g_strcmp0(interface, ATK_WATCH_STATUS_INTERFACE) != 0) return message;
    log::debug("AtkSessionWatch: the session's accessibility changed: {}", switches.describe());
    auto* listener = static_cast<AtkSessionWatch::Listener*>(data);
    // The callback runs with this mutex held, so it must not call stopWatching() itself: that
    // takes the same non-recursive mutex and would deadlock.
    std::lock_guard lock(listener->mutex);
    if (switches.on() && listener->turnedOn) listener->turnedOn(switches.describe() + " (changed)");
    return message;
}

void atkWatchFreeListener(gpointer data) { delete static_cast<AtkSessionWatch::Listener*>(data); }

bool atkWatchAddMatch(GDBusConnection* bus) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
        g_variant_new("(s)", ATK_WATCH_MATCH_RULE), nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
        &error);
    if (!reply) {
        log::debug("AtkSessionWatch: the status cannot be watched: {}", error->message);
        g_error_free(error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

}  // namespace

AtkSessionWatch::~AtkSessionWatch() {
    // The filter has to go while the connection it is attached to is still open and referenced.
    stopWatching();
    g_dbus_connection_close_sync(_bus, nullptr, nullptr);
    g_object_unref(_bus);
}

void AtkSessionWatch::watch(std::function<void(const std::string&)> turnedOn) {
    stopWatching();
    // The filter owns the listener through its free function; _listener is only borrowed, to clear
    // the callback later.
    _listener = new Listener{{}, std::move(turnedOn)};
    // Added before the match rule, so the first signal the bus sends already finds the filter in
    // place.
    _filter = g_dbus_connection_add_filter(_bus, atkWatchFilter, _listener, atkWatchFreeListener);
    // The bus sends the status's signal only to connections that asked for it.
    if (!atkWatchAddMatch(_bus)) stopWatching();
}

void AtkSessionWatch::stopWatching() {
    if (!_filter) return;
    {
        // Taking the mutex waits out a callback in progress, and a filter run after it finds no
        // function to call. This comes before the removal because GDBus may free the listener from
        // then on, so the pointer is dropped and not used again.
        std::lock_guard lock(_listener->mutex);
        _listener->turnedOn = nullptr;
    }
    g_dbus_connection_remove_filter(_bus, _filter);
    _filter = 0;
    _listener = nullptr;
}

bool AtkSessionWatch::ask(std::string* how) {
    GError* error = nullptr;
    // Not started for the question: a session without the accessibility bus has no reader.
    GVariant* reply = g_dbus_connection_call_sync(
        _bus, ATK_WATCH_BUS_NAME, ATK_WATCH_BUS_PATH, ATK_WATCH_PROPERTIES_INTERFACE, "GetAll",
        g_variant_new("(s)", ATK_WATCH_STATUS_INTERFACE), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000, nullptr, &error);
    if (!reply) {
        if (how) *how = std::string("no accessibility bus: ") + error->message;
        g_error_free(error);
        return false;
    }
    // The reply type passed to the call makes GDBus report any other shape as an error, so child 0
    // is the property dictionary here.
    GVariant* properties = g_variant_get_child_value(reply, 0);
    AtkStatusSwitches switches = atkStatusSwitches(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);
    if (how) *how = switches.describe();
    return switches.on();
}

}  // namespace rt
