#pragma once

#include <string>
#include <vector>

#include "runtime/opener/IAddressOpener.h"

namespace rt {

// The headless host's opener: opens nothing and remembers every address it was given.
class RecordingAddressOpener : public IAddressOpener {
public:
    void open(const std::string& address) override { _opened.push_back(address); }
    // In order.
    const std::vector<std::string>& opened() const { return _opened; }
    void clear() { _opened.clear(); }

private:
    std::vector<std::string> _opened;
};

}  // namespace rt
