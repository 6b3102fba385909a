#pragma once

#include <string>

namespace frettle {

// The status texts of a worry, as stored. "Scrunched" keeps its mixed case: stored lists
// already hold it so.
struct WorryStatus {
    static inline const std::string UNRESOLVED = "UNRESOLVED";
    static inline const std::string SCRUNCHED = "Scrunched";
    static inline const std::string SOLVED = "SOLVED";
    static inline const std::string UNSOLVEABLE = "UNSOLVEABLE";
};

}  // namespace frettle
