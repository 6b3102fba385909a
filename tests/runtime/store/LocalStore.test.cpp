/*
 * Exercises LocalStore, a key-value store over an SQLite file: callers queue changes, and a writer
 * commits them. A queued change is visible to load() and keys() at once; drain() waits for the
 * writer and throws StoreError if something could not be stored, and that change stays queued for
 * a later commit. Results are checked through the store itself, after restart(), and through
 * RawDb, a second connection to the same file. Faults come from blocked paths, a file size limit,
 * or FaultyDisk, which holds syncs or plays a full disk.
 */
#include "runtime/store/LocalStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/TempDir.h"

using namespace rt;
using frettle_test::RawDb;
using frettle_test::TempDir;
using ::testing::HasSubstr;

namespace {

std::string bigText(std::size_t size) {
    std::string s(size, ' ');
    // Steps through the alphabet by 7: a, h, o, v, then 28 % 26 = 2 gives c. As 7 and 26 share no
    // factor, the pattern repeats after 26 characters, so lost or shifted bytes are likely to
    // show, and two calls with the same size give equal text.
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
}

// The member order matters: path is built from dir and store from path, and destruction runs in
// reverse, so the store closes before its folder goes.
struct LocalStoreTest : ::testing::Test {
    TempDir dir;
    std::string path = dir / "local/Test.sqlite";
    std::unique_ptr<LocalStore> store = std::make_unique<LocalStore>("Test", path);

