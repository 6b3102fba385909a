// `frettle export`, run as the real executable on a data folder made here.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/store/InstanceLock.h"
#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "tests/app/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace frettle_test::cli {
namespace {

using frettle::Settings;

// Two open worries (one with a comma, quotes and two actions; one on two lines) and one in the
// history whose text would start a numbered list. Written as the codec writes them.
const std::string FIXTURE_ACTIVE =
    R"({"worries":[{"id":"a1","text":"Rent, \"late\" again","saved":false,"status":"UNRESOLVED",)"
    R"("createdDateString":"Tue Sep 8 21:05:09 GMT+1000 2015","statusDateString":null,)"
    R"("worryCount":3,"actions":[{"text":"Call the landlord","dateString":)"
    R"("Wed Sep 9 08:00:00 GMT+1000 2015"},{"text":"Check the *account*","dateString":)"
    R"("Tue Sep 8 22:00:00 GMT+1000 2015"}]},{"id":"b2","text":"Two\nlines","saved":false,)"
    R"("status":"UNRESOLVED","createdDateString":"Wed Sep 9 07:30:00 GMT+1000 2015",)"
    R"("statusDateString":null,"worryCount":1,"actions":[]}]})";
// Unlike the active worries this one has a status date, which fills a CSV column and adds a line
// to the Markdown that are empty or absent for the others.
const std::string FIXTURE_HISTORY =
    R"({"worries":[{"id":"c3","text":"1. Exam","saved":false,"status":"Scrunched",)"
    R"("createdDateString":"Mon Sep 7 10:00:00 GMT+1000 2015",)"
    R"("statusDateString":"Tue Sep 8 21:30:00 GMT+1000 2015","worryCount":0,"actions":[]}]})";

// Rows end in CRLF, while line breaks inside a quoted field stay a bare LF. Quotes are doubled
// within a quoted field, and a null date becomes an empty field. The actions share one field, one
// per line with the date in brackets, so a1 has two lines there and b2 has nothing.
const std::string FIXTURE_CSV =
    "list,id,text,status,worryCount,saved,createdDateString,statusDateString,actions\r\n"
    "active,a1,\"Rent, \"\"late\"\" again\",UNRESOLVED,3,false,Tue Sep 8 21:05:09 GMT+1000 "
    "2015,,\"Call the landlord (Wed Sep 9 08:00:00 GMT+1000 2015)\nCheck the *account* (Tue "
    "Sep 8 22:00:00 GMT+1000 2015)\"\r\n"
    "active,b2,\"Two\nlines\",UNRESOLVED,1,false,Wed Sep 9 07:30:00 GMT+1000 2015,,\r\n"
    "history,c3,1. Exam,Scrunched,0,false,Mon Sep 7 10:00:00 GMT+1000 2015,Tue Sep 8 21:30:00 "
    "GMT+1000 2015,\r\n";

// Counts of 3, 1 and 0 give "3 times", "1 time" and "0 times", and a null status date leaves its
// line out. Asterisks and the dot of "1. Exam" are escaped, since Markdown would otherwise read
// emphasis and a nested list. The second line of a text is indented to stay within its item.
const std::string FIXTURE_MARKDOWN = R"(# Frettle worries

## Active worries (2)

1. Rent, "late" again

   - Status: UNRESOLVED
   - Came up again: 3 times
   - Written: Tue Sep 8 21:05:09 GMT+1000 2015
   - Action: Call the landlord (Wed Sep 9 08:00:00 GMT+1000 2015)
   - Action: Check the \*account\* (Tue Sep 8 22:00:00 GMT+1000 2015)

2. Two<br>
   lines

   - Status: UNRESOLVED
   - Came up again: 1 time
   - Written: Wed Sep 9 07:30:00 GMT+1000 2015

## History (1)

1. 1\. Exam

   - Status: Scrunched
   - Came up again: 0 times
   - Written: Mon Sep 7 10:00:00 GMT+1000 2015
   - Status changed: Tue Sep 8 21:30:00 GMT+1000 2015
)";

