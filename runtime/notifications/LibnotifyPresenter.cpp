/*
 * Shows desktop notifications through libnotify, opened on first use, and turns the service's
 * callbacks into handler calls made from pump(). show() keeps one heap entry per app id and hands
 * its address to the C callbacks, which run while GLib's main context is iterated and do no more
 * than queue a reply. pump() then matches each reply to its entry by id and serial before it calls
 * a handler, so a handler may itself show or close notifications. connect() and show() both
 * initialise the library first, and entries are dropped through forget().
 */
#include "runtime/notifications/LibnotifyPresenter.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <climits>

#include "runtime/notifications/LocalNotification.h"
#include "runtime/util/Log.h"
#include "runtime/util/SharedLibrary.h"

namespace rt {

namespace {

// The action that freedesktop services invoke when the notification itself is clicked.
constexpr const char* DEFAULT_ACTION = "default";
// Replies queued on the main context are few; the bound only keeps pump() from spinning.
constexpr int MAX_ITERATIONS_PER_PUMP = 256;

// libnotify is opened when the notification service is first asked for, not at start.
#define FRETTLE_LIBNOTIFY_FUNCTIONS(F)   \
    F(notify_init)                       \
    F(notify_uninit)                     \
    F(notify_is_initted)                 \
    F(notify_get_server_info)            \
    F(notify_get_server_caps)            \
    F(notify_notification_new)           \
    F(notify_notification_update)        \
    F(notify_notification_clear_actions) \
    F(notify_notification_clear_hints)   \
    F(notify_notification_set_hint)      \
    F(notify_notification_set_urgency)   \
    F(notify_notification_add_action)    \
    F(notify_notification_show)          \
    F(notify_notification_close)         \
    F(notify_notification_get_closed_reason)
FRETTLE_SHARED_LIBRARY_API(LibnotifyPresenterRequired, FRETTLE_LIBNOTIFY_FUNCTIONS);

struct LibnotifyPresenterApi : LibnotifyPresenterRequired {
    // Older libnotify has no activation tokens; the window is then raised without one.
    decltype(&::notify_notification_get_activation_token) notify_notification_get_activation_token =
        nullptr;
};
// Null until loadLibnotify() succeeds. Code that has an entry in _shown may use it unchecked,
// because show() initialises before it adds one.
const LibnotifyPresenterApi* g_libnotify = nullptr;

// Nullptr with the reason when libnotify is missing; opened once.
const LibnotifyPresenterApi* loadLibnotify(std::string& why) {
    // The newer function is bound first with a failure text of its own, which is dropped, so its
    // absence leaves a null pointer and does not fail the load. The result rests on the required
    // functions alone.
    auto bindAll = [](const SharedLibrary& lib, LibnotifyPresenterApi& n, std::string& failure) {
        std::string optional;
        lib.bind(n.notify_notification_get_activation_token,
                 "notify_notification_get_activation_token", optional);
        return n.bindAll(lib, failure);
    };
    g_libnotify = SharedLibrary::openOnce<LibnotifyPresenterApi>({"libnotify.so.4"}, bindAll, why);
    return g_libnotify;
}

std::string fileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) return path;
    std::string out = uri;
    g_free(uri);
    return out;
}

// Copies a string that GLib allocated for the caller and frees it; null becomes "".
std::string take(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

}  // namespace

// What the C callbacks receive as user data. It sits behind a unique_ptr so its address stays the
// same while the map changes and when the id is shown again.
struct LibnotifyPresenter::Shown {
    LibnotifyPresenter* owner = nullptr;
    int id = 0;
    std::uint64_t serial = 0;
    NotifyNotification* notification = nullptr;
    gulong closedHandler = 0;
    Handlers handlers;
};

LibnotifyPresenter::LibnotifyPresenter(std::string appName) : _appName(std::move(appName)) {}

LibnotifyPresenter::~LibnotifyPresenter() {
    while (!_shown.empty()) forget(_shown.begin()->first);
    // Comes after the entries are gone, since forget() still calls into the library. The flag is
    // set when this object's own notify_init succeeded.
    if (_initialised) g_libnotify->notify_uninit();
}

std::string LibnotifyPresenter::libraryVersion() {
    return std::to_string(NOTIFY_VERSION_MAJOR) + "." + std::to_string(NOTIFY_VERSION_MINOR) + "." +
           std::to_string(NOTIFY_VERSION_MICRO);
}

