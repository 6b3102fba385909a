#pragma once

#include <stdexcept>

namespace frettle {

// Stored worry data that cannot be read: text that is not JSON, or members of the wrong type.
// The reader that throws it has changed nothing.
class WorryFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace frettle