// Joins the stored texts as they are, so the comparison demands that the export copies both lists
// byte for byte and ends in one newline.
std::string fixtureJson() {
    return R"({"format":"frettle-export","version":1,"worries":)" + FIXTURE_ACTIVE +
           R"(,"history":)" + FIXTURE_HISTORY + "}\n";
}

TEST(ExportVerb, WritesTheFixtureExactlyInEveryFormat) {
    TempDir home;
    const std::string data = home / "data";
    storeLists(data, FIXTURE_ACTIVE, FIXTURE_HISTORY);
    // Taken once storeLists has closed its Storage, so a later difference comes from the exports.
    const std::string before = folderState(data);
    struct Case {
        std::vector<std::string> format;  // the options that pick it
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{}, fixtureJson()},
        {{"--format", "json"}, fixtureJson()},
        {{"--format", "csv"}, FIXTURE_CSV},
        {{"-f", "markdown"}, FIXTURE_MARKDOWN},
    };
    for (const Case& c : cases) {
        // Also names the output file, which is why the run without a format option leaves
        // export-default.
        std::string name = c.format.empty() ? "default" : c.format.back();
        std::vector<std::string> args = {"export", "--data-dir", data};
        args.insert(args.end(), c.format.begin(), c.format.end());
        Finished toStdout = runFrettle(home, args);
        ASSERT_TRUE(toStdout.exit.cleanExit()) << name << ": " << toStdout.err;
        EXPECT_EQ(toStdout.out, c.expected) << name;
        EXPECT_EQ(toStdout.err, "") << name;

        // The same text into a file private to the user, also over an older export.
        const std::string file = home / ("export-" + name);
        // The older file gets mode 0644 on the next line, so finding 0600 afterwards shows that
        // the export does not take over the mode of the file it replaces.
        writeFile(file, "an older export, longer than some of the new ones ...................");
        ::chmod(file.c_str(), 0644);
        args.insert(args.end(), {"-o", file});
        Finished toFile = runFrettle(home, args);
        ASSERT_TRUE(toFile.exit.cleanExit()) << name << ": " << toFile.err;
        EXPECT_EQ(toFile.out, "") << name;
        EXPECT_EQ(readFile(file), c.expected) << name;
        EXPECT_EQ(frettle_test::modeOf(file), 0600u) << name;
    }
    // Only the exports were written: no temporary file beside them, nothing in the data folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data", "export-csv", "export-default",
                                               "export-json", "export-markdown"}));
    EXPECT_EQ(folderState(data), before);
}

TEST(ExportVerb, AnEmptyOrNewFolderExportsEmptyLists) {
    TempDir home;
    // A folder the app has never stored anything in.
    std::filesystem::create_directory(home / "fresh");
    // The dash as output name sends the export to standard output, where the header row alone is
    // expected.
    Finished run =
        runFrettle(home, {"export", "--data-dir", home / "fresh", "--format", "csv", "-o", "-"});
    ASSERT_TRUE(run.exit.cleanExit()) << run.err;
    EXPECT_EQ(
        run.out,
        "list,id,text,status,worryCount,saved,createdDateString,statusDateString,actions\r\n");
    EXPECT_TRUE(std::filesystem::is_empty(home / "fresh")) << "the export made no store";
}

