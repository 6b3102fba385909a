/*
 * Starts programs with posix_spawn and gathers their output and exit status. A started object owns
 * two non-blocking pipe ends and, where the kernel offers one, a process descriptor; pump polls
 * them, appends what it reads to _out and _err, then asks reap whether the child has ended.
 * waitUntil, wait and kill are built on pump, so the collected output grows only while one of them
 * runs. _exit records the child's state: it is empty until reap collects the status, and _pid is
 * good for signals only until then.
 */
#include "tools/harness/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

extern char** environ;

namespace frettle::harness {

std::string ChildExit::describe() const {
    if (exited) return "exit status " + std::to_string(code);
    const char* name = strsignal(signal);
    return "killed by signal " + std::to_string(signal) + " (" + (name ? name : "?") + ")";
}

std::int64_t ChildProcess::monotonicMicros() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::optional<std::string> ChildProcess::findProgram(const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? std::optional(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t begin = 0;
    // With <= a trailing colon counts as a last, empty entry, meaning the current directory:
    // "/bin:" has size 5 and begin reaches 5 after the first entry, so "./name" is tried too.
    while (begin <= dirs.size()) {
        std::size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        begin = end + 1;
    }
    return std::nullopt;
}

std::unique_ptr<ChildProcess> ChildProcess::start(const Options& options, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<ChildProcess> {
        if (why) *why = reason;
        return nullptr;
    };
    if (options.argv.empty()) return fail("no program given");
    // The search uses the caller's PATH; a PATH in options.env reaches only the child.
    auto program = findProgram(options.argv[0]);
    if (!program) return fail(options.argv[0] + " was not found");

    // The environment and arguments are built before the spawn; the child only execs.
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : options.env) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : env) envText.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    // Pointers are taken only once envText is complete, as a growing vector moves its strings.
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = options.argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these ends from leaking into the started program; the dup2 copies at 1
    // and 2 lose the flag and survive.
    if (pipe2(outPipe, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // This comes after the two pipe copies: a pipe end may itself have the number passAs, and
    // would be overwritten before it was copied.
    if (options.passFd >= 0 && options.passAs >= 0) {
        // dup2 onto itself would keep close-on-exec set.
        if (options.passFd == options.passAs)
            fcntl(options.passFd, F_SETFD, fcntl(options.passFd, F_GETFD) & ~FD_CLOEXEC);
        else
            posix_spawn_file_actions_adddup2(&actions, options.passFd, options.passAs);
    }
    // The child starts with no signals held or ignored, whatever the caller does with them.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // A signal the caller ignores would stay ignored across exec, so these five go back to their
    // default action.
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, program->c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The caller's copies of the write ends must go, or the pipes would never report end of file
    // once the child ends.
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return fail("cannot start " + *program + ": " + std::strerror(rc));
    }
    std::unique_ptr<ChildProcess> child(new ChildProcess());
    child->_pid = pid;
    child->_outFd = outPipe[0];
    child->_errFd = errPipe[0];
    // pump reads until a pipe is empty; on a blocking descriptor that last read would hang.
    for (int fd : {child->_outFd, child->_errFd})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SYS_pidfd_open
    // Readable once the child ends: its exit wakes a wait like its output does.
    child->_pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    return child;
}

ChildProcess::~ChildProcess() {
    if (running()) kill();
    for (int fd : {_outFd, _errFd, _pidFd})
        if (fd >= 0) close(fd);
}

// An ended child keeps its process number until it is reaped, so testing running() first keeps the
// signal from an unrelated process that got the number later.
bool ChildProcess::signal(int sig) { return running() && ::kill(_pid, sig) == 0; }

void ChildProcess::reap(int flags) {
    if (!running()) return;
    int status = 0;
    rusage usage{};
    pid_t got = wait4(_pid, &status, flags, &usage);
    // With WNOHANG, wait4 returns 0 while the child runs; _exit then stays empty and a later call
    // asks again.
    if (got != _pid) return;
    ChildExit e;
    e.exited = WIFEXITED(status);
    e.code = e.exited ? WEXITSTATUS(status) : -1;
    e.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    e.usage = usage;
    _exit = e;
}

bool ChildProcess::pump(int timeoutMs) {
    pollfd fds[3];
    int n = 0;
    for (int fd : {_outFd, _errFd})
        if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    int pipes = n;
    // Left out once the child is reaped: the descriptor stays readable from then on, and poll
    // would return at once each time.
    if (_pidFd >= 0 && running()) fds[n++] = {_pidFd, POLLIN, 0};
    // Without a process descriptor an exit wakes nothing: wait in short slices instead.
    if (_pidFd < 0 && running()) timeoutMs = std::min(timeoutMs, 20);
    int ready = n > 0 ? poll(fds, static_cast<nfds_t>(n), timeoutMs) : 0;
    if (ready > 0) {
        char buf[65536];
        for (int i = 0; i < pipes; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // A reference, so that closing also sets the member to -1 and keeps it out of the next
            // poll.
            int& fd = fds[i].fd == _outFd ? _outFd : _errFd;
            std::string& text = &fd == &_outFd ? _out : _err;
            for (;;) {
                ssize_t got = read(fd, buf, sizeof buf);
                if (got > 0) {
                    text.append(buf, static_cast<std::size_t>(got));
                    continue;
                }
                // EAGAIN (empty for now) and EINTR leave the pipe open for the next pump; end of
                // file or another error closes it.
                if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                    close(fd);
                    fd = -1;
                }
                break;
            }
        }
    }
    reap(WNOHANG);
    // The exit alone is not the end: bytes written after the reads above may still be in the
    // pipes.
    return running() || _outFd >= 0 || _errFd >= 0;
}

// With timeoutMs 120 and sliceMs 50, a quiet child gets waits of about 50, 50 and 19 ms, then
// `done` is asked a last time. When pump reports that nothing more can come, `done` also gets one
// more chance before the early false.
bool ChildProcess::waitUntil(const std::function<bool()>& done, int timeoutMs, int sliceMs) {
    std::int64_t deadline = monotonicMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
    for (;;) {
        if (done()) return true;
        std::int64_t left = (deadline - monotonicMicros()) / 1000;
        if (left <= 0) return done();
        // Short slices: some conditions (a window's pixels) change without any output.
        if (!pump(static_cast<int>(std::min<std::int64_t>(left, sliceMs))) && !done()) return false;
    }
}

std::optional<ChildExit> ChildProcess::wait(int timeoutMs) {
    waitUntil([this] { return !running(); }, timeoutMs);
    // What it wrote last; a process it started may hold the pipes open, so only what is there.
    if (!running())
        while ((_outFd >= 0 || _errFd >= 0) && drainOnce()) {}
    return _exit;
}

// True only when this pass brought new bytes and a pipe is still open, so the loop in wait stops
// at the first silent pass.
bool ChildProcess::drainOnce() {
    std::size_t before = _out.size() + _err.size();
    bool open = _outFd >= 0 || _errFd >= 0;
    pump(0);
    return open && (_out.size() + _err.size() != before) && (_outFd >= 0 || _errFd >= 0);
}

ChildExit ChildProcess::kill() {
    if (running()) {
        ::kill(_pid, SIGKILL);
        // No WNOHANG here: this blocks for the end that SIGKILL brings.
        reap(0);
    }
    pump(0);
    return *_exit;
}

}  // namespace frettle::harness