    // Closes and opens the store again, as a new run of the app would.
    void restart() {
        // The old store has to be gone first; the assignment alone would build the new one while
        // the old still had the file open.
        store.reset();
        store = std::make_unique<LocalStore>("Test", path);
    }
};

TEST_F(LocalStoreTest, ValuesKeepTheirKindAcrossARestart) {
    // Holds pairs that are easily confused, such as the integer 1 and the text "1", or 0 and the
    // empty text. The "nul" value passes its length, 3, because a plain literal would end at the
    // zero byte.
    const std::vector<std::pair<std::string, StoreValue>> cases = {
        {"zero", std::int64_t{0}},
        {"one", std::int64_t{1}},
        {"negative", std::int64_t{-42}},
        {"wide", std::int64_t{1} << 40},
        {"textOne", std::string("1")},
        {"empty", std::string()},
        {"unicode", std::string("Prüfung ✓ 試験")},
        {"nul", std::string("a\0b", 3)},
        {"list", bigText(2'000'000)},
    };
    for (const auto& [key, value] : cases) store->save(key, value);
    // The first pass reads in the run that saved, with no drain() before it; the second reads what
    // the restart found in the file. Closing must therefore write out whatever is still queued.
    for (int run = 0; run < 2; ++run) {
        for (const auto& [key, value] : cases) {
            auto got = store->load(key);
            ASSERT_TRUE(got.has_value()) << key;
            // Comparing the index first makes a change of kind, such as an integer coming back as
            // text, show up as its own failure.
            EXPECT_EQ(got->index(), value.index()) << key;
            EXPECT_TRUE(*got == value) << key;
        }
        restart();
    }
    EXPECT_FALSE(store->load("missing").has_value());
}

TEST_F(LocalStoreTest, KeysAndValuesNeverBecomeSql) {
    const std::vector<std::string> keys = {
        "x'); DROP TABLE kv; --", "\"", "?1", "%", "a b", "'", ""};
    // The value contains its own key, so an answer given for the wrong key would be noticed too.
    // The empty string counts as an ordinary key.
    for (const auto& key : keys) store->save(key, std::string("v:") + key + "'; DELETE FROM kv;");
    for (const auto& key : keys)
        EXPECT_EQ(store->load(key), StoreValue(std::string("v:") + key + "'; DELETE FROM kv;"));
    auto listed = store->keys();
    EXPECT_EQ(listed.size(), keys.size());
}

TEST_F(LocalStoreTest, SaveOverwritesRemoveAndClearForget) {
    store->save("a", std::int64_t{1});
    store->save("a", std::string("now text"));
    store->save("b", std::int64_t{2});
    EXPECT_EQ(store->load("a"), StoreValue(std::string("now text")));
    store->remove("a");
    EXPECT_FALSE(store->load("a").has_value());
    EXPECT_EQ(store->keys(), std::vector<std::string>{"b"});
    store->clear();
    EXPECT_TRUE(store->keys().empty());
    // Reading from a new store shows that the clear reached the file and did not just hide the
    // keys in memory.
    restart();
    EXPECT_TRUE(store->keys().empty());
}

TEST_F(LocalStoreTest, ASaveIsCommittedByTheWriter) {
    store->save("muted", std::int64_t{1});
    store->drain();
    // Another connection, while ours is still open, already sees it.
    RawDb other(path);
    EXPECT_EQ(other.text("SELECT value FROM kv WHERE key = 'muted'"), "1");
    // The text "1" above would look the same for a stored string; typeof tells that the column
    // really holds an integer.
    EXPECT_EQ(other.text("SELECT typeof(value) FROM kv WHERE key = 'muted'"), "integer");
    EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(other.text("PRAGMA page_size"), std::to_string(LocalStore::PAGE_SIZE));
}

TEST_F(LocalStoreTest, FilesAndFoldersArePrivateWhateverTheUmask) {
    // With a umask of 0 nothing is masked off, so the modes below are the store's own doing. The
    // umask belongs to the whole process, hence it is put back as soon as the files exist.
    mode_t old = ::umask(0);
    store->save("k", std::string("v"));
    store->drain();
    ::umask(old);
    EXPECT_EQ(frettle_test::modeOf(path), 0600u);
    // The log and shared-memory files are there to be checked because the store still has its
    // connection open.
    EXPECT_EQ(frettle_test::modeOf(path + "-wal"), 0600u);
    EXPECT_EQ(frettle_test::modeOf(path + "-shm"), 0600u);
    EXPECT_EQ(frettle_test::modeOf(dir / "local"), 0700u);
}

TEST_F(LocalStoreTest, AValueOfAnotherKindReadsAsAbsentAndIsReported) {
    store->save("k", std::int64_t{1});
    store->drain();
    {
        RawDb other(path);
        // Real and blob are column types that StoreValue has no kind for, so save() could not
        // produce these rows and a raw connection has to.
        other.exec("INSERT INTO kv (key, value) VALUES ('real', 1.5), ('blob', x'00ff')");
    }
    log::Capture capture;
    EXPECT_FALSE(store->load("real").has_value());
    EXPECT_FALSE(store->load("blob").has_value());
    EXPECT_TRUE(capture.contains("'real'"));
    EXPECT_TRUE(capture.contains("'blob'"));
}

TEST_F(LocalStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndTheStoreStartsAfresh) {
    // The store object exists already but has not opened its file, so the garbage put here is what
    // it finds at its first use.
    std::filesystem::create_directories(dir / "local");
    const std::string garbage(5000, 'G');
    frettle_test::writeFile(path, garbage);
    log::Capture capture;
    store->save("k", std::string("v"));
    store->drain();
    EXPECT_EQ(store->load("k"), StoreValue(std::string("v")));
    EXPECT_TRUE(capture.contains("is not a database"));
    int damaged = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "local")) {
        // Position 0 means the name starts with the prefix; what follows "damaged-" is left open.
        // The new database and its side files do not match and are skipped.
        if (e.path().filename().string().find("Test.sqlite.damaged-") == 0) {
            ++damaged;
            EXPECT_EQ(frettle_test::readFile(e.path().string()), garbage);
        }
    }
    EXPECT_EQ(damaged, 1);
}

