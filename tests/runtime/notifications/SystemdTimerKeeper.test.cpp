/*
 * These tests cover reminders kept as systemd user timers. Calls to keep and remove only state
 * what is wanted; sync compares that with the unit files on disk, then writes or deletes files and
 * runs systemctl where they differ. The fixture pairs a temporary unit folder with a runner that
 * records commands, so both the files and the command order can be checked. Later tests cover the
 * quoting of arguments, calendar values, unit names, the choice of folder and the detection of a
 * user session.
 */
#include "runtime/notifications/SystemdTimerKeeper.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/notifications/SpawnCommandRunner.h"
#include "runtime/util/Log.h"
#include "tests/runtime/notifications/NotificationFakes.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using frettle_test::readFile;
using frettle_test::RecordingRunner;
using frettle_test::TempDir;
using rt::ReminderTimer;
using rt::SystemdTimerKeeper;

namespace {

using Lines = std::vector<std::string>;

// It has the same shape as a generated prefix: the fixed words followed by eight characters that
// tell data folders apart.
const std::string PREFIX = "frettle-reminder-0badcafe";

// The leading "*-*-*" matches every date, so the timer fires daily at the given time.
ReminderTimer reminderAt(const std::string& time) {
    return ReminderTimer{"*-*-* " + time,
                         {"/opt/frettle/bin/frettle", "--show-reminder", "--title=It's time"},
                         "Frettle 9.30pm"};
}

// A keeper on a unit folder in /tmp with a runner that only records: no test reaches the
// user's systemd.
struct KeeperTest : ::testing::Test {
    // The order of these members matters: the folder path is built from the temporary directory,
    // and the keeper takes both the path and the runner. The unit folder itself is not created
    // here, as some tests depend on it being absent.
    TempDir home;
    std::string unitDir = home / "config/systemd/user";
    // Ownership is shared with the keepers, so a test can read the recorded commands, or make one
    // fail, after handing the runner over.
    std::shared_ptr<RecordingRunner> runner = std::make_shared<RecordingRunner>();
    SystemdTimerKeeper keeper{{.unitDirectory = unitDir, .unitPrefix = PREFIX, .runner = runner}};
    rt::log::Capture log;

