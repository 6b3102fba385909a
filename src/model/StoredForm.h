#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "src/model/StoredJson.h"

namespace frettle::storedform {

// Helpers for reading the stored (JSON) form of worries; every failure throws
// WorryFormatError with a message naming the member and what it held.

// "string", "number", ... for error messages.
const char* typeName(const rapidjson::Value& value);

// The member, or null when it is absent or JSON null.
const rapidjson::Value* find(const rapidjson::Value& object, std::string_view name);

// Throws unless `value` is an object; `what` names it in the message.
void requireObject(const rapidjson::Value& value, std::string_view what);

// The member as text: none when absent or null; throws for any other type.
std::optional<std::string> optionalString(const rapidjson::Value& object, std::string_view name);

[[noreturn]] void wrongType(std::string_view name, std::string_view expected,
                            const rapidjson::Value& got);

inline rapidjson::SizeType size(std::string_view s) {
    return static_cast<rapidjson::SizeType>(s.size());
}

}  // namespace frettle::storedform
