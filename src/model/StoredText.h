#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace frettle::storedtext {

// JSON text with every \u escape of a lone UTF-16 surrogate (one another program or version
// wrote for half of a character) turned into \ufffd, the replacement character; none when the
// text holds no such escape. Pairs stay as they are. The JSON reader refuses a lone high
// surrogate and turns a lone low one into bytes that are not UTF-8.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view json);

}  // namespace frettle::storedtext
