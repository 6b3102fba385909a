#pragma once

#include <string>

namespace frettle {

class Version {
public:
    // "major.minor.revision" from the version text the build embeds.
    static std::string buildNumber();
    // The same from any text in properties form (build.major.number=1 ...); a missing part
    // gives empty text between the dots.
    static std::string parse(const std::string& properties);
    // The embedded version text.
    static const std::string& embeddedText();
};

}  // namespace frettle
