/*
 * Checks which addresses may be opened and what happens to them then. The first two tests cover
 * the gate: classify sorts an address into web, phone or refused, and open passes accepted ones to
 * the installed opener and logs the others. The DesktopOpener fixture puts a shell script named
 * xdg-open in a temporary folder, so the desktop opener starts a real process whose arguments and
 * exit status the test controls.
 */
#include "runtime/opener/AddressOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/RecordingAlert.h"
#include "runtime/opener/DesktopAddressOpener.h"
#include "runtime/opener/RecordingAddressOpener.h"
#include "runtime/util/Log.h"
#include "tests/support/TempDir.h"

namespace {

using rt::AddressOpener;
using Kind = rt::AddressOpener::Kind;

TEST(AddressOpener, AcceptsOnlyHttpsAndPhoneNumbers) {
    struct Case {
        std::string address;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"https://www.lifeline.org.au/", Kind::Web},
        {"https://kidshelpline.com.au", Kind::Web},
        {"HTTPS://example.org/a?b=c&d=$(e)#f", Kind::Web},
        {"tel:131114", Kind::Phone},
        {"tel:+61131114", Kind::Phone},
        {"TEL:1800551800", Kind::Phone},
        {"http://www.lifeline.org.au/", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"mailto:someone@example.org", std::nullopt},
        {"-https://example.org", std::nullopt},
        {"--help", std::nullopt},
        {"", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://exa mple.org", std::nullopt},
        {"https://example.org/\n--version", std::nullopt},
        {"tel:", std::nullopt},
        {"tel:+", std::nullopt},
        {"tel:13 11 14", std::nullopt},
        {"tel:131114;ext=2", std::nullopt},
        {"tel:123456789012345678901", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(AddressOpener::classify(c.address), c.kind) << c.address;
}

TEST(AddressOpener, PassesOnWhatItAcceptsAndLogsWhatItRefuses) {
    rt::log::Capture log;
    auto recorder = std::make_shared<rt::RecordingAddressOpener>();
    AddressOpener::install(recorder);
    EXPECT_TRUE(AddressOpener::open("tel:131114"));
    EXPECT_FALSE(AddressOpener::open("tel:"));
    // The hex escape ends at the s, which is no hex digit, so the address holds a single byte 1
    // before secret; the log shows that byte as a question mark.
    EXPECT_FALSE(AddressOpener::open("ftp://example.org/\x01secret"));
    EXPECT_EQ(recorder->opened(), std::vector<std::string>{"tel:131114"});
    EXPECT_TRUE(log.contains("refused an address"));
    EXPECT_TRUE(log.contains("'ftp://example.org/?secret'")) << "shown without control bytes";
    // The opener is shared by the whole process, so the recorder must not stay behind for later
    // tests.
    AddressOpener::reset();
    EXPECT_NE(AddressOpener::current(), recorder);
}

// The desktop opener runs a stand-in for xdg-open that writes down its arguments.
struct DesktopOpener : ::testing::Test {
    frettle_test::TempDir dir;
    std::shared_ptr<rt::RecordingAlert> alert = std::make_shared<rt::RecordingAlert>();

    void SetUp() override { rt::NativeAlerts::install(alert); }
    void TearDown() override { rt::NativeAlerts::reset(); }

    // An opener that records each argument on a line of its own and exits with `status`.
    void writeOpener(int status) {
        std::string path = dir / "xdg-open";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // before chmod and before anything runs it. The arguments are appended, so a second
        // argument would show as a second line.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                            << dir / "args"
                            << "'; done\nexit " << status << "\n";
        ::chmod(path.c_str(), 0700);
    }
    rt::DesktopAddressOpener opener() {
        // A folder without the script and an empty entry come first, so the search has to get past
        // both to reach it.
        return rt::DesktopAddressOpener({.searchPath = "/nowhere::" + dir.path()});
    }
    std::string args() { return frettle_test::readFile(dir / "args"); }
};

TEST_F(DesktopOpener, HandsTheAddressOverAsOneArgumentUntouchedByAShell) {
    writeOpener(0);
    auto o = opener();
    const std::string address = "https://example.org/a?b=c&d=$(touch x);e='f' g";
    o.open(address);
    EXPECT_EQ(o.running(), 1u);
    o.waitForOpeners();
    EXPECT_EQ(o.running(), 0u);
    EXPECT_EQ(args(), address + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
    EXPECT_TRUE(alert->shown().empty());
}

TEST_F(DesktopOpener, TellsTheUserWhenThereIsNoOpenerOrItFails) {
    struct Case {
        const char* what;
        std::optional<int> status;  // none: no opener at all
        std::string address;
        std::string inMessage;
    };
    const Case cases[] = {
        {"no opener, a call", std::nullopt, "tel:131114", "131114"},
        {"no opener, a link", std::nullopt, "https://example.org/", "https://example.org/"},
        {"no handler for calls", 3, "tel:1800551800", "1800551800"},
        {"the browser failed", 4, "https://example.org/", "https://example.org/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder and one alert, so the last case's script and message are
        // cleared first; remove accepts a file that is not there.
        std::filesystem::remove(dir / "xdg-open");
        if (c.status) writeOpener(*c.status);
        alert->clear();
        auto o = opener();
        o.open(c.address);
        o.waitForOpeners();
        ASSERT_EQ(alert->shown().size(), 1u);
        const rt::AlertRequest& told = alert->shown()[0];
        EXPECT_EQ(told.id, rt::DesktopAddressOpener::ALERT_ID);
        EXPECT_NE(told.message.find(c.inMessage), std::string::npos) << told.message;
        EXPECT_EQ(told.cancelLabel, "OK");
        EXPECT_TRUE(told.otherLabels.empty()) << "only a cancel button: nothing to choose";
    }
}

TEST_F(DesktopOpener, FindsTheProgramOnlyInNamedFoldersAsAnExecutableFile) {
    writeOpener(0);
    std::filesystem::create_directory(dir / "sub");
    std::ofstream(dir / "sub/xdg-open") << "not executable";
    using rt::DesktopAddressOpener;
    // The sub folder comes first but its file has no execute permission, so the search goes on to
    // the next folder.
    EXPECT_EQ(DesktopAddressOpener::findProgram("xdg-open", dir / "sub" + ":" + dir.path()),
              dir / "xdg-open");
    EXPECT_EQ(DesktopAddressOpener::findProgram("xdg-open", dir / "sub"), std::nullopt);
    EXPECT_EQ(DesktopAddressOpener::findProgram("xdg-open", ""), std::nullopt);
    // A name with a slash is used as a path, so the empty search list does not matter.
    EXPECT_EQ(DesktopAddressOpener::findProgram(dir / "xdg-open", ""), dir / "xdg-open");
    EXPECT_EQ(DesktopAddressOpener::findProgram("sub", dir.path()), std::nullopt) << "a folder";
}

}  // namespace