// The test process plays the app: it holds the lock and the open store while the exports run as
// separate processes.
TEST(ExportVerb, ReadsAConsistentSnapshotWhileTheAppHoldsTheStore) {
    TempDir home;
    const std::string data = home / "data";
    // As a running app holds it: the instance lock, the store open, its latest writes still in
    // the write-ahead log.
    auto lock = rt::InstanceLock::acquire(data);
    // Declared after the lock, so the store closes before the lock is let go.
    rt::Storage storage(data);
    auto& store = storage.local(Settings::STORE_NAME);
    store.save(Settings::WORRIES, FIXTURE_ACTIVE);
    store.save(Settings::HISTORY, FIXTURE_HISTORY);
    store.drain();
    // A precondition of the test: with content in the log, an export that read the main database
    // file alone could miss the latest lists.
    ASSERT_GT(std::filesystem::file_size(settingsFile(data) + "-wal"), 0u)
        << "the writes wait in the log";
    const std::string before = folderState(data);

    Finished first = runFrettle(home, {"export", "--data-dir", data});
    ASSERT_TRUE(first.exit.cleanExit()) << first.err;
    EXPECT_EQ(first.out, fixtureJson());

    // The app goes on writing; the next export sees its change.
    store.save(Settings::HISTORY, std::string(R"({"worries":[]})"));
    store.drain();
    Finished second = runFrettle(home, {"export", "--data-dir", data});
    ASSERT_TRUE(second.exit.cleanExit()) << second.err;
    // The history is now the empty list just saved, while the active list is still the one from
    // before the first export.
    EXPECT_EQ(second.out, R"({"format":"frettle-export","version":1,"worries":)" + FIXTURE_ACTIVE +
                              R"(,"history":{"worries":[]}})" + "\n");

    // The app kept its folder, and its store takes writes as before.
    EXPECT_TRUE(lock.held());
    // A second acquire has to fail even in the process that holds the lock, so this shows the
    // folder is still taken after two exports.
    EXPECT_THROW(rt::InstanceLock::acquire(data), rt::AlreadyRunningError);
    store.save(Settings::WORRIES, std::string(R"({"worries":[]})"));
    EXPECT_NO_THROW(store.drain());
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_NE(folderState(data), before);  // the writes of this test, not of the exports
}

// Each failing run must exit with 1, print nothing on standard output and one line on standard
// error, and leave the files as they were. A wrong option value is told apart by exit code 2.
TEST(ExportVerb, RefusesWithOneClearLineAndChangesNothing) {
    TempDir home;
    const std::string good = home / "good";
    storeLists(good, FIXTURE_ACTIVE, FIXTURE_HISTORY);
    const std::string notADatabase = home / "notADatabase";
    std::filesystem::create_directories(notADatabase + "/local");
    // SQLite knows its files by a fixed header, which these bytes lack, so the file is there and
    // can be opened but cannot be read as a database.
    writeFile(settingsFile(notADatabase), std::string(4096, 'x'));
    const std::string badList = home / "badList";
    storeLists(badList, R"({"worries":[{"id":"a1","worryCount":"many"}]})", FIXTURE_HISTORY);
    // Both records are valid by themselves; the repeat is what must be refused. Entries count from
    // 0, so the message names worries[1], the second c3.
    const std::string repeatedId = home / "repeatedId";
    storeLists(repeatedId, FIXTURE_ACTIVE,
               R"({"worries":[{"id":"c3","text":"x"},{"id":"c3","text":"y"}]})");
    const std::string notJson = home / "notJson";
    storeLists(notJson, FIXTURE_ACTIVE, "{\"worries\": [");
    // Several failing cases name this file as their output. Its text must survive them, which
    // shows that a damaged store is noticed before an older export is replaced.
    const std::string kept = home / "kept.json";
    const std::string keptText = "the previous export\n";
    writeFile(kept, keptText);
    std::filesystem::create_directory(home / "aFolder");

    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::string says;  // part of the one line on standard error
    };
    // The expected texts are prefixes, so the first may stop before SQLite's own reason. The last
    // case names an output that exists and can be written to; its file type alone must stop the
    // export.
    const std::vector<Case> cases = {
        {"a file that is not a database",
         {"--data-dir", notADatabase, "-o", kept},
         "frettle export: " + settingsFile(notADatabase) + " is damaged: "},
        {"a list with a member of the wrong type",
         {"--data-dir", badList, "-o", kept},
         "frettle export: the stored active worries are damaged: worries[0]: member "
         "\"worryCount\" must be a 32-bit integer, not a string"},
        {"a list that repeats an id",
         {"--data-dir", repeatedId, "-o", kept},
         "frettle export: the stored history worries are damaged: worries[1]: repeats the id c3"},
        {"a list that is not JSON",
         {"--data-dir", notJson},
         "frettle export: the stored history worries are damaged: not JSON"},
        {"a data folder that is not there",
         {"--data-dir", home / "missing"},
         "frettle export: cannot open the data folder " + home / "missing" +
             ": No such file or directory"},
        {"an output that is a folder",
         {"--data-dir", good, "-o", home / "aFolder"},
         "frettle export: " + home / "aFolder" + " is a folder, not a file"},
        {"an output in a folder that is not there",
         {"--data-dir", good, "-o", home / "missing/out.json"},
         "frettle export: cannot write in " + home / "missing" + ": No such file or directory"},
        {"an empty output name",
         {"--data-dir", good, "-o", ""},
         "frettle export: no output file named"},
        {"an output that is a device",
         {"--data-dir", good, "-o", "/dev/null"},
         "frettle export: will not replace /dev/null: it is not a regular file"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Taken over the whole temporary folder, so it covers the data folders and the older
        // export alike. Change times count as well as content: a file rewritten with the same
        // bytes would still show.
        const std::string dataBefore = folderState(home.path());
        Finished run = runFrettle(home, args);
        // The code is looked at only if the program exited by itself, so death by a signal cannot
        // pass for a refusal.
        EXPECT_TRUE(run.exit.exited && run.exit.code == 1) << c.name << ": " << run.exit.describe();
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err.rfind(c.says, 0), 0u) << c.name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
        EXPECT_EQ(folderState(home.path()), dataBefore) << c.name << ": something was written";
    }
    EXPECT_EQ(readFile(kept), keptText);
    EXPECT_EQ(readFile(settingsFile(notADatabase)), std::string(4096, 'x'));

    // Kept out of the cases above because it ends with 2, not 1, and the message is searched only
    // for the name of the option.
    Finished unknown = runFrettle(home, {"export", "--data-dir", good, "--format", "xml"});
    EXPECT_TRUE(unknown.exit.exited && unknown.exit.code == 2) << unknown.exit.describe();
    EXPECT_NE(unknown.err.find("--format"), std::string::npos) << unknown.err;
}

