// Keys saved together are committed together: a fault part way leaves every one as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/store/LocalStore.h"
#include "runtime/store/StoreError.h"
#include "tests/support/TempDir.h"

namespace {

using frettle_test::RawDb;
using frettle_test::TempDir;
using rt::LocalStore;
using rt::StoreValue;

TEST(LocalStoreSaveTogether, AFaultBetweenTheKeysLeavesBothAsTheyWere) {
    TempDir dir;
    const std::string path = dir / "local/Test.sqlite";
    auto store = std::make_unique<LocalStore>("Test", path);
    store->saveTogether({{"a", std::string("a1")}, {"b", std::string("b1")}});
    store->drain();
    // "a" is written first; the write of "b" fails inside the same commit.
    RawDb raw(path);
    raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON kv WHEN NEW.key = 'b'"
             " BEGIN SELECT RAISE(ABORT, 'injected fault'); END");

    store->saveTogether({{"a", std::string("a2")}, {"b", std::string("b2")}});
    EXPECT_THROW(store->drain(), rt::StoreError);
    EXPECT_EQ(raw.text("SELECT value FROM kv WHERE key = 'a'"), "a1");
    EXPECT_EQ(raw.text("SELECT value FROM kv WHERE key = 'b'"), "b1");
    // Both still wait together, and reads see them.
    EXPECT_TRUE(store->hasPendingWrites());
    EXPECT_EQ(store->load("a"), StoreValue(std::string("a2")));

    raw.exec("DROP TRIGGER refuse");
    store->retryWrites();
    store->drain();
    EXPECT_EQ(raw.text("SELECT value FROM kv WHERE key = 'a'"), "a2");
    EXPECT_EQ(raw.text("SELECT value FROM kv WHERE key = 'b'"), "b2");
    store.reset();
}

}  // namespace
