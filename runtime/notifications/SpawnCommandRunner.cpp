/*
 * Runs one command to its end and hands back whether it started, how it exited and the first part
 * of what it wrote to standard error. The call blocks: the pipe is read until it closes, and only
 * then is the child waited for. No state is kept between runs.
 */
#include "runtime/notifications/SpawnCommandRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/util/Log.h"

extern char** environ;

namespace rt {

namespace {

struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

CommandResult SpawnCommandRunner::run(const std::vector<std::string>& argv) {
    CommandResult result;
    if (argv.empty() || argv.front().empty()) {
        result.errorText = "no program to run";
        log::debug("command: {}", result.errorText);
        return result;
    }
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        result.errorText = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The pipe is close-on-exec, but the copy made here is not, so the child holds the write end
    // only as its standard error.
    posix_spawn_file_actions_adddup2(&files.actions, errorPipe[1], STDERR_FILENO);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    int spawned = ::posix_spawnp(&pid, args[0], &files.actions, nullptr, args.data(), environ);
    ::close(errorPipe[1]);
    if (spawned != 0) {
        ::close(errorPipe[0]);
        result.errorText = "cannot run " + argv.front() + ": " + std::strerror(spawned);
        return result;
    }
    result.started = true;

    char buffer[512];
    for (;;) {
        ssize_t n = ::read(errorPipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past the limit is still read and dropped, as a full pipe would block the child.
        // With 4000 bytes stored, a read of 512 appends 96.
        std::size_t room = MAX_ERROR_BYTES - std::min(result.errorText.size(), MAX_ERROR_BYTES);
        result.errorText.append(buffer, std::min(static_cast<std::size_t>(n), room));
    }
    ::close(errorPipe[0]);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.errorText += std::string("cannot wait for it: ") + std::strerror(errno);
            return result;
        }
    }
    // A child ended by a signal skips this, so exitCode keeps its initial value.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    // posix_spawnp reports a missing program only through the child's exit status 127.
    if (result.exitCode == 127 && result.errorText.empty())
        result.errorText = "cannot run " + argv.front() + " (not found)";
    return result;
}

}  // namespace rt
