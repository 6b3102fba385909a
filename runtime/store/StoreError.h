#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

namespace rt {

// A store could not be opened, read or written. The message names the store or file, the key
// where there is one, and the reason; it never contains a stored value.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A store error the system reported (a file or folder that could not be made or opened), with
// its errno, so that a full disk and a read-only folder can be told apart from damage.
class SystemStoreError : public StoreError {
public:
    SystemStoreError(const std::string& what, int err)
        : StoreError(what + ": " + std::strerror(err)), _err(err) {}
    int error() const { return _err; }

private:
    int _err;
};

}  // namespace rt
