#pragma once

#include <optional>
#include <string>

#include "runtime/store/LocalStore.h"

namespace frettle {

// The app's way into the plain named stores of the current data folder. A store error is passed
// on as rt::StoreError while throwErrors is set (the default); otherwise it is written to the
// debug log, load returns none and the writes return false.
class SharedObjUtil {
public:
    SharedObjUtil() = delete;

    static inline bool throwErrors = true;

    static std::optional<rt::StoreValue> load(const std::string& storeName, const std::string& key,
                                              const std::string& localPath = "/");
    // True once the change is queued for the store's writer (which commits and syncs it, and
    // reports a failure through the store).
    static bool save(const std::string& storeName, const std::string& key, rt::StoreValue value,
                     const std::string& localPath = "/");
    static bool remove(const std::string& storeName, const std::string& key,
                       const std::string& localPath = "/");
    // Removes every key of the store.
    static bool clear(const std::string& storeName, const std::string& localPath = "/");
    // Copies a damaged value aside before it is read as a default (and later overwritten).
    static bool keepAside(const std::string& storeName, const std::string& key,
                          const std::string& reason, const std::string& localPath = "/");
    // Rids the store's files of content removed earlier (a secret that used to be kept there).
    static bool purgeRemoved(const std::string& storeName, const std::string& localPath = "/");
};

}  // namespace frettle
