// The stored form of worries, read and written with RapidJSON.
//
// Why RapidJSON and not nlohmann-json, which reads the assets: the app saves the whole active
// list on every change, and with 10,000 worries that save (and the read at start-up) has to fit
// between two frames of the add-worry animation. RapidJSON's SAX writer and in-place parser do
// that several times faster (bench/WorryListBench.cpp has both side by side). This is the only
// file that includes it: the model's headers stay free of it, so the screens do not compile it.
//
// The SIMD scanners are on (CMakeLists.txt picks them for the processor). They read whole aligned
// 16-byte blocks, which can run past the end of a NUL-terminated text: parse with an explicit
// length, or in place in a buffer padded with 16 NULs (as readStoredWorries does).

#include "src/model/WorryCodec.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <limits>

#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/model/WorryFormatError.h"

namespace frettle {

// RapidJSON 1.1's SIMD string writer (the one for Writer<StringBuffer>) leaves U+001A-U+001F
// unescaped, so a list holding them would be refused by the reader after one save. The lists
// are written through this type, which that writer does not cover; its flag only lets NaN and
// infinity through, and no worry holds a real number.
using StoredWriter =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                      rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

struct StoredObject::Document {
    rapidjson::Document value;
};

namespace {

rapidjson::SizeType jsonSize(std::string_view s) {
    return static_cast<rapidjson::SizeType>(s.size());
}

// "string", "number", ... for error messages.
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

[[noreturn]] void wrongType(std::string_view name, std::string_view expected,
                            const rapidjson::Value& got) {
    throw WorryFormatError("member \"" + std::string(name) + "\" must be " + std::string(expected) +
                           ", not " + typeName(got));
}

void requireObject(const rapidjson::Value& value, std::string_view what) {
    if (!value.IsObject())
        throw WorryFormatError(std::string(what) + " must be an object, not " + typeName(value));
}

// The member, or null when it is absent.
const rapidjson::Value* member(const rapidjson::Value& object, std::string_view name) {
    auto it =
        object.FindMember(rapidjson::Value(rapidjson::StringRef(name.data(), jsonSize(name))));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string stringOf(const rapidjson::Value& v) {
    return std::string(v.GetString(), v.GetStringLength());
}

// The member as text: none when absent or null; throws for any other type.
std::optional<std::string> optionalString(const rapidjson::Value& object, std::string_view name) {
    const rapidjson::Value* v = member(object, name);
    if (!v || v->IsNull()) return std::nullopt;
    if (!v->IsString()) wrongType(name, "a string", *v);
    return stringOf(*v);
}

// The parser's own words for text that is not JSON.
void throwIfNotJson(const rapidjson::Document& doc) {
    if (doc.HasParseError())
        throw WorryFormatError(std::string("not JSON: ") +
                               rapidjson::GetParseError_En(doc.GetParseError()) + " (at offset " +
                               std::to_string(doc.GetErrorOffset()) + ")");
}

rapidjson::Document parseDocument(std::string_view json) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
    throwIfNotJson(doc);
    return doc;
}

template <class Handler>
bool writeAction(const WorryAction& a, Handler& h) {
    return h.StartObject() && h.Key("text", 4, false) &&
           h.String(a.text().data(), jsonSize(a.text()), true) && h.Key("dateString", 10, false) &&
           h.String(a.dateString().data(), jsonSize(a.dateString()), true) && h.EndObject(2);
}

// Reads the members present; leaves the action unchanged when it throws.
void readAction(const rapidjson::Value& object, WorryAction& action) {
    requireObject(object, "an action");
    auto text = optionalString(object, "text");
    auto date = optionalString(object, "dateString");
    if (text) action.setText(std::move(*text));
    if (date) action.setDateString(std::move(*date));
}

}  // namespace

// The one reader and writer of a worry's fields.
struct WorryCodec {
    using Document = StoredObject::Document;

