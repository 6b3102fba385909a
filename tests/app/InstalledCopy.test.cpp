// The app as a person installs it: `cmake --install` into a fresh prefix, started from there
// with no build tree or checkout to lean on, and the installed desktop entry and AppStream data
// as the desktop's own validators read them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using frettle::harness::ChildExit;
using frettle::harness::ChildProcess;

// Longest a child started by run() may take, in milliseconds. One that outlasts it becomes a test
// failure instead of holding up the suite.
constexpr int RUN_TIMEOUT_MS = 60000;

// Reads the file as raw bytes, so it serves for PNG files and the executable as well as text. A
// file that cannot be opened gives an empty string and no error, so check the size before indexing
// into the result.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How a child ended and what it wrote. The strings are held by value, so a result stays usable
// after run() has let go of the child.
struct Finished {
    ChildExit exit;
    std::string out, err;
};

// Starts the program and waits for its end. An empty result means that it did not start or did not
// finish in time; that failure is already recorded, so a caller only has to stop before reading
// the result. An unsuccessful exit is not a failure here but is handed back, because some tests
// expect one. An environment entry without a value stands for a variable the child must not have.
std::optional<Finished> run(
    const std::vector<std::string>& argv,
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
    ChildProcess::Options o;
    o.argv = argv;
    o.env = std::move(env);
    std::string why;
    auto child = ChildProcess::start(o, &why);
    if (!child) {
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << why;
        return std::nullopt;
    }
    auto exit = child->wait(RUN_TIMEOUT_MS);
    if (!exit) {
        ADD_FAILURE() << argv.front() << " still runs after " << RUN_TIMEOUT_MS << " ms";
        return std::nullopt;
    }
    return Finished{*exit, child->out(), child->err()};
}

// One installed copy for the whole suite: installing copies every asset.
class InstalledCopy : public ::testing::Test {
protected:
    // googletest calls this once, before the first test of the suite. A bad install is only noted
    // here, and SetUp() then fails each test with the log.
    static void SetUpTestSuite() {
        prefixDir = std::make_unique<frettle_test::TempDir>();
        // Stripped, as the package installs it.
        auto r = run(
            {"cmake", "--install", FRETTLE_BUILD_DIR, "--prefix", prefixDir->path(), "--strip"});
        // False both when cmake could not be run to its end and when it ended badly. The log is
        // kept only for the second case, as run() has already reported the first.
        installed = r && r->exit.cleanExit();
        if (r && !installed) installLog = r->out + r->err;
    }
    static void TearDownTestSuite() { prefixDir.reset(); }
    // A fatal failure in SetUp() keeps googletest from running the test body, so the tests may
    // take the prefix as filled.
    void SetUp() override { ASSERT_TRUE(installed) << installLog; }

    static fs::path prefix() { return prefixDir->path(); }
    static std::string appId() { return FRETTLE_APP_ID; }
    static fs::path binary() { return prefix() / "bin/frettle"; }

    // The installed binary, headless, with nothing pointing it at assets.
    std::optional<Finished> startHeadless(const fs::path& shot) {
        // The data folder, the home and the runtime folder all lie in this test's own temporary
        // folder, and the bus address names a socket that the fixture never creates, so the run
        // does not depend on the desktop session of whoever starts the tests.
        return run(
            {binary().string(), "--data-dir", home / "data", "--headless-shot", shot.string()},
            {{"FRETTLE_ASSETS", std::nullopt},
             {"HOME", home.path()},
             {"XDG_RUNTIME_DIR", home.path()},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus")}});
    }

    // These three are shared by the whole suite, so a test that changes the prefix must put it
    // back. The home below is new for each test, because googletest builds a fixture object per
    // test.
    static inline std::unique_ptr<frettle_test::TempDir> prefixDir;
    static inline bool installed = false;
    static inline std::string installLog;
    frettle_test::TempDir home;
};

TEST_F(InstalledCopy, HasTheBinaryTheDataTheDesktopEntryTheIconsAndTheAppStreamData) {
    std::vector<fs::path> expected = {
        "bin/frettle",
        "share/frettle/symbols/intro.json",
        "share/frettle/sounds/ButtonTapSound.ogg",
        "share/frettle/icons/clock.svg",
        "share/applications/" + appId() + ".desktop",
        "share/metainfo/" + appId() + ".metainfo.xml",
        "share/icons/hicolor/scalable/apps/" + appId() + ".svg",
    };
    // Size 16, for example, adds share/icons/hicolor/16x16/apps/ with the app's id and .png.
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        std::string s = std::to_string(size);
        expected.push_back("share/icons/hicolor/" + s + "x" + s + "/apps/" + appId() + ".png");
    }
    for (const auto& path : expected) EXPECT_TRUE(fs::is_regular_file(prefix() / path)) << path;
    // Drawn at its size: PNG width and height are big-endian words at bytes 16 and 20.
    std::string png = readAll(prefix() / "share/icons/hicolor/48x48/apps" / (appId() + ".png"));
    // The last byte read below is number 23, so 24 bytes are needed. This also stops the test when
    // the icon is missing and the string is empty.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Bytes 19 and 23 are the lowest of their words, and 48 fits in one byte.
    EXPECT_EQ(static_cast<unsigned char>(png[19]), 48);
    EXPECT_EQ(static_cast<unsigned char>(png[23]), 48);
    // Nothing of this machine's checkout or build tree is in the installed program: no asset
    // path, and in an optimised build no path of the checkout at all (a sanitizer build's
    // instrumentation names its own object files).
    std::string program = readAll(binary());
    fs::path build = FRETTLE_BUILD_DIR;
    fs::path checkout = FRETTLE_SOURCE_DIR;
    std::vector<std::string> foreign = {(checkout / "assets").string(),
                                        (build / "assets").string()};
#if !defined(__SANITIZE_ADDRESS__)
    foreign.push_back(checkout.string());
#endif
    // The search covers the whole executable, since a std::string search does not stop at zero
    // bytes.
    for (const auto& local : foreign) EXPECT_EQ(program.find(local), std::string::npos) << local;
}

TEST_F(InstalledCopy, StartsHeadlessToItsFirstFrameWithItsOwnData) {
    fs::path shot = home / "first-frame.png";
    auto r = startHeadless(shot);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exit.cleanExit()) << r->exit.describe() << "\n" << r->err;
    ASSERT_TRUE(fs::is_regular_file(shot)) << r->err;
    EXPECT_GT(fs::file_size(shot), 2000u) << "the splash is drawn";
}

