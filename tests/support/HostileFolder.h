#pragma once

// The damaged and hostile data folders a user's machine can hand the app, each built on a
// fresh folder the way it happens there: a store cut short, a file that is no database, values
// another program wrote, a folder the user cannot write, a full or failing disk, a lost key.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "runtime/store/LocalStore.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/TempDir.h"

namespace frettle_test {

// Root may write anywhere: this takes those powers from the calling thread for as long as it
// lives, so that a folder's mode means to a test run as root what it means to the user. Does
// nothing for other users.
class WithoutRootPowers {
public:
    WithoutRootPowers() {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &header, _saved) != 0) return;
        __user_cap_data_struct lowered[2] = {_saved[0], _saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        _changed = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutRootPowers() {
        if (!_changed) return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, _saved);
    }
    WithoutRootPowers(const WithoutRootPowers&) = delete;
    WithoutRootPowers& operator=(const WithoutRootPowers&) = delete;

private:
    __user_cap_data_struct _saved[2] = {};
    bool _changed = false;
};

class HostileFolder {
public:
    explicit HostileFolder(std::string dir) : _dir(std::move(dir)) {}
    ~HostileFolder() { writable(); }
    HostileFolder(const HostileFolder&) = delete;
    HostileFolder& operator=(const HostileFolder&) = delete;

    const std::string& path() const { return _dir; }
    std::string storePath() const { return _dir + "/local/Frettle.sqlite"; }
    std::string keyPath() const { return _dir + "/encrypted/key"; }

    // Every database the test opens from now on goes through it.
    FaultyDisk disk;

    // A value stored as the app stores it (the connection is closed afterwards).
    void store(const std::string& key, rt::StoreValue value) {
        rt::LocalStore s("Frettle", storePath());
        s.save(key, std::move(value));
    }
    // Written by another program straight into the store's table, e.g. "x'00ff'" or "600.0".
    void storeSql(const std::string& key, const std::string& sqlValue) {
        store(key, std::int64_t{0});
        RawDb(storePath()).exec("UPDATE kv SET value = " + sqlValue + " WHERE key = '" + key + "'");
    }

    // The store file cut short at `bytes`, as a full disk or a copy that stopped leaves it.
    void truncateStore(std::uintmax_t bytes) {
        checkpoint();
        std::filesystem::resize_file(storePath(), bytes);
    }
    // Bytes where the store should be that are no database at all.
    void notADatabase() {
        std::filesystem::create_directories(_dir + "/local");
        writeFile(storePath(), std::string(20000, 'x'));
    }
    // A store that takes no new value: new keys and copies kept aside are refused (as a
    // database another version locked down would); existing keys can still be rewritten.
    void refuseNewValues() {
        RawDb db(storePath());
        db.exec(
            "CREATE TRIGGER no_new_keys BEFORE INSERT ON kv"
            " WHEN NEW.key NOT IN (SELECT key FROM kv) BEGIN SELECT RAISE(ABORT, 'refused'); END;"
            "CREATE TRIGGER no_new_aside BEFORE INSERT ON aside"
            " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }

    // The folder and everything in it readable, not writable, by its owner (0500 / 0400).
    void readOnly() {
        checkpoint();
        _powers.emplace();
        for (auto it = std::filesystem::recursive_directory_iterator(_dir);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            ::chmod(it->path().c_str(), it->is_directory() ? 0500 : 0400);
        ::chmod(_dir.c_str(), 0500);
    }
    // Only the folder itself at 0500: nothing new can be made in it.
    void readOnlyFolderOnly() {
        _powers.emplace();
        ::chmod(_dir.c_str(), 0500);
    }
    // Writable by its owner again.
    void writable() {
        if (!_powers) return;
        ::chmod(_dir.c_str(), 0700);
        for (auto it = std::filesystem::recursive_directory_iterator(_dir);
             it != std::filesystem::recursive_directory_iterator(); ++it)
            ::chmod(it->path().c_str(), it->is_directory() ? 0700 : 0600);
        _powers.reset();
    }

    void removeKeyFile() { std::filesystem::remove(keyPath()); }

private:
    // Everything in the main file, so that cutting or locking it down hits the stored values.
    void checkpoint() {
        RawDb db(storePath());
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    std::string _dir;
    std::optional<WithoutRootPowers> _powers;
};

}  // namespace frettle_test