// Can be called repeatedly: later calls find the library opened and set up and return true. On
// failure whyNot holds text fit for the user or the log.
bool LibnotifyPresenter::initialise(std::string& whyNot) {
    if (!loadLibnotify(whyNot)) {
        whyNot = "libnotify is not installed (" + whyNot + ")";
        log::warn("notifications: {}", whyNot);
        return false;
    }
    // Someone else in the process set libnotify up; it stays theirs to take down.
    if (_initialised || g_libnotify->notify_is_initted()) return true;
    if (!g_libnotify->notify_init(_appName.c_str())) {
        whyNot = "libnotify could not be initialised";
        return false;
    }
    _initialised = true;
    return true;
}

std::optional<NotificationServer> LibnotifyPresenter::connect(std::string& whyNot) {
    if (!initialise(whyNot)) return std::nullopt;
    char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocol = nullptr;
    if (!g_libnotify->notify_get_server_info(&name, &vendor, &version, &protocol)) {
        whyNot = "no notification service answers on the session bus";
        return std::nullopt;
    }
    // Each string the call filled in belongs to the caller, and take() frees it while copying.
    NotificationServer server{take(name), take(vendor), take(version), take(protocol), {}};
    GList* caps = g_libnotify->notify_get_server_caps();
    for (GList* c = caps; c; c = c->next)
        server.capabilities.emplace_back(static_cast<const char*>(c->data));
    // The list and its strings are the caller's too; they can go now that the capabilities are
    // copied.
    g_list_free_full(caps, g_free);
    return server;
}

void LibnotifyPresenter::show(const Presentation& p, Handlers handlers) {
    std::string why;
    if (!initialise(why)) throw NotificationError(why);
    // Counts showings, not ids, across all presenters in the process, so no two showings share a
    // serial.
    static std::uint64_t serials = 0;
    const std::string icon = p.iconPath.empty() ? std::string() : fileUri(p.iconPath);
    // Points into icon, which therefore has to live until the calls below have been made.
    const char* iconArg = icon.empty() ? nullptr : icon.c_str();
    // Creates an empty entry for a new id. The reference stays valid while other ids come and go,
    // but not past forget(p.id).
    std::unique_ptr<Shown>& slot = _shown[p.id];
    if (!slot) {
        slot = std::make_unique<Shown>();
        slot->owner = this;
        slot->id = p.id;
        slot->notification =
            g_libnotify->notify_notification_new(p.title.c_str(), p.body.c_str(), iconArg);
        slot->closedHandler = g_signal_connect(
            slot->notification, "closed", G_CALLBACK(&LibnotifyPresenter::onClosed), slot.get());
    } else {
        // Shown again under the same service id, so it replaces the earlier one on the screen.
        g_libnotify->notify_notification_update(slot->notification, p.title.c_str(), p.body.c_str(),
                                                iconArg);
        // The default action is added again below with the current label, so the one from the
        // earlier showing goes first.
        g_libnotify->notify_notification_clear_actions(slot->notification);
    }
    // Marks replies still queued for the earlier showing as stale. If id 1 was shown as serial 1
    // and now becomes serial 2, a waiting reply with serial 1 no longer matches in pump().
    slot->serial = ++serials;
    slot->handlers = std::move(handlers);
    NotifyNotification* n = slot->notification;
    // Hints stay on a notification object between showings. Without this, a silent or custom-sound
    // showing would pass its hints on to the next one under the same id.
    g_libnotify->notify_notification_clear_hints(n);
    // The installed desktop entry: the shell shows the app's name and icon and groups by it.
    g_libnotify->notify_notification_set_hint(n, "desktop-entry",
                                              g_variant_new_string(FRETTLE_APP_ID));
    if (!p.soundFile.empty())
        g_libnotify->notify_notification_set_hint(n, "sound-file",
                                                  g_variant_new_string(p.soundFile.c_str()));
    if (p.silent)
        g_libnotify->notify_notification_set_hint(n, "suppress-sound", g_variant_new_boolean(TRUE));
    g_libnotify->notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
    g_libnotify->notify_notification_add_action(
        n, DEFAULT_ACTION, p.actionLabel.c_str(),
        NOTIFY_ACTION_CALLBACK(&LibnotifyPresenter::onAction), slot.get(), nullptr);
    GError* error = nullptr;
    if (!g_libnotify->notify_notification_show(n, &error)) {
        std::string message = error && error->message ? error->message : "no reason given";
        g_clear_error(&error);
        // Drops the entry even when this was an update, so no handler stays registered for a
        // showing that failed. The slot reference and n are dead from here on, which is why the
        // message was copied before.
        forget(p.id);
        throw NotificationError("the notification service did not take the notification: " +
                                message);
    }
}

