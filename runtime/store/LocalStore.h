#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

// One named key–value store in its own SQLite database (WAL). Every write is committed and
// synced before it returns, or throws StoreError. A write that fails stays queued in memory:
// reads see it, and the next write that succeeds stores it as well. Keys and values only ever
// travel as bound parameters.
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

    // None when the key is absent or holds a value of neither kind (reported in the debug log).
    std::optional<StoreValue> load(const std::string& key);
    void save(const std::string& key, StoreValue value);
    void remove(const std::string& key);
    // Removes every key (values kept aside stay aside).
    void clear();
    std::vector<std::string> keys();

    // Copies the value stored under `key` aside, once per distinct value. False when there was
    // nothing to copy.
    bool keepAside(const std::string& key, const std::string& reason);
    std::vector<AsideEntry> asideEntries();

    // Writes the log back into the database and truncates it, so that content deleted earlier
    // no longer lingers in the files.
    void purgeRemoved();

    bool hasPendingWrites() const { return _pendingClear || !_pending.empty(); }
    // Closes the database; the next use opens it again. Queued writes stay queued.
    void close();
    bool isOpen() const { return _conn != nullptr; }

private:
    struct Connection;
    void open();
    std::unique_ptr<Connection> connect();
    void flush(const std::string& action);
    std::string label() const;

    std::string _name;
    std::string _path;
    std::unique_ptr<Connection> _conn;
    std::map<std::string, std::optional<StoreValue>> _pending;  // none: a removal
    bool _pendingClear = false;
    // Keys whose stored value could not be read: whatever replaces them is written over a
    // value nobody saw, so that value is kept aside first.
    std::set<std::string> _unread;
};

}  // namespace rt
