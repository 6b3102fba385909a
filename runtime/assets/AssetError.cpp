/*
 * Turns the problems found in the symbol library into one exception whose what() text shows them
 * all, while the problems themselves stay readable one by one.
 */
#include "runtime/assets/AssetError.h"

namespace rt {

std::string AssetProblem::text() const {
    std::string out;
    if (!file.empty()) out += file + ": ";
    if (!symbol.empty()) out += "symbol '" + symbol + "'";
    if (!part.empty()) out += std::string(symbol.empty() ? "" : ", ") + "part '" + part + "'";
    if (!symbol.empty() || !part.empty()) out += ": ";
    return out + message;
}

// The base class is constructed first, so summary reads the list before the move empties it.
// Calling summary after the move would lose the details.
AssetError::AssetError(std::vector<AssetProblem> problems)
    : std::runtime_error(summary(problems)), _problems(std::move(problems)) {}

AssetError::AssetError(AssetProblem problem)
    : AssetError(std::vector<AssetProblem>{std::move(problem)}) {}

std::string AssetError::summary(const std::vector<AssetProblem>& problems) {
    if (problems.empty()) return "symbol library error";
    if (problems.size() == 1) return problems.front().text();
    std::string out = std::to_string(problems.size()) + " problems in the symbol library:";
    for (const auto& p : problems) out += "\n  " + p.text();
    return out;
}

}  // namespace rt
