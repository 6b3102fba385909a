// The bridge in a real window on a private AT-SPI session, driven with pyatspi as a screen
// reader would: roles, names, states, extents, actions, a slider's value, an item that goes;
// and a reader that starts after the window, heard through the session's status.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "tests/support/AtSpiSession.h"
#include "tools/harness/ChildProcess.h"

namespace {

using frettle::harness::ChildProcess;
using frettle_test::AtSpiSession;

constexpr int ATK_WINDOW_START_MS = 60000;

struct AtkBridgeWindow : frettle_test::AtSpiTest {
    void SetUp() override {}

    std::unique_ptr<ChildProcess> startStage(std::vector<std::string> args = {}) {
        ChildProcess::Options o;
        o.argv = {FRETTLE_ATK_STAGE_PATH};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.env = session->env();
        std::string why;
        auto stage = ChildProcess::start(o, &why);
        EXPECT_TRUE(stage) << why;
        if (!stage) return nullptr;
        EXPECT_TRUE(stage->waitUntil(
            [&] { return stage->out().find("ready\n") != std::string::npos; }, ATK_WINDOW_START_MS))
            << stage->out() << stage->err();
        return stage;
    }

    // The reader's walk through the stage, then what the stage says it did.
    void driveAndStop(ChildProcess& stage) {
        auto [passed, said] = session->drive({"stage"}, 120000, &stage);
        EXPECT_TRUE(passed) << said << "\nstage:\n" << stage.out() << stage.err();

        ASSERT_TRUE(stage.signal(SIGTERM));
        auto exit = stage.wait(15000);
        ASSERT_TRUE(exit) << "the stage did not stop";
        EXPECT_TRUE(exit->cleanExit()) << exit->describe() << "\n" << stage.err();
        // What the reader asked for happened once each, in the app's own callbacks.
        const std::string& out = stage.out();
        for (const char* line : {"pressed hello 1\n", "sound on\n", "length 20\n", "removed\n"})
            EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
        EXPECT_EQ(out.find("pressed hello 2"), std::string::npos) << out;
        EXPECT_EQ(out.find("removed\n"), out.rfind("removed\n")) << out;
        for (const char* report : {"Sanitizer", "runtime error:", "CRITICAL", "WARNING"})
            EXPECT_EQ(stage.err().find(report), std::string::npos) << stage.err();
    }
};

TEST_F(AtkBridgeWindow, AScreenReaderFindsPressesTogglesAndSetsTheStagesControls) {
    startSession(AtSpiSession::Accessibility::On);
    if (IsSkipped() || HasFatalFailure()) return;
    auto stage = startStage();
    ASSERT_TRUE(stage);
    driveAndStop(*stage);
}

TEST_F(AtkBridgeWindow, AReaderStartedAfterTheWindowIsHeardAndTheBridgeStartsThen) {
    startSession(AtSpiSession::Accessibility::Off);
    if (IsSkipped() || HasFatalFailure()) return;
    auto stage = startStage({"--when-wanted"});
    ASSERT_TRUE(stage);
    ASSERT_TRUE(stage->waitUntil(
        [&] { return stage->err().find("watching the session") != std::string::npos; },
        ATK_WINDOW_START_MS))
        << "the stage did not say it watches the session:\n"
        << stage->err();
    EXPECT_EQ(stage->err().find("screen reader bridge started"), std::string::npos) << stage->err();

    std::string why;
    ASSERT_TRUE(session->enable(&why)) << why;
    EXPECT_TRUE(stage->waitUntil(
        [&] { return stage->err().find("screen reader bridge started") != std::string::npos; },
        ATK_WINDOW_START_MS))
        << "the bridge did not start once accessibility was switched on:\n"
        << stage->err();
    driveAndStop(*stage);
}

}  // namespace
