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

// An SQLite failure that keeps its result code, so that damage, a full disk and a store that
// cannot be written are told apart.
struct SqliteFailure : StoreError {
    SqliteFailure(sqlite3* db, int rc) : StoreError(describe(db, rc)), code(rc) {}
    int code;
};

using FileFailure = SystemStoreError;

// SQLite's ways of saying the database itself is damaged: all of it is moved aside. An I/O
// error counts only while reading (SQLite does not always say which kind it was); one while
// writing is the disk refusing, not the file being damaged.
enum class While { Reading, Writing };
bool isDamage(int rc, While doing = While::Reading) {
    int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return true;
    return doing == While::Reading &&
           (rc == SQLITE_IOERR || rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ);
}

WriteProblem problemOf(const StoreError& e) {
    int code = 0, err = 0;
    if (auto* s = dynamic_cast<const SqliteFailure*>(&e)) code = s->code & 0xff;
    if (auto* f = dynamic_cast<const SystemStoreError*>(&e)) err = f->error();
    if (code == SQLITE_FULL || err == ENOSPC || err == EDQUOT)
        return {WriteProblem::Kind::DiskFull, e.what()};
    if (code == SQLITE_READONLY || code == SQLITE_CANTOPEN || code == SQLITE_PERM ||
        err == EACCES || err == EROFS || err == EPERM)
        return {WriteProblem::Kind::ReadOnly, e.what()};
    return {WriteProblem::Kind::Other, e.what()};
}

// A path as an SQLite URI: "file:" and the path with the characters URIs reserve escaped.
std::string sqliteFileUri(const std::string& path) {
    std::string out = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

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

const char* kindName(int type) {
    switch (type) {
        case SQLITE_FLOAT:
            return "stored as a real number";
        case SQLITE_BLOB:
            return "stored as a blob";
        default:
            return "stored as null";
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
    if (fd < 0) throw FileFailure("cannot open " + path, errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) ::fchmod(fd, 0600);
    ::close(fd);
    if (created) DataDirectory::syncEntries(DataDirectory::parentOf(path));
}

const char* SCHEMA =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value);"
    "CREATE TABLE IF NOT EXISTS aside (key TEXT NOT NULL, value, reason TEXT NOT NULL,"
    " at INTEGER NOT NULL);";

}  // namespace

std::size_t JoinedText::size() const {
    std::size_t total = head.size() + tail.size();
    if (!pieces.empty()) total += separator.size() * (pieces.size() - 1);
    for (const auto& p : pieces) total += p ? p->size() : 0;
    return total;
}

std::string JoinedText::join() const {
    std::string out;
    joinInto(out);
    return out;
}

void JoinedText::joinInto(std::string& out) const {
    const std::size_t total = size();
    // Much more than needed (the list shrank a lot): given back.
    if (out.capacity() > 2 * total + 4096) std::string().swap(out);
    out.clear();
    out.reserve(total);
    out.append(head);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out.append(separator);
        if (pieces[i]) out.append(*pieces[i]);
    }
    out.append(tail);
}

struct LocalStore::Connection {
    sqlite3* db = nullptr;
    // Frames in the log after the last commit, as SQLite reports them.
    int logFrames = 0;
    Statement select, upsert, erase, eraseAll, keys, begin, commit, rollback, keepAside, aside;

    // close_v2 waits for the statements, which are finalised right after this body.
    ~Connection() { sqlite3_close_v2(db); }

