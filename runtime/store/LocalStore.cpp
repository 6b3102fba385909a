#include "runtime/store/LocalStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/store/DataDirectory.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

std::string describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (SQLite code " + std::to_string(rc) + ")";
}

// An SQLite failure that keeps its result code, so that a file that is not a database can be
// told apart from every other failure to open.
struct SqliteFailure : StoreError {
    SqliteFailure(sqlite3* db, int rc) : StoreError(describe(db, rc)), code(rc) {}
    int code;
};

const std::string REPLACED_UNREAD = "replaced while the store could not be read";

std::int64_t nowEpochMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) {
        int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr);
        if (rc != SQLITE_OK) throw SqliteFailure(db, rc);
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(Statement&& o) noexcept : _stmt(o._stmt) { o._stmt = nullptr; }
    Statement& operator=(Statement&& o) noexcept {
        std::swap(_stmt, o._stmt);
        return *this;
    }
    sqlite3_stmt* get() const { return _stmt; }

private:
    sqlite3_stmt* _stmt = nullptr;
};

// Leaves a statement ready for its next use, whatever happened while it ran.
struct Use {
    explicit Use(const Statement& s) : stmt(s.get()) {}
    ~Use() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    // Bound without a copy: `value` must outlive the step.
    void text(int index, const std::string& value) {
        sqlite3_bind_text64(stmt, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    void integer(int index, std::int64_t value) { sqlite3_bind_int64(stmt, index, value); }
    void value(int index, const StoreValue& v) {
        if (auto i = std::get_if<std::int64_t>(&v))
            integer(index, *i);
        else
            text(index, std::get<std::string>(v));
    }
    int step() { return sqlite3_step(stmt); }
    sqlite3_stmt* stmt;
};

std::optional<StoreValue> columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return StoreValue(static_cast<std::int64_t>(sqlite3_column_int64(stmt, col)));
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return StoreValue(
                std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, col))));
        }
        default:
            return std::nullopt;
    }
}

// The database file is made by us, private to the owner; SQLite gives its -wal and -shm files
// the same mode.
void createPrivateFile(const std::string& path) {
    bool created = true;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) throw StoreError("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
    if (created) DataDirectory::syncEntries(DataDirectory::parentOf(path));
}

}  // namespace

struct LocalStore::Connection {
    sqlite3* db = nullptr;
    Statement select, upsert, erase, eraseAll, keys, begin, commit, rollback, keepAside, aside;

    // close_v2 waits for the statements, which are finalised right after this body.
    ~Connection() { sqlite3_close_v2(db); }

    void exec(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            sqlite3_free(message);
            throw SqliteFailure(db, rc);
        }
    }
    std::string pragmaText(const char* sql) {
        Statement s(db, sql);
        Use use(s);
        int rc = use.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw SqliteFailure(db, rc);
        const unsigned char* t = rc == SQLITE_ROW ? sqlite3_column_text(use.stmt, 0) : nullptr;
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    void run(const Statement& s) {
        Use use(s);
        int rc = use.step();
        if (rc != SQLITE_DONE) throw SqliteFailure(db, rc);
    }
};

LocalStore::LocalStore(std::string name, std::string path)
    : _name(std::move(name)), _path(std::move(path)) {}

LocalStore::~LocalStore() {
    if (hasPendingWrites()) log::warn("{}: closed with writes that could not be stored", label());
}

std::string LocalStore::label() const { return "store '" + _name + "'"; }

