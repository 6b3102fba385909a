#pragma once

#include <cstddef>

#include "runtime/notifications/ICommandRunner.h"

namespace rt {

// Runs commands with posix_spawnp: standard input and output are /dev/null, standard error is
// read back (its first MAX_ERROR_BYTES) for the debug log.
class SpawnCommandRunner : public ICommandRunner {
public:
    static constexpr std::size_t MAX_ERROR_BYTES = 4096;
    CommandResult run(const std::vector<std::string>& argv) override;
};

}  // namespace rt
