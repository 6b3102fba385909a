/*
 * Tests how the desktop's enable-animations setting becomes a reduced-motion answer: true, false,
 * or no value where the setting cannot be read. The tests compile small GSettings schemas into
 * temporary folders, and a stored value comes from a key file or a memory backend.
 * DesktopMotion::readReduced gives a single reading, while DesktopMotionWatch also calls back when
 * the answer changes, either after a signal through GLib's main loop or when recheck is called.
 */
#include "runtime/platform/DesktopMotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include "tests/support/TempDir.h"

using frettle_test::TempDir;
using frettle_test::writeFile;
using rt::DesktopMotion;
using rt::DesktopMotionWatch;

namespace {

// A schema folder compiled the way the system's is, holding `keys` under the desktop's schema
// id (or another id).
std::string compiledSchemas(const TempDir& dir, const std::string& id, const std::string& keys) {
    std::string folder = dir / "schemas";
    std::filesystem::create_directories(folder);
    // The schema's fixed path decides where values are stored: in a key file it becomes the group
    // [org/gnome/desktop/interface] that the tests write.
    writeFile(folder + "/" + id + ".gschema.xml", "<schemalist><schema id=\"" + id +
                                                      "\" path=\"/org/gnome/desktop/interface/\">" +
                                                      keys + "</schema></schemalist>");
    // GLib reads the gschemas.compiled file, not the XML, so the folder is of no use until this
    // command has run.
    const std::string command = "glib-compile-schemas " + folder;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return folder;
}

const std::string ANIMATIONS_KEY =
    "<key name=\"enable-animations\" type=\"b\"><default>true</default></key>";
const std::string OTHER_KEY =
    "<key name=\"clock-format\" type=\"s\"><default>'24h'</default></key>";

TEST(DesktopMotion, ReadsTheDesktopsSwitchWhereTheSchemaHasIt) {
    struct Case {
        const char* what;
        std::string id, keys, stored;  // stored: the key file's line, "" for none
        std::optional<bool> reduced;
    };
    // The answer is the setting turned round: enable-animations=false gives reduced true. With
    // nothing stored the schema's default of true counts, giving false.
    const Case cases[] = {
        {"animations off", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "enable-animations=false", true},
        {"animations on", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "enable-animations=true", false},
        {"never set: the default", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "", false},
        {"schema without the key", DesktopMotion::SCHEMA, OTHER_KEY, "", std::nullopt},
        {"schema not installed", "org.example.other", ANIMATIONS_KEY, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // A new folder per case, so a schema compiled for one case cannot be found by the next.
        TempDir dir;
        DesktopMotion::Source source{compiledSchemas(dir, c.id, c.keys), dir / "settings.ini"};
        writeFile(source.keyFile, "[org/gnome/desktop/interface]\n" + c.stored + "\n");
        EXPECT_EQ(DesktopMotion::readReduced(source), c.reduced) << c.what;
    }
}

TEST(DesktopMotion, AFolderWithoutSchemasReadsAsUnknown) {
    TempDir dir;
    EXPECT_EQ(DesktopMotion::readReduced({dir / "missing", dir / "settings.ini"}), std::nullopt);
}

// The desktop's settings panel, writing the switch through `backend` as the desktop does.
struct DesktopMotionPanel {
    // Declared in the order they are built, since members are initialised in declaration order and
    // the schema needs the source, and the settings the schema.
    GSettingsSchemaSource* schemas;
    GSettingsSchema* schema;
    GSettings* settings;
    // The folder must hold the compiled schema: lookup returns null otherwise, and
    // g_settings_new_full needs a schema.
    DesktopMotionPanel(const std::string& folder, GSettingsBackend* backend)
        : schemas(
              g_settings_schema_source_new_from_directory(folder.c_str(), nullptr, FALSE, nullptr)),
          schema(g_settings_schema_source_lookup(schemas, DesktopMotion::SCHEMA.c_str(), FALSE)),
          settings(g_settings_new_full(schema, backend, nullptr)) {}
    ~DesktopMotionPanel() {
        g_object_unref(settings);
        g_settings_schema_unref(schema);
        g_settings_schema_source_unref(schemas);
    }
    // Set, and GLib's loop run until it has told everyone.
    void setAnimations(bool on) {
        g_settings_set_boolean(settings, DesktopMotion::KEY.c_str(), on);
        // Without blocking, an iteration returns false once nothing is ready, which ends the loop;
        // the cap of 100 stops it if events keep coming.
        for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {}
    }
};

TEST(DesktopMotionWatch, HearsEachChangeOfTheSwitchOnceAndNothingAfterItsRelease) {
    TempDir dir;
    const std::string schemas = compiledSchemas(dir, DesktopMotion::SCHEMA, ANIMATIONS_KEY);
    GSettingsBackend* backend = g_memory_settings_backend_new();
    std::vector<std::optional<bool>> told;
    {
        // Watch and panel share one backend, so the panel's writes reach the watch. The inner
        // scope ends both before the backend is released.
        DesktopMotionWatch watch([&](std::optional<bool> r) { told.push_back(r); },
                                 {schemas, "", backend});
        EXPECT_EQ(watch.reduced(), false);
        DesktopMotionPanel panel(schemas, backend);
        panel.setAnimations(false);
        // The repeated false changes nothing and must not be reported, so three writes give two
        // calls: true, then false.
        panel.setAnimations(false);
        panel.setAnimations(true);
        EXPECT_EQ(told, (std::vector<std::optional<bool>>{true, false}));
        EXPECT_EQ(watch.reduced(), false);
        watch.release();
        panel.setAnimations(false);
        EXPECT_EQ(told.size(), 2u);
    }
    g_object_unref(backend);
}

TEST(DesktopMotionWatch, ReadsTheSwitchAgainWhenAskedAndTellsOnlyAChange) {
    TempDir dir;
    DesktopMotion::Source source{compiledSchemas(dir, DesktopMotion::SCHEMA, ANIMATIONS_KEY),
                                 dir / "settings.ini"};
    const std::string section = "[org/gnome/desktop/interface]\n";
    writeFile(source.keyFile, section + "enable-animations=true\n");
    std::vector<std::optional<bool>> told;
    DesktopMotionWatch watch([&](std::optional<bool> r) { told.push_back(r); }, source);
    EXPECT_EQ(watch.reduced(), false);
    // Changed by another program while the window was in the background.
    writeFile(source.keyFile, section + "enable-animations=false\n");
    watch.recheck();
    // The second call reads the same value again and must add nothing.
    watch.recheck();
    EXPECT_EQ(told, (std::vector<std::optional<bool>>{true}));
    EXPECT_EQ(watch.reduced(), true);
}

TEST(DesktopMotionWatch, WithoutTheSchemaItReadsUnknownAndStaysQuiet) {
    TempDir dir;
    int told = 0;
    DesktopMotionWatch watch([&](std::optional<bool>) { ++told; },
                             {dir / "missing", dir / "settings.ini"});
    EXPECT_EQ(watch.reduced(), std::nullopt);
    watch.recheck();
    EXPECT_EQ(told, 0);
}

}  // namespace