    void openDb(const std::string& name, int flags) {
        if (db) sqlite3_close_v2(db);
        db = nullptr;
        int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) throw SqliteFailure(db, rc);
        sqlite3_extended_result_codes(db, 1);
        // Only one copy of the app uses a data folder (InstanceLock), so nothing else writes.
        sqlite3_busy_timeout(db, 0);
    }
    void prepare() {
        select = Statement(db, "SELECT value FROM kv WHERE key = ?1");
        upsert = Statement(db, "INSERT INTO kv (key, value) VALUES (?1, ?2)"
                               " ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        erase = Statement(db, "DELETE FROM kv WHERE key = ?1");
        eraseAll = Statement(db, "DELETE FROM kv");
        keys = Statement(db, "SELECT key FROM kv ORDER BY key");
        begin = Statement(db, "BEGIN IMMEDIATE");
        commit = Statement(db, "COMMIT");
        rollback = Statement(db, "ROLLBACK");
        keepAside = Statement(db, "INSERT INTO aside (key, value, reason, at)"
                                  " SELECT kv.key, kv.value, ?2, ?3 FROM kv WHERE kv.key = ?1"
                                  " AND NOT EXISTS (SELECT 1 FROM aside"
                                  " WHERE aside.key = kv.key AND aside.value IS kv.value)");
        aside = Statement(db, "SELECT key, value, reason, at FROM aside ORDER BY rowid");
    }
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
    try {
        drain();
    } catch (const StoreError&) {
        // One last try: the disk may have room again.
        retryWrites();
        try {
            drain();
        } catch (const StoreError& e) {
            log::warn("{}: closed with writes that could not be stored: {}", label(), e.what());
        }
    }
}

std::string LocalStore::label() const { return "store '" + _name + "'"; }

void LocalStore::setWriteProblem(std::optional<WriteProblem> problem) {
    std::lock_guard lock(_state);
    _writeProblem = std::move(problem);
}

std::optional<WriteProblem> LocalStore::writeProblem() const {
    std::lock_guard lock(_state);
    return _failed ? _writeProblem : std::nullopt;
}

bool LocalStore::hasPendingWrites() const {
    std::lock_guard lock(_state);
    return _failed;
}

bool LocalStore::writing() const {
    std::lock_guard lock(_state);
    return _writerRunning && (_committing || !_queued.empty());
}

bool LocalStore::writable() const {
    std::lock_guard lock(_db);
    return _conn && _writable;
}

bool LocalStore::isOpen() const {
    std::lock_guard lock(_db);
    return _conn != nullptr;
}

std::vector<StoreNotice> LocalStore::takeNotices() {
    std::lock_guard lock(_state);
    return std::exchange(_notices, {});
}

