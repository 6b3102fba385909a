/*
 * Decides which addresses may leave the app and passes those on to one process-wide opener. open()
 * runs classify() first, and a refused address gets no further than a shortened log line. The
 * opener sits in a single slot that current() fills with a recording one when it is empty.
 */
#include "runtime/opener/AddressOpener.h"

#include <algorithm>
#include <cctype>

#include "runtime/opener/RecordingAddressOpener.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

// A static inside a function is made on first use, so the slot is ready even for calls during
// static initialization.
std::shared_ptr<IAddressOpener>& openerSlot() {
    static std::shared_ptr<IAddressOpener> opener;
    return opener;
}

// Schemes are case-insensitive.
bool startsWithScheme(const std::string& address, std::string_view prefix) {
    // The prefix must be given in lower case, as only the address is lowered; "TEL:" matches
    // "tel:".
    if (address.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For the log line: printable ASCII only, and not much of it.
std::string shownInLog(const std::string& address) {
    constexpr std::size_t MAX_SHOWN = 80;
    std::string out;
    for (char c : address) {
        // The limit counts bytes, and a multi-byte character becomes one "?" per byte.
        if (out.size() == MAX_SHOWN) return out + "…";
        auto u = static_cast<unsigned char>(c);
        out += u >= 0x20 && u < 0x7f ? c : '?';
    }
    return out;
}

}  // namespace

std::optional<AddressOpener::Kind> AddressOpener::classify(const std::string& address) {
    constexpr std::string_view HTTPS = "https://";
    constexpr std::string_view TEL = "tel:";
    constexpr std::size_t MAX_DIGITS = 20;
    if (startsWithScheme(address, HTTPS)) {
        // Spaces and control characters never belong in an address; a host must follow.
        bool clean = std::all_of(address.begin(), address.end(), [](char c) {
            auto u = static_cast<unsigned char>(c);
            return u > 0x20 && u != 0x7f;
        });
        std::size_t hostEnd = address.find_first_of("/?#", HTTPS.size());
        // The host runs up to the first "/", "?" or "#". With that at index 17 it is 17 - 8 = 9
        // bytes long; at index 8 it is empty and the address is refused.
        std::size_t hostLength =
            (hostEnd == std::string::npos ? address.size() : hostEnd) - HTTPS.size();
        if (clean && hostLength > 0) return Kind::Web;
        return std::nullopt;
    }
    if (startsWithScheme(address, TEL)) {
        std::string_view number(address);
        number.remove_prefix(TEL.size());
        // Only one "+" is dropped, so a second fails the digit test, and it does not count towards
        // MAX_DIGITS.
        if (!number.empty() && number.front() == '+') number.remove_prefix(1);
        if (!number.empty() && number.size() <= MAX_DIGITS &&
            std::all_of(number.begin(), number.end(), isDigit))
            return Kind::Phone;
    }
    return std::nullopt;
}

bool AddressOpener::open(const std::string& address) {
    if (!classify(address)) {
        log::warn("AddressOpener refused an address that is not https or a phone number: '{}'",
                  shownInLog(address));
        return false;
    }
    current()->open(address);
    // True means the address was accepted and handed over, not that a program opened it.
    return true;
}

std::shared_ptr<IAddressOpener> AddressOpener::current() {
    if (!openerSlot()) openerSlot() = std::make_shared<RecordingAddressOpener>();
    return openerSlot();
}

// Installing null has the effect of reset(): the next current() makes a recording opener.
void AddressOpener::install(std::shared_ptr<IAddressOpener> opener) {
    openerSlot() = std::move(opener);
}

void AddressOpener::reset() { openerSlot().reset(); }

}  // namespace rt
