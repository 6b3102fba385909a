/*
 * Checks Storage, which hands out LocalStore objects by name and subfolder, drains them together,
 * can be made the process's current one, and runs tasks beside the calling thread. The tests work
 * on a temporary folder and look at paths, object identity and return values. Errors arrive in
 * different ways: refused names throw StoreError, a failed drain() returns false, and a task's
 * exception is kept in the task.
 */
#include "runtime/store/Storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/store/StoreError.h"
#include "tests/support/TempDir.h"

using namespace rt;
using frettle_test::TempDir;

namespace {

TEST(Storage, NamedStoresLiveInTheirOwnFiles) {
    TempDir dir;
    Storage storage(dir.path());
    EXPECT_EQ(storage.local("Frettle").path(), dir / "local/Frettle.sqlite");
    EXPECT_EQ(storage.local("Frettle", "").path(), dir / "local/Frettle.sqlite");
    EXPECT_EQ(storage.local("Frettle", "/a/b").path(), dir / "local/a/b/Frettle.sqlite");
    // Both spellings mean the same file, so they must give the same object; two stores on one file
    // would each have a queue of their own.
    EXPECT_EQ(&storage.local("Frettle", "/"), &storage.local("Frettle"));
    EXPECT_NE(&storage.local("Frettle"), &storage.local("Other"));

    storage.local("Frettle").save("k", std::string("plain"));
    storage.local("Frettle", "/a/b").save("k", std::string("nested"));
    EXPECT_EQ(storage.local("Frettle").load("k"), StoreValue(std::string("plain")));
    EXPECT_TRUE(storage.drain());
    EXPECT_TRUE(std::filesystem::exists(dir / "local/a/b/Frettle.sqlite"));
}

TEST(Storage, NamesThatCouldLeaveTheFolderAreRefused) {
    TempDir dir;
    Storage storage(dir.path());
    // Covers empty, parent, hidden, slash, space, backslash and trailing dot; the paths below show
    // that the parts of a subfolder are checked as well.
    for (const char* name : {"", "..", ".hidden", "a/b", "a b", "x\\y", "trailing."})
        EXPECT_THROW(storage.local(name), StoreError) << name;
    for (const char* path : {"/../up", "/a/../b", "/.x", "/a b"})
        EXPECT_THROW(storage.local("Frettle", path), StoreError) << path;
    // 65 characters is too long, while a dash, an underscore and a dot inside the name are
    // accepted.
    EXPECT_THROW(storage.local(std::string(65, 'n')), StoreError);
    EXPECT_NO_THROW(storage.local("Frettle-2_x.y"));
}

TEST(Storage, OneIsCurrentAtATime) {
    TempDir dir;
    {
        Storage storage(dir.path());
        EXPECT_FALSE(Storage::hasCurrent());
        EXPECT_THROW(Storage::current(), StoreError);
        storage.makeCurrent();
        EXPECT_EQ(&Storage::current(), &storage);
        EXPECT_EQ(Storage::current().encrypted().keyPath(), dir / "encrypted/key");
    }
    // Destroying the current Storage also clears the global pointer, so current() cannot return a
    // dead object.
    EXPECT_FALSE(Storage::hasCurrent());
}

TEST(Storage, AFolderThatCannotBeMadeIsReportedWhenAStoreIsUsed) {
    TempDir dir;
    frettle_test::writeFile(dir / "file", "x");
    // Construction succeeds on an impossible folder; the trouble shows in the results below.
    Storage storage(dir / "file/frettle");
    storage.local("Frettle").save("k", std::int64_t{1});
    EXPECT_FALSE(storage.drain());
    EXPECT_TRUE(storage.hasPendingWrites());
    EXPECT_FALSE(storage.encrypted().supported());
}

// Work beside the app's thread is finished, and what it made is there, once settle() returns;
// a task nobody holds any more is not waited for again.
TEST(Storage, SettleWaitsForTheWorkStartedBesideTheApp) {
    TempDir dir;
    Storage storage(dir.path());
    std::vector<std::shared_ptr<StoreTask>> tasks;
    std::vector<std::unique_ptr<std::vector<int>>> made;
    for (int t = 0; t < 4; ++t) {
        made.push_back(std::make_unique<std::vector<int>>());
        // The task writes through a pointer to the heap vector. `made` may move its unique_ptrs as
        // it grows, but the vectors themselves stay where they are.
        std::vector<int>* out = made.back().get();
        tasks.push_back(storage.startTask([out, t] {
            for (int i = 0; i < 200000; ++i) out->push_back(i * t);
        }));
    }
    auto failing = storage.startTask([] { throw std::runtime_error("cannot read"); });
    storage.settle();
    for (int t = 0; t < 4; ++t) {
        EXPECT_TRUE(tasks[t]->done()) << t;
        ASSERT_EQ(made[t]->size(), 200000u) << t;
        EXPECT_EQ(made[t]->back(), 199999 * t) << t;
        EXPECT_FALSE(tasks[t]->error()) << t;
    }
    ASSERT_TRUE(failing->done());
    // settle() returned normally although this task threw; the exception waits in error() for
    // whoever asks.
    EXPECT_THROW(std::rethrow_exception(failing->error()), std::runtime_error);
    tasks.clear();
    failing.reset();
    storage.settle();
}

}  // namespace
