#include "runtime/platform/DesktopMotion.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "runtime/util/Log.h"

namespace rt {

std::optional<bool> DesktopMotion::readReduced(const Source& source) {
    GSettingsSchemaSource* schemas = nullptr;
    if (source.schemaDirectory.empty()) {
        schemas = g_settings_schema_source_get_default();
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
    if (!schemas) return std::nullopt;
    // g_settings_new() would abort on a missing schema: look it up first.
    GSettingsSchema* schema = g_settings_schema_source_lookup(schemas, SCHEMA.c_str(), TRUE);
    g_settings_schema_source_unref(schemas);
    if (!schema) {
        log::debug("desktop motion: {} is not installed", SCHEMA);
        return std::nullopt;
    }
    std::optional<bool> reduced;
    if (g_settings_schema_has_key(schema, KEY.c_str())) {
        GSettingsBackend* backend =
            source.keyFile.empty()
                ? nullptr
                : g_keyfile_settings_backend_new(source.keyFile.c_str(), "/", nullptr);
        GSettings* settings = g_settings_new_full(schema, backend, nullptr);
        reduced = !g_settings_get_boolean(settings, KEY.c_str());
        g_object_unref(settings);
        if (backend) g_object_unref(backend);
    } else {
        log::debug("desktop motion: {} has no key {}", SCHEMA, KEY);
    }
    g_settings_schema_unref(schema);
    return reduced;
}

}  // namespace rt
