#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// The characters a field accepts from the user, written as ranges: "A-Z a-z", "0-9.", "^0-9"
// (everything but digits). A caret switches between accepting and refusing what follows; a
// leading caret starts from accepting everything. A backslash takes the next character as it
// is ("\\-", "\\^", "\\\\"). No filter accepts everything; an empty one accepts nothing.
class CharacterFilter {
public:
    CharacterFilter() = default;
    explicit CharacterFilter(std::optional<std::string> pattern);

    const std::optional<std::string>& pattern() const { return _pattern; }
    bool accepts(char32_t c) const;
    // The characters of a UTF-8 text that pass.
    std::string filter(const std::string& utf8) const;

private:
    struct Rule {
        char32_t low;
        char32_t high;
        bool accept;
    };
    std::optional<std::string> _pattern;
    std::vector<Rule> _rules;
    bool _acceptByDefault = true;
};

}  // namespace rt
