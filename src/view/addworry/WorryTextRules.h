#pragma once

#include <string>
#include <string_view>

namespace frettle {

// What counts as a worry worth keeping.
namespace WorryTextRules {

// `text` without the white space at either end: ASCII spaces, tabs and line breaks, and the
// Unicode spaces and separators a phone keyboard can type (no-break space, ideographic space, …).
std::string trimmed(std::string_view text);

// Something is written: the trimmed text is neither empty nor the prompt itself.
bool isValid(std::string_view text, std::string_view prompt);

}  // namespace WorryTextRules

}  // namespace frettle