// A folder that cannot be created even by root: its parent is a regular file.
TEST_F(LocalStoreTest, AStoreThatCannotBeOpenedKeepsWritesUntilItCan) {
    frettle_test::writeFile(dir / "blocked", "a file, not a folder");
    const std::string blockedPath = dir / "blocked/local/Test.sqlite";
    LocalStore blocked("Test", blockedPath);

    blocked.save("muted", std::int64_t{1});
    try {
        blocked.drain();
        FAIL() << "a save that was not stored reported success";
    } catch (const StoreError& e) {
        // The error has to name both the key that was not stored and the system's reason, here
        // that a path component is a regular file.
        EXPECT_THAT(e.what(), HasSubstr("'muted'"));
        EXPECT_THAT(e.what(), HasSubstr("Not a directory"));
    }
    blocked.save("dontShowIntro", std::int64_t{1});
    EXPECT_THROW(blocked.drain(), StoreError);
    EXPECT_TRUE(blocked.hasPendingWrites());
    // A queued key is answered from memory even though the file cannot be opened. A key that is
    // not queued would need the file, so it throws on the next line instead of passing for absent.
    EXPECT_EQ(blocked.load("muted"), StoreValue(std::int64_t{1}));
    EXPECT_THROW(blocked.load("never-written"), StoreError);

    // Once a real folder stands in the way's place, one more save is enough: its commit takes the
    // two earlier keys along.
    std::filesystem::remove(dir / "blocked");
    std::filesystem::create_directories(dir / "blocked");
    blocked.save("userId", std::string("ab12"));
    blocked.drain();
    EXPECT_FALSE(blocked.hasPendingWrites());

    LocalStore again("Test", blockedPath);
    EXPECT_EQ(again.load("muted"), StoreValue(std::int64_t{1}));
    EXPECT_EQ(again.load("dontShowIntro"), StoreValue(std::int64_t{1}));
    EXPECT_EQ(again.load("userId"), StoreValue(std::string("ab12")));
}

TEST_F(LocalStoreTest, AValueThatCouldNotBeReadIsKeptAsideBeforeItIsReplaced) {
    store->save("worries", std::string("[the stored list]"));
    store->save("muted", std::int64_t{0});
    restart();
    // The folder disappears behind a regular file for a while.
    std::filesystem::rename(dir / "local", dir / "away");
    frettle_test::writeFile(dir / "local", "");
    // This failed read is what matters later: the caller now saves a new list without having seen
    // the stored one.
    EXPECT_THROW(store->load("worries"), StoreError);
    store->save("worries", std::string("[a list started from nothing]"));
    EXPECT_THROW(store->drain(), StoreError);
    std::filesystem::remove(dir / "local");
    std::filesystem::rename(dir / "away", dir / "local");

    // Saving another key sets off the commit that also carries the waiting "worries".
    store->save("muted", std::int64_t{1});
    store->drain();
    EXPECT_EQ(store->load("worries"), StoreValue(std::string("[a list started from nothing]")));
    auto aside = store->asideEntries();
    // Just one entry: "muted" was overwritten as well, but no read of it had failed, so its old
    // value is not kept.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].key, "worries");
    EXPECT_EQ(aside[0].value, StoreValue(std::string("[the stored list]")));
    EXPECT_FALSE(aside[0].reason.empty());
}

TEST_F(LocalStoreTest, KeepAsideCopiesEachDistinctValueOnce) {
    store->save("muted", std::string("yes"));
    // True means a copy was made. The same value a second time, or a key that is absent, gives
    // false; a changed value under the same key is copied again.
    EXPECT_TRUE(store->keepAside("muted", "not a number"));
    EXPECT_FALSE(store->keepAside("muted", "not a number"));
    EXPECT_FALSE(store->keepAside("absent", "not a number"));
    store->save("muted", std::string("no"));
    EXPECT_TRUE(store->keepAside("muted", "not a number"));
    // Clearing removes the keys but not the copies set aside, which come back in the order they
    // were made.
    store->clear();
    auto aside = store->asideEntries();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[0].value, StoreValue(std::string("yes")));
    EXPECT_EQ(aside[1].value, StoreValue(std::string("no")));
    EXPECT_GT(aside[1].epochMs, 0);
}

