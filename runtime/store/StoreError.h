#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// A store could not be opened, read or written. The message names the store or file, the key
// where there is one, and the reason; it never contains a stored value.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt
