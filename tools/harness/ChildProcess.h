#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frettle::harness {

// How a child ended, with the resources it used. ru_maxrss (KiB) is not the child's own peak:
// Linux carries over the high-water mark of the image the child was started from (the caller's).
struct ChildExit {
    bool exited = false;  // by exit(); otherwise by a signal
    int code = -1;        // exit status, when exited
    int signal = 0;       // the signal that ended it, when not exited
    rusage usage{};
    bool cleanExit() const { return exited && code == 0; }
    std::string describe() const;
};

// A program run beside the caller with its standard output and error collected through pipes.
// Waiting never sleeps blindly: it polls the pipes, so output wakes it at once. A child still
// running when its object goes is killed and reaped, so no test leaves one behind.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;  // argv[0] is looked up in PATH when it has no '/'
        // Variables set (or, with an empty optional, removed) on top of the caller's environment.
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        // A descriptor of the caller's handed to the child under another number (e.g. Xvfb's
        // -displayfd); -1 for none.
        int passFd = -1;
        int passAs = -1;
    };

    // nullptr with the reason in `why` when the program cannot be started.
    static std::unique_ptr<ChildProcess> start(const Options& options, std::string* why = nullptr);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return _pid; }
    bool running() const { return !_exit.has_value(); }
    bool signal(int sig);

    // Reads what the child wrote, waiting up to `timeoutMs` for something to arrive, and
    // notices its exit. False once the child has ended and its pipes are drained.
    bool pump(int timeoutMs);
    // Pumps until `done` holds or `timeoutMs` have passed; returns whether it held. `done` is
    // asked again at least every `sliceMs`, for conditions that change without any output.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs, int sliceMs = 50);
    // Waits for the child to end (at most `timeoutMs`); nullopt when it is still running.
    std::optional<ChildExit> wait(int timeoutMs);
    // Ends the child now (SIGKILL) and reaps it.
    ChildExit kill();

    const std::string& out() const { return _out; }
    const std::string& err() const { return _err; }

    // The program's full path: `name` itself when it holds a '/', else the first match in PATH.
    static std::optional<std::string> findProgram(const std::string& name);
    // Monotonic microseconds, as the kernel counts them for every process alike.
    static std::int64_t monotonicMicros();

private:
    ChildProcess() = default;
    void reap(int flags);
    bool drainOnce();
    pid_t _pid = -1;
    int _outFd = -1, _errFd = -1, _pidFd = -1;
    std::string _out, _err;
    std::optional<ChildExit> _exit;
};

}  // namespace frettle::harness