// A full disk, made real with a file size limit (which binds root as well).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &_old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, a write past
        // the limit fails with an error that the store can handle.
        _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Lowers just the soft limit and keeps the hard one, since a process without privileges
        // could not raise a hard limit again afterwards.
        rlimit limit{bytes, _old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Lifts the limit before the signal handler comes back, so no write can meet the limit while
    // the signal would still end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldHandler);
    }

private:
    rlimit _old{};
    void (*_oldHandler)(int) = nullptr;
};

TEST_F(LocalStoreTest, AWriteThatFailsOnAFullDiskIsStoredByTheNextOneThatSucceeds) {
    store->save("muted", std::int64_t{0});
    store->drain();
    const std::string list = bigText(2'000'000);
    auto size = [](const std::string& p) {
        std::error_code ec;
        auto s = std::filesystem::file_size(p, ec);
        // A missing file counts as 0 bytes, as the log need not exist at this moment.
        return ec ? 0 : s;
    };
    // Leaves 65,536 bytes beyond the larger of the two files: what is stored stays usable, but the
    // 2,000,000 byte list fits in neither the database nor the log.
    rlim_t room = std::max(size(path), size(path + "-wal")) + 64 * 1024;
    {
        FileSizeLimit full(room);
        store->save("worries", list);
        try {
            store->drain();
            FAIL() << "a save that was not stored reported success";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'worries'"));
        }
        EXPECT_EQ(store->load("worries"), StoreValue(list));
    }
    store->save("muted", std::int64_t{1});
    store->drain();
    EXPECT_FALSE(store->hasPendingWrites());
    restart();
    EXPECT_EQ(store->load("worries"), StoreValue(list));
    EXPECT_EQ(store->load("muted"), StoreValue(std::int64_t{1}));
}

TEST_F(LocalStoreTest, PurgeLeavesNoTraceOfRemovedContentInTheFiles) {
    const std::string secret = "zq-removed-secret-7731";
    store->save("pin", secret);
    store->save("other", std::string("kept"));
    store->remove("pin");
    // Deleted text can linger in free pages and in the log, so a remove alone is not enough. There
    // is no drain() before this call, so it must also deal with changes still in the queue.
    store->purgeRemoved();
    EXPECT_FALSE(frettle_test::anyFileContains(dir.path(), secret));
    EXPECT_EQ(store->load("other"), StoreValue(std::string("kept")));
}

// The writer held at the disk mid-commit: what the app does meanwhile never waits for it, and
// every change it makes goes into one next commit, the last state of each key winning.
TEST_F(LocalStoreTest, ChangesMadeWhileACommitRunsAreReadAtOnceAndCoalesced) {
    frettle_test::FaultyDisk disk;
    store->save("a", std::int64_t{0});
    store->drain();
    const std::uint64_t before = store->settledCount();

    disk.holdSyncs();
    store->save("a", std::int64_t{1});
    // Waits until the first commit is really stuck at the disk. Without this the changes below
    // could still join it, and the count of commits would not be certain.
    disk.waitUntilASyncIsHeld();
    EXPECT_TRUE(store->writing());
    // An empty optional stands for a remove. Followed key by key, a ends at 3, b at "last" after
    // being removed in between, c at "kept", and d is gone.
    const std::vector<std::pair<std::string, std::optional<StoreValue>>> changes = {
        {"a", std::int64_t{2}},     {"b", std::string("first")}, {"a", std::int64_t{3}},
        {"b", std::nullopt},        {"c", std::string("kept")},  {"b", std::string("last")},
        {"d", std::string("gone")}, {"d", std::nullopt},
    };
    for (const auto& [key, value] : changes) {
        if (value)
            store->save(key, *value);
        else
            store->remove(key);
    }
    EXPECT_EQ(store->load("a"), StoreValue(std::int64_t{3}));
    EXPECT_EQ(store->load("b"), StoreValue(std::string("last")));
    EXPECT_FALSE(store->load("d").has_value());
    disk.releaseSyncs();
    EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "b", "c"}));
    store->drain();

    // Nine changes, one held and eight made meanwhile, settle in two commits.
    EXPECT_EQ(store->settledCount() - before, 2u) << "the held commit and one for the rest";
    EXPECT_FALSE(store->writing());
    RawDb other(path);
    EXPECT_EQ(other.text("SELECT group_concat(key || '=' || value, ' ') FROM"
                         " (SELECT key, value FROM kv ORDER BY key)"),
              "a=3 b=last c=kept");
    store.reset();  // its connection goes before the disk it opened on
}