// The entry goes even if the service refuses the call, and the closed handler is not run for a
// notification closed this way: forget() disconnects the signal, and pump() skips a reply already
// queued.
void LibnotifyPresenter::close(int id) {
    auto it = _shown.find(id);
    if (it == _shown.end()) return;
    GError* error = nullptr;
    if (!g_libnotify->notify_notification_close(it->second->notification, &error)) {
        log::debug("notifications: closing {} failed: {}", id,
                   error && error->message ? error->message : "no reason given");
        g_clear_error(&error);
    }
    forget(id);
}

// Ends the tracking of a notification without taking it off the screen. The signal and the actions
// both hold the address of the entry, so they are detached before the entry is freed on return.
void LibnotifyPresenter::forget(int id) {
    auto it = _shown.find(id);
    if (it == _shown.end()) return;
    // Taken out of the map first, so the map no longer lists the id while the library is called.
    std::unique_ptr<Shown> shown = std::move(it->second);
    _shown.erase(it);
    if (!shown || !shown->notification) return;
    g_signal_handler_disconnect(shown->notification, shown->closedHandler);
    g_libnotify->notify_notification_clear_actions(shown->notification);
    // Gives back the reference that notify_notification_new returned.
    g_object_unref(shown->notification);
}

// Runs inside a main-context iteration. The token is read and copied here, because it belongs to
// the click being handled.
void LibnotifyPresenter::onAction(NotifyNotification* n, char* action, void* data) {
    auto* shown = static_cast<Shown*>(data);
    if (!action || std::string(action) != DEFAULT_ACTION) return;
    const char* token = g_libnotify->notify_notification_get_activation_token
                            ? g_libnotify->notify_notification_get_activation_token(n)
                            : nullptr;
    shown->owner->_replies.push_back(Reply{shown->id, shown->serial, true, token ? token : "", 0});
}

// Reads the reason code at once, while the notification object is at hand; the entry may be gone
// by the time pump() handles the reply.
void LibnotifyPresenter::onClosed(NotifyNotification* n, void* data) {
    auto* shown = static_cast<Shown*>(data);
    shown->owner->_replies.push_back(Reply{shown->id, shown->serial, false, "",
                                           g_libnotify->notify_notification_get_closed_reason(n)});
}

void LibnotifyPresenter::pump() {
    for (int i = 0; i < MAX_ITERATIONS_PER_PUMP && g_main_context_iteration(nullptr, FALSE); ++i) {}
    std::vector<Reply> replies;
    // Handlers can lead to new replies being queued, so the loop walks a private list and leaves
    // those for the next pump.
    replies.swap(_replies);
    for (const Reply& r : replies) {
        auto it = _shown.find(r.id);
        // A reply about a notification since closed or replaced by a newer one.
        if (it == _shown.end() || !it->second || it->second->serial != r.serial) continue;
        Handlers handlers = it->second->handlers;  // a handler may show or close
        if (r.activated) {
            // A click leaves the entry in place; it goes when the closed reply arrives or the app
            // calls close().
            if (handlers.activated) handlers.activated(r.token);
        } else {
            // Before the handler, so that a handler showing the same id again gets a new entry
            // that is not erased afterwards.
            forget(r.id);
            if (handlers.closed) handlers.closed(r.reason);
        }
    }
}

void LibnotifyPresenter::waitForReplies(std::int64_t timeoutMs) {
    bool timedOut = false;
    // A negative time becomes 0 and a very long one is capped at INT_MAX milliseconds, which fits
    // GLib's unsigned interval.
    const auto ms = static_cast<guint>(std::clamp<std::int64_t>(timeoutMs, 0, INT_MAX));
    guint source = g_timeout_add(
        ms,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &timedOut);
    while (_replies.empty() && !timedOut) g_main_context_iteration(nullptr, TRUE);
    // The source holds the address of a local, so it must not outlive this call. If it fired, it
    // has removed itself already.
    if (!timedOut) g_source_remove(source);
    pump();
}

}  // namespace rt
