/*
 * Checks the static helpers that read and write named stores in whichever Storage was made
 * current. Each test has its own temporary folder, and the throwErrors switch decides whether a
 * failure reaches the caller as StoreError or becomes a log entry with an empty or false result.
 */
#include "src/toolkit/util/SharedObjUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"
#include "tests/support/TempDir.h"

using namespace frettle;
using frettle_test::TempDir;

namespace {

struct SharedObjUtilTest : ::testing::Test {
    TempDir dir;
    // throwErrors is static and outlives the fixture, so it is put back here, even after a failed
    // assertion, to keep later tests on the default.
    void TearDown() override { SharedObjUtil::throwErrors = true; }
};

TEST_F(SharedObjUtilTest, LoadSaveAndClearTheCurrentFoldersNamedStore) {
    rt::Storage storage(dir.path());
    storage.makeCurrent();
    EXPECT_FALSE(SharedObjUtil::load("Frettle", "muted").has_value());
    EXPECT_TRUE(SharedObjUtil::save("Frettle", "muted", std::int64_t{1}));
    EXPECT_TRUE(SharedObjUtil::save("Frettle", "userId", std::string("ab12")));
    EXPECT_EQ(SharedObjUtil::load("Frettle", "muted"), rt::StoreValue(std::int64_t{1}));
    // Reading through the Storage itself shows that the helper wrote to the current folder's
    // store.
    EXPECT_EQ(storage.local("Frettle").load("userId"), rt::StoreValue(std::string("ab12")));
    EXPECT_TRUE(SharedObjUtil::remove("Frettle", "userId"));
    EXPECT_FALSE(SharedObjUtil::load("Frettle", "userId").has_value());
    EXPECT_TRUE(SharedObjUtil::clear("Frettle"));
    EXPECT_FALSE(SharedObjUtil::load("Frettle", "muted").has_value());
}

TEST_F(SharedObjUtilTest, ErrorsArePassedOnByDefault) {
    frettle_test::writeFile(dir / "file", "x");
    // "file" is an ordinary file, so no folder can exist beneath it.
    rt::Storage storage(dir / "file/data");
    storage.makeCurrent();
    // A write only queues: the writer's failure is the store's to report.
    EXPECT_TRUE(SharedObjUtil::save("Frettle", "muted", std::int64_t{1}));
    EXPECT_FALSE(storage.drain());
    EXPECT_THROW(SharedObjUtil::load("Frettle", "other"), rt::StoreError);
    EXPECT_THROW(SharedObjUtil::load("../escape", "k"), rt::StoreError);
}

TEST_F(SharedObjUtilTest, WithoutThrowErrorsFailuresAreLoggedAndReportedAsFalse) {
    SharedObjUtil::throwErrors = false;
    // The capture must exist before the failing calls, whose messages are checked at the end.
    rt::log::Capture capture;
    // No folder open at all.
    EXPECT_FALSE(SharedObjUtil::load("Frettle", "muted").has_value());
    EXPECT_FALSE(SharedObjUtil::save("Frettle", "muted", std::int64_t{1}));
    EXPECT_FALSE(SharedObjUtil::remove("Frettle", "muted"));
    EXPECT_FALSE(SharedObjUtil::clear("Frettle"));
    EXPECT_TRUE(capture.contains("SharedObjUtil.save in 'Frettle' failed"));
    EXPECT_TRUE(capture.contains("no data folder is open"));
}

}  // namespace