std::unique_ptr<LocalStore::Connection> LocalStore::connect() {
    auto c = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(_path.c_str(), &c->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK) throw SqliteFailure(c->db, rc);
    sqlite3_extended_result_codes(c->db, 1);
    // Only one copy of the app uses a data folder (InstanceLock), so nothing else writes here.
    sqlite3_busy_timeout(c->db, 0);
    // page_size applies to a new, empty database only; an existing one keeps its own.
    c->exec(("PRAGMA page_size=" + std::to_string(PAGE_SIZE)).c_str());
    std::string mode = c->pragmaText("PRAGMA journal_mode=WAL");
    if (mode != "wal") log::debug("{}: journal mode is {}, not wal", label(), mode);
    c->exec(("PRAGMA synchronous=FULL;"
             "PRAGMA secure_delete=FAST;"
             "PRAGMA wal_autocheckpoint=" +
             std::to_string(CHECKPOINT_PAGES) +
             ";"
             "PRAGMA journal_size_limit=" +
             std::to_string(WAL_SIZE_LIMIT) +
             ";"
             // One commit (one sync) for the whole schema of a new store.
             "BEGIN IMMEDIATE;"
             "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value);"
             "CREATE TABLE IF NOT EXISTS aside (key TEXT NOT NULL, value, reason TEXT NOT NULL,"
             " at INTEGER NOT NULL);"
             "COMMIT;")
                .c_str());
    c->select = Statement(c->db, "SELECT value FROM kv WHERE key = ?1");
    c->upsert = Statement(c->db, "INSERT INTO kv (key, value) VALUES (?1, ?2)"
                                 " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    c->erase = Statement(c->db, "DELETE FROM kv WHERE key = ?1");
    c->eraseAll = Statement(c->db, "DELETE FROM kv");
    c->keys = Statement(c->db, "SELECT key FROM kv ORDER BY key");
    c->begin = Statement(c->db, "BEGIN IMMEDIATE");
    c->commit = Statement(c->db, "COMMIT");
    c->rollback = Statement(c->db, "ROLLBACK");
    c->keepAside = Statement(c->db, "INSERT INTO aside (key, value, reason, at)"
                                    " SELECT kv.key, kv.value, ?2, ?3 FROM kv WHERE kv.key = ?1"
                                    " AND NOT EXISTS (SELECT 1 FROM aside"
                                    " WHERE aside.key = kv.key AND aside.value IS kv.value)");
    c->aside = Statement(c->db, "SELECT key, value, reason, at FROM aside ORDER BY rowid");
    return c;
}

void LocalStore::open() {
    if (_conn) return;
    DataDirectory::ensure(DataDirectory::parentOf(_path));
    createPrivateFile(_path);
    try {
        _conn = connect();
    } catch (const SqliteFailure& e) {
        // A file that is not a database is moved aside whole and the store starts afresh: its
        // content stays on disk for whoever wants to look, and the app can keep its settings.
        if ((e.code & 0xff) != SQLITE_NOTADB) throw;
        std::string aside = _path + ".damaged-" + std::to_string(nowEpochMs());
        if (::rename(_path.c_str(), aside.c_str()) != 0) throw;
        ::rename((_path + "-wal").c_str(), (aside + "-wal").c_str());
        ::unlink((_path + "-shm").c_str());
        log::error("{}: {} is not a database; moved to {} and started afresh", label(), _path,
                   aside);
        createPrivateFile(_path);
        _conn = connect();
    }
}

void LocalStore::close() { _conn.reset(); }

std::optional<StoreValue> LocalStore::load(const std::string& key) {
    if (auto it = _pending.find(key); it != _pending.end()) return it->second;
    if (_pendingClear) return std::nullopt;
    try {
        open();
        Use use(_conn->select);
        use.text(1, key);
        int rc = use.step();
        if (rc == SQLITE_DONE) {
            _unread.erase(key);
            return std::nullopt;
        }
        if (rc != SQLITE_ROW) throw SqliteFailure(_conn->db, rc);
        auto value = columnValue(use.stmt, 0);
        if (!value)
            log::debug("{}: the value under '{}' is neither integer nor text; read as absent",
                       label(), key);
        _unread.erase(key);
        return value;
    } catch (const StoreError& e) {
        _unread.insert(key);
        close();
        throw StoreError(label() + ": could not load '" + key + "': " + e.what());
    }
}

void LocalStore::save(const std::string& key, StoreValue value) {
    _pending[key] = std::move(value);
    flush("save '" + key + "'");
}

void LocalStore::remove(const std::string& key) {
    _pending[key] = std::nullopt;
    flush("remove '" + key + "'");
}

void LocalStore::clear() {
    _pending.clear();
    _unread.clear();
    _pendingClear = true;
    flush("clear");
}

void LocalStore::flush(const std::string& action) {
    try {
        open();
        Connection& c = *_conn;
        c.run(c.begin);
        try {
            if (_pendingClear) c.run(c.eraseAll);
            for (const auto& [key, value] : _pending) {
                if (_unread.count(key)) {
                    Use use(c.keepAside);
                    use.text(1, key);
                    use.text(2, REPLACED_UNREAD);
                    use.integer(3, nowEpochMs());
                    if (use.step() != SQLITE_DONE) throw SqliteFailure(c.db, sqlite3_errcode(c.db));
                    if (sqlite3_changes(c.db) > 0)
                        log::warn("{}: the earlier value under '{}' was kept aside", label(), key);
                }
                Use use(value ? c.upsert : c.erase);
                use.text(1, key);
                if (value) use.value(2, *value);
                int rc = use.step();
                if (rc != SQLITE_DONE) throw SqliteFailure(c.db, rc);
            }
            c.run(c.commit);
        } catch (const StoreError&) {
            if (!sqlite3_get_autocommit(c.db)) {
                Use use(c.rollback);
                use.step();
            }
            throw;
        }
    } catch (const StoreError& e) {
        // A connection that failed mid-write is not trusted again; the next write reopens.
        close();
        throw StoreError(label() + ": could not " + action + ": " + e.what());
    }
    for (const auto& [key, value] : _pending) _unread.erase(key);
    _pending.clear();
    _pendingClear = false;
}

std::vector<std::string> LocalStore::keys() {
    std::set<std::string> found;
    if (!_pendingClear) {
        try {
            open();
            Use use(_conn->keys);
            int rc;
            while ((rc = use.step()) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
                found.emplace(t ? t : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(use.stmt, 0)));
            }
            if (rc != SQLITE_DONE) throw SqliteFailure(_conn->db, rc);
        } catch (const StoreError& e) {
            close();
            throw StoreError(label() + ": could not list keys: " + e.what());
        }
    }
    for (const auto& [key, value] : _pending) {
        if (value)
            found.insert(key);
        else
            found.erase(key);
    }
    return {found.begin(), found.end()};
}

