// `frettle import` without a running app, run as the real executable on folders made here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/store/StoreSnapshot.h"
#include "src/cli/Export.h"
#include "src/cli/Import.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "tests/app/cli/CliRun.h"
#include "tests/support/TempDir.h"

namespace frettle_test::cli {
namespace {

using frettle::Settings;
using frettle::Worry;
using frettle::WorryAction;
using frettle::cli::readExportedLists;

// The two lists exactly as they are stored.
std::pair<std::string, std::string> storedText(const std::string& data) {
    // Reads the two keys straight from the settings file, with no app or model in between, so a
    // comparison sees the exact bytes the import stored. The first of the pair is the open list,
    // the second the history.
    auto values =
        rt::StoreSnapshot::read(settingsFile(data), {Settings::WORRIES, Settings::HISTORY});
    auto text = [](const std::optional<rt::StoreValue>& v) {
        return v ? std::get<std::string>(*v) : std::string("<none>");
    };
    return {text(values[Settings::WORRIES]), text(values[Settings::HISTORY])};
}

// Only the hour is padded, and the weekday stays "Tue" for each day: stamp(8, 9) gives "Tue Sep 8
// 09:00:00 GMT+1000 2015". The merge tests depend on the order of these dates, so a higher day or
// hour has to mean a later one.
std::string stamp(int day, int hour) {
    return "Tue Sep " + std::to_string(day) + " " + (hour < 10 ? "0" : "") + std::to_string(hour) +
           ":00:00 GMT+1000 2015";
}

// Each worry is created at 09:00 on its day. A worry with no action and no status therefore has
// this as its latest date.
Worry worry(const std::string& id, const std::string& text, int createdDay) {
    Worry w;
    w.setId(id);
    w.setText(text);
    w.setCreatedDateString(stamp(createdDay, 9));
    return w;
}

// Joins the stored forms in the same envelope the store uses, without spaces, since some tests
// compare whole texts. An empty vector gives {"worries":[]}.
std::string listOf(const std::vector<Worry>& worries) {
    std::string out = R"({"worries":[)";
    for (std::size_t i = 0; i < worries.size(); ++i)
        out += (i ? "," : "") + worries[i].storedJson();
    return out + "]}";
}

// Puts the file together by hand instead of running the export verb, so the merge and fault tests
// depend on the import alone.
std::string exportOf(const std::vector<Worry>& active, const std::vector<Worry>& history) {
    return R"({"format":"frettle-export","version":1,"worries":)" + listOf(active) +
           R"(,"history":)" + listOf(history) + "}\n";
}

// Keeps the order of the list, so comparing the result also checks where merged records were put.
// Each worry must have an id, as it is dereferenced unchecked.
std::vector<std::string> idsAndTexts(const std::vector<frettle::WorryPtr>& worries) {
    std::vector<std::string> out;
    for (const auto& w : worries) out.push_back(*w->id() + " " + w->text());
    return out;
}

TEST(ImportVerb, ExportDeleteEverythingImportGivesBackTheSameStoredRecords) {
    TempDir home;
    const std::string data = home / "data";
    std::vector<Worry> active, history;
    for (int i = 0; i < 300; ++i) {
        // The comma, quotes, line break and emoji all have to survive being escaped, exported,
        // parsed and stored again. Creation days run from 1 to 9, before any action or status date
        // set below.
        Worry w = worry("id-" + std::to_string(i), "worry, \"" + std::to_string(i) + "\"\n🙂",
                        1 + i % 9);
        w.setWorryCount(i % 5);
        // Gives 0, 1 or 2 actions by turns, so records with no actions go through the round trip
        // as well.
        for (int a = 0; a < i % 3; ++a) {
            WorryAction action;
            action.setText("step " + std::to_string(a));
            action.setDateString(stamp(10 + a, 8));
            w.addAction(action);
        }
        // Multiples of 4 from 0 to 299 are 75 worries for the history, which leaves 225 active.
        // The counts in the import's output below follow from this split.
        if (i % 4 == 0) {
            w.setStatus("Scrunched");
            w.setStatusDateString(stamp(20, 21));
            history.push_back(w);
        } else {
            active.push_back(w);
        }
    }
    storeLists(data, listOf(active), listOf(history));
    const auto before = storedText(data);

    Finished exported = runFrettle(home, {"export", "--data-dir", data, "-o", home / "all.json"});
    ASSERT_TRUE(exported.exit.cleanExit()) << exported.err;
    // With the whole folder gone, the import must create the store anew. The export survives
    // because it lies in home, beside the data folder and not in it.
    std::filesystem::remove_all(data);

    Finished imported = runFrettle(home, {"import", "--data-dir", data, home / "all.json"});
    ASSERT_TRUE(imported.exit.cleanExit()) << imported.err;
    EXPECT_EQ(imported.out, "Active worries: 225 added, 0 replaced, 0 kept, 0 skipped.\n"
                            "History: 75 added, 0 replaced, 0 kept, 0 skipped.\n");
    // Compares the text and not parsed worries, so a changed order, escape or member would show
    // too.
    EXPECT_EQ(storedText(data), before);

    // Again: everything is there already, and nothing is written.
    const std::string state = folderState(data);
    Finished again = runFrettle(home, {"import", "--data-dir", data, home / "all.json"});
    ASSERT_TRUE(again.exit.cleanExit()) << again.err;
    EXPECT_EQ(again.out, "Active worries: 0 added, 0 replaced, 0 kept, 225 skipped.\n"
                         "History: 0 added, 0 replaced, 0 kept, 75 skipped.\n");
    EXPECT_EQ(storedText(data), before);
    EXPECT_EQ(folderState(data), state);
}

// Each id shows one outcome. An identical record is skipped, a differing one replaces the stored
// copy only if its latest date is later, and otherwise the stored copy is kept. The search for an
// id spans both lists: "archived" is stored as active but comes in as history, and counts as a
// replacement there.
TEST(ImportVerb, MergesByIdAndReplacesOnlyWhatChangedLater) {
    TempDir home;
    const std::string data = home / "data";
    Worry same = worry("same", "Unchanged", 8);
    Worry edited = worry("edited", "Before", 8);
    Worry older = worry("older", "Stored copy", 12);
    Worry archived = worry("archived", "Done with it", 8);
    Worry untouched = worry("untouched", "Not in the file", 8);
    storeLists(data, listOf({same, edited, older, archived}), listOf({untouched}));

    Worry editedLater = edited;
    editedLater.setText("After");
    WorryAction action;
    action.setText("Called them");
    action.setDateString(stamp(9, 10));  // after its creation: a later change
    editedLater.addAction(action);
    // The file's copy dates from the 11th and the stored one from the 12th, so the stored text
    // wins.
    Worry olderInFile = older;  // changed, but its latest date is earlier than the stored one's
    olderInFile.setText("File copy");
    olderInFile.setCreatedDateString(stamp(11, 9));
    Worry archivedLater = archived;
    archivedLater.setStatus("Scrunched");
    archivedLater.setStatusDateString(stamp(9, 21));
    // With equal dates neither copy is later, and the tie goes to the stored one. It counts as
    // kept, not skipped, because the contents differ.
    Worry sameDatesOtherText = untouched;
    sameDatesOtherText.setText("Same dates, other text");
    Worry fresh = worry("fresh", "New one", 14);
    Worry freshArchived = worry("freshArchived", "New and done", 14);
    writeFile(home / "in.json", exportOf({same, editedLater, olderInFile, fresh},
                                         {archivedLater, sameDatesOtherText, freshArchived}));

    Finished run = runFrettle(home, {"import", "--data-dir", data, home / "in.json"});
    ASSERT_TRUE(run.exit.cleanExit()) << run.err;
    EXPECT_EQ(run.out, "Active worries: 1 added, 1 replaced, 1 kept, 1 skipped.\n"
                       "History: 1 added, 1 replaced, 1 kept, 0 skipped.\n");
    auto lists = readExportedLists(data);
    // A replaced record stays at its old place, "edited" in second position, while a new one goes
    // to the end. "archived" is gone from this list because it moved to the history.
    EXPECT_EQ(idsAndTexts(lists.active),
              (std::vector<std::string>{"same Unchanged", "edited After", "older Stored copy",
                                        "fresh New one"}));
    EXPECT_EQ(idsAndTexts(lists.history),
              (std::vector<std::string>{"untouched Not in the file", "archived Done with it",
                                        "freshArchived New and done"}));
    EXPECT_EQ(lists.history[1]->status(), "Scrunched");
    // The replacement takes over the whole record, the added action included, and not just the
    // text.
    EXPECT_EQ(lists.active[1]->storedJson(), editedLater.storedJson());
}

TEST(ImportVerb, ADamagedFileChangesNothingAndNamesTheRecord) {
    TempDir home;
    const std::string data = home / "data";
    storeLists(data, listOf({worry("a", "Stored", 8)}), listOf({}));
    // A valid active list that most cases carry. Damage elsewhere in the file must keep this worry
    // out of the store as well.
    const std::string good = listOf({worry("n", "New", 9)});
    struct Case {
        std::string name;
        std::string file;  // none: no file at all
        std::string says;  // after "frettle import: PATH: "
    };
    // Several cases have more than one thing wrong, which fixes the order of the checks: the
    // format and version are reported before a missing history. Record positions count from zero,
    // so worries[1] is the second record.
    const std::vector<Case> cases = {
        {"not JSON", "{\"format\": ", "the file is not JSON"},
        {"another format", R"({"format":"other","version":1})",
         "the file is not a Frettle export (no \"format\": \"frettle-export\")"},
        {"a later version", R"({"format":"frettle-export","version":2,"worries":)" + good + "}",
         "the file was written by a later version of Frettle (format version 2); update "
         "Frettle to read it"},
        {"no version", R"({"format":"frettle-export","worries":)" + good + "}",
         "the file's format version is missing"},
        {"no history", R"({"format":"frettle-export","version":1,"worries":)" + good + "}",
         "the file has no list of history worries"},
        {"one damaged record",
         R"({"format":"frettle-export","version":1,"worries":)" + good +
             R"(,"history":{"worries":[{"id":"h1","text":"ok"},{"id":"h2","worryCount":"many"}]}})",
         "the file's history worries are damaged: worries[1]: member \"worryCount\" must be a "
         "32-bit integer, not a string"},
        {"a record without an id",
         R"({"format":"frettle-export","version":1,"worries":{"worries":[{"id":"x","text":"1"},)"
         R"({"text":"2"}]},"history":{"worries":[]}})",
         "the file's active worries are damaged: worries[1]: has no id"},
        {"an id in both lists",
         R"({"format":"frettle-export","version":1,"worries":)" + good +
             R"(,"history":{"worries":[{"id":"n","text":"x"}]}})",
         "the file's history worries are damaged: worries[0]: repeats the id n of an active "
         "worry"},
        {"no file", "", "cannot open it: No such file or directory"},
    };
    const std::string before = folderState(data);
    const auto storedBefore = storedText(data);
    for (const Case& c : cases) {
        // Adds the case's name to any failure in this round, as all cases share the same checks.
        SCOPED_TRACE(c.name);
        const std::string file = home / "in.json";
        // Clears the file of the case before, otherwise the "no file" case would find it. Removing
        // a file that isn't there is no error.
        std::filesystem::remove(file);
        if (!c.file.empty()) writeFile(file, c.file);
        Finished run = runFrettle(home, {"import", "--data-dir", data, file});
        EXPECT_TRUE(run.exit.exited && run.exit.code == 1) << run.exit.describe();
        EXPECT_EQ(run.out, "");
        // Compares all of the error output, so an extra line or a differently written path fails.
        EXPECT_EQ(run.err, "frettle import: " + file + ": " + c.says + "\n");
        EXPECT_EQ(folderState(data), before);
    }
    EXPECT_EQ(storedText(data), storedBefore);

    // A damaged store is refused too, before anything is merged into it.
    const std::string badStore = home / "badStore";
    // Here the import file is good and the store is damaged: worryCount holds a string where a
    // number belongs.
    storeLists(badStore, R"({"worries":[{"id":"a1","worryCount":"many"}]})", listOf({}));
    writeFile(home / "in.json", exportOf({worry("n", "New", 9)}, {}));
    const std::string badBefore = folderState(badStore);
    Finished run = runFrettle(home, {"import", "--data-dir", badStore, home / "in.json"});
    EXPECT_EQ(run.exit.code, 1);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the detail after it open.
    EXPECT_EQ(run.err.rfind("frettle import: the stored active worries are damaged: ", 0), 0u)
        << run.err;
    EXPECT_EQ(folderState(badStore), badBefore);
}

TEST(ImportVerb, AFaultBetweenWritingTheTwoListsLeavesBothAsTheyWere) {
    TempDir home;
    const std::string data = home / "data";
    storeLists(data, listOf({worry("a", "Stored", 8)}), listOf({worry("h", "Old", 7)}));
    const auto before = storedText(data);
    // The history is written first; the active list's write then fails inside the same commit.
    {
        // The inner block ends the raw connection's life before the import opens the same
        // database.
        frettle_test::RawDb raw(settingsFile(data));
        // The trigger fires on updates of an existing row, which is why both lists are stored
        // first. ABORT undoes only the failing statement and leaves the transaction open, so the
        // history written before it disappears only if the import rolls back.
        raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON kv WHEN NEW.key = 'worries'"
                 " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");
    }
    writeFile(home / "in.json", exportOf({worry("n", "New", 9)}, {worry("nh", "Newly done", 9)}));
    Finished run = runFrettle(home, {"import", "--data-dir", data, home / "in.json"});
    EXPECT_EQ(run.exit.code, 1) << run.exit.describe();
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("frettle import: nothing saved: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("injected fault"), std::string::npos) << run.err;
    // Exactly one line break: the database's message has to fit into a single line of output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    // Had the history been committed by itself, "nh" would show up here.
    EXPECT_EQ(storedText(data), before);

    frettle_test::RawDb(settingsFile(data)).exec("DROP TRIGGER refuse");
    // The same file now goes through, so the failed run left nothing behind that blocks or alters
    // a retry.
    Finished again = runFrettle(home, {"import", "--data-dir", data, home / "in.json"});
    ASSERT_TRUE(again.exit.cleanExit()) << again.err;
    auto lists = readExportedLists(data);
    EXPECT_EQ(idsAndTexts(lists.active), (std::vector<std::string>{"a Stored", "n New"}));
    EXPECT_EQ(idsAndTexts(lists.history), (std::vector<std::string>{"h Old", "nh Newly done"}));
}

}  // namespace
}  // namespace frettle_test::cli
