#pragma once

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace frettle_test {

// The disk as SQLite sees it, with faults on demand: while it is installed, every database the
// process opens goes through it. A full disk refuses every write with SQLITE_FULL (what SQLite
// reports for ENOSPC). Bad sectors: reads of the file at `unreadable` fail with an I/O error, if
// it held anything when it was opened (a fresh file made in its place reads well). One at a time.
class FaultyDisk {
public:
    FaultyDisk() {
        if (s_current) throw std::logic_error("one FaultyDisk at a time");
        _base = sqlite3_vfs_find(nullptr);
        _vfs = *_base;
        _vfs.zName = "frettle-faulty-disk";
        _vfs.szOsFile = static_cast<int>(sizeof(File)) + _base->szOsFile;
        _vfs.pNext = nullptr;
        _vfs.xOpen = &FaultyDisk::open;
        s_current = this;
        sqlite3_vfs_register(&_vfs, 1);
    }
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&_vfs);
        sqlite3_vfs_register(_base, 1);
        s_current = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    std::atomic<bool> full = false;  // read by the stores' writer threads
    std::string unreadable;

    // A commit held at its sync, so that a test can act while the writer is busy: holdSyncs(),
    // then a write, then waitUntilASyncIsHeld() returns once the writer waits at the disk.
    void holdSyncs() {
        std::lock_guard lock(_gate);
        _holding = true;
        _databasesOnly = false;
    }
    // As holdSyncs, but only the database files' syncs wait; their logs' go through.
    void holdDatabaseSyncs() {
        std::lock_guard lock(_gate);
        _holding = true;
        _databasesOnly = true;
    }
    void waitUntilASyncIsHeld() {
        std::unique_lock lock(_gate);
        _gateChanged.wait(lock, [&] { return _held > 0; });
    }
    void releaseSyncs() {
        std::lock_guard lock(_gate);
        _holding = false;
        _gateChanged.notify_all();
    }

private:
    struct File {
        sqlite3_file base;  // our methods
        sqlite3_file* real;
        bool unreadable;
        bool database;
    };
    static File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static sqlite3_file* real(sqlite3_file* f) { return self(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        File* f = self(file);
        std::memset(f, 0, sizeof(File));
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        struct stat st {};
        f->unreadable =
            name && s_current->unreadable == name && ::stat(name, &st) == 0 && st.st_size > 0;
        f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        int rc = s_current->_base->xOpen(s_current->_base, name, f->real, flags, outFlags);
        if (f->real->pMethods) {
            s_methods = *f->real->pMethods;
            s_methods.xRead = &read;
            s_methods.xWrite = &write;
            s_methods.xClose = &close;
            s_methods.xTruncate = &truncate;
            s_methods.xSync = &sync;
            s_methods.xFileSize = &fileSize;
            s_methods.xLock = &lock;
            s_methods.xUnlock = &unlock;
            s_methods.xCheckReservedLock = &checkReservedLock;
            s_methods.xFileControl = &fileControl;
            s_methods.xSectorSize = &sectorSize;
            s_methods.xDeviceCharacteristics = &deviceCharacteristics;
            s_methods.xShmMap = &shmMap;
            s_methods.xShmLock = &shmLock;
            s_methods.xShmBarrier = &shmBarrier;
            s_methods.xShmUnmap = &shmUnmap;
            s_methods.xFetch = &fetch;
            s_methods.xUnfetch = &unfetch;
            f->base.pMethods = &s_methods;
        }
        return rc;
    }
    static int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    static int read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
        if (self(f)->unreadable) return SQLITE_IOERR_READ;
        return real(f)->pMethods->xRead(real(f), out, n, at);
    }
    static int write(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
        if (s_current && s_current->full) return SQLITE_FULL;
        return real(f)->pMethods->xWrite(real(f), in, n, at);
    }
    static int truncate(sqlite3_file* f, sqlite3_int64 size) {
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    static int sync(sqlite3_file* f, int flags) {
        if (s_current) {
            std::unique_lock lock(s_current->_gate);
            if (!s_current->_databasesOnly || self(f)->database) {
                ++s_current->_held;
                s_current->_gateChanged.notify_all();
                s_current->_gateChanged.wait(lock, [] { return !s_current->_holding; });
                --s_current->_held;
            }
        }
        return real(f)->pMethods->xSync(real(f), flags);
    }
    static int fileSize(sqlite3_file* f, sqlite3_int64* size) {
        return real(f)->pMethods->xFileSize(real(f), size);
    }
    static int lock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
    static int unlock(sqlite3_file* f, int level) {
        return real(f)->pMethods->xUnlock(real(f), level);
    }
    static int checkReservedLock(sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    }
    static int fileControl(sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    static int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    static int deviceCharacteristics(sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    }
    static int shmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
    }
    static int shmLock(sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    static void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    static int shmUnmap(sqlite3_file* f, int deleteFlag) {
        return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
    }
    // Memory-mapped reads would pass the read faults by; none are handed out.
    static int fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
        *out = nullptr;
        return SQLITE_OK;
    }
    static int unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
        return real(f)->pMethods->xUnfetch(real(f), at, p);
    }

    std::mutex _gate;
    std::condition_variable _gateChanged;
    bool _holding = false;
    bool _databasesOnly = false;
    int _held = 0;
    sqlite3_vfs* _base = nullptr;
    sqlite3_vfs _vfs{};
    static inline FaultyDisk* s_current = nullptr;
    static inline sqlite3_io_methods s_methods{};
};

}  // namespace frettle_test
