#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace rt {

// Work on stored data beside the app's thread (reading and checking a large list at start-up),
// on a thread of its own from construction. The app's thread asks done() at its frames and
// takes the results once it says so; Storage::settle() waits for every task it started, so that
// a host whose time is virtual sees each one finish between two steps, the same way every run.
class StoreTask {
public:
    // Runs `work` on the app's thread instead when no thread can be made.
    explicit StoreTask(std::function<void()> work);
    // Waits for the work.
    ~StoreTask();
    StoreTask(const StoreTask&) = delete;
    StoreTask& operator=(const StoreTask&) = delete;

    // Whatever the work wrote is visible to the caller once this is true.
    bool done() const { return _done.load(std::memory_order_acquire); }
    // Until done; from the thread that made the task.
    void wait();
    // What the work threw, if anything (it should catch what it expects itself).
    std::exception_ptr error() const { return done() ? _error : nullptr; }

private:
    void run();

    std::function<void()> _work;
    std::exception_ptr _error;
    std::atomic<bool> _done{false};
    std::thread _thread;
};

}  // namespace rt
