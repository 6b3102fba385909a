#include "runtime/platform/DesktopMotion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/TempDir.h"

using frettle_test::TempDir;
using frettle_test::writeFile;
using rt::DesktopMotion;

namespace {

// A schema folder compiled the way the system's is, holding `keys` under the desktop's schema
// id (or another id).
std::string compiledSchemas(const TempDir& dir, const std::string& id, const std::string& keys) {
    const std::string folder = dir / "schemas";
    std::filesystem::create_directories(folder);
    writeFile(folder + "/" + id + ".gschema.xml", "<schemalist><schema id=\"" + id +
                                                      "\" path=\"/org/gnome/desktop/interface/\">" +
                                                      keys + "</schema></schemalist>");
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
    const Case cases[] = {
        {"animations off", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "enable-animations=false", true},
        {"animations on", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "enable-animations=true", false},
        {"never set: the default", DesktopMotion::SCHEMA, ANIMATIONS_KEY, "", false},
        {"schema without the key", DesktopMotion::SCHEMA, OTHER_KEY, "", std::nullopt},
        {"schema not installed", "org.example.other", ANIMATIONS_KEY, "", std::nullopt},
    };
    for (const auto& c : cases) {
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

}  // namespace