    template <class Handler>
    static bool write(const Worry::Data& d, Handler& h) {
        auto string = [&h](const std::string& s) { return h.String(s.data(), jsonSize(s), true); };
        auto optional = [&](const std::optional<std::string>& s) {
            return s ? string(*s) : h.Null();
        };
        if (!(h.StartObject() && h.Key("id", 2, false) && optional(d.id) &&
              h.Key("text", 4, false) && string(d.text) && h.Key("saved", 5, false) &&
              h.Bool(d.saved) && h.Key("status", 6, false) && string(d.status) &&
              h.Key("createdDateString", 17, false) && optional(d.createdDateString) &&
              h.Key("statusDateString", 16, false) && optional(d.statusDateString) &&
              h.Key("worryCount", 10, false) && h.Int(d.worryCount) && h.Key("actions", 7, false) &&
              h.StartArray()))
            return false;
        for (const WorryAction& a : d.actions)
            if (!writeAction(a, h)) return false;
        return h.EndArray(static_cast<rapidjson::SizeType>(d.actions.size())) && h.EndObject(8);
    }

    // Reads into `d`, which may be left half-read when it throws.
    static void read(Worry::Data& d, const rapidjson::Value& object) {
        requireObject(object, "a worry");
        // The stamps and "id" read null as unset; the other members read null as absent.
        if (const auto* v = member(object, "id")) {
            if (v->IsString())
                d.id = stringOf(*v);
            else if (v->IsNull())
                d.id.reset();
            else
                wrongType("id", "a string", *v);
        }
        if (const auto* v = member(object, "text"); v && !v->IsNull()) {
            if (!v->IsString()) wrongType("text", "a string", *v);
            d.text = stringOf(*v);
        }
        if (const auto* v = member(object, "saved"); v && !v->IsNull()) {
            if (!v->IsBool()) wrongType("saved", "a boolean", *v);
            d.saved = v->GetBool();
        }
        if (const auto* v = member(object, "status"); v && !v->IsNull()) {
            if (!v->IsString()) wrongType("status", "a string", *v);
            d.status = stringOf(*v);
        }
        auto stamp = [](const rapidjson::Value* v, const char* name,
                        std::optional<std::string>& field, std::optional<Date>& parsed) {
            if (!v) return;
            if (v->IsString())
                field = stringOf(*v);
            else if (v->IsNull())
                field.reset();
            else
                wrongType(name, "a string", *v);
            parsed.reset();
        };
        stamp(member(object, "createdDateString"), "createdDateString", d.createdDateString,
              d.createdDate);
        stamp(member(object, "statusDateString"), "statusDateString", d.statusDateString,
              d.statusDate);
        if (const auto* v = member(object, "worryCount"); v && !v->IsNull()) {
            if (v->IsInt()) {
                d.worryCount = v->GetInt();
            } else if (v->IsDouble() &&
                       v->GetDouble() >= std::numeric_limits<std::int32_t>::min() &&
                       v->GetDouble() <= std::numeric_limits<std::int32_t>::max() &&
                       std::trunc(v->GetDouble()) == v->GetDouble()) {
                d.worryCount = static_cast<std::int32_t>(v->GetDouble());  // 3.0, 1e2
            } else {
                wrongType("worryCount", "a 32-bit integer", *v);
            }
        }
        if (const auto* v = member(object, "actions"); v && !v->IsNull()) {
            if (!v->IsArray()) wrongType("actions", "an array", *v);
            d.actions.clear();
            d.actions.reserve(v->Size());
            d.actionsSorted = false;  // kept in stored order until the next add or copy
            for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
                try {
                    readAction((*v)[i], d.actions.emplace_back());
                } catch (const WorryFormatError& e) {
                    throw WorryFormatError("actions[" + std::to_string(i) + "]: " + e.what());
                }
            }
        }
    }

    // A stored object filled by a writer of SAX events.
    template <class Write>
    static StoredObject populated(Write write) {
        auto doc = std::make_unique<Document>();
        auto generate = [&write](rapidjson::Document& d) { return write(d); };
        doc->value.Populate(generate);
        return StoredObject(std::move(doc));
    }

    static const rapidjson::Value& value(const StoredObject& object) {
        return object._document->value;
    }
    static WorryPtr readWorry(const rapidjson::Value& object) {
        static const Worry blank{StoredObject()};  // no id and no defaults
        auto worry = std::make_shared<Worry>(blank);
        read(worry->edit(), object);
        return worry;
    }
};

