/*
 * Looks up single members of a parsed JSON object and turns a value of the wrong type into a
 * WorryFormatError. Lookups go through find, which folds an absent member and a JSON null into one
 * null pointer, so optionalString needs a single test before it checks the type.
 */
#include "src/model/StoredForm.h"

#include "src/model/WorryFormatError.h"

namespace frettle::storedform {

const char* typeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType:
            return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType:
            return "a boolean";
        case rapidjson::kObjectType:
            return "an object";
        case rapidjson::kArrayType:
            return "an array";
        case rapidjson::kStringType:
            return "a string";
        case rapidjson::kNumberType:
            return "a number";
    }
    return "an unknown value";
}

// The pointer leads into the object itself and holds only while that object lives unchanged.
// RapidJSON expects an object here, so requireObject belongs before the first lookup.
const rapidjson::Value* find(const rapidjson::Value& object, std::string_view name) {
    auto it = object.FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), size(name))));
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

void requireObject(const rapidjson::Value& value, std::string_view what) {
    if (!value.IsObject())
        throw WorryFormatError(std::string(what) + " must be an object, not " + typeName(value));
}

std::optional<std::string> optionalString(const rapidjson::Value& object, std::string_view name) {
    const rapidjson::Value* v = find(object, name);
    if (!v) return std::nullopt;
    if (!v->IsString()) wrongType(name, "a string", *v);
    // The explicit length keeps text whole when it contains an escaped NUL.
    return std::string(v->GetString(), v->GetStringLength());
}

void wrongType(std::string_view name, std::string_view expected, const rapidjson::Value& got) {
    throw WorryFormatError("member \"" + std::string(name) + "\" must be " + std::string(expected) +
                           ", not " + typeName(got));
}

}  // namespace frettle::storedform
