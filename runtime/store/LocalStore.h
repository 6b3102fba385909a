#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

// A stored value keeps its kind: an integer reads back as an integer, text as text.
using StoreValue = std::variant<std::int64_t, std::string>;

// A value moved out of the way instead of being overwritten or dropped.
struct AsideEntry {
    std::string key;
    std::optional<StoreValue> value;  // none when the value was of neither kind
    std::string reason;
    std::int64_t epochMs = 0;
};

// What a store did with stored data it could not keep as it was, for the user to hear of once.
struct StoreNotice {
    enum class Kind {
        FileMovedAside,  // the whole database was damaged: moved to `where`, a fresh one made
        ValueKeptAside,  // the value under `key` was copied to the aside table of `where`
    };
    Kind kind;
    std::string store;  // the store's name
    std::string key;    // ValueKeptAside only
    std::string where;  // a file path
    std::string reason;
};

// Why writes wait in memory instead of being on disk.
struct WriteProblem {
    enum class Kind { DiskFull, ReadOnly, Other };
    Kind kind;
    std::string detail;  // the error, for the debug log
};

// One named key–value store in its own SQLite database (WAL). Every write is committed and
// synced before it returns, or throws StoreError. A write that fails stays queued in memory:
// reads see it, and the next write or retry that succeeds stores it as well. Keys and values
// only ever travel as bound parameters.
//
// A database SQLite finds damaged (malformed, not a database, unreadable) is moved aside whole
// and a fresh one started; a value of another kind than integer or text is kept aside. A store
// that cannot be written is opened for reading, so that what it holds still shows.
//
// Every write reaches the disk through flush(): the one place a writer thread can take over.
class LocalStore {
public:
    // Large values (whole worry lists) dominate the cost of a write: bigger pages mean fewer
    // WAL frames per list, and a 16 MiB checkpoint threshold lets several rewrites of the same
    // pages share one checkpoint instead of checkpointing every second list.
    static constexpr int PAGE_SIZE = 16384;
    static constexpr int CHECKPOINT_PAGES = 1024;
    static constexpr std::int64_t WAL_SIZE_LIMIT = 16 * 1024 * 1024;

    // Nothing touches the disk until the first use; the file and its folder are created then.
    LocalStore(std::string name, std::string path);
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const std::string& name() const { return _name; }
    const std::string& path() const { return _path; }

    // None when the key is absent or holds a value of neither kind (that one is kept aside).
    std::optional<StoreValue> load(const std::string& key);
    void save(const std::string& key, StoreValue value);
    void remove(const std::string& key);
    // Removes every key (values kept aside stay aside).
    void clear();
    std::vector<std::string> keys();

    // Copies the value stored under `key` aside, once per distinct value. False when there was
    // nothing to copy. When the copy cannot be made (StoreError), whatever replaces the value
    // is written only together with its copy.
    bool keepAside(const std::string& key, const std::string& reason);
    std::vector<AsideEntry> asideEntries();

    // Writes the log back into the database and truncates it, so that content deleted earlier
    // no longer lingers in the files.
    void purgeRemoved();

    bool hasPendingWrites() const { return _pendingClear || !_pending.empty(); }
    // Tries the queued writes again; true when nothing is left waiting.
    bool retryWrites();
    // Why the queued writes could not be stored; none when nothing waits.
    const std::optional<WriteProblem>& writeProblem() const { return _writeProblem; }
    // Whether the open database takes writes (false: opened for reading only).
    bool writable() const { return _conn && _writable; }
    // What happened to damaged data since the last call.
    std::vector<StoreNotice> takeNotices() { return std::exchange(_notices, {}); }
    // Closes the database; the next use opens it again. Queued writes stay queued.
    void close();
    bool isOpen() const { return _conn != nullptr; }

private:
    struct Connection;
    void open();
    void openForWriting();
    std::unique_ptr<Connection> connect(bool writable);
    void flush(const std::string& action);
    void writePending(Connection& c);
    // Moves the damaged database aside and starts a fresh one; false when it could not.
    bool moveAside(const std::string& why);
    void keptAside(const std::string& key, const std::string& reason);
    // Runs fn on the open database; a database found damaged on the way is moved aside once
    // and fn runs again on the fresh one. Failures come out as StoreError naming the action.
    template <class Fn>
    auto withDatabase(const std::string& action, Fn fn, bool writes = false);
    std::string label() const;

    std::string _name;
    std::string _path;
    std::unique_ptr<Connection> _conn;
    std::map<std::string, std::optional<StoreValue>> _pending;  // none: a removal
    bool _pendingClear = false;
    // Keys whose stored value could not be read: whatever replaces them is written over a
    // value nobody saw, so that value is kept aside first.
    std::set<std::string> _unread;
    bool _writable = false;
    std::optional<WriteProblem> _writeProblem;
    std::vector<StoreNotice> _notices;
};

}  // namespace rt