// 10,000 worries with texts a CSV writer must quote, actions and both kinds of status; the CSV
// is read back by Python's csv module and compared with the JSON export field by field.
TEST(ExportVerb, ExportsTenThousandWorriesInEveryFormat) {
    constexpr int ACTIVE = 9000, HISTORY = 1000;
    // The worries add a number to these texts, so the empty one becomes " #8" in the ninth worry.
    // The actions use them unchanged, which is where a really empty text, outer spaces and a final
    // quote reach the CSV.
    const std::vector<std::string> texts = {
        "plain",
        "a, comma",
        "\"quoted\"",
        "two\nlines",
        "carriage\r\nreturn",
        "=1+2",
        "émigré — 心配 🙂",
        " spaced ",
        "",
        "trailing quote\"",
    };
    // Builds a list exactly as it would be stored, so the same string serves as input and as
    // expected JSON. The numbering starts at first: the history begins at 9000, where the active
    // worries end.
    auto listOf = [&texts](int count, int first, bool archived) {
        std::string out = R"({"worries":[)";
        for (int i = 0; i < count; ++i) {
            frettle::Worry w;
            w.setText(texts[static_cast<std::size_t>(i) % texts.size()] + " #" +
                      std::to_string(first + i));
            w.setCreatedDateString("Tue Sep 8 21:05:09 GMT+1000 2015");
            w.setWorryCount(i % 7);
            if (archived) {
                w.setStatus("Scrunched");
                w.setStatusDateString("Wed Sep 9 21:05:09 GMT+1000 2015");
            }
            // Gives 0, 1 or 2 actions in turn. For i = 8 there are two: the empty text at 22:00:00
            // and, from index 9, the one with a trailing quote at 22:01:00.
            for (int a = 0; a < i % 3; ++a) {
                frettle::WorryAction action;
                action.setText(texts[static_cast<std::size_t>(i + a) % texts.size()]);
                action.setDateString("Tue Sep 8 22:0" + std::to_string(a) + ":00 GMT+1000 2015");
                w.addAction(action);
            }
            if (i > 0) out.push_back(',');
            out += w.storedJson();
        }
        return out + "]}";
    };
    TempDir home;
    const std::string data = home / "data";
    const std::string active = listOf(ACTIVE, 0, false), history = listOf(HISTORY, ACTIVE, true);
    storeLists(data, active, history);
    for (const char* format : {"json", "csv", "markdown"}) {
        Finished run = runFrettle(home, {"export", "--data-dir", data, "--format", format, "-o",
                                         home / (std::string("all.") + format)});
        ASSERT_TRUE(run.exit.cleanExit()) << format << ": " << run.err;
    }
    // Settles the JSON first, because the script below takes it as the reference for the CSV.
    EXPECT_EQ(readFile(home / "all.json"), R"({"format":"frettle-export","version":1,"worries":)" +
                                               active + R"(,"history":)" + history + "}\n");

    // The CSV is opened with newline="" so that Python leaves the CRLF inside a field alone, and
    // strict=True makes the reader raise an error on malformed input. Null ids and dates are
    // turned into empty strings, as CSV has no null. The row counts are compared before the loop
    // because zip stops at the shorter list and would pass over missing rows. A failed assert ends
    // the script with an error code.
    const char* script = R"py(
import csv, json, sys
export = json.load(open(sys.argv[1], encoding="utf-8"))
with open(sys.argv[2], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f, strict=True))
assert rows[0] == ["list", "id", "text", "status", "worryCount", "saved", "createdDateString",
                   "statusDateString", "actions"], rows[0]
