/*
 * Runs one function on a thread of its own, or inside the constructor when no thread can be made,
 * and keeps what it throws.
 */
#include "runtime/store/StoreTask.h"

#include <system_error>

#include "runtime/util/Log.h"

namespace rt {

StoreTask::StoreTask(std::function<void()> work) : _work(std::move(work)) {
    try {
        _thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        log::warn("store: no thread for work beside the app ({}); done on the app's thread",
                  e.what());
        run();
    }
}

StoreTask::~StoreTask() { wait(); }

void StoreTask::wait() {
    if (_thread.joinable()) _thread.join();
}

void StoreTask::run() {
    try {
        _work();
    } catch (...) {
        _error = std::current_exception();
    }
    _work = nullptr;  // what it holds goes on this thread, not at the next frame
    // Stored last, with release order, so a thread that sees done() may read _error.
    _done.store(true, std::memory_order_release);
}

}  // namespace rt
