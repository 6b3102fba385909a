/*
 * Builds a dotted version string from the properties text compiled into the program, looking up
 * each of its three parts by key.
 */
#include "src/Version.h"

#include <cctype>

#include "src/BuildSettings.h"

namespace frettle {

namespace {
// Finds the key by substring search, then collects the digits that follow the next equals sign and
// any blanks: "build.minor.number = 12b" gives "12". A missing key or a non-digit value gives
// empty text.
std::string digitsAfterKey(const std::string& text, const std::string& part) {
    const std::string key = "build." + part + ".number";
    std::size_t at = text.find(key);
    if (at == std::string::npos) return {};
    std::size_t eq = text.find('=', at + key.size());
    if (eq == std::string::npos) return {};
    std::size_t i = eq + 1;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string digits;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        digits += text[i++];
    return digits;
}
}  // namespace

std::string Version::parse(const std::string& properties) {
    return digitsAfterKey(properties, "major") + "." + digitsAfterKey(properties, "minor") + "." +
           digitsAfterKey(properties, "revision");
}

const std::string& Version::embeddedText() {
    static const std::string text = build::VERSION_PROPERTIES;
    return text;
}

std::string Version::buildNumber() { return parse(embeddedText()); }

}  // namespace frettle
