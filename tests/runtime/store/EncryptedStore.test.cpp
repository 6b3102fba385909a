/*
 * These tests check a key-value store that seals its values in an SQLite file with a key kept in a
 * separate file. The fixture places both in a temporary folder and can restart the store, which
 * shows what really reached the disk. Several tests close the store, alter the database or the key
 * file directly, and reopen it. The expected split is that a value which cannot be opened reads as
 * absent and is logged, while a damaged key or an impossible folder makes the whole store
 * unsupported, so that saving throws.
 */
#include "runtime/store/EncryptedStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"
#include "tests/support/TempDir.h"

using namespace rt;
using frettle_test::RawDb;
using frettle_test::TempDir;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

struct EncryptedStoreTest : ::testing::Test {
    TempDir dir;
    std::string dbPath = dir / "encrypted/values.sqlite";
    std::string keyPath = dir / "encrypted/key";
    // Members are initialised in order, so the paths must stay above the store. Constructing it
    // does not yet read the key: a test can still write a key file afterwards and have it noticed.
    std::unique_ptr<EncryptedStore> store = std::make_unique<EncryptedStore>(dbPath, keyPath);

    // The old store is destroyed first. Plain assignment would build the new one while the old one
    // still had the files open.
    void restart() {
        store.reset();
        store = std::make_unique<EncryptedStore>(dbPath, keyPath);
    }
};

TEST_F(EncryptedStoreTest, BytesComeBackAcrossARestart) {
    Bytes binary(1000);
    // Since 31 is odd, the products modulo 256 run through every byte value, zero included: index
    // 9 gives 279, stored as 23.
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<std::uint8_t>(i * 31);
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"pin", bytesOf("4711")},
        {"empty", Bytes{}},
        {"zeros", Bytes(16, 0)},
        {"binary", binary},
    };
    ASSERT_TRUE(store->supported()) << store->unsupportedReason();
    for (const auto& [key, value] : cases) store->save(key, value);
    // The first round reads from the store that saved the values, the second from a restarted one.
    // An empty value must come back as present and empty, not as absent.
    for (int run = 0; run < 2; ++run) {
        for (const auto& [key, value] : cases) EXPECT_EQ(store->load(key), value) << key;
        restart();
    }
    EXPECT_FALSE(store->load("absent").has_value());
    store->remove("pin");
    EXPECT_FALSE(store->load("pin").has_value());
    store->clear();
    EXPECT_FALSE(store->load("binary").has_value());
}

TEST_F(EncryptedStoreTest, NoValueIsStoredInTheClear) {
    const std::string secret = "493817-never-in-clear";
    store->save("pin", bytesOf(secret));
    // Closed before the search so that the files are in their final state. Loading the value
    // afterwards proves it was written, without which finding no clear text would mean nothing.
    store.reset();
    EXPECT_FALSE(frettle_test::anyFileContains(dir.path(), secret));
    restart();
    EXPECT_EQ(store->load("pin"), bytesOf(secret));
}

TEST_F(EncryptedStoreTest, TheKeyIsReadableByTheOwnerOnly) {
    // With no mask in force, the private modes must come from the store itself. The drain stands
    // before the mask is restored so that pending writes happen under it too.
    mode_t old = ::umask(0);
    store->save("pin", bytesOf("1"));
    store->sealedValues().drain();
    ::umask(old);
    EXPECT_EQ(frettle_test::modeOf(keyPath), 0600u);
    EXPECT_EQ(frettle_test::modeOf(dir / "encrypted"), 0700u);
    EXPECT_EQ(frettle_test::modeOf(dbPath), 0600u);
    EXPECT_EQ(std::filesystem::file_size(keyPath), EncryptedStore::KEY_BYTES);

    // A key file that others could read is made private again.
    ::chmod(keyPath.c_str(), 0644);
    restart();
    EXPECT_EQ(store->load("pin"), bytesOf("1"));
    EXPECT_EQ(frettle_test::modeOf(keyPath), 0600u);
}

struct Tampering {
    // Also becomes part of the test name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::function<void(RawDb&)> apply;
};

void PrintTo(const Tampering& c, std::ostream* os) { *os << c.name; }

// Takes WithParamInterface because the fixture already derives from Test, and TestWithParam would
// add a second Test base.
class TamperedValue : public EncryptedStoreTest, public ::testing::WithParamInterface<Tampering> {};

