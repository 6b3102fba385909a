// `frettle add` without a running app, run as the real executable on folders made here.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/analytics/AnalyticsJournal.h"
#include "runtime/platform/HandOverSocket.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/StoreSnapshot.h"
#include "src/cli/Export.h"
#include "src/model/Settings.h"
#include "tests/app/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace frettle_test::cli {
namespace {

using frettle::Settings;
using frettle::cli::ExportedLists;
using frettle::cli::readExportedLists;

// The closing "]}" must stay the last two characters with nothing after them: the test with the
// damaged history cuts them off to check that the new entry follows this one.
const std::string STORED_ACTIVE =
    R"({"worries":[{"id":"a1","text":"Rent","saved":false,"status":"UNRESOLVED",)"
    R"("createdDateString":"Tue Sep 8 21:05:09 GMT+1000 2015","statusDateString":null,)"
    R"("worryCount":3,"actions":[]}]})";
const std::string STORED_HISTORY =
    R"({"worries":[{"id":"c3","text":"Exam","saved":false,"status":"Scrunched",)"
    R"("createdDateString":"Mon Sep 7 10:00:00 GMT+1000 2015",)"
    R"("statusDateString":"Tue Sep 8 21:30:00 GMT+1000 2015","worryCount":0,"actions":[]}]})";

// Fills both lists, then saves the period as the text "21:30", which the verb prints back as
// "9.30pm". The Storage object is a local, so it is gone before a test starts the executable on
// the same folder.
void storeFixture(const std::string& data, bool withPeriod = true) {
    storeLists(data, STORED_ACTIVE, STORED_HISTORY);
    if (!withPeriod) return;
    rt::Storage storage(data);
    storage.local(Settings::STORE_NAME).save(Settings::FRETTLE, std::string("21:30"));
}

// Keeps the order of the list, so comparing the result with an expected vector also checks where a
// new worry was put.
std::vector<std::string> texts(const std::vector<frettle::WorryPtr>& worries) {
    std::vector<std::string> out;
    for (const auto& w : worries) out.push_back(w->text());
    return out;
}

// A socket file as a copy that crashed leaves it: bound, never unlinked, nobody listening.
void leaveStaleSocket(const std::string& data) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = data + "/" + rt::HandOverSocket::FILE_NAME;
    // The size plus one copies the terminating zero along with the path.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // bind itself creates the socket file, and closing the descriptor does not remove it. As
    // listen is never called, a later connect finds the file but is refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

// Each case runs the real executable on a filled folder and then reads the store back from disk.
// The old worry must still come first, the new one after it with the defaults of a fresh worry,
// and the history must hold the same single text.
TEST(AddVerb, StoresTheWorryAsTheScreenWouldWithoutARunningApp) {
    struct Case {
        std::string name;
        std::vector<std::string> args;  // after "add"
        std::string input;              // on standard input, for "-"
        std::string stored;
    };
    // Trimming works on the ends only: the second text loses its no-break space, space, tab and
    // newline but keeps the two spaces inside, and the third keeps its inner line break. In the
    // last case "--" ends the options, so that "-5" is taken as text.
    const std::vector<Case> cases = {
        {"words", {"Rent", "is", "due"}, "", "Rent is due"},
        {"one quoted argument, trimmed", {"\u00a0 the  exam\t\n"}, "", "the  exam"},
        {"standard input", {"-"}, "\n  two\nlines \n", "two\nlines"},
        {"a text that starts with a dash", {"--", "-5 on the account"}, "", "-5 on the account"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that the list holds exactly "Rent" and the one text
        // added.
        TempDir home;
        const std::string data = home / "data";
        storeFixture(data);
        // With the dead socket in place, the verb has to get past a refused connection and still
        // store the worry itself.
        leaveStaleSocket(data);
        std::vector<std::string> args = {"add", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Finished run;
        if (c.input.empty()) {
            run = runFrettle(home, args);
        } else {
            // The prefix runs ahead of the verb's own command line. The shell gets the input path
            // as $1, shifts it away and execs what is left with the file as standard input;
            // because of exec, the exit status seen here is the verb's own.
            writeFile(home / "input", c.input);
            run =
                runFrettle(home, args,
                           {"sh", "-c", "f=$1; shift; exec \"$@\" < \"$f\"", "sh", home / "input"});
        }
        ASSERT_TRUE(run.exit.cleanExit()) << run.exit.describe() << ": " << run.err;
        EXPECT_EQ(run.out, "Saved. It can wait until 9.30pm.\n");
        EXPECT_EQ(run.err, "");

        ExportedLists lists = readExportedLists(data);
        ASSERT_EQ(texts(lists.active), (std::vector<std::string>{"Rent", c.stored}));
        EXPECT_EQ(lists.active[0]->storedJson(), readExportedLists(data).active[0]->storedJson());
        const frettle::Worry& added = *lists.active[1];
        EXPECT_EQ(added.id()->size(), 36u) << *added.id();
        EXPECT_EQ(added.status(), "UNRESOLVED");
        EXPECT_EQ(added.worryCount(), 0);
        EXPECT_TRUE(added.actions().empty());
        EXPECT_TRUE(added.getCreationDate().epochMs().has_value()) << *added.createdDateString();
        EXPECT_FALSE(added.statusDateString());
        EXPECT_EQ(texts(lists.history), (std::vector<std::string>{"Exam"}));

        // The screen's tracking record, without the text.
        const std::string journal = readFile(data + "/" + rt::AnalyticsJournal::FILE_NAME);
        EXPECT_NE(journal.find("screen-add-worry-complete"), std::string::npos) << journal;
        EXPECT_EQ(journal.find(c.stored), std::string::npos) << journal;
        // The folder is free again.
        EXPECT_NO_THROW(rt::InstanceLock::acquire(data));
    }
}

// Neither "new" nor "frettle" exists beforehand, so the verb has to create the whole path. With no
// stored period the message names no hour.
TEST(AddVerb, SaysWhenNoPeriodIsSetAndMakesANewFolder) {
    TempDir home;
    Finished run = runFrettle(home, {"add", "--data-dir", home / "new/frettle", "A first worry"});
    ASSERT_TRUE(run.exit.cleanExit()) << run.err;
    EXPECT_EQ(run.out, "Saved. It can wait until your Frettle time.\n");
    EXPECT_EQ(texts(readExportedLists(home / "new/frettle").active),
              (std::vector<std::string>{"A first worry"}));
    // The mask leaves only the permission bits; 0700 gives access to the owner and to nobody else.
    EXPECT_EQ(frettle_test::modeOf(home / "new/frettle") & 0777, 0700u);
}

// The count in this history is a string where a number belongs. Adding to the active list must
// neither fail on it nor rewrite it.
TEST(AddVerb, LeavesTheHistoryAsItIsEvenWhenTheAppCouldNotReadIt) {
    TempDir home;
    const std::string data = home / "data";
    const std::string damagedHistory = R"({"worries":[{"id":"c3","worryCount":"many"}]})";
    storeLists(data, STORED_ACTIVE, damagedHistory);
    Finished run = runFrettle(home, {"add", "--data-dir", data, "Rent again"});
    ASSERT_TRUE(run.exit.cleanExit()) << run.err;
    // The raw values are read instead of parsed lists, so that the damaged text can be compared
    // byte for byte.
    auto values =
        rt::StoreSnapshot::read(settingsFile(data), {Settings::WORRIES, Settings::HISTORY});
    EXPECT_EQ(values[Settings::HISTORY], rt::StoreValue(damagedHistory));
    const auto& active = std::get<std::string>(*values[Settings::WORRIES]);
    // Searching backwards from position 0 makes this a "starts with" check: the old list without
    // its "]}" must be followed by ",{", so the earlier entry is unchanged and the new one is
    // appended.
    EXPECT_EQ(active.rfind(STORED_ACTIVE.substr(0, STORED_ACTIVE.size() - 2) + ",{", 0), 0u)
        << active;
}

// Both processes of a round are started before either is waited for, so they compete for one
// folder. If one overwrote the other's list, a text would be missing at the end.
TEST(AddVerb, TwoAtOnceBothGetStored) {
    TempDir home;
    const std::string data = home / "data";
    storeFixture(data);
    for (int round = 0; round < 3; ++round) {
        auto first =
            startFrettle(home, {"add", "--data-dir", data, "first " + std::to_string(round)});
        auto second =
            startFrettle(home, {"add", "--data-dir", data, "second " + std::to_string(round)});
        for (auto* child : {first.get(), second.get()}) {
            Finished run = finish(*child);
            EXPECT_TRUE(run.exit.cleanExit()) << run.err;
            EXPECT_EQ(run.out, "Saved. It can wait until 9.30pm.\n");
        }
    }
    // Which of the two stores first is not fixed, so the texts are sorted before comparing. Three
    // rounds of two plus "Rent" make seven, and the capital R sorts before the small letters.
    std::vector<std::string> stored = texts(readExportedLists(data).active);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (std::vector<std::string>{"Rent", "first 0", "first 1", "first 2", "second 0",
                                                "second 1", "second 2"}));
}

// Every refusal in the table must exit with 1, print nothing on standard output and one line on
// standard error, and leave the stored data as it was.
TEST(AddVerb, RefusesWithOneClearLineAndChangesNothing) {
    TempDir home;
    const std::string good = home / "good";
    storeFixture(good);
    const std::string notADatabase = home / "notADatabase";
    std::filesystem::create_directories(notADatabase + "/local");
    writeFile(settingsFile(notADatabase), std::string(4096, 'x'));
    const std::string badList = home / "badList";
    storeLists(badList, R"({"worries":[{"id":"a1","worryCount":"many"}]})", STORED_HISTORY);
    // The store has to be filled before the write permissions are taken away. The two folders get
    // theirs back after the loop, because entries cannot be deleted from a folder that is not
    // writable.
    const std::string readOnly = home / "readOnly";
    storeFixture(readOnly);
    ::chmod((readOnly + "/local").c_str(), 0500);
    ::chmod(settingsFile(readOnly).c_str(), 0400);
    ::chmod(readOnly.c_str(), 0500);
    // Big enough that a commit of the list needs more of the log than the limit below allows.
    const std::string full = home / "full";
    // 600 worries with 150 dots each come to more than 90,000 bytes of text, well above the 65,536
    // bytes a file may reach under the limit.
    std::string bigList = R"({"worries":[)";
    for (int i = 0; i < 600; ++i) {
        frettle::Worry w;
        w.setText("worry " + std::to_string(i) + std::string(150, '.'));
        bigList += (i ? "," : "") + w.storedJson();
    }
    storeLists(full, bigList + "]}", STORED_HISTORY);

    // No file may grow past 64 KiB (RLIMIT_FSIZE): the store's log, which a commit appends to,
    // fills up. SIGXFSZ is ignored so that the write fails with EFBIG instead of killing the verb.
    const std::vector<std::string> fullDisk = {"sh", "-c",
                                               "trap '' XFSZ; ulimit -f 128; exec \"$0\" \"$@\""};
    struct Case {
        std::string name;
        std::string data;
        std::vector<std::string> words;
        std::vector<std::string> prefix;
        std::string says;  // the start of the one line on standard error
    };
    // The prompt with nothing after it counts as empty, just like blanks. In "caf\xe9" the last
    // byte opens a longer UTF-8 sequence that never follows. The read-only case runs through
    // withoutRootPowers because root is not held back by permission bits.
    const std::vector<Case> cases = {
        {"nothing written",
         good,
         {"  \t "},
         {},
         "frettle add: nothing to save: the worry is empty"},
        {"only the prompt",
         good,
         {"I'm worried about\u2026 "},
         {},
         "frettle add: nothing to save: the worry is empty"},
        {"not UTF-8", good, {"caf\xe9"}, {}, "frettle add: the text is not valid UTF-8"},
        {"a store that is no database",
         notADatabase,
         {"Rent"},
         {},
         "frettle add: " + settingsFile(notADatabase) + " is damaged: "},
        {"a damaged list",
         badList,
         {"Rent"},
         {},
         "frettle add: the stored active worries are damaged: worries[0]: member \"worryCount\""},
        {"a read-only folder", readOnly, {"Rent"}, withoutRootPowers(), "frettle add: "},
        {"a full disk", full, {"Rent"}, fullDisk, "frettle add: nothing saved: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the run, since the cases share folders and each must be compared with its
        // own starting point.
        const std::string before = folderState(c.data);
        std::string exportBefore;
        // Stores that are damaged on purpose cannot be exported, and their text then stays empty.
        // That does no harm: only the full-disk case, whose lists are readable, compares it.
        try {
            exportBefore = frettle::cli::exportJson(readExportedLists(c.data));
        } catch (const frettle::cli::ExportError&) {}
        std::vector<std::string> args = {"add", "--data-dir", c.data};
        args.insert(args.end(), c.words.begin(), c.words.end());
        Finished run = runFrettle(home, args, c.prefix);
        EXPECT_TRUE(run.exit.exited && run.exit.code == 1) << run.exit.describe() << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << run.err;
        // Exactly one newline means one complete line, with no further message after it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        if (c.data == full) {
            // The log may hold the frames of a commit that never finished; what the store holds
            // is the same.
            EXPECT_EQ(frettle::cli::exportJson(readExportedLists(c.data)), exportBefore);
        } else {
            EXPECT_EQ(folderState(c.data), before) << "something was written";
        }
    }
    EXPECT_EQ(readFile(settingsFile(notADatabase)), std::string(4096, 'x'));
    ::chmod(readOnly.c_str(), 0700);
    ::chmod((readOnly + "/local").c_str(), 0700);

    // Leaving the text out altogether is a usage error with exit code 2, unlike a blank text,
    // which is refused with 1.
    Finished none = runFrettle(home, {"add", "--data-dir", good});
    EXPECT_TRUE(none.exit.exited && none.exit.code == 2) << none.exit.describe();
    EXPECT_NE(none.err.find("text"), std::string::npos) << none.err;
}

// Only key words are looked for, so the help can be reworded as long as it still names the usage,
// the text argument and standard input, and the general help still lists the verb.
TEST(AddVerb, HelpFollowsTheUsualForm) {
    TempDir home;
    Finished help = runFrettle(home, {"add", "--help"});
    ASSERT_TRUE(help.exit.cleanExit()) << help.err;
    EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("TEXT..."), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("standard input"), std::string::npos) << help.out;
    Finished verbs = runFrettle(home, {"--help"});
    ASSERT_TRUE(verbs.exit.cleanExit()) << verbs.err;
    EXPECT_NE(verbs.out.find("add"), std::string::npos) << verbs.out;
}

}  // namespace
}  // namespace frettle_test::cli
