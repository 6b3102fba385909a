#pragma once

#include <string>

namespace rt {

// Hands an address to the desktop: a web address to the browser, a "tel:" address to the
// dialler. It is given only addresses that AddressOpener::open has accepted.
class IAddressOpener {
public:
    virtual ~IAddressOpener() = default;
    virtual void open(const std::string& address) = 0;
};

}  // namespace rt
