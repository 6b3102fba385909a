/*
 * Runs the app against a data folder that was damaged, filled with foreign values or made
 * unwritable, and checks three places: the notices on screen, the lists in memory and the files or
 * rows on disk. A test prepares the folder first, then boots, because stored values are restored
 * during start-up. Faults that strike later are switched on through the folder while the app runs.
 * Starting again means closing and forgetting the app, opening the store and booting, in that
 * order, so that what is seen afterwards came from disk and not from memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/store/StoreError.h"
#include "src/controller/StoredDataController.h"
#include "src/model/WorryList.h"
#include "src/view/StoreNoticeView.h"
#include "tests/support/AppScenario.h"
#include "tests/support/HostileFolder.h"

namespace frettle::apptest {

using frettle_test::HostileFolder;
using frettle_test::RawDb;

// The whole app on a damaged or hostile data folder: what it shows, what it tells the user and
// what the folder holds afterwards.
struct StoredDataFaults : frettle_test::AppScenarioBase {
    // Built from the base fixture's directory, which exists by now because base classes are
    // constructed before members.
    HostileFolder folder{dir.path()};

    // Through the splash into the intro, with whatever the folder let the app restore.
    void boot() {
        startApp([] {});
        host.advance(3000);
    }
    // Quit and start again on the same folder.
    void restart() {
        closeApp();
        forgetApp();
        openStore();
        boot();
    }
    // Looked up afresh on each call, so after a restart it gives the new app's list. A reference
    // kept from before the restart must not be used.
    WorryList& active() { return *AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST); }
    WorryList& archived() { return *AppComponent::modelAs<WorryList>(ModelList::ARCHIVED_WORRIES); }
    Settings& settings() { return *AppComponent::modelAs<Settings>(ModelList::SETTINGS); }
    StoreNoticeView& notice() {
        return AppComponent::controllerAs<StoredDataController>(ControllerList::STORED_DATA)
            ->view();
    }
    std::string storedText(const std::string& key) const {
        auto v = stored(key);
        return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : "<none>";
    }
    bool storedHas(const std::string& key, const std::string& fragment) const {
        return storedText(key).find(fragment) != std::string::npos;
    }
    // Files beside the store whose name starts with the store's own and `suffix`.
    std::vector<std::string> besideStore(const std::string& suffix) const {
        std::vector<std::string> out;
        const std::string prefix = std::filesystem::path(folder.storePath()).filename().string();
        // The iterator throws if the local folder does not exist, so call this only once a store
        // has been created there.
        for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/local")) {
            const std::string name = e.path().filename().string();
            // A match at position 0 means the name starts with the store's name plus the suffix.
            // SQLite's -wal and -shm companions are skipped, so one database moved aside counts as
            // one file even if its companions moved with it.
            if (name.rfind(prefix + suffix, 0) == 0 && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                out.push_back(e.path().string());
        }
        return out;
    }
    // Reads through a second Storage on the same folder, so the entries come from what was written
    // to disk and not from the running app's own store object.
    std::vector<rt::AsideEntry> aside() const {
        rt::Storage reopened(dir.path());
        return reopened.local(Settings::STORE_NAME).asideEntries();
    }
    // A list of `n` worries with long texts, stored as a first run would leave it.
    static std::string listOf(int n) {
        WorryList list(nullptr);
        for (int i = 0; i < n; ++i) {
            auto w = Worry::create();
            // The long filler gives the store some bulk: with 60 worries the texts alone pass
            // 54,000 characters, more than the largest cut of 40,000 bytes used below. The letter
            // wraps after 26, so worry 27 is filled with "b" again.
            w->setText("worry " + std::to_string(i) + " " + std::string(900, 'a' + i % 26));
            w->timeStampCreation();
            list.add(w);
        }
        return list.toJSON();
    }
};

// Text of the right kind for a list, but it ends inside a string, so it cannot be parsed as JSON.
// This tests the content check, where the foreign values further down test the kind check.
const std::string DAMAGED_LIST = R"({"worries": [{"id": 7, "text": "half a worr)";

// ---- A store file SQLite cannot read -------------------------------------------------------

struct DamagedFile {
    const char* name;
    // Run on a store that is already filled, with no app open on it.
    std::function<void(HostileFolder&)> damage;
};

TEST_F(StoredDataFaults, ADamagedStoreFileIsMovedAsideWholeAndTheUserToldOnce) {
    const DamagedFile cases[] = {
        {"cut at 100 bytes", [](HostileFolder& f) { f.truncateStore(100); }},
        {"cut at 16,384 bytes", [](HostileFolder& f) { f.truncateStore(16384); }},
        {"cut at 40,000 bytes", [](HostileFolder& f) { f.truncateStore(40000); }},
        {"not a database", [](HostileFolder& f) { f.notADatabase(); }},
        {"unreadable sectors", [](HostileFolder& f) { f.disk.unreadable = f.storePath(); }},
    };
    // All cases share one fixture, so each starts by dropping the previous app and only then
    // deleting its store. Otherwise the old app could still have the files open.
    for (const DamagedFile& c : cases) {
        SCOPED_TRACE(c.name);
        closeApp();
        forgetApp();
        std::filesystem::remove_all(dir.path() + "/local");
        folder.store(Settings::USER_ID, std::string("abcd"));
        folder.store(Settings::WORRIES, listOf(60));
        c.damage(folder);
        // Taken after the damage and before the start, since the file moved aside must match the
        // damaged bytes, not the healthy ones.
        const std::string before = frettle_test::readFile(folder.storePath());
        openStore();
        boot();
        // The read fault is tied to the store's path, which the replacement store uses too, so it
        // has to go before that store is read below.
        folder.disk.unreadable.clear();

        auto moved = besideStore(".damaged-");
        ASSERT_EQ(moved.size(), 1u) << "moved aside whole";
        EXPECT_EQ(frettle_test::readFile(moved[0]), before);
        EXPECT_TRUE(notice().messageShown());
        EXPECT_NE(notice().messageText().find(std::filesystem::path(moved[0]).filename().string()),
                  std::string::npos)
            << notice().messageText();
        // A save that arrives on disk shows that a working store took the damaged one's place.
        addWorry("written after the damage");
        EXPECT_TRUE(storedHas(Settings::WORRIES, "written after the damage"));

        restart();
        EXPECT_FALSE(notice().messageShown()) << "told once";
        EXPECT_EQ(besideStore(".damaged-").size(), 1u);
        // Only the worry added after the damage comes back; the 60 earlier ones stay in the file
        // moved aside.
        EXPECT_EQ(active().size(), 1u);
        std::filesystem::remove(moved[0]);
    }
}

// ---- Stored values of the wrong kind or shape ----------------------------------------------

struct ForeignValue {
    const char* name;
    std::string key;
    // An SQL expression, not a plain value, so text and blob literals must bring their own quotes.
    std::string sql;   // as another program wrote it
    std::string kind;  // what SQLite calls it
};

TEST_F(StoredDataFaults, AValueOfAnotherKindIsKeptAsideBeforeAnythingReplacesIt) {
    const ForeignValue cases[] = {
        {"list as a blob", Settings::WORRIES, "CAST('{\"worries\":[]}' AS BLOB)", "blob"},
        {"list as a real", Settings::WORRIES, "12.5", "real"},
        {"history as a blob", Settings::HISTORY, "x'7b7d'", "blob"},
        {"period as a real", Settings::FRETTLE, "8.3", "real"},
        {"length as a blob", Settings::WORRY_DURATION, "x'0258'", "blob"},
    };
    for (const ForeignValue& c : cases) {
        SCOPED_TRACE(c.name);
        closeApp();
        forgetApp();
        std::filesystem::remove_all(dir.path() + "/local");
        folder.store(Settings::USER_ID, std::string("abcd"));
        folder.storeSql(c.key, c.sql);
        openStore();
        boot();
        // These three changes between them touch the list, the history, the period and its length,
        // so whichever key holds the foreign value, something tries to replace it.
        addWorry("one");
        archived().add(Worry::create());
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", Time(8, 0)}, {"duration", 600}});

        RawDb db(folder.storePath());
        // Checking the type as well as the row shows that the value was kept as it was found and
        // not turned into text on the way.
        EXPECT_EQ(db.text("SELECT typeof(value) FROM aside WHERE key = '" + c.key + "'"), c.kind);
        // Exactly one row: the valid user id was not set aside along with the foreign value.
        EXPECT_EQ(db.text("SELECT count(*) FROM aside"), "1");
        EXPECT_TRUE(notice().messageShown());
        restart();
        EXPECT_FALSE(notice().messageShown()) << "told once";
    }
}

TEST_F(StoredDataFaults, ADamagedListIsKeptAsideOnceHoweverOftenTheAppStarts) {
    folder.store(Settings::WORRIES, DAMAGED_LIST);
    boot();
    EXPECT_TRUE(notice().messageShown());
    // With the first boot this makes three starts and no change by the user in between, yet one
    // copy and one message are expected.
    for (int start = 0; start < 2; ++start) {
        restart();
        EXPECT_FALSE(notice().messageShown());
    }
    auto copies = aside();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].value, rt::StoreValue(DAMAGED_LIST));
    addWorry("a new one");
    EXPECT_TRUE(storedHas(Settings::WORRIES, "a new one"));
    EXPECT_EQ(aside().size(), 1u);
}

TEST_F(StoredDataFaults, ADamagedListThatCannotBeCopiedAsideIsNeverSavedOver) {
    folder.store(Settings::WORRIES, DAMAGED_LIST);
    folder.store(Settings::USER_ID, std::string("abcd"));
    folder.refuseNewValues();
    boot();
    // Memory and disk are meant to differ from here on. The damaged text in the store is the only
    // copy there is, so additions live in memory and the banner says that saving is held back.
    EXPECT_EQ(active().size(), 0u);
    addWorry("a new one");
    addWorry("and another");
    EXPECT_EQ(active().size(), 2u) << "what the user adds is still there";
    EXPECT_EQ(storedText(Settings::WORRIES), DAMAGED_LIST);
    EXPECT_TRUE(notice().bannerShown());
}

// Written by another program: control characters escaped as JSON allows.
TEST_F(StoredDataFaults, AListWithControlCharactersSurvivesItsOwnSave) {
    std::string text;
    // Covers 0x01 to 0x1f. The doubled backslash writes a six-character JSON escape, which with
    // its terminator takes 7 of the 8 bytes. Runs of 0 to 15 letters separate the escapes: 0x1f
    // follows 15 of them, while 0x10 follows none and so touches the escape before it.
    for (int c = 0x01; c < 0x20; ++c) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", c);
        text += std::string(c % 16, 'w') + escape;
    }
    folder.store(Settings::WORRIES,
                 R"({"worries":[{"id":"a","text":")" + text + R"(","worryCount":1}]})");
    boot();
    ASSERT_EQ(active().size(), 1u);
    // Adding a worry makes the app write the whole list with its own writer, and the restart then
    // has to read that output back.
    addWorry("saved with it");
    restart();
    EXPECT_EQ(active().size(), 2u);
    EXPECT_TRUE(aside().empty()) << "nothing was damaged";
}

// ---- A store that cannot be written --------------------------------------------------------

TEST_F(StoredDataFaults, AReadOnlyFolderShowsEverythingAndSavesWhenItCan) {
    folder.store(Settings::USER_ID, std::string("abcd"));
    folder.store(Settings::WORRIES, listOf(3));
    folder.store(Settings::FRETTLE, std::string("8:30"));
    folder.store(Settings::WORRY_DURATION, std::int64_t{600});
    // Has to follow the stores above, which need a folder that still takes writes.
    folder.readOnly();
    boot();
    EXPECT_EQ(active().size(), 3u);
    EXPECT_EQ(frettle().getFrettle(), Time(8, 30));
    addWorry("kept in memory");
    EXPECT_EQ(active().size(), 4u);
    ASSERT_TRUE(notice().bannerShown());
    EXPECT_NE(notice().bannerText().find("can't be written"), std::string::npos);

    // The first retry meets a folder that is still read-only and must leave the banner up. The
    // second comes after the folder is writable and must save the pending worry without any new
    // change.
    host.advance(StoredDataController::RETRY_MS);
    EXPECT_TRUE(notice().bannerShown()) << "still read-only";
    folder.writable();
    host.advance(StoredDataController::RETRY_MS);
    EXPECT_FALSE(notice().bannerShown());
    EXPECT_TRUE(storedHas(Settings::WORRIES, "kept in memory"));
    restart();
    EXPECT_EQ(active().size(), 4u);
}

TEST_F(StoredDataFaults, AReadOnlyFolderWithNothingStoredStartsAndKeepsAdditions) {
    folder.readOnlyFolderOnly();
    boot();
    // Expected straight after start-up, before the user has changed anything.
    EXPECT_TRUE(notice().bannerShown());
    addWorry("kept in memory");
    EXPECT_EQ(active().size(), 1u);
    folder.writable();
    host.advance(StoredDataController::RETRY_MS);
    EXPECT_FALSE(notice().bannerShown());
    EXPECT_TRUE(storedHas(Settings::WORRIES, "kept in memory"));
}

TEST_F(StoredDataFaults, AFullDiskPausesSavingUntilThereIsRoomAgain) {
    boot();
    addWorry("before the disk filled");
    EXPECT_FALSE(notice().bannerShown());
    folder.disk.full = true;
    addWorry("while the disk is full");
    ASSERT_TRUE(notice().bannerShown());
    EXPECT_NE(notice().bannerText().find("disk is full"), std::string::npos);
    // Two retry periods pass with the disk still full, so the banner cannot be one that simply
    // times out.
    host.advance(StoredDataController::RETRY_MS * 2);
    EXPECT_TRUE(notice().bannerShown());
    folder.disk.full = false;
    // Retried every few seconds, without another change.
    host.advance(StoredDataController::RETRY_MS);
    EXPECT_FALSE(notice().bannerShown());
    EXPECT_TRUE(storedHas(Settings::WORRIES, "while the disk is full"));
}

// ---- The PIN, and the archive request ------------------------------------------------------

TEST_F(StoredDataFaults, APinThatCanNoLongerBeReadIsReportedOnce) {
    boot();
    settings().setPin("1234");
    closeApp();
    forgetApp();
    // Done between closing and reopening, so the stored PIN is still there at the next start but
    // the key file is not.
    folder.removeKeyFile();
    openStore();
    boot();
    EXPECT_FALSE(settings().secured()) << "the lock is off";
    ASSERT_TRUE(notice().messageShown());
    EXPECT_NE(notice().messageText().find("PIN"), std::string::npos);
    EXPECT_NE(notice().messageText().find("Settings"), std::string::npos);
    restart();
    EXPECT_FALSE(notice().messageShown()) << "told once";
}

TEST_F(StoredDataFaults, ARepeatedArchiveRequestIsIgnored) {
    boot();
    WorryPtr w = addWorry("archive me");
    send(AppEvent::ARCHIVE_WORRY, EventData{{"worry", w}});
    // The worry has already left the active list when the same request comes again, so the handler
    // must cope with one it no longer finds there. The count of 1 below shows it was not archived
    // twice.
    EXPECT_NO_THROW(send(AppEvent::ARCHIVE_WORRY, EventData{{"worry", w}}));
    EXPECT_EQ(archived().size(), 1u);
    EXPECT_EQ(active().size(), 0u);
    EXPECT_TRUE(log.contains("already archived"));
}

}  // namespace frettle::apptest

namespace frettle::apptest {

// Both notices over the intro, for a person to look at ($FRETTLE_SHOTS_DIR keeps them).
TEST_F(StoredDataFaults, TheNoticesAreDrawnOverTheScreen) {
    folder.store(Settings::WORRIES, DAMAGED_LIST);
    folder.store(Settings::USER_ID, std::string("abcd"));
    boot();
    host.advance(2000);
    ASSERT_TRUE(notice().messageShown());
    EXPECT_TRUE(host.saveScreenshot(shotPath("stored-data-kept-aside")));
    // Closes the message before the disk fills, so the second picture shows the banner without the
    // card.
    tapOn(notice().card());
    EXPECT_FALSE(notice().messageShown()) << "a tap closes it";
    folder.disk.full = true;
    addWorry("while the disk is full");
    host.advance(100);
    ASSERT_TRUE(notice().bannerShown());
    EXPECT_TRUE(host.saveScreenshot(shotPath("saving-paused")));
    folder.disk.full = false;
}

}  // namespace frettle::apptest