// A commit that fills the log is told durable as soon as its log is synced; writing the log
// back into the database comes after, and nobody waiting for the commit waits for that.
TEST_F(LocalStoreTest, ACommitThatFillsTheLogIsDurableBeforeTheLogIsWrittenBack) {
    frettle_test::FaultyDisk disk;
    restart();  // opened on the faulty disk
    store->save("muted", std::int64_t{1});
    store->drain();  // the new database made and synced
    // A single value of as many bytes as the checkpoint's pages hold, so this one commit is enough
    // to make the log due for writing back.
    const std::string list =
        bigText(std::size_t(LocalStore::CHECKPOINT_PAGES) * std::size_t(LocalStore::PAGE_SIZE));
    const std::uint64_t before = store->settledCount();
    // Holds the database file's syncs but not the log's, so the commit can finish while the
    // write-back cannot.
    disk.holdDatabaseSyncs();
    store->save("list", list);
    store->waitForCommits();
    EXPECT_EQ(store->settledCount() - before, 1u);
    EXPECT_FALSE(store->writing());
    disk.waitUntilASyncIsHeld();  // the write-back, at the database's sync
    {
        RawDb other(path);
        // The other connection reads the new value out of the log, although the database file has
        // not been synced yet.
        EXPECT_EQ(other.text("SELECT length(value) FROM kv WHERE key = 'list'"),
                  std::to_string(list.size()));
    }
    disk.releaseSyncs();
    store->drain();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The list's pages reach the database file with the write-back. The drain() above waits for
    // that, so the size is not taken too early.
    EXPECT_GT(std::size_t(st.st_size), list.size()) << "written back";
    store.reset();
}

// A clear made while a commit runs, then changes after it: the next commit clears first.
TEST_F(LocalStoreTest, AClearWhileACommitRunsComesBeforeTheChangesAfterIt) {
    frettle_test::FaultyDisk disk;
    store->save("old", std::string("x"));
    store->drain();
    disk.holdSyncs();
    store->save("held", std::string("y"));
    disk.waitUntilASyncIsHeld();
    store->clear();
    store->save("new", std::string("z"));
    // "held" is already on its way to the disk, yet the later clear has to hide it from reads at
    // once.
    EXPECT_FALSE(store->load("held").has_value());
    EXPECT_EQ(store->keys(), std::vector<std::string>{"new"}) << "read without the disk";
    disk.releaseSyncs();
    store->drain();
    restart();
    // If the clear were applied after the save of "new", or the held commit had the last word,
    // this list would differ.
    EXPECT_EQ(store->keys(), std::vector<std::string>{"new"});
    store.reset();
}

