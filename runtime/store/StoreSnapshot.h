#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/store/LocalStore.h"

namespace rt {

// Values of a local store's database read in one read transaction, so that they belong
// together even while the app that owns the store writes to it. Opened read-only and without
// the instance lock: nothing is written, moved aside or repaired, and a running app keeps its
// folder. A database that is damaged or cannot be read throws StoreError naming the file and
// the reason.
struct StoreSnapshot {
    // Every requested key, with none for an absent key. A file that does not exist holds
    // nothing. A value of neither kind (integer, text) throws StoreError naming its key.
    static std::map<std::string, std::optional<StoreValue>> read(
        const std::string& path, const std::vector<std::string>& keys);
};

}  // namespace rt
