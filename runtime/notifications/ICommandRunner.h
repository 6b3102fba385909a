#pragma once

#include <string>
#include <vector>

namespace rt {

// The outcome of one command.
struct CommandResult {
    bool started = false;   // false: the program could not be run at all
    int exitCode = -1;      // the exit status; -1 when it did not exit normally
    std::string errorText;  // what it wrote to standard error (the start, at most a few KiB)

    bool succeeded() const { return started && exitCode == 0; }
};

// Runs a program with a fixed argument vector and waits for it. Never through a shell: every
// argument reaches the program exactly as given.
class ICommandRunner {
public:
    virtual ~ICommandRunner() = default;
    // argv[0] is the program, looked up on PATH when it has no '/'.
    virtual CommandResult run(const std::vector<std::string>& argv) = 0;
};

}  // namespace rt