// A failed commit is not tried again in a loop: the next change or a retry takes it along.
TEST_F(LocalStoreTest, AFailedCommitWaitsForTheNextChangeOrARetry) {
    frettle_test::FaultyDisk disk;
    store->save("a", std::int64_t{1});
    store->drain();
    disk.full = true;
    store->save("a", std::int64_t{2});
    EXPECT_THROW(store->drain(), StoreError);
    ASSERT_TRUE(store->hasPendingWrites());
    ASSERT_TRUE(store->writeProblem().has_value());
    EXPECT_EQ(store->writeProblem()->kind, WriteProblem::Kind::DiskFull);
    // The count stays the same through the second drain(), which shows that waiting alone does not
    // start another commit.
    const std::uint64_t failed = store->settledCount();
    EXPECT_THROW(store->drain(), StoreError) << "still waiting; nothing ran again";
    EXPECT_EQ(store->settledCount(), failed);

    disk.full = false;
    // False means that changes were still waiting when it was called; it sets the writer going,
    // and the drain() below waits for the result. With an empty queue it returns true.
    EXPECT_FALSE(store->retryWrites());
    store->drain();
    EXPECT_FALSE(store->hasPendingWrites());
    EXPECT_FALSE(store->writeProblem().has_value());
    EXPECT_TRUE(store->retryWrites()) << "nothing left waiting";
    restart();
    EXPECT_EQ(store->load("a"), StoreValue(std::int64_t{2}));
    store.reset();
}

// A list handed over as shared pieces is stored as the one text they join to: read at once,
// committed by the writer, the same after a restart and through a failed commit; the pieces the
// caller still holds are never touched.
TEST_F(LocalStoreTest, JoinedTextIsStoredAsTheTextItJoinsTo) {
    auto piece = [](std::string s) { return std::make_shared<const std::string>(std::move(s)); };
    struct Case {
        const char* what;
        JoinedText text;
        std::string joined;
    };
    // The fields of JoinedText are head, separator, tail and pieces. With pieces a, empty and c,
    // the result "<a, , c>" shows that an empty piece keeps its separators; with no pieces the
    // separator is left out. The last text passes its length, 19 bytes, because a zero byte sits
    // at offset 12.
    const std::vector<Case> cases = {
        {"no pieces", {"{\"worries\":[", ",", "]}", {}}, "{\"worries\":[]}"},
        {"one", {"[", ",", "]", {piece("1")}}, "[1]"},
        {"several", {"<", ", ", ">", {piece("a"), piece(""), piece("c")}}, "<a, , c>"},
        {"head only", {bigText(300'000), "", "", {}}, bigText(300'000)},
        {"nul and unicode",
         {"", std::string(1, '\0'), "", {piece("Prüfung ✓"), piece("試験")}},
         std::string("Prüfung ✓\0試験", 19)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.join(), c.joined) << c.what;
        EXPECT_EQ(c.text.size(), c.joined.size()) << c.what;
        store->saveJoined(c.what, std::make_shared<const JoinedText>(c.text));
        EXPECT_EQ(store->load(c.what), StoreValue(c.joined)) << c.what << ", before the commit";
    }
    store->drain();
    restart();
    for (const Case& c : cases)
        EXPECT_EQ(store->load(c.what), StoreValue(c.joined)) << c.what << ", after a restart";
    // A null text is refused by the call itself and does not wait to fail at the commit.
    EXPECT_THROW(store->saveJoined("null", nullptr), StoreError);

    // A commit that fails keeps the pieces queued; the next one stores them.
    frettle_test::FaultyDisk disk;
    restart();  // opened on the faulty disk
    std::vector<std::shared_ptr<const std::string>> pieces;
    // The pieces are 200 to 206 bytes long, so a mistake in adding up lengths cannot hide behind
    // equal sizes.
    for (int i = 0; i < 1000; ++i) pieces.push_back(piece(bigText(200 + i % 7)));
    auto list = std::make_shared<const JoinedText>(JoinedText{"[", ",", "]", pieces});
    const std::string expected = list->join();
    disk.full = true;
    store->saveJoined("list", list);
    EXPECT_THROW(store->drain(), StoreError);
    EXPECT_EQ(store->load("list"), StoreValue(expected));
    disk.full = false;
    // A save of an unrelated key carries the failed list into its commit; the list is not handed
    // over a second time.
    store->save("muted", std::int64_t{1});
    store->drain();
    restart();
    EXPECT_EQ(store->load("list"), StoreValue(expected));
    EXPECT_EQ(list->join(), expected) << "the caller's pieces are as they were";
    store.reset();
}

}  // namespace
