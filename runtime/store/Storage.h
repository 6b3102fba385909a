#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/signal/Signal.h"
#include "runtime/store/EncryptedStore.h"
#include "runtime/store/LocalStore.h"
#include "runtime/store/StoreTask.h"

namespace rt {

// The stores of one data folder: the named local stores and the encrypted store. A host makes
// one current; app code reaches it through Storage::current(). Stores open on first use, so a
// folder that cannot be used shows up as store errors, never as a failure to start.
//
//   <folder>/local/<name>.sqlite            a named store at local path "/"
//   <folder>/local/<a>/<b>/<name>.sqlite    the same name at local path "/a/b"
//   <folder>/encrypted/values.sqlite        sealed values
//   <folder>/encrypted/key                  their key (0600)
class Storage {
public:
    explicit Storage(std::string dataDirectory);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Throws StoreError when no storage is current.
    static Storage& current();
    static bool hasCurrent();
    void makeCurrent();

    const std::string& dataDirectory() const { return _dir; }

    // Names and path segments are letters, digits, '_', '-' and inner '.' (at most 64
    // characters); anything else throws StoreError.
    LocalStore& local(const std::string& name, const std::string& localPath = "/");
    EncryptedStore& encrypted();

    // Over every store of the folder: writes still waiting in memory, why they wait, a retry
    // of them (true when none is left), and what was done with damaged data since last asked.
    bool hasPendingWrites() const;
    std::optional<WriteProblem> writeProblem() const;
    bool retryWrites();
    std::vector<StoreNotice> takeNotices();

    // The stores write on threads of their own. Whether any writer is busy; waiting until none
    // is (false when writes still wait after a failed commit); and the outcome of finished
    // commits, told on the calling thread by settled(): poll() tells it for commits finished
    // since the last call, settle() waits for every writer first. Made for the app's thread.
    bool writing() const;
    bool drain();
    void poll();
    void settle();
    Signal<>& settled() { return _settled; }
    // settle() on the current storage, if any (a host whose time is virtual, at every step).
    static void settleCurrent();

    // Starts `work` beside the app's thread (see StoreTask); settle() waits for it too. The
    // caller owns the task: its results stay with it.
    std::shared_ptr<StoreTask> startTask(std::function<void()> work);

private:
    std::string _dir;
    std::map<std::string, std::unique_ptr<LocalStore>> _local;  // by file path
    std::unique_ptr<EncryptedStore> _encrypted;
    std::uint64_t _settledSeen = 0;
    std::vector<std::weak_ptr<StoreTask>> _tasks;
    Signal<> _settled;
};

}  // namespace rt