TEST_F(InstalledCopy, WithoutItsAssetFolderEndsWithOneLineNamingIt) {
    fs::path data = prefix() / "share/frettle";
    fs::path away = prefix() / "share/frettle-moved";
    fs::rename(data, away);
    auto r = startHeadless(home / "never.png");
    // Put back before the first assertion: a failing ASSERT leaves the test at once, and the later
    // tests would then find no assets.
    fs::rename(away, data);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->exit.exited) << r->exit.describe();
    EXPECT_EQ(r->exit.code, 1);
    // The whole error output is compared, so an extra line fails too. The message lists the share
    // folder first and the one beside the binary second.
    EXPECT_EQ(r->err, "Frettle cannot start: no asset folder with symbols in " + data.string() +
                          ", " + (prefix() / "bin/assets").string() +
                          " (FRETTLE_ASSETS may name one)\n");
    EXPECT_FALSE(fs::exists(home / "never.png"));
    EXPECT_FALSE(fs::exists(home / "data")) << "the data folder is not touched";
}

TEST_F(InstalledCopy, WithADamagedAssetFolderEndsWithOneLine) {
    fs::path symbols = prefix() / "share/frettle/symbols/intro.json";
    std::string good = readAll(symbols);
    // JSON cut off inside an object. The temporary stream closes at the end of the statement, so
    // the file is complete on disk before the app starts.
    std::ofstream(symbols, std::ios::trunc) << "{ \"symbols\": { \"Broken\": ";
    auto r = startHeadless(home / "never.png");
    // Restored before any assertion can leave the test, as the prefix is shared.
    std::ofstream(symbols, std::ios::trunc) << good;
    ASSERT_TRUE(r);
    EXPECT_EQ(r->exit.code, 1) << r->exit.describe();
    // Position 0 means that the output begins with this text.
    EXPECT_EQ(r->err.find("Frettle cannot start: its asset folder"), 0u) << r->err;
    EXPECT_NE(r->err.find("intro.json"), std::string::npos) << r->err;
    EXPECT_EQ(r->err.find('\n'), r->err.size() - 1) << "one line:\n" << r->err;
}

// The desktop's own checks, installed by tools/install-deps.sh.
TEST_F(InstalledCopy, DesktopEntryAndAppStreamDataPassTheirValidators) {
    struct Check {
        const char* program;
        std::vector<std::string> args;
    };
    // The --no-net option keeps appstreamcli from using the network, so the result does not hang
    // on a connection.
    const std::vector<Check> checks = {
        {"desktop-file-validate", {(prefix() / "share/applications" / (appId() + ".desktop"))}},
        {"appstreamcli",
         {"validate", "--no-net", "--explain",
          (prefix() / "share/metainfo" / (appId() + ".metainfo.xml"))}},
    };
    for (const auto& check : checks) {
        SCOPED_TRACE(check.program);
        auto program = ChildProcess::findProgram(check.program);
        ASSERT_TRUE(program) << check.program << " is missing: run tools/install-deps.sh";
        std::vector<std::string> argv{*program};
        argv.insert(argv.end(), check.args.begin(), check.args.end());
        auto r = run(argv);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->exit.cleanExit()) << r->out << r->err;
    }
}

}  // namespace
