#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/store/EncryptedStore.h"
#include "runtime/store/LocalStore.h"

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

private:
    std::string _dir;
    std::map<std::string, std::unique_ptr<LocalStore>> _local;  // by file path
    std::unique_ptr<EncryptedStore> _encrypted;
};

}  // namespace rt
