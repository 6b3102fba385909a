/*
 * Gives one-call access to named local stores. Each operation passes a lambda to guarded, which
 * hands it the current storage; the lambda opens the store by name and path and performs a single
 * action on it. The shared throwErrors switch is read only when a store error is caught, so
 * changing it affects every later failure in all operations.
 */
#include "src/toolkit/util/SharedObjUtil.h"

#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace frettle {

namespace {

// R is deduced from the failed argument, which thus sets both the return type and the value given
// on failure. Fetching the current storage happens inside the try, so a StoreError from there is
// handled alike; other exception types pass through whatever the switch says.
template <class Fn, class R>
R guarded(const char* what, const std::string& storeName, R failed, Fn fn) {
    try {
        return fn(rt::Storage::current());
    } catch (const rt::StoreError& e) {
        if (SharedObjUtil::throwErrors) throw;
        rt::log::debug("SharedObjUtil.{} in '{}' failed: {}", what, storeName, e.what());
        return failed;
    }
}

}  // namespace

std::optional<rt::StoreValue> SharedObjUtil::load(const std::string& storeName,
                                                  const std::string& key,
                                                  const std::string& localPath) {
    return guarded("load", storeName, std::optional<rt::StoreValue>(),
                   [&](rt::Storage& s) { return s.local(storeName, localPath).load(key); });
}

bool SharedObjUtil::save(const std::string& storeName, const std::string& key, rt::StoreValue value,
                         const std::string& localPath) {
    return guarded("save", storeName, false, [&](rt::Storage& s) {
        // A whole list is megabytes: moved to the writer, not copied again.
        s.local(storeName, localPath).save(key, std::move(value));
        return true;
    });
}

bool SharedObjUtil::remove(const std::string& storeName, const std::string& key,
                           const std::string& localPath) {
    return guarded("remove", storeName, false, [&](rt::Storage& s) {
        s.local(storeName, localPath).remove(key);
        return true;
    });
}

bool SharedObjUtil::clear(const std::string& storeName, const std::string& localPath) {
    return guarded("clear", storeName, false, [&](rt::Storage& s) {
        s.local(storeName, localPath).clear();
        return true;
    });
}

bool SharedObjUtil::keepAside(const std::string& storeName, const std::string& key,
                              const std::string& reason, const std::string& localPath) {
    return guarded("keepAside", storeName, false, [&](rt::Storage& s) {
        // Returns the store's own answer, unlike the other writes, so with throwErrors off a false
        // may come from the store or from a caught error.
        return s.local(storeName, localPath).keepAside(key, reason);
    });
}

bool SharedObjUtil::purgeRemoved(const std::string& storeName, const std::string& localPath) {
    return guarded("purgeRemoved", storeName, false, [&](rt::Storage& s) {
        s.local(storeName, localPath).purgeRemoved();
        return true;
    });
}

}  // namespace frettle
