#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace rt {

// One thing wrong with the symbol library: where it is and what.
struct AssetProblem {
    std::string file;    // the symbol file (empty when the problem is not in a file)
    std::string symbol;  // the class name (empty for problems of the file itself)
    std::string part;    // dotted instance path inside the symbol (empty for the symbol itself)
    std::string message;

    // "FILE: symbol 'S', part 'P': MESSAGE", leaving out what is empty.
    std::string text() const;
};

// Raised when the symbol library cannot be loaded, or a symbol cannot be created. Loading
// collects every problem it finds, so one run shows them all.
class AssetError : public std::runtime_error {
public:
    explicit AssetError(std::vector<AssetProblem> problems);
    explicit AssetError(AssetProblem problem);

    const std::vector<AssetProblem>& problems() const { return _problems; }

private:
    static std::string summary(const std::vector<AssetProblem>& problems);
    std::vector<AssetProblem> _problems;
};

}  // namespace rt