TEST_P(TamperedValue, ReadsAsAbsentIsReportedAndKeptAside) {
    store->save("pin", bytesOf("2468"));
    store->save("other", bytesOf("intact"));
    store.reset();
    {
        // The inner scope closes this raw connection before the store opens the database again.
        RawDb raw(dbPath);
        GetParam().apply(raw);
    }
    restart();
    log::Capture capture;
    EXPECT_FALSE(store->load("pin").has_value());
    EXPECT_TRUE(capture.contains("'pin' does not decrypt"));
    // The log may name the key but must not show the value.
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find("2468"), std::string::npos);
    auto aside = store->sealedValues().asideEntries();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0].key, "pin");
    // Reading again reports again but keeps nothing twice.
    EXPECT_FALSE(store->load("pin").has_value());
    // The damaged entry is set aside once, however often it is read, and the neighbouring value
    // stays readable.
    EXPECT_EQ(store->sealedValues().asideEntries().size(), 1u);
    EXPECT_EQ(store->load("other"), bytesOf("intact"));
}

INSTANTIATE_TEST_SUITE_P(
    EncryptedStore, TamperedValue,
    ::testing::Values(
        Tampering{"FlippedByte",
                  [](RawDb& raw) {
                      std::string v = raw.text("SELECT value FROM kv WHERE key = 'pin'");
                      // Swaps in A, or B if A is already there, so the character changes in every
                      // case. Both belong to the Base64 alphabet, so the text still decodes and
                      // decryption has to catch the change.
                      v[v.size() / 2] = v[v.size() / 2] == 'A' ? 'B' : 'A';
                      raw.exec("UPDATE kv SET value = '" + v + "' WHERE key = 'pin'");
                  }},
        Tampering{"Truncated",
                  [](RawDb& raw) {
                      // Twelve characters are still well-formed Base64, but hold just 9 bytes.
                      raw.exec("UPDATE kv SET value = substr(value, 1, 12) WHERE key = 'pin'");
                  }},
        Tampering{"NotBase64",
                  [](RawDb& raw) { raw.exec("UPDATE kv SET value = '%%%%' WHERE key = 'pin'"); }},
        Tampering{"AnInteger",
                  [](RawDb& raw) { raw.exec("UPDATE kv SET value = 2468 WHERE key = 'pin'"); }},
        // A sealed value moved under another key does not open: the key name is bound in.
        Tampering{"MovedFromAnotherKey",
                  [](RawDb& raw) {
                      // The moved text is intact and sealed with the right key. Without the
                      // binding, loading pin would return "intact".
                      raw.exec("UPDATE kv SET value = (SELECT value FROM kv WHERE key = 'other')"
                               " WHERE key = 'pin'");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// With the key file gone, the store makes a new key and carries on. Values sealed with the old key
// stay unreadable, but saving under the same name works again.
TEST_F(EncryptedStoreTest, ALostKeyMakesOldValuesAbsentNotFatal) {
    store->save("pin", bytesOf("1357"));
    store.reset();
    std::filesystem::remove(keyPath);
    restart();
    log::Capture capture;
    EXPECT_TRUE(store->supported());
    EXPECT_FALSE(store->load("pin").has_value());
    EXPECT_TRUE(capture.contains("does not decrypt"));
    store->save("pin", bytesOf("9999"));
    EXPECT_EQ(store->load("pin"), bytesOf("9999"));
}

// Unlike a missing key, a key file of the wrong size is not replaced, since overwriting it would
// destroy whatever could still be recovered. Loading throws here instead of reporting the value as
// absent.
TEST_F(EncryptedStoreTest, ADamagedKeyFileIsLeftAloneAndTheStoreIsUnsupported) {
    std::filesystem::create_directories(dir / "encrypted");
    frettle_test::writeFile(keyPath, "short");
    EXPECT_FALSE(store->supported());
    EXPECT_THAT(store->unsupportedReason(), ::testing::HasSubstr("damaged"));
    EXPECT_THROW(store->save("pin", bytesOf("1")), StoreError);
    EXPECT_THROW(store->load("pin"), StoreError);
    EXPECT_EQ(frettle_test::readFile(keyPath), "short");
}

TEST_F(EncryptedStoreTest, AFolderThatCannotBeMadeMeansUnsupported) {
    frettle_test::writeFile(dir / "file", "x");
    // Both paths lie under a regular file, so no folder can be created. Asking for support answers
    // false with a reason, and only using the store throws.
    EncryptedStore blocked(dir / "file/values.sqlite", dir / "file/key");
    EXPECT_FALSE(blocked.supported());
    EXPECT_FALSE(blocked.unsupportedReason().empty());
    EXPECT_THROW(blocked.save("pin", bytesOf("1")), StoreError);
}

}  // namespace