want = []
for name, member in (("active", "worries"), ("history", "history")):
    for w in export[member]["worries"]:
        actions = "\n".join(a["text"] + (" (" + a["dateString"] + ")" if a["dateString"] else "")
                            for a in w["actions"])
        want.append([name, w["id"] or "", w["text"], w["status"], str(w["worryCount"]),
                     "true" if w["saved"] else "false", w["createdDateString"] or "",
                     w["statusDateString"] or "", actions])
assert len(rows) - 1 == len(want), (len(rows) - 1, len(want))
for got, expected in zip(rows[1:], want):
    assert got == expected, (got, expected)
print(len(want))
)py";
    Finished python = finish(
        *startProgram({.argv = {"python3", "-c", script, home / "all.json", home / "all.csv"}}));
    ASSERT_TRUE(python.exit.cleanExit()) << python.err;
    // The count is printed last, so 10000 shows that the script reached its end with the full
    // number of worries.
    EXPECT_EQ(python.out, std::to_string(ACTIVE + HISTORY) + "\n");

    // The Markdown has both headings and one numbered item per worry.
    const std::string markdown = readFile(home / "all.markdown");
    EXPECT_NE(markdown.find("\n## Active worries (9000)\n"), std::string::npos);
    EXPECT_NE(markdown.find("\n## History (1000)\n"), std::string::npos);
    int items = 0;
    // Steps from one newline to the start of the next line and counts lines that open with digits,
    // a dot and a space. In "12. a, comma #11" the inner loop passes 12 and finds the dot and
    // space, so it counts once. Further lines of a text are indented and do not count. The first
    // line of the file is not looked at; it is the title.
    for (std::size_t at = 0; (at = markdown.find('\n', at)) != std::string::npos;) {
        ++at;
        std::size_t digits = at;
        while (digits < markdown.size() &&
               std::isdigit(static_cast<unsigned char>(markdown[digits])))
            ++digits;
        if (digits > at && markdown.compare(digits, 2, ". ") == 0) ++items;
    }
    EXPECT_EQ(items, ACTIVE + HISTORY);
}

}  // namespace
}  // namespace frettle_test::cli
