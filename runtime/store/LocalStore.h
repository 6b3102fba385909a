#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/store/JoinedText.h"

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

// One named key–value store in its own SQLite database (WAL). Writes never wait for the disk:
// save, remove and clear queue the change and return, and the store's writer thread commits and
// syncs it. Changes that arrive while a commit runs are coalesced into the next one (the last
// state of each key wins). Reads see every queued change at once. A commit that fails keeps its
// changes queued: reads still see them, and the next change or retryWrites() tries again;
// drain() waits for the writer and says whether it failed. Keys and values only ever travel as
// bound parameters.
//
// A database SQLite finds damaged (malformed, not a database, unreadable) is moved aside whole
// and a fresh one started; a value of another kind than integer or text is kept aside. A store
// that cannot be written is opened for reading, so that what it holds still shows.
//
// Made and used on one thread (the app's); only the writer works beside it. A read of a key
// that no queued change holds waits for a commit that is running.
class LocalStore {
public:
    // Large values (whole worry lists) dominate the cost of a write: bigger pages mean fewer
    // WAL frames per list, and a 16 MiB checkpoint threshold lets several rewrites of the same
    // pages share one checkpoint instead of checkpointing every second list. The writer
    // checkpoints after a commit is durable, so that no commit waits for one.
    static constexpr int PAGE_SIZE = 16384;
    static constexpr int CHECKPOINT_PAGES = 1024;
    static constexpr std::int64_t WAL_SIZE_LIMIT = 16 * 1024 * 1024;
    // Changes waiting come before the checkpoint, for this many commits in a row at most.
    static constexpr int CHECKPOINTS_DEFERRED = 4;

    // Nothing touches the disk until the first use; the file and its folder are created then.
    LocalStore(std::string name, std::string path);
    // Waits for the writer; a last try for writes that failed.
    ~LocalStore();
    LocalStore(const LocalStore&) = delete;
    LocalStore& operator=(const LocalStore&) = delete;

    const std::string& name() const { return _name; }
    const std::string& path() const { return _path; }

    // None when the key is absent or holds a value of neither kind (that one is kept aside).
    std::optional<StoreValue> load(const std::string& key);
    void save(const std::string& key, StoreValue value);
    // Stores the joined text as a text value; reads see it (joined) at once. Null throws
    // StoreError.
    void saveJoined(const std::string& key, JoinedTextPtr text);
    // Several keys in one commit: the writer stores all of them or none.
    void saveTogether(std::vector<std::pair<std::string, StoreValue>> values);
    void remove(const std::string& key);
    // Removes every key (values kept aside stay aside).
    void clear();
    std::vector<std::string> keys();

    // Waits until the writer has nothing left to do. Throws StoreError (naming what could not
    // be stored and why) when writes still wait because the last commit failed.
    void drain();
    // Waits until every change so far is committed and synced, or its commit failed; not for
    // the log's checkpoint that may follow.
    void waitForCommits();
    // Whether the writer is committing or has changes to commit.
    bool writing() const;
    // Counts the commits the writer finished, stored or failed: a reader on the app's thread
    // notices the outcome of a commit by a change of this number.
    std::uint64_t settledCount() const { return _settled.load(std::memory_order_acquire); }

    // Copies the value stored under `key` aside, once per distinct value. False when there was
    // nothing to copy. When the copy cannot be made (StoreError), whatever replaces the value
    // is written only together with its copy.
    bool keepAside(const std::string& key, const std::string& reason);
    std::vector<AsideEntry> asideEntries();

    // Writes the log back into the database and truncates it, so that content deleted earlier
    // no longer lingers in the files. Waits for the writer first.
    void purgeRemoved();

    // Whether changes wait because the last commit failed (none has succeeded since).
    bool hasPendingWrites() const;
    // Sets the writer on the waiting changes again; true when nothing was left waiting. The
    // outcome comes as a settled commit.
    bool retryWrites();
    // Why the queued writes could not be stored; none when nothing waits.
    std::optional<WriteProblem> writeProblem() const;
    // Whether the open database takes writes (false: opened for reading only).
    bool writable() const;
    // What happened to damaged data since the last call.
    std::vector<StoreNotice> takeNotices();
    // Closes the database once the writer is done; the next use opens it again. Writes that
    // failed stay queued.
    void close();
    bool isOpen() const;

private:
    struct Connection;
    // A change's value: as given, or pieces the writer joins.
    using Queued = std::variant<StoreValue, JoinedTextPtr>;
    // Changes not yet committed: by key, none for a removal; `clear` comes before them.
    struct Batch {
        std::map<std::string, std::optional<Queued>> values;
        bool clear = false;
        bool empty() const { return !clear && values.empty(); }
    };
    void open();
    void openForWriting();
    std::unique_ptr<Connection> connect(bool writable);
    void closeConnection();
    void queue(const std::string& key, std::optional<Queued> value);
    void startWriter();
    // Until the writer has nothing to do (a failed commit waits for the next change).
    void waitForWriter();
    void writerLoop();
    void commit(const Batch& batch);
    void checkpointLog();
    void writeBatch(Connection& c, const Batch& batch);
    // Moves the damaged database aside and starts a fresh one; false when it could not.
    bool moveAside(const std::string& why);
    void keptAside(const std::string& key, const std::string& reason);
    void setWriteProblem(std::optional<WriteProblem> problem);
    // Runs fn on the open database; a database found damaged on the way is moved aside once
    // and fn runs again on the fresh one. Failures come out as StoreError naming the action.
    template <class Fn>
    auto withDatabase(const std::string& action, Fn fn, bool writes = false);
    std::string label() const;

    std::string _name;
    std::string _path;

    // The database, its state and _unread: the writer's while it commits.
    mutable std::mutex _db;
    std::unique_ptr<Connection> _conn;
    bool _writable = false;
    // The writer's: the last joined text, its memory kept for the next.
    std::string _joined;
    // Keys whose stored value could not be read: whatever replaces them is written over a
    // value nobody saw, so that value is kept aside first.
    std::set<std::string> _unread;

    // The queue and what is reported; never held while the disk works.
    mutable std::mutex _state;
    std::condition_variable _idle;
    Batch _queued;
    Batch _inFlight;  // the commit running now
    bool _writerRunning = false;
    bool _committing = false;
    // The writer's: commits that went straight on to changes waiting, leaving the log as it was.
    int _commitsWithoutCheckpoint = 0;
    bool _failed = false;  // the last commit failed and none succeeded since
    std::string _failure;  // its error
    std::optional<WriteProblem> _writeProblem;
    std::vector<StoreNotice> _notices;
    std::thread _writer;
    std::atomic<std::uint64_t> _settled{0};
};

}  // namespace rt
