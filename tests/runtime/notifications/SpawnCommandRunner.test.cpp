/*
 * Real programs are started here to check how a command's outcome is reported: exit status, error
 * text and whether it started. Arguments must arrive literally, a missing program or an empty
 * command must come back as a result, and long error output is cut.
 */
#include "runtime/notifications/SpawnCommandRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

using rt::CommandResult;
using rt::SpawnCommandRunner;

namespace {

TEST(SpawnCommandRunner, ReportsTheExitStatus) {
    SpawnCommandRunner runner;
    CommandResult ok = runner.run({"true"});
    EXPECT_TRUE(ok.started);
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.exitCode, 0);
    CommandResult failed = runner.run({"false"});
    EXPECT_TRUE(failed.started);
    EXPECT_FALSE(failed.succeeded());
    EXPECT_EQ(failed.exitCode, 1);
}

TEST(SpawnCommandRunner, ArgumentsReachTheProgramUntouchedByAnyShell) {
    frettle_test::TempDir dir;
    // Words a shell would expand, split or run; the program must see one literal file name.
    const std::string name = dir / "a b;$(touch pwned)*`id`";
    // The name does not exist, so ls fails and quotes it in its message, which shows what the
    // program received.
    CommandResult r = SpawnCommandRunner().run({"ls", name});
    EXPECT_TRUE(r.started);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.errorText.find(name), std::string::npos) << r.errorText;
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(SpawnCommandRunner, AMissingProgramIsAnErrorNotACrash) {
    CommandResult r = SpawnCommandRunner().run({"frettle-no-such-program-here"});
    // Whether the program counts as started is left open; the failure and its name in the text are
    // what matter.
    EXPECT_FALSE(r.succeeded());
    EXPECT_NE(r.errorText.find("frettle-no-such-program-here"), std::string::npos) << r.errorText;
    CommandResult empty = SpawnCommandRunner().run({});
    EXPECT_FALSE(empty.started);
    EXPECT_EQ(empty.errorText, "no program to run");
}

TEST(SpawnCommandRunner, KeepsOnlyTheStartOfALongErrorText) {
    frettle_test::TempDir dir;
    std::vector<std::string> argv{"ls"};
    // The combined messages must exceed MAX_ERROR_BYTES, or the exact size check below fails.
    for (int i = 0; i < 200; ++i)
        argv.push_back(dir / ("missing-file-number-" + std::to_string(i)));
    CommandResult r = SpawnCommandRunner().run(argv);
    EXPECT_EQ(r.errorText.size(), SpawnCommandRunner::MAX_ERROR_BYTES);
    EXPECT_NE(r.errorText.find("missing-file-number-0"), std::string::npos);
}

}  // namespace
