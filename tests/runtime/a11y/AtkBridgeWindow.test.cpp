// The bridge in a real window on a private AT-SPI session, driven with pyatspi as a screen
// reader would: roles, names, states, extents, actions, a slider's value, an item that goes.

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>

#include "tests/support/AtSpiSession.h"
#include "tools/harness/ChildProcess.h"

namespace {

using frettle::harness::ChildProcess;
using frettle_test::AtSpiSession;

TEST(AtkBridgeWindow, AScreenReaderFindsPressesTogglesAndSetsTheStagesControls) {
    if (auto lacking = AtSpiSession::missing(); !lacking.empty())
        GTEST_SKIP() << "no AT-SPI session here: " << lacking << " is missing; "
                     << "tools/install-deps.sh installs it";
    std::string why;
    auto session = AtSpiSession::start(&why);
    ASSERT_TRUE(session) << why;

    ChildProcess::Options o;
    o.argv = {FRETTLE_ATK_STAGE_PATH};
    o.env = session->env();
    auto stage = ChildProcess::start(o, &why);
    ASSERT_TRUE(stage) << why;
    ASSERT_TRUE(
        stage->waitUntil([&] { return stage->out().find("ready\n") != std::string::npos; }, 60000))
        << stage->out() << stage->err();

    auto [passed, said] = session->drive({"stage"}, 120000);
    EXPECT_TRUE(passed) << said << "\nstage:\n" << stage->out() << stage->err();

    ASSERT_TRUE(stage->signal(SIGTERM));
    auto exit = stage->wait(15000);
    ASSERT_TRUE(exit) << "the stage did not stop";
    EXPECT_TRUE(exit->cleanExit()) << exit->describe() << "\n" << stage->err();
    // What the reader asked for happened once each, in the app's own callbacks.
    const std::string& out = stage->out();
    for (const char* line : {"pressed hello 1\n", "sound on\n", "length 20\n", "removed\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    EXPECT_EQ(out.find("pressed hello 2"), std::string::npos) << out;
    EXPECT_EQ(out.find("removed\n"), out.rfind("removed\n")) << out;
    for (const char* report : {"Sanitizer", "runtime error:", "CRITICAL", "WARNING"})
        EXPECT_EQ(stage->err().find(report), std::string::npos) << stage->err();
}

}  // namespace