    std::string unitFile(int id, const std::string& suffix) {
        return unitDir + "/" + PREFIX + "-" + std::to_string(id) + suffix;
    }
    bool installed(int id) {
        return fs::exists(unitFile(id, ".timer")) && fs::exists(unitFile(id, ".service"));
    }
    // Earlier commands are cleared first, so the returned lines belong to this sync alone. The
    // keeper's success result is dropped; tests that need it call keeper.sync() themselves.
    Lines sync() {
        runner->commands.clear();
        keeper.sync();
        return runner->lines();
    }
    // Unit files as an earlier run (or another data folder) left them.
    void leaveUnit(const std::string& name) {
        // The contents are bare section headers, so they can never equal what the keeper writes
        // for a real reminder.
        fs::create_directories(unitDir);
        frettle_test::writeFile(unitDir + "/" + name + ".timer", "[Timer]\n");
        frettle_test::writeFile(unitDir + "/" + name + ".service", "[Service]\n");
    }
};

TEST_F(KeeperTest, AKeptReminderIsWrittenReloadedEnabledAndStarted) {
    keeper.keep(1, reminderAt("21:30:00"));
    EXPECT_TRUE(keeper.pending());
    EXPECT_FALSE(fs::exists(unitDir)) << "nothing happens before sync";
    // The reload comes first so that systemd knows the new files before it is asked to enable one.
    // A restart starts a stopped timer and also makes a running one take up a changed time.
    EXPECT_EQ(sync(), (Lines{"systemctl --user daemon-reload",
                             "systemctl --user enable " + PREFIX + "-1.timer",
                             "systemctl --user restart " + PREFIX + "-1.timer"}));
    EXPECT_FALSE(keeper.pending());
    ASSERT_TRUE(installed(1));

    const std::string timer = readFile(unitFile(1, ".timer"));
    // The newlines around each setting make the search match a whole line, not part of a longer
    // one. Persistent=false means a firing missed while the machine was off is not made up later,
    // and AccuracySec=1s replaces systemd's default leeway of a minute.
    for (const std::string& line : std::vector<std::string>{
             "\nOnCalendar=*-*-* 21:30:00\n", "\nUnit=" + PREFIX + "-1.service\n",
             "\nWantedBy=timers.target\n", "\nPersistent=false\n", "\nAccuracySec=1s\n",
             "\nDescription=Frettle 9.30pm\n"})
        EXPECT_NE(timer.find(line), std::string::npos) << line << " in\n" << timer;
    const std::string service = readFile(unitFile(1, ".service"));
    EXPECT_NE(service.find("\nExecStart=\"/opt/frettle/bin/frettle\" \"--show-reminder\" "
                           "\"--title=It's time\"\n"),
              std::string::npos)
        << service;
    EXPECT_EQ(frettle_test::modeOf(unitFile(1, ".timer")), 0644u);
}

TEST_F(KeeperTest, KeepingTheSameReminderAgainRunsNoCommand) {
    keeper.keep(1, reminderAt("21:30:00"));
    sync();
    // What every re-evaluation does: cancel everything, schedule the same again.
    keeper.removeAll();
    keeper.keep(1, reminderAt("21:30:00"));
    // Removing and keeping again before a sync cancel out, because only the final wish is compared
    // with what is installed. Acting on each call at once would stop and restart the timer every
    // time.
    EXPECT_EQ(sync(), Lines{});
    // A new process with the same reminder (a relaunch) finds it on disk.
    SystemdTimerKeeper relaunched{
        {.unitDirectory = unitDir, .unitPrefix = PREFIX, .runner = runner}};
    // This keeper has no memory of the first one, so it can tell that nothing changed only from
    // the unit files.
    relaunched.keep(1, reminderAt("21:30:00"));
    runner->commands.clear();
    relaunched.sync();
    EXPECT_TRUE(runner->commands.empty());
}

TEST_F(KeeperTest, ANewTimeRewritesAndRestartsTheTimer) {
    keeper.keep(1, reminderAt("21:30:00"));
    sync();
    keeper.keep(1, reminderAt("07:05:00"));
    // A changed reminder is not disabled first: its files are overwritten under the same unit
    // name, and the restart applies the new time.
    EXPECT_EQ(sync(), (Lines{"systemctl --user daemon-reload",
                             "systemctl --user enable " + PREFIX + "-1.timer",
                             "systemctl --user restart " + PREFIX + "-1.timer"}));
    EXPECT_NE(readFile(unitFile(1, ".timer")).find("OnCalendar=*-*-* 07:05:00\n"),
              std::string::npos);
}

TEST_F(KeeperTest, RemovingStopsDisablesAndDeletesTheUnits) {
    keeper.keep(1, reminderAt("21:30:00"));
    sync();
    // What "systemctl enable" leaves behind.
    fs::create_directories(unitDir + "/timers.target.wants");
    // The recording runner never runs systemctl, so the link is made by hand. For the same reason
    // its removal below must be the keeper's own work.
    fs::create_symlink(unitFile(1, ".timer"),
                       unitDir + "/timers.target.wants/" + PREFIX + "-1.timer");
    keeper.remove(1);
    // The timer is stopped while its files still exist, and the reload follows their deletion so
    // that systemd forgets them.
    EXPECT_EQ(sync(), (Lines{"systemctl --user disable --now " + PREFIX + "-1.timer",
                             "systemctl --user daemon-reload"}));
    EXPECT_FALSE(fs::exists(unitFile(1, ".timer")));
    EXPECT_FALSE(fs::exists(unitFile(1, ".service")));
    // Following the link would report it missing as soon as its target is deleted, so the test
    // asks about the link itself.
    EXPECT_FALSE(fs::is_symlink(unitDir + "/timers.target.wants/" + PREFIX + "-1.timer"));
    EXPECT_EQ(sync(), Lines{}) << "nothing left to do";
}

TEST_F(KeeperTest, UnitsLeftByAnEarlierRunGoButThoseOfOtherFoldersStay) {
    // Four leftovers cover the cases: 1 is wanted but has stale content, 3 has this prefix but is
    // no longer wanted, and the other two carry foreign names and must not be touched.
    leaveUnit(PREFIX + "-1");
    leaveUnit(PREFIX + "-3");
    leaveUnit("frettle-reminder-12345678-1");
    leaveUnit("backup");
    keeper.keep(1, reminderAt("21:30:00"));
    const Lines lines = sync();
    // Removals come before installations, and one reload serves both the deleted and the rewritten
    // files.
    EXPECT_EQ(lines, (Lines{"systemctl --user disable --now " + PREFIX + "-3.timer",
                            "systemctl --user daemon-reload",
                            "systemctl --user enable " + PREFIX + "-1.timer",
                            "systemctl --user restart " + PREFIX + "-1.timer"}));
    EXPECT_TRUE(installed(1));
    EXPECT_NE(readFile(unitFile(1, ".timer")).find("OnCalendar="), std::string::npos)
        << "the stale content was replaced";
    EXPECT_FALSE(fs::exists(unitFile(3, ".timer")));
    EXPECT_TRUE(fs::exists(unitDir + "/frettle-reminder-12345678-1.timer"));
    EXPECT_TRUE(fs::exists(unitDir + "/backup.timer"));
}

TEST_F(KeeperTest, AFailedEnableIsLoggedAndRetriedOnTheNextKeep) {
    // The runner compares whole words, so "enable" does not also make "disable" fail.
    runner->failWord = "enable";
    keeper.keep(1, reminderAt("21:30:00"));
    EXPECT_FALSE(keeper.sync());
    EXPECT_TRUE(log.contains("systemd reminder timer: systemctl --user enable " + PREFIX +
                             "-1.timer exited with 1: Failed to connect to bus"));
    EXPECT_FALSE(installed(1)) << "nothing half-installed stays";
    runner->failWord.clear();
    keeper.keep(1, reminderAt("21:30:00"));
    // Because the failed attempt removed its files, the retry starts afresh with all three
    // commands: reload, enable and restart.
    EXPECT_EQ(sync().size(), 3u);
    EXPECT_TRUE(installed(1));
}

TEST_F(KeeperTest, AFailedDisableStillRemovesTheFiles) {
    keeper.keep(1, reminderAt("21:30:00"));
    sync();
    runner->failWord = "disable";
    keeper.removeAll();
    // The failure is still reported through the result, even though the files are gone.
    EXPECT_FALSE(keeper.sync());
    EXPECT_FALSE(installed(1));
    EXPECT_TRUE(log.contains("disable --now " + PREFIX + "-1.timer exited with 1"));
}

TEST_F(KeeperTest, AnUnusableUnitFolderIsReportedNotThrown) {
    // A plain file named "config" blocks the path config/systemd/user, so the folder cannot be
    // created.
    frettle_test::writeFile(home / "config", "a file where the folder should be");
    keeper.keep(1, reminderAt("21:30:00"));
    EXPECT_FALSE(keeper.sync());
    // Without unit files there is nothing for systemctl to act on, so the sync ends before the
    // first command.
    EXPECT_TRUE(runner->commands.empty());
    EXPECT_TRUE(log.contains("systemd reminder timer: cannot make " + unitDir));
}

TEST_F(KeeperTest, SettingValuesStayOnOneLineAndExpandNoSpecifiers) {
    ReminderTimer t = reminderAt("21:30:00");
    // A line break would end the setting early, so it becomes a space. A percent sign begins a
    // specifier in unit files, so it is doubled to stay literal.
    t.description = "100% calm\nreally";
    keeper.keep(2, t);
    sync();
    EXPECT_NE(readFile(unitFile(2, ".timer")).find("\nDescription=100%% calm really\n"),
              std::string::npos);
}

TEST_F(KeeperTest, TheUnitsPassSystemdsOwnCheck) {
    // systemd-analyze reads the files on its own, without any running systemd.
    ReminderTimer t = reminderAt("21:30:00 UTC");
    // The program has to exist, because the check also looks at the command's executable. The
    // other arguments bring together spaces, quotes, a percent sign, a dollar sign and a line
    // break.
    t.command = {"/bin/true", "--show-reminder", "--data-dir=/tmp/with space/and \"quotes\"",
                 "--title=It's time to start Frettle", "--body=100% sure, $HOME\nsecond line"};
    t.description = "Frettle 9.30pm";
    keeper.keep(1, t);
    sync();
    // This uses the runner that really starts programs, unlike the fixture's own, because
    // systemd's verdict is wanted.
    rt::CommandResult r = rt::SpawnCommandRunner().run(
        {"systemd-analyze", "verify", "--man=no", unitFile(1, ".timer"), unitFile(1, ".service")});
    // A missing tool can show up as a failed start or as status 127, the usual code for a command
    // that was not found; both skip the test.
    if (!r.started || r.exitCode == 127) GTEST_SKIP() << "systemd-analyze is not installed";
    EXPECT_EQ(r.exitCode, 0) << r.errorText;
    // Warnings can be printed alongside a zero exit status, so the text is checked as well.
    EXPECT_EQ(r.errorText, "") << "no warnings either";
}

// Each argument is wrapped in double quotes, and what systemd would interpret is escaped: "%" and
// "$" are doubled, while quotes and backslashes get a backslash. Control characters become escapes
// such as \n or \x07, keeping the command on one line, and UTF-8 letters pass unchanged. A
// semicolon needs no escape, as inside quotes it does not separate commands.
TEST(SystemdQuoting, EveryArgumentReachesTheProgramAsItIs) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"/usr/bin/frettle", "\"/usr/bin/frettle\""},
        {"It's time to start Frettle", "\"It's time to start Frettle\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path", "\"C:\\\\path\""},
        {"100% of %h", "\"100%% of %%h\""},
        {"$HOME and ${USER}", "\"$$HOME and $${USER}\""},
        {"two\nlines\tand tab", "\"two\\nlines\\tand tab\""},
        {std::string("bell\x07"), "\"bell\\x07\""},
        {"; rm -rf / #", "\"; rm -rf / #\""},
        {"Grüße", "\"Grüße\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemdTimerKeeper::quoteArgument(c.in), c.out) << c.in;
}

