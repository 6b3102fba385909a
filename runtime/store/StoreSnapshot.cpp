/*
 * Reads a set of keys from a store's SQLite file over a private read-only connection, inside one
 * transaction. The result starts with an empty entry for each key, and rows that are found fill
 * them in. A missing file or a missing kv table leaves the entries empty, while other failures go
 * through snapshotFailure and become a StoreError. The small owner structs release statements and
 * connection on each way out, including a throw halfway.
 */
#include "runtime/store/StoreSnapshot.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "runtime/store/StoreError.h"

namespace rt {

namespace {

// How long a reader waits while the owner recovers or checkpoints the log; readers of a WAL
// database otherwise never wait for a writer.
constexpr int SNAPSHOT_BUSY_MS = 5000;

// SQLite can hand back a connection even when opening fails, and it must still be closed. Closing
// a null one does nothing.
struct SnapshotDb {
    sqlite3* db = nullptr;
    ~SnapshotDb() { sqlite3_close_v2(db); }
};

struct SnapshotStatement {
    sqlite3_stmt* stmt = nullptr;
    ~SnapshotStatement() { sqlite3_finalize(stmt); }
};

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool snapshotDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

[[noreturn]] void snapshotFailure(const std::string& path, sqlite3* db, int rc) {
    // Copied into a string before the throw, because unwinding closes the connection that owns the
    // message.
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (snapshotDamage(rc)) throw StoreError(path + " is damaged: " + reason);
    throw StoreError("cannot read " + path + ": " + reason);
}

void snapshotExec(const std::string& path, sqlite3* db, const char* sql) {
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) snapshotFailure(path, db, rc);
}

}  // namespace

std::map<std::string, std::optional<StoreValue>> StoreSnapshot::read(
    const std::string& path, const std::vector<std::string>& keys) {
    std::map<std::string, std::optional<StoreValue>> values;
    // Indexing alone inserts an empty optional, so absent keys still appear in the result and a
    // key asked for twice gets one entry.
    for (const auto& key : keys) values[key];
    if (::access(path.c_str(), F_OK) != 0) {
        // Only a file that is not there holds nothing; one out of reach may hold anything.
        if (errno == ENOENT) return values;
        throw SystemStoreError("cannot read " + path, errno);
    }
    SnapshotDb c;
    int rc =
        sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) snapshotFailure(path, c.db, rc);
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, SNAPSHOT_BUSY_MS);
    // BEGIN takes no snapshot yet; the first SELECT below does, and it holds until COMMIT. Without
    // the transaction, a commit by the owner between two keys could mix old and new values.
    snapshotExec(path, c.db, "PRAGMA query_only=1; BEGIN");
    // A store whose schema was never committed holds nothing yet.
    bool hasTable = false;
    {
        SnapshotStatement s;
        rc =
            sqlite3_prepare_v2(c.db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='kv'",
                               -1, &s.stmt, nullptr);
        if (rc != SQLITE_OK) snapshotFailure(path, c.db, rc);
        rc = sqlite3_step(s.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) snapshotFailure(path, c.db, rc);
        hasTable = rc == SQLITE_ROW;
    }
    if (hasTable) {
        SnapshotStatement s;
        rc = sqlite3_prepare_v2(c.db, "SELECT value FROM kv WHERE key = ?1", -1, &s.stmt, nullptr);
        if (rc != SQLITE_OK) snapshotFailure(path, c.db, rc);
        for (auto& [key, value] : values) {
            // A statement that has been stepped must be reset before it takes a new binding. The
            // key is bound without a copy, which works because the map keeps it in place during
            // the step.
            sqlite3_reset(s.stmt);
            sqlite3_bind_text64(s.stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            rc = sqlite3_step(s.stmt);
            if (rc == SQLITE_DONE) continue;
            if (rc != SQLITE_ROW) snapshotFailure(path, c.db, rc);
            switch (sqlite3_column_type(s.stmt, 0)) {
                case SQLITE_INTEGER:
                    value = StoreValue(static_cast<std::int64_t>(sqlite3_column_int64(s.stmt, 0)));
                    break;
                case SQLITE_TEXT: {
                    // Text is fetched before its byte count, so the count belongs to this UTF-8
                    // form. Using the count keeps text with a zero byte inside whole.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
                    value = StoreValue(std::string(
                        p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0))));
                    break;
                }
                // NULL, REAL and BLOB values end up here, and one of them fails the whole read
                // rather than just its key.
                default:
                    throw StoreError(path + " is damaged: the value of '" + key +
                                     "' is neither text nor a number");
            }
        }
    }
    snapshotExec(path, c.db, "COMMIT");
    return values;
}

}  // namespace rt