StoredObject::StoredObject() : _document(std::make_unique<Document>()) {
    _document->value.SetObject();
}
StoredObject::StoredObject(std::unique_ptr<Document> document) : _document(std::move(document)) {}
StoredObject::~StoredObject() = default;
StoredObject::StoredObject(StoredObject&&) noexcept = default;
StoredObject& StoredObject::operator=(StoredObject&&) noexcept = default;

StoredObject StoredObject::parse(std::string_view json) {
    return StoredObject(std::make_unique<Document>(Document{parseDocument(json)}));
}

std::string StoredObject::json() const {
    rapidjson::StringBuffer buffer;
    StoredWriter writer(buffer);
    _document->value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::vector<std::string> StoredObject::keys() const {
    std::vector<std::string> names;
    const auto& v = _document->value;
    if (!v.IsObject()) return names;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) names.push_back(stringOf(it->name));
    return names;
}

Worry::Worry(const StoredObject& object) : _d(std::make_shared<Data>()) {
    WorryCodec::read(*_d, WorryCodec::value(object));  // a half-read worry never escapes
}

StoredObject Worry::toObject() const {
    return WorryCodec::populated([this](auto& d) { return WorryCodec::write(*_d, d); });
}

void Worry::fromObject(const StoredObject& object) {
    // Read into a copy, so that a bad member changes nothing.
    auto next = std::make_shared<Data>(*_d);
    next->json.reset();
    WorryCodec::read(*next, WorryCodec::value(object));
    _d = std::move(next);
}

const std::string& Worry::storedJson() const { return *sharedStoredJson(); }

std::shared_ptr<const std::string> Worry::sharedStoredJson() const {
    const Data& d = *_d;
    if (!d.json) {
        // Reused: a first save writes every worry, and a fresh buffer and writer would cost
        // several allocations each.
        thread_local rapidjson::StringBuffer buffer;
        thread_local StoredWriter writer;
        buffer.Clear();
        writer.Reset(buffer);
        WorryCodec::write(d, writer);
        d.json = std::make_shared<const std::string>(buffer.GetString(), buffer.GetSize());
    }
    return d.json;
}

WorryAction::WorryAction(const StoredObject& object) { fromObject(object); }

StoredObject WorryAction::toObject() const {
    return WorryCodec::populated([this](auto& d) { return writeAction(*this, d); });
}

void WorryAction::fromObject(const StoredObject& object) {
    readAction(WorryCodec::value(object), *this);
}

std::optional<std::vector<WorryPtr>> readStoredWorries(std::string_view text) {
    // JSON text never holds a NUL byte; the in-place parser would stop at one.
    if (text.find('\0') != std::string_view::npos)
        throw WorryFormatError("not JSON: it holds a NUL byte");
    // Parsed in place in a copy: the document's strings then point into it, not into copies.
    // The SIMD scanner reads whole aligned 16-byte blocks, so the copy ends in a block of NULs.
    std::string buffer;
    buffer.reserve(text.size() + 16);
    buffer.append(text).append(16, '\0');
    rapidjson::Document doc;
    // Iterative: deeply nested damage must not exhaust the stack.
    doc.ParseInsitu<rapidjson::kParseIterativeFlag>(buffer.data());
    throwIfNotJson(doc);
    if (!doc.IsObject())
        throw WorryFormatError(std::string("the stored list must be an object, not ") +
                               typeName(doc));
    auto found = doc.FindMember("worries");
    if (found == doc.MemberEnd()) return std::nullopt;
    const rapidjson::Value& array = found->value;
    if (!array.IsArray())
        throw WorryFormatError(std::string("member \"worries\" must be an array, not ") +
                               typeName(array));
    std::vector<WorryPtr> worries;
    worries.reserve(array.Size());
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        try {
            worries.push_back(WorryCodec::readWorry(array[i]));
        } catch (const WorryFormatError& e) {
            throw WorryFormatError("worries[" + std::to_string(i) + "]: " + e.what());
        }
    }
    return worries;
}

}  // namespace frettle
