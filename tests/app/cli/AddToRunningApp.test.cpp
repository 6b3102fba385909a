// `frettle add` handed to the real app running in its window on a private X server, and what
// the app's hand-over socket does with peers that do not follow its rules.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/HandOverSocket.h"
#include "runtime/store/InstanceLock.h"
#include "src/cli/Export.h"
#include "src/model/Settings.h"
#include "tests/app/cli/CliRun.h"
#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"

namespace frettle_test::cli {
namespace {

using frettle::Settings;
using frettle::cli::readExportedLists;
using frettle::harness::ChildProcess;
using frettle::harness::VirtualDisplay;

// Runs the built app on a temporary data folder and talks to it through the socket in that folder.
// SetUp stores one open worry, launch() starts the app and waits until its socket takes a
// connection, and stop() ends it with SIGTERM and checks how it went. In between, a test sends
// requests with the frettle verbs or a RawPeer. What was saved is read from disk with
// readExportedLists after stop(), so that the app's closing saves count too, and in two tests also
// while the app still runs.
constexpr int START_TIMEOUT_MS = 30000;
constexpr int EXIT_TIMEOUT_MS = 15000;

// Googletest builds a new fixture for each test, so no test sees another's folder or display. The
// app is a local of the test body and is gone before the members here are destroyed.
class AddToRunningApp : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping inside SetUp keeps the test body from running, so launch() is not reached with
        // a null display.
        if (!VirtualDisplay::available())
            GTEST_SKIP()
                << "Xvfb is not installed; tools/install-deps.sh installs it (package xvfb)";
        std::string why;
        display = VirtualDisplay::start(1280, 1440, &why);
        ASSERT_TRUE(display) << why;
        std::filesystem::create_directory(home / "runtime");
        // The list sizes expected below count from this one worry: the first add makes two.
        storeLists(data(), R"({"worries":[{"id":"a1","text":"Rent"}]})", R"({"worries":[]})");
        rt::Storage storage(data());
        // This time is what the verb's answer repeats as 9.30pm.
        storage.local(Settings::STORE_NAME).save(Settings::FRETTLE, std::string("21:30"));
    }

    std::string data() const { return home / "data"; }

    // Returns null if the process did not start, which callers must check. If it starts but does
    // not listen in time, the failure is recorded and the process is still returned. Each probe is
    // a connection that hangs up without sending a byte.
    std::unique_ptr<ChildProcess> launch() {
        ChildProcess::Options o;
        o.argv = {FRETTLE_APP_PATH, "--data-dir", data()};
        // The home, data, config and runtime folders all lie in the temporary folder, away from
        // the user's own. The bus address names a path that nothing here creates.
        o.env = {{"DISPLAY", display->name()},
                 {"WAYLAND_DISPLAY", std::nullopt},
                 {"SDL_VIDEODRIVER", std::nullopt},
                 {"HOME", home.path()},
                 {"XDG_DATA_HOME", home / "default"},
                 {"XDG_CONFIG_HOME", home / "config"},
                 {"XDG_RUNTIME_DIR", home / "runtime"},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus")},
                 {"SDL_AUDIODRIVER", "dummy"},
                 {"FRETTLE_LOG", "debug"}};
        std::string why;
        auto app = ChildProcess::start(o, &why);
        EXPECT_TRUE(app) << why;
        if (!app) return app;
        // Listening: a file alone may be one that a crashed copy left.
        EXPECT_TRUE(app->waitUntil([&] { return RawPeer(data()).connected(); }, START_TIMEOUT_MS))
            << app->err();
        return app;
    }

    // An ASSERT that fails here leaves this method but not the calling test, which then goes on to
    // read the stored lists.
    void stop(ChildProcess& app) {
        ASSERT_TRUE(app.signal(SIGTERM));
        auto exit = app.wait(EXIT_TIMEOUT_MS);
        ASSERT_TRUE(exit) << "still running";
        EXPECT_TRUE(exit->cleanExit()) << exit->describe() << "\n" << app.err();
        // A sanitizer can print undefined behaviour and let the program go on, so the log is
        // searched even after a clean exit.
        for (const char* report : {"Sanitizer", "runtime error:", "Frettle stopped"})
            EXPECT_EQ(app.err().find(report), std::string::npos) << app.err();
        EXPECT_FALSE(std::filesystem::exists(data() + "/" + rt::HandOverSocket::FILE_NAME))
            << "the socket file stays behind";
    }