std::unique_ptr<LocalStore::Connection> LocalStore::connect(bool writable) {
    auto c = std::make_unique<Connection>();
    if (!writable) {
        if (::access(_path.c_str(), F_OK) != 0) {
            // Only a file that is not there holds nothing; one out of reach may hold anything.
            if (errno != ENOENT) throw FileFailure("cannot read " + _path, errno);
            // Nothing stored yet, and nowhere to store it: an empty store in memory.
            c->openDb(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
            c->exec(SCHEMA);
            c->prepare();
            return c;
        }
        c->openDb(_path, SQLITE_OPEN_READONLY);
        try {
            c->prepare();
            return c;
        } catch (const SqliteFailure& e) {
            if (isDamage(e.code)) throw;
        }
        // A log file SQLite may not make beside the database: the file is read as it stands
        // (nothing else writes to it while this copy holds the folder).
        c->openDb(sqliteFileUri(_path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        c->prepare();
        return c;
    }
    c->openDb(_path, SQLITE_OPEN_READWRITE);
    // page_size applies to a new, empty database only; an existing one keeps its own.
    c->exec(("PRAGMA page_size=" + std::to_string(PAGE_SIZE)).c_str());
    std::string mode = c->pragmaText("PRAGMA journal_mode=WAL");
    if (mode != "wal") log::debug("{}: journal mode is {}, not wal", label(), mode);
    c->exec(("PRAGMA synchronous=FULL;"
             "PRAGMA secure_delete=FAST;"
             "PRAGMA journal_size_limit=" +
             std::to_string(WAL_SIZE_LIMIT) +
             ";"
             // One commit (one sync) for the whole schema of a new store.
             "BEGIN IMMEDIATE;" +
             SCHEMA + "COMMIT;")
                .c_str());
    // In place of SQLite's own checkpoint, which runs inside the commit that fills the log: the
    // writer checkpoints once the commit is durable (checkpointLog).
    sqlite3_wal_hook(
        c->db,
        [](void* frames, sqlite3*, const char*, int count) {
            *static_cast<int*>(frames) = count;
            return SQLITE_OK;
        },
        &c->logFrames);
    c->prepare();
    return c;
}

void LocalStore::openForWriting() {
    DataDirectory::ensure(DataDirectory::parentOf(_path));
    createPrivateFile(_path);
    _conn = connect(true);
    _writable = true;
}

// With _db held, as everything below that touches the database.
void LocalStore::open() {
    if (_conn) return;
    std::optional<WriteProblem> problem;
    for (bool moved = false;;) {
        try {
            openForWriting();
            return;
        } catch (const SqliteFailure& e) {
            _conn.reset();
            if (isDamage(e.code)) {
                if (!moved && moveAside(e.what())) {
                    moved = true;
                    continue;
                }
                throw;
            }
            problem = problemOf(e);
        } catch (const StoreError& e) {
            _conn.reset();
            problem = problemOf(e);
        }
        break;
    }
    log::warn("{}: cannot be written ({}); opened for reading", label(), problem->detail);
    setWriteProblem(problem);
    _conn = connect(false);
    _writable = false;
}

void LocalStore::closeConnection() { _conn.reset(); }

void LocalStore::close() {
    std::lock_guard lock(_db);
    closeConnection();
}

bool LocalStore::moveAside(const std::string& why) {
    closeConnection();
    std::string aside = _path + ".damaged-" + std::to_string(nowEpochMs());
    if (::rename(_path.c_str(), aside.c_str()) != 0) {
        log::error("{}: {} is damaged ({}) and cannot be moved aside: {}", label(), _path, why,
                   std::strerror(errno));
        return false;
    }
    ::rename((_path + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((_path + "-shm").c_str());
    DataDirectory::syncEntries(DataDirectory::parentOf(_path));
    log::error("{}: {} is damaged ({}); moved to {} and started afresh", label(), _path, why,
               aside);
    // What could not be read is in the moved file now, not under these keys.
    _unread.clear();
    std::lock_guard lock(_state);
    _notices.push_back({StoreNotice::Kind::FileMovedAside, _name, {}, aside, why});
    return true;
}

void LocalStore::keptAside(const std::string& key, const std::string& reason) {
    log::warn("{}: the value under '{}' was kept aside ({})", label(), key, reason);
    std::lock_guard lock(_state);
    _notices.push_back({StoreNotice::Kind::ValueKeptAside, _name, key, _path, reason});
}

template <class Fn>
auto LocalStore::withDatabase(const std::string& action, Fn fn, bool writes) {
    for (bool moved = false;; moved = true) {
        try {
            open();
            return fn(*_conn);
        } catch (const SqliteFailure& e) {
            if (!moved && isDamage(e.code, writes ? While::Writing : While::Reading) &&
                moveAside(e.what()))
                continue;
            closeConnection();
            throw StoreError(label() + ": could not " + action + ": " + e.what());
        } catch (const StoreError& e) {
            closeConnection();
            throw StoreError(label() + ": could not " + action + ": " + e.what());
        }
    }
}

std::optional<StoreValue> LocalStore::load(const std::string& key) {
    {
        std::lock_guard lock(_state);
        for (const Batch* b : {&_queued, &_inFlight}) {
            if (auto it = b->values.find(key); it != b->values.end()) {
                if (!it->second) return std::nullopt;
                if (auto joined = std::get_if<JoinedTextPtr>(&*it->second))
                    return StoreValue((*joined)->join());
                return std::get<StoreValue>(*it->second);
            }
            if (b->clear) return std::nullopt;
        }
    }
    std::lock_guard lock(_db);
    try {
        return withDatabase("load '" + key + "'", [&](Connection& c) -> std::optional<StoreValue> {
            Use use(c.select);
            use.text(1, key);
            int rc = use.step();
            if (rc == SQLITE_DONE) {
                _unread.erase(key);
                return std::nullopt;
            }
            if (rc != SQLITE_ROW) throw SqliteFailure(c.db, rc);
            if (auto value = columnValue(use.stmt, 0)) {
                _unread.erase(key);
                return value;
            }
            // Another program's kind of value: read as absent, and never written over before
            // it is kept aside.
            std::string reason = kindName(sqlite3_column_type(use.stmt, 0));
            _unread.insert(key);
            sqlite3_reset(use.stmt);
            if (_writable) {
                Use copy(c.keepAside);
                copy.text(1, key);
                copy.text(2, reason);
                copy.integer(3, nowEpochMs());
                if (copy.step() == SQLITE_DONE && sqlite3_changes(c.db) > 0) keptAside(key, reason);
            }
            return std::nullopt;
        });
    } catch (const StoreError&) {
        _unread.insert(key);
        throw;
    }
}

void LocalStore::queue(const std::string& key, std::optional<Queued> value) {
    std::lock_guard lock(_state);
    _queued.values.insert_or_assign(key, std::move(value));
    startWriter();
}

void LocalStore::save(const std::string& key, StoreValue value) { queue(key, std::move(value)); }

void LocalStore::saveJoined(const std::string& key, JoinedTextPtr text) {
    if (!text) throw StoreError(label() + ": could not save '" + key + "': no text");
    queue(key, Queued(std::move(text)));
}

void LocalStore::saveTogether(std::vector<std::pair<std::string, StoreValue>> values) {
    // Queued under one hold of the lock, so the writer takes them into the same batch.
    std::lock_guard lock(_state);
    for (auto& [key, value] : values) _queued.values.insert_or_assign(key, std::move(value));
    if (!values.empty()) startWriter();
}

void LocalStore::remove(const std::string& key) { queue(key, std::nullopt); }

void LocalStore::clear() {
    std::lock_guard lock(_state);
    _queued.values.clear();
    _queued.clear = true;
    startWriter();
}

// With _state held.
void LocalStore::startWriter() {
    if (_writerRunning) return;  // it takes the new change with the next commit
    // A writer that finished has nothing more to do than return.
    if (_writer.joinable()) _writer.join();
    _writerRunning = true;
    _writer = std::thread([this] { writerLoop(); });
}

void LocalStore::writerLoop() {
    std::unique_lock lock(_state);
    while (!_queued.empty()) {
        _inFlight = std::exchange(_queued, Batch{});
        _committing = true;
        lock.unlock();
        std::optional<std::string> error;
        try {
            commit(_inFlight);
        } catch (const std::exception& e) {
            error = e.what();
        }
        lock.lock();
        if (!error) {
            _failed = false;
            _failure.clear();
            _writeProblem.reset();
        } else {
            // Back under the changes that came since, which are newer; a newer clear makes
            // them moot.
            if (!_queued.clear) {
                for (auto& [key, value] : _inFlight.values)
                    _queued.values.try_emplace(key, std::move(value));
                _queued.clear = _inFlight.clear;
            }
            _failed = true;
            _failure = *error;
        }
        _inFlight = Batch{};
        _committing = false;
        _settled.fetch_add(1, std::memory_order_release);
        _idle.notify_all();
        // Tried again with the next change or retry, not in a loop against a refusing disk.
        if (error) break;
        // Durable now; the log is written back after that, unless changes wait (they come
        // first, as long as the log stays within bounds).
        if (_queued.empty() || ++_commitsWithoutCheckpoint >= CHECKPOINTS_DEFERRED) {
            lock.unlock();
            checkpointLog();
            lock.lock();
        }
    }
    _writerRunning = false;
    _idle.notify_all();
}

// On the writer thread, after a commit.
void LocalStore::checkpointLog() {
    _commitsWithoutCheckpoint = 0;
    std::lock_guard lock(_db);
    if (!_conn || !_writable || _conn->logFrames < CHECKPOINT_PAGES) return;
    int frames = 0, copied = 0;
    int rc =
        sqlite3_wal_checkpoint_v2(_conn->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    // Nothing is lost when it fails: the log keeps every commit, and the next one tries again.
    if (rc != SQLITE_OK) {
        log::warn("{}: could not write the log back: {}", label(), describe(_conn->db, rc));
        return;
    }
    if (copied == frames) _conn->logFrames = 0;
}

void LocalStore::waitForCommits() {
    std::unique_lock lock(_state);
    _idle.wait(lock, [&] { return !_writerRunning || (_queued.empty() && !_committing); });
}

void LocalStore::drain() {
    std::unique_lock lock(_state);
    _idle.wait(lock, [&] { return !_writerRunning; });
    // It has nothing left but to return.
    if (_writer.joinable()) _writer.join();
    if (_failed) throw StoreError(_failure);
}

bool LocalStore::retryWrites() {
    std::lock_guard lock(_state);
    if (!_failed) return true;
    if (!_queued.empty()) startWriter();
    return false;
}

namespace {

// What a batch stores, for an error message: "save 'muted'", "store 'a', 'b'", "clear".
template <class Values>
std::string actionOf(bool clear, const Values& values) {
    if (values.empty()) return "clear";
    std::string keys;
    int shown = 0;
    for (const auto& [key, value] : values) {
        if (shown++ == 4) {
            keys += ", ...";
            break;
        }
        keys += (keys.empty() ? "'" : ", '") + key + "'";
    }
    if (clear) return "clear and store " + keys;
    if (values.size() == 1) return (values.begin()->second ? "save " : "remove ") + keys;
    return "store " + keys;
}

}  // namespace

void LocalStore::writeBatch(Connection& c, const Batch& batch) {
    c.run(c.begin);
    try {
        if (batch.clear) {
            c.run(c.eraseAll);
            _unread.clear();
        }
        std::vector<std::string> copied;
        for (const auto& [key, value] : batch.values) {
            // A value nobody could read is copied aside in the same transaction that replaces
            // it: either both happen or neither.
            if (_unread.count(key)) {
                Use use(c.keepAside);
                use.text(1, key);
                use.text(2, REPLACED_UNREAD);
                use.integer(3, nowEpochMs());
                if (use.step() != SQLITE_DONE) throw SqliteFailure(c.db, sqlite3_errcode(c.db));
                if (sqlite3_changes(c.db) > 0) copied.push_back(key);
            }
            // Joined here, on the writer's thread; bound without a further copy.
            Use use(value ? c.upsert : c.erase);
            use.text(1, key);
            if (value) {
                if (auto pieces = std::get_if<JoinedTextPtr>(&*value)) {
                    (*pieces)->joinInto(_joined);
                    use.text(2, _joined);
                } else {
                    use.value(2, std::get<StoreValue>(*value));
                }
            }
            int rc = use.step();
            if (rc != SQLITE_DONE) throw SqliteFailure(c.db, rc);
        }
        c.run(c.commit);
        for (const auto& key : copied) keptAside(key, REPLACED_UNREAD);
    } catch (const StoreError&) {
        if (!sqlite3_get_autocommit(c.db)) {
            Use use(c.rollback);
            use.step();
        }
        throw;
    }
}

// On the writer thread.
void LocalStore::commit(const Batch& batch) {
    std::lock_guard lock(_db);
    for (bool moved = false;;) {
        try {
            if (_conn && !_writable) closeConnection();  // the folder may take writes again
            open();
            if (!_writable) {
                std::lock_guard state(_state);
                throw StoreError(_writeProblem ? _writeProblem->detail : "read-only");
            }
            writeBatch(*_conn, batch);
            break;
        } catch (const StoreError& e) {
            // A connection that failed mid-write is not trusted again; the next use reopens.
            closeConnection();
            auto* sqlite = dynamic_cast<const SqliteFailure*>(&e);
            if (sqlite && isDamage(sqlite->code, While::Writing) && !moved && moveAside(e.what())) {
                moved = true;
                continue;
            }
            {
                std::lock_guard state(_state);
                if (_writable || !_writeProblem) _writeProblem = problemOf(e);
            }
            throw StoreError(label() + ": could not " + actionOf(batch.clear, batch.values) + ": " +
                             e.what());
        }
    }
    for (const auto& [key, value] : batch.values) _unread.erase(key);
}

std::vector<std::string> LocalStore::keys() {
    std::set<std::string> found;
    std::vector<std::pair<std::string, bool>> changes;  // (key, present), oldest first
    bool cleared = false;
    {
        std::lock_guard lock(_state);
        for (const Batch* b : {&_inFlight, &_queued}) {
            if (b->clear) {
                cleared = true;
                changes.clear();
            }
            for (const auto& [key, value] : b->values) changes.emplace_back(key, value.has_value());
        }
    }
    if (!cleared) {
        std::lock_guard lock(_db);
        withDatabase("list keys", [&](Connection& c) {
            Use use(c.keys);
            int rc;
            while ((rc = use.step()) == SQLITE_ROW) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(use.stmt, 0));
                found.emplace(t ? t : "",
                              static_cast<std::size_t>(sqlite3_column_bytes(use.stmt, 0)));
            }
            if (rc != SQLITE_DONE) throw SqliteFailure(c.db, rc);
            return 0;
        });
    }
    for (const auto& [key, present] : changes) {
        if (present)
            found.insert(key);
        else
            found.erase(key);
    }
    return {found.begin(), found.end()};
}

bool LocalStore::keepAside(const std::string& key, const std::string& reason) {
    waitForWriter();  // what is stored under the key, including a save on its way
    std::lock_guard lock(_db);
    try {
        return withDatabase(
            "keep '" + key + "' aside",
            [&](Connection& c) {
                if (!_writable) {
                    std::lock_guard state(_state);
                    throw StoreError(_writeProblem ? _writeProblem->detail : "opened for reading");
                }
                Use use(c.keepAside);
                use.text(1, key);
                use.text(2, reason);
                use.integer(3, nowEpochMs());
                int rc = use.step();
                if (rc != SQLITE_DONE) throw SqliteFailure(c.db, rc);
                bool copied = sqlite3_changes(c.db) > 0;
                if (copied) keptAside(key, reason);
                return copied;
            },
            true);
    } catch (const StoreError&) {
        // Whatever replaces the value is then written together with its copy, or not at all.
        _unread.insert(key);
        throw;
    }
}

std::vector<AsideEntry> LocalStore::asideEntries() {
    std::vector<AsideEntry> out;
    waitForWriter();
    std::lock_guard lock(_db);
    withDatabase("list the values kept aside", [&](Connection& c) {
        Use use(c.aside);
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
        if (rc != SQLITE_DONE) throw SqliteFailure(c.db, rc);
        return 0;
    });
    return out;
}

void LocalStore::waitForWriter() {
    std::unique_lock state(_state);
    _idle.wait(state, [&] { return !_writerRunning; });
}

void LocalStore::purgeRemoved() {
    waitForWriter();  // the removal to purge may still be on its way
    std::lock_guard lock(_db);
    withDatabase(
        "purge removed content",
        [&](Connection& c) {
            if (!_writable) return 0;
            int logFrames = 0, done = 0;
            int rc = sqlite3_wal_checkpoint_v2(c.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                               &logFrames, &done);
            if (rc != SQLITE_OK) throw SqliteFailure(c.db, rc);
            return 0;
        },
        true);
}

}  // namespace rt