TEST(SystemdCalendar, DailyOrOnceInTheClocksZone) {
    rt::LocalDateTime t;
    t.year = 2026;
    t.month = 3;
    t.day = 9;
    t.hour = 7;
    t.minute = 5;
    t.second = 0;
    // Month, day and time parts are padded to two digits, so 7:05 becomes 07:05:00. A daily value
    // drops the date, and an empty zone adds nothing, not even a trailing space.
    EXPECT_EQ(SystemdTimerKeeper::onCalendarValue(t, true, ""), "*-*-* 07:05:00");
    EXPECT_EQ(SystemdTimerKeeper::onCalendarValue(t, false, ""), "2026-03-09 07:05:00");
    EXPECT_EQ(SystemdTimerKeeper::onCalendarValue(t, true, "Europe/London"),
              "*-*-* 07:05:00 Europe/London");
}

// The prefix must come out the same for the same folder, since a relaunched app finds its earlier
// units by name. Another folder needs a different one, or two installations would remove each
// other's timers.
TEST(SystemdUnitPrefix, IsStablePerDataFolderAndAValidUnitName) {
    const std::string a = SystemdTimerKeeper::unitPrefixFor("/home/ann/.local/share/frettle");
    EXPECT_EQ(a, SystemdTimerKeeper::unitPrefixFor("/home/ann/.local/share/frettle"));
    EXPECT_NE(a, SystemdTimerKeeper::unitPrefixFor("/home/bob/.local/share/frettle"));
    EXPECT_EQ(a.rfind("frettle-reminder-", 0), 0u);
    EXPECT_EQ(a.size(), std::string("frettle-reminder-").size() + 8);
    EXPECT_EQ(a.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos);
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string, because the pointer from getenv may no longer be
    // valid once the variable changes. A null value unsets the variable for the scope.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was not set before is removed again, which is different from leaving it
    // empty.
    ~ScopedEnv() { _old ? ::setenv(_name, _old->c_str(), 1) : ::unsetenv(_name); }

private:
    // Only the pointer is kept, so the name must outlive this object; the string literals used
    // here do.
    const char* _name;
    std::optional<std::string> _old;
};