    // How many worries the app said its open list held after each hand-over, in order.
    static std::vector<int> listSizesLogged(const std::string& log) {
        std::vector<int> sizes;
        const std::string mark = "; the open list holds ";
        // Each search starts just past the previous mark, so no entry counts twice. std::stoi
        // reads the digits and stops at the first other character: marks followed by 2 and then 3
        // give {2, 3}. It throws if no number follows.
        for (std::size_t at = 0; (at = log.find(mark, at)) != std::string::npos;) {
            at += mark.size();
            sizes.push_back(std::stoi(log.substr(at)));
        }
        return sizes;
    }

    TempDir home;
    std::unique_ptr<VirtualDisplay> display;
};

TEST_F(AddToRunningApp, TheAppTakesTheWorryIntoItsListAndStoresItBeforeTheVerbReturns) {
    // A crashed copy's socket file is in the way; the app starts regardless.
    {
        // bind creates the socket file and close does not remove it. With no listener behind it a
        // connection is refused, so launch() cannot take this file for the running app.
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = data() + "/" + rt::HandOverSocket::FILE_NAME;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    auto app = launch();
    ASSERT_TRUE(app);
    EXPECT_EQ(frettle_test::modeOf(data() + "/" + rt::HandOverSocket::FILE_NAME) & 0777, 0600u);

    Finished first = runFrettle(home, {"add", "--data-dir", data(), "From", "the", "terminal"});
    ASSERT_TRUE(first.exit.cleanExit()) << first.err << "\napp:\n" << app->err();
    EXPECT_EQ(first.out, "Saved. It can wait until 9.30pm.\n");
    // Durable when the verb returns, while the app still runs.
    auto afterFirst = readExportedLists(data());
    ASSERT_EQ(afterFirst.active.size(), 2u);
    EXPECT_EQ(afterFirst.active[1]->text(), "From the terminal");

    // Two at once.
    auto a = startFrettle(home, {"add", "--data-dir", data(), "at once A"});
    auto b = startFrettle(home, {"add", "--data-dir", data(), "at once B"});
    for (auto* child : {a.get(), b.get()}) {
        Finished run = finish(*child);
        EXPECT_TRUE(run.exit.cleanExit()) << run.err;
        EXPECT_EQ(run.out, "Saved. It can wait until 9.30pm.\n");
    }
    Finished empty = runFrettle(home, {"add", "--data-dir", data(), " "});
    EXPECT_EQ(empty.exit.code, 1);
    EXPECT_EQ(empty.err, "frettle add: nothing to save: the worry is empty\n");

    // The app's own list grew with each one: its later saves keep them all.
    app->waitUntil([&] { return listSizesLogged(app->err()).size() >= 3; }, START_TIMEOUT_MS);
    // The result of the wait is not tested because this comparison covers it: a missing entry, an
    // extra one from the empty add or a wrong size fails here.
    EXPECT_EQ(listSizesLogged(app->err()), (std::vector<int>{2, 3, 4})) << app->err();
    stop(*app);
    auto stored = readExportedLists(data());
    std::vector<std::string> got;
    for (const auto& w : stored.active) got.push_back(w->text());
    std::sort(got.begin() + 2, got.end());
    EXPECT_EQ(got,
              (std::vector<std::string>{"Rent", "From the terminal", "at once A", "at once B"}));
    EXPECT_NO_THROW(rt::InstanceLock::acquire(data()));
}

TEST_F(AddToRunningApp, PeersThatBreakTheRulesGetAnErrorAndTheAppCarriesOn) {
    auto app = launch();
    ASSERT_TRUE(app);
    // Connected first and silent: answered once the read timeout has passed.
    RawPeer silent(data());
    ASSERT_TRUE(silent.connected());

    struct Case {
        std::string name;
        std::string bytes;
        std::string answer;
    };
    // The requests end in a newline except the oversized one. That one runs 65536 bytes past the
    // limit without a newline, so its size, not a finished line, has to bring the answer. A text
    // that is a number gets the same answer as bytes that are not JSON.
    const std::vector<Case> cases = {
        {"not JSON", "hello\n", R"({"error":"the request cannot be read","ok":false})"},
        {"no verb",
         R"({"text":"x"})"
         "\n",
         R"({"error":"the request cannot be read","ok":false})"},
        {"an unknown verb",
         R"({"verb":"delete-all"})"
         "\n",
         R"({"error":"the request cannot be read","ok":false})"},
        {"an add without text",
         R"({"verb":"add","text":5})"
         "\n",
         R"({"error":"the request cannot be read","ok":false})"},
        {"an add of nothing",
         R"({"verb":"add","text":"  "})"
         "\n",
         R"({"error":"nothing to save: the worry is empty","ok":false})"},
        {"too much", std::string(rt::HandOverSocket::MAX_REQUEST_BYTES + 65536, 'x'),
         R"({"error":"the request is too large","ok":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer(data());
        ASSERT_TRUE(peer.connected());
        peer.send(c.bytes);  // the app may stop reading part way
        // answer() reads until the app closes the connection, so a match also shows the close;
        // otherwise the text would end in the marker for no answer in time.
        EXPECT_EQ(peer.answer(START_TIMEOUT_MS), c.answer + "\n");
    }
    EXPECT_EQ(silent.answer(START_TIMEOUT_MS),
              R"({"error":"the request was not finished in time","ok":false})"
              "\n");

    Finished after = runFrettle(home, {"add", "--data-dir", data(), "Still listening"});
    EXPECT_TRUE(after.exit.cleanExit()) << after.err << "\napp:\n" << app->err();
    stop(*app);
    auto stored = readExportedLists(data());
    // Two means Rent and the last add: none of the refused requests left a worry.
    ASSERT_EQ(stored.active.size(), 2u);
    EXPECT_EQ(stored.active[1]->text(), "Still listening");
}

TEST_F(AddToRunningApp, AnImportGoesThroughTheAppAndItsLaterSavesKeepIt) {
    auto app = launch();
    ASSERT_TRUE(app);
    // The file replaces "a1" (changed later: an action after its creation) and adds two.
    const std::string file = home / "in.json";
    frettle_test::writeFile(
        file,
        R"({"format":"frettle-export","version":1,"worries":{"worries":[)"
        R"({"id":"a1","text":"Rent, sorted","createdDateString":null,"actions":[{"text":"Paid",)"
        R"("dateString":"Wed Sep 9 08:00:00 GMT+1000 2015"}]},{"id":"n1","text":"New"}]},)"
        R"("history":{"worries":[{"id":"h1","text":"Old","status":"Scrunched"}]}})");
    Finished run = runFrettle(home, {"import", "--data-dir", data(), file});
    ASSERT_TRUE(run.exit.cleanExit()) << run.err << "\napp:\n" << app->err();
    EXPECT_EQ(run.out, "Active worries: 1 added, 1 replaced, 0 kept, 0 skipped.\n"
                       "History: 1 added, 0 replaced, 0 kept, 0 skipped.\n");
    // On disk when the verb returns; and the app's own list has them, so an add after it
    // keeps them all.
    EXPECT_EQ(readExportedLists(data()).active.size(), 2u);
    // Makes the app save its own list again. Had it kept the list from before the import, this
    // save would write over the imported worries.
    Finished add = runFrettle(home, {"add", "--data-dir", data(), "After the import"});
    ASSERT_TRUE(add.exit.cleanExit()) << add.err;
    stop(*app);
    auto stored = readExportedLists(data());
    std::vector<std::string> got;
    for (const auto& w : stored.active) got.push_back(w->text());
    EXPECT_EQ(got, (std::vector<std::string>{"Rent, sorted", "New", "After the import"}));
    ASSERT_EQ(stored.history.size(), 1u);
    EXPECT_EQ(stored.history[0]->text(), "Old");
}

}  // namespace
}  // namespace frettle_test::cli
