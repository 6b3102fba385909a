/*
 * Keeps one LocalStore per database file plus the encrypted store, and puts the same question or
 * action to them through forEachStore. Stores are made by local() and encrypted() when first asked
 * for, so folder-wide calls touch just those already in use. Tasks are held weakly; settle() waits
 * for them, then for the writers, and then has poll() compare commit counts and signal listeners.
 * The current storage is a plain pointer that makeCurrent() sets and the destructor clears.
 */
#include "runtime/store/Storage.h"

#include "runtime/store/DataDirectory.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

Storage* g_currentStorage = nullptr;

// Refusing a leading dot rules out "." and "..", so a segment cannot climb out of the folder:
// "a.b" passes, "..", ".a" and "a." do not.
bool validSegment(const std::string& s) {
    if (s.empty() || s.size() > 64 || s.front() == '.' || s.back() == '.') return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

Storage::Storage(std::string dataDirectory) : _dir(std::move(dataDirectory)) {
    try {
        DataDirectory::ensure(_dir);
    } catch (const StoreError& e) {
        log::error("storage: {}; settings will be kept in memory until it can be used", e.what());
    }
}

Storage::~Storage() {
    // Work beside the app may be reading these stores.
    for (const auto& weak : _tasks)
        if (auto task = weak.lock()) task->wait();
    // The stores wait for their writers as they go; nobody hears of it any more.
    _settled.removeAll();
    // Another storage may have been made current since; its pointer must stay.
    if (g_currentStorage == this) g_currentStorage = nullptr;
}

Storage& Storage::current() {
    if (!g_currentStorage) throw StoreError("storage: no data folder is open");
    return *g_currentStorage;
}

bool Storage::hasCurrent() { return g_currentStorage != nullptr; }

void Storage::makeCurrent() { g_currentStorage = this; }

LocalStore& Storage::local(const std::string& name, const std::string& localPath) {
    if (!validSegment(name)) throw StoreError("storage: invalid store name '" + name + "'");
    std::string folder = _dir + "/local";
    // Empty segments are skipped, so "/a//b/" and "a/b" both give <dir>/local/a/b and, for one
    // name, the same LocalStore. "/" adds nothing to the folder.
    std::size_t i = 0;
    while (i < localPath.size()) {
        std::size_t slash = localPath.find('/', i);
        if (slash == std::string::npos) slash = localPath.size();
        std::string segment = localPath.substr(i, slash - i);
        if (!segment.empty()) {
            if (!validSegment(segment))
                throw StoreError("storage: invalid local path '" + localPath + "' for store '" +
                                 name + "'");
            folder += "/" + segment;
        }
        i = slash + 1;
    }
    std::string path = folder + "/" + name + ".sqlite";
    auto& slot = _local[path];
    if (!slot) slot = std::make_unique<LocalStore>(name, path);
    return *slot;
}

namespace {
template <class Fn>
void forEachStore(const std::map<std::string, std::unique_ptr<LocalStore>>& local,
                  const std::unique_ptr<EncryptedStore>& encrypted, Fn fn) {
    for (auto& [path, store] : local) fn(*store);
    if (encrypted) fn(encrypted->sealedValues());
}
}  // namespace

bool Storage::hasPendingWrites() const {
    bool pending = false;
    forEachStore(_local, _encrypted,
                 [&](LocalStore& s) { pending = pending || s.hasPendingWrites(); });
    return pending;
}

std::optional<WriteProblem> Storage::writeProblem() const {
    std::optional<WriteProblem> problem;
    forEachStore(_local, _encrypted, [&](LocalStore& s) {
        // The first problem in path order wins, with the sealed values asked last. A store with
        // nothing waiting is passed over.
        if (!problem && s.hasPendingWrites()) problem = s.writeProblem();
    });
    return problem;
}

bool Storage::retryWrites() {
    bool done = true;
    // The retry stands left of && so that it runs for each store; the other way round, one failure
    // would skip the stores after it.
    forEachStore(_local, _encrypted, [&](LocalStore& s) { done = s.retryWrites() && done; });
    return done;
}

std::vector<StoreNotice> Storage::takeNotices() {
    std::vector<StoreNotice> out;
    forEachStore(_local, _encrypted, [&](LocalStore& s) {
        for (auto& n : s.takeNotices()) out.push_back(std::move(n));
    });
    return out;
}

bool Storage::writing() const {
    bool busy = false;
    forEachStore(_local, _encrypted, [&](LocalStore& s) { busy = busy || s.writing(); });
    return busy;
}

bool Storage::drain() {
    bool stored = true;
    forEachStore(_local, _encrypted, [&](LocalStore& s) {
        // Caught per store, so that one failed commit does not keep the remaining writers from
        // being waited for.
        try {
            s.drain();
        } catch (const StoreError& e) {
            log::debug("{}", e.what());
            stored = false;
        }
    });
    return stored;
}

void Storage::poll() {
    std::uint64_t settled = 0;
    forEachStore(_local, _encrypted, [&](LocalStore& s) { settled += s.settledCount(); });
    if (settled == _settledSeen) return;
    // Noted before the dispatch, so a listener that calls poll() again is not told twice of the
    // same commits.
    _settledSeen = settled;
    _settled.dispatch();
}

void Storage::settle() {
    for (const auto& weak : _tasks)
        if (auto task = weak.lock()) task->wait();
    std::erase_if(_tasks, [](const std::weak_ptr<StoreTask>& t) { return t.expired(); });
    drain();
    poll();
}

// Only a weak reference is kept, and expired ones are dropped here so the list does not grow. A
// caller that lets go of the last pointer waits on the spot, since ~StoreTask joins.
std::shared_ptr<StoreTask> Storage::startTask(std::function<void()> work) {
    std::erase_if(_tasks, [](const std::weak_ptr<StoreTask>& t) { return t.expired(); });
    auto task = std::make_shared<StoreTask>(std::move(work));
    _tasks.push_back(task);
    return task;
}

void Storage::settleCurrent() {
    if (g_currentStorage) g_currentStorage->settle();
}

EncryptedStore& Storage::encrypted() {
    // If the constructor throws, _encrypted stays null and the next call tries again.
    if (!_encrypted)
        _encrypted = std::make_unique<EncryptedStore>(_dir + "/encrypted/values.sqlite",
                                                      _dir + "/encrypted/key");
    return *_encrypted;
}

}  // namespace rt