TEST(SystemdUnitFolder, FollowsXdgConfigHomeThenHome) {
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(SystemdTimerKeeper::defaultUnitDirectory(), "/srv/config/systemd/user");
    }
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and the folder
    // then falls back to .config under HOME.
    ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");
    ScopedEnv home("HOME", "/home/ann");
    EXPECT_EQ(SystemdTimerKeeper::defaultUnitDirectory(), "/home/ann/.config/systemd/user");
}

TEST(SystemdSession, NeedsTheUserManagersSocket) {
    TempDir runtimeDir;
    EXPECT_FALSE(SystemdTimerKeeper::userSessionAvailable(""));
    EXPECT_FALSE(SystemdTimerKeeper::userSessionAvailable("relative/dir"));
    EXPECT_FALSE(SystemdTimerKeeper::userSessionAvailable(runtimeDir.path()));
    fs::create_directories(runtimeDir / "systemd");
    // A regular file at the right path is not enough; the check looks at the file's type as well
    // as its presence.
    frettle_test::writeFile(runtimeDir / "systemd/private", "not a socket");
    EXPECT_FALSE(SystemdTimerKeeper::userSessionAvailable(runtimeDir.path()));
    // The path has to be free again, because bind fails if a file already exists there.
    fs::remove(runtimeDir / "systemd/private");

    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = runtimeDir / "systemd/private";
    // The size must be strictly smaller to leave room for the terminating zero, which the
    // zero-initialised address already holds after the copied path.
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    path.copy(addr.sun_path, path.size());
    // Binding creates the socket file. Nothing listens on it, so the session counts as available
    // without a connection being accepted.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_TRUE(SystemdTimerKeeper::userSessionAvailable(runtimeDir.path()));
    ::close(fd);
}

TEST(SystemdKeeperOptions, ARunnerAndAFolderAreRequired) {
    // Both omissions are rejected on construction, before any reminder can be kept: first no
    // runner, then an empty folder with a valid runner.
    EXPECT_THROW(SystemdTimerKeeper({.unitDirectory = "/tmp/x", .unitPrefix = PREFIX}),
                 std::invalid_argument);
    EXPECT_THROW(SystemdTimerKeeper({.unitDirectory = "",
                                     .unitPrefix = PREFIX,
                                     .runner = std::make_shared<RecordingRunner>()}),
                 std::invalid_argument);
}

}  // namespace
