#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/opener/IAddressOpener.h"

namespace rt {

// The one way the app opens an address. Only "https://host…" and "tel:" followed by a number
// are passed on; anything else is refused with a debug log line, so no other scheme (file:,
// javascript:, an option-like "-…") ever reaches a program. One opener per process: a recording
// one until the window host installs the desktop's.
class AddressOpener {
public:
    enum class Kind { Web, Phone };

    // Whether the address may be opened, and as what. Web: "https://" then a host, with no
    // spaces or control characters anywhere. Phone: "tel:" then an optional "+" and 1 to 20
    // digits, nothing else.
    static std::optional<Kind> classify(const std::string& address);

    // Passes an accepted address to the installed opener; false (and a log line) when refused.
    static bool open(const std::string& address);

    static std::shared_ptr<IAddressOpener> current();
    static void install(std::shared_ptr<IAddressOpener> opener);
    // Back to a fresh recording opener.
    static void reset();
};

}  // namespace rt