bool LocalStore::keepAside(const std::string& key, const std::string& reason) {
    try {
        open();
        Use use(_conn->keepAside);
        use.text(1, key);
        use.text(2, reason);
        use.integer(3, nowEpochMs());
        int rc = use.step();
        if (rc != SQLITE_DONE) throw SqliteFailure(_conn->db, rc);
        return sqlite3_changes(_conn->db) > 0;
    } catch (const StoreError& e) {
        close();
        throw StoreError(label() + ": could not keep '" + key + "' aside: " + e.what());
    }
}

std::vector<AsideEntry> LocalStore::asideEntries() {
    std::vector<AsideEntry> out;
    try {
        open();
        Use use(_conn->aside);
        int rc;
        while ((rc = use.step()) == SQLITE_ROW) {
            AsideEntry e;
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
            e.key = k ? k : "";
            e.value = columnValue(use.stmt, 1);
            const auto* r = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 2));
            e.reason = r ? r : "";
            e.epochMs = sqlite3_column_int64(use.stmt, 3);
            out.push_back(std::move(e));
        }
        if (rc != SQLITE_DONE) throw SqliteFailure(_conn->db, rc);
    } catch (const StoreError& e) {
        close();
        throw StoreError(label() + ": could not list the values kept aside: " + e.what());
    }
    return out;
}

void LocalStore::purgeRemoved() {
    try {
        open();
        int logFrames = 0, done = 0;
        int rc = sqlite3_wal_checkpoint_v2(_conn->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                           &logFrames, &done);
        if (rc != SQLITE_OK) throw SqliteFailure(_conn->db, rc);
    } catch (const StoreError& e) {
        close();
        throw StoreError(label() + ": could not purge removed content: " + e.what());
    }
}

}  // namespace rt
