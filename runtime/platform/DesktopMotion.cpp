/*
 * Reads the desktop's animation switch through GSettings, once or as a lasting watch. Both ways
 * first look up the schema and its key, then pick a backend, then read the boolean and invert it.
 * A watch keeps the last value it read, and both GLib's change signal and recheck() pass through
 * update(), which calls the listener when the value differs. release() ends this by clearing the
 * listener, which update() and recheck() test before doing anything.
 */
#include "runtime/platform/DesktopMotion.h"

#include <cstdlib>
#include <filesystem>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "runtime/util/Log.h"

namespace rt {

namespace {

// The schema where it is installed, else nullptr (g_settings_new() would abort on a missing one).
GSettingsSchema* desktopMotionSchema(const DesktopMotion::Source& source) {
    GSettingsSchemaSource* schemas = nullptr;
    if (source.schemaDirectory.empty()) {
        schemas = g_settings_schema_source_get_default();
        // The default source is borrowed while one made from a directory is owned, so a reference
        // is taken here and the single unref below fits both.
        if (schemas) g_settings_schema_source_ref(schemas);
    } else {
        GError* error = nullptr;
        schemas = g_settings_schema_source_new_from_directory(source.schemaDirectory.c_str(),
                                                              nullptr, FALSE, &error);
        if (error) {
            log::debug("desktop motion: no schemas in {}: {}", source.schemaDirectory,
                       error->message);
            g_error_free(error);
        }
    }
    if (!schemas) return nullptr;
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(schemas, DesktopMotion::SCHEMA.c_str(), TRUE);
    g_settings_schema_source_unref(schemas);
    if (!schema) {
        log::debug("desktop motion: {} is not installed", DesktopMotion::SCHEMA);
        return nullptr;
    }
    // GLib aborts the process when a key missing from the schema is read, so both callers rely on
    // this check before they read.
    if (!g_settings_schema_has_key(schema, DesktopMotion::KEY.c_str())) {
        log::debug("desktop motion: {} has no key {}", DesktopMotion::SCHEMA, DesktopMotion::KEY);
        g_settings_schema_unref(schema);
        return nullptr;
    }
    return schema;
}

// The backend the source names: the caller's (a new reference), a key file's, or nullptr for
// the system's.
GSettingsBackend* desktopMotionBackend(const DesktopMotion::Source& source) {
    if (source.backend) return G_SETTINGS_BACKEND(g_object_ref(source.backend));
    // With "/" as root path, the key file's groups are named after the schema's path, as in
    // [org/gnome/desktop/interface].
    if (!source.keyFile.empty())
        return g_keyfile_settings_backend_new(source.keyFile.c_str(), "/", nullptr);
    return nullptr;
}

bool desktopMotionReduced(GSettings* settings) {
    // Animations enabled (true) means motion is not reduced (false), and the reverse.
    return !g_settings_get_boolean(settings, DesktopMotion::KEY.c_str());
}

// The system's backend tells of changes over the session bus; without one there is nothing to
// hear (and GLib would try to start a bus).
bool desktopMotionSessionBusKnown() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    // The error_code overload makes a failed lookup count as no bus instead of throwing.
    std::error_code ec;
    return runtimeDir && *runtimeDir &&
           std::filesystem::exists(std::filesystem::path(runtimeDir) / "bus", ec);
}

}  // namespace

std::optional<bool> DesktopMotion::readReduced(const Source& source) {
    GSettingsSchema* schema = desktopMotionSchema(source);
    if (!schema) return std::nullopt;
    GSettingsBackend* backend = desktopMotionBackend(source);
    GSettings* settings = g_settings_new_full(schema, backend, nullptr);
    const bool reduced = desktopMotionReduced(settings);
    g_object_unref(settings);
    // GSettings holds its own references, so the ones taken here are given back whether the
    // backend was the caller's or a key file's.
    if (backend) g_object_unref(backend);
    g_settings_schema_unref(schema);
    return reduced;
}

DesktopMotionWatch::DesktopMotionWatch(Listener changed, DesktopMotion::Source source)
    : _changed(std::move(changed)), _source(std::move(source)) {
    GSettingsSchema* schema = desktopMotionSchema(_source);
    // The value stays nullopt and no signal is connected, but recheck() looks the schema up afresh
    // and can still report it later.
    if (!schema) return;
    GSettingsBackend* backend = desktopMotionBackend(_source);
    auto* settings = g_settings_new_full(schema, backend, nullptr);
    g_settings_schema_unref(schema);
    _reduced = desktopMotionReduced(settings);
    // A null backend means the system's. Leaving here keeps _settings null, so later changes are
    // found through recheck() alone; there is no backend reference to give back.
    if (!backend && !desktopMotionSessionBusKnown()) {
        log::debug("desktop motion: no session bus; read again when the window comes back");
        g_object_unref(settings);
        return;
    }
    _settings = settings;
    _backend = backend;
    const std::string signal = "changed::" + DesktopMotion::KEY;
    _handler = g_signal_connect(settings, signal.c_str(),
                                G_CALLBACK(&DesktopMotionWatch::onSettingChanged), this);
}

DesktopMotionWatch::~DesktopMotionWatch() { release(); }

void DesktopMotionWatch::release() {
    _changed = nullptr;
    if (_settings) {
        // The handler carries a raw pointer to this watch, so it must go first: someone else may
        // still hold the settings object after the unref.
        if (_handler) g_signal_handler_disconnect(_settings, _handler);
        g_object_unref(_settings);
    }
    if (_backend) g_object_unref(_backend);
    _settings = nullptr;
    _backend = nullptr;
    _handler = 0;
}

void DesktopMotionWatch::onSettingChanged(void* settings, const char*, void* self) {
    auto* watch = static_cast<DesktopMotionWatch*>(self);
    watch->update(desktopMotionReduced(static_cast<GSettings*>(settings)));
}

void DesktopMotionWatch::recheck() {
    if (!_changed) return;
    update(DesktopMotion::readReduced(_source));
}

void DesktopMotionWatch::update(std::optional<bool> reduced) {
    if (!_changed || reduced == _reduced) return;
    _reduced = reduced;
    // The listener may call release(), which clears _changed; running a copy keeps the function
    // alive until it returns. The new value is stored beforehand, so reduced() already agrees with
    // what the listener is told.
    auto listener = _changed;
    listener(reduced);
}

}  // namespace rt
