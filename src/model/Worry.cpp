#include "src/model/Worry.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "src/model/StoredForm.h"
#include "src/model/WorryFormatError.h"
#include "src/model/WorryStatus.h"

namespace frettle {

namespace {

std::string newUuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    return text;
}

// Newest first; an unreadable date sorts after every readable one, which keeps the order
// strict.
std::int64_t newestFirstKey(const WorryAction& action) {
    return action.getDate().epochMs().value_or(std::numeric_limits<std::int64_t>::min());
}

bool newerFirst(const WorryAction& a, const WorryAction& b) {
    return newestFirstKey(a) > newestFirstKey(b);
}

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

const rapidjson::Value* member(const rapidjson::Value& object, const char* name,
                               rapidjson::SizeType length) {
    auto it = object.FindMember(rapidjson::Value(rapidjson::StringRef(name, length)));
    return it == object.MemberEnd() ? nullptr : &it->value;
}

std::string stringOf(const rapidjson::Value& v) {
    return std::string(v.GetString(), v.GetStringLength());
}

}  // namespace

Worry::Worry() : _d(std::make_shared<Data>()) {
    _d->id = newUuid();
    _d->status = WorryStatus::UNRESOLVED;
}

Worry::Worry(const rapidjson::Value& object) : _d(std::make_shared<Data>()) {
    read(*_d, object);  // a half-read worry never escapes the constructor
}

Worry::Data& Worry::edit() {
    if (_d.use_count() > 1) _d = std::make_shared<Data>(*_d);
    _d->json.clear();
    return *_d;
}

void Worry::setCreatedDateString(std::optional<std::string> stamp) {
    Data& d = edit();
    d.createdDateString = std::move(stamp);
    d.createdDate.reset();
}

void Worry::setStatusDateString(std::optional<std::string> stamp) {
    Data& d = edit();
    d.statusDateString = std::move(stamp);
    d.statusDate.reset();
}

void Worry::addAction(WorryAction action) {
    Data& d = edit();
    d.actions.push_back(std::move(action));
    d.actionsSorted = false;
    sortActions();
}

void Worry::sortActions() {
    // Clones sort too: checking a flag keeps them from reading every action's date.
    if (_d->actionsSorted) return;
    const auto& actions = _d->actions;
    // Mostly already in order: then nothing is unshared, and stable_sort would also allocate.
    if (!std::is_sorted(actions.begin(), actions.end(), newerFirst)) {
        auto& mine = edit().actions;
        std::stable_sort(mine.begin(), mine.end(), newerFirst);
    }
    _d->actionsSorted = true;
}

void Worry::timeStampCreation() { setCreatedDateString(DateUtil::timeStampNow()); }

void Worry::timeStampStatusChange() { setStatusDateString(DateUtil::timeStampNow()); }

Date Worry::getCreationDate() const {
    const Data& d = *_d;
    if (!d.createdDate)
        d.createdDate =
            d.createdDateString ? DateUtil::parseTimeStamp(*d.createdDateString) : Date();
    return *d.createdDate;
}

Date Worry::getStatusDate() const {
    const Data& d = *_d;
    if (!d.statusDate)
        d.statusDate = d.statusDateString ? DateUtil::parseTimeStamp(*d.statusDateString) : Date();
    return *d.statusDate;
}

std::optional<TimeDelta> Worry::getTimeDeltaStatus() const {
    if (!_d->createdDateString || !_d->statusDateString) return std::nullopt;
    return DateUtil::timeDelta(getCreationDate(), getStatusDate());
}

std::optional<TimeDelta> Worry::getTimeDeltaCreated() const {
    if (!_d->createdDateString) return std::nullopt;
    return DateUtil::timeDelta(getCreationDate(), DateUtil::now());
}

bool Worry::equals(const Worry* other) const {
    return other && _d->id && other->_d->id && *_d->id == *other->_d->id;
}

void Worry::copy(const Worry& other) {
    if (&other == this) return;
    _d = other._d;
    sortActions();
}

WorryPtr Worry::clone() const {
    auto twin = std::make_shared<Worry>(*this);
    twin->sortActions();
    return twin;
}

std::string Worry::getFormattedStatusDate() const {
    if (!_d->statusDateString) return "";
    return DateUtil::formatDisplayDate(getStatusDate());
}

template <class Handler>
bool Worry::writeTo(Handler& h) const {
    using storedform::size;
    const Data& d = *_d;
    auto string = [&h](const std::string& s) { return h.String(s.data(), size(s), true); };
    auto optional = [&](const std::optional<std::string>& s) { return s ? string(*s) : h.Null(); };
    if (!(h.StartObject() && h.Key("id", 2, false) && optional(d.id) && h.Key("text", 4, false) &&
          string(d.text) && h.Key("saved", 5, false) && h.Bool(d.saved) &&
          h.Key("status", 6, false) && string(d.status) && h.Key("createdDateString", 17, false) &&
          optional(d.createdDateString) && h.Key("statusDateString", 16, false) &&
          optional(d.statusDateString) && h.Key("worryCount", 10, false) && h.Int(d.worryCount) &&
          h.Key("actions", 7, false) && h.StartArray()))
        return false;
    for (const WorryAction& a : d.actions)
        if (!a.writeTo(h)) return false;
    return h.EndArray(static_cast<rapidjson::SizeType>(d.actions.size())) && h.EndObject(8);
}

template bool Worry::writeTo(StoredWriter&) const;
template bool Worry::writeTo(rapidjson::Document&) const;

const std::string& Worry::storedJson() const {
    const Data& d = *_d;
    if (d.json.empty()) {
        // Reused: a first save writes every worry, and a fresh buffer and writer would cost
        // several allocations each.
        thread_local rapidjson::StringBuffer buffer;
        thread_local StoredWriter writer;
        buffer.Clear();
        writer.Reset(buffer);
        writeTo(writer);
        d.json.assign(buffer.GetString(), buffer.GetSize());
    }
    return d.json;
}

rapidjson::Document Worry::toObject() const {
    rapidjson::Document doc;
    auto generate = [this](rapidjson::Document& d) { return writeTo(d); };
    doc.Populate(generate);
    return doc;
}

void Worry::fromObject(const rapidjson::Value& object) {
    // Read into a copy, so that a bad member changes nothing.
    auto next = std::make_shared<Data>(*_d);
    next->json.clear();
    read(*next, object);
    _d = std::move(next);
}

void Worry::read(Data& d, const rapidjson::Value& object) {
    using storedform::wrongType;
    storedform::requireObject(object, "a worry");
    // The stamps and "id" read null as unset; the other members read null as absent.
    if (const auto* v = member(object, "id", 2)) {
        if (v->IsString())
            d.id = stringOf(*v);
        else if (v->IsNull())
            d.id.reset();
        else
            wrongType("id", "a string", *v);
    }
    if (const auto* v = member(object, "text", 4); v && !v->IsNull()) {
        if (!v->IsString()) wrongType("text", "a string", *v);
        d.text = stringOf(*v);
    }
    if (const auto* v = member(object, "saved", 5); v && !v->IsNull()) {
        if (!v->IsBool()) wrongType("saved", "a boolean", *v);
        d.saved = v->GetBool();
    }
    if (const auto* v = member(object, "status", 6); v && !v->IsNull()) {
        if (!v->IsString()) wrongType("status", "a string", *v);
        d.status = stringOf(*v);
    }
    auto stamp = [](const rapidjson::Value* v, const char* name, std::optional<std::string>& field,
                    std::optional<Date>& parsed) {
        if (!v) return;
        if (v->IsString())
            field = stringOf(*v);
        else if (v->IsNull())
            field.reset();
        else
            wrongType(name, "a string", *v);
        parsed.reset();
    };
    stamp(member(object, "createdDateString", 17), "createdDateString", d.createdDateString,
          d.createdDate);
    stamp(member(object, "statusDateString", 16), "statusDateString", d.statusDateString,
          d.statusDate);
    if (const auto* v = member(object, "worryCount", 10); v && !v->IsNull()) {
        if (v->IsInt()) {
            d.worryCount = v->GetInt();
        } else if (v->IsDouble() && v->GetDouble() >= std::numeric_limits<std::int32_t>::min() &&
                   v->GetDouble() <= std::numeric_limits<std::int32_t>::max() &&
                   std::trunc(v->GetDouble()) == v->GetDouble()) {
            d.worryCount = static_cast<std::int32_t>(v->GetDouble());  // 3.0, 1e2
        } else {
            wrongType("worryCount", "a 32-bit integer", *v);
        }
    }
    if (const auto* v = member(object, "actions", 7); v && !v->IsNull()) {
        if (!v->IsArray()) wrongType("actions", "an array", *v);
        d.actions.clear();
        d.actions.reserve(v->Size());
        d.actionsSorted = false;  // kept in stored order until the next add or copy
        for (rapidjson::SizeType i = 0; i < v->Size(); ++i) {
            try {
                d.actions.emplace_back((*v)[i]);
            } catch (const WorryFormatError& e) {
                throw WorryFormatError("actions[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
}

std::string Worry::toString() const {
    return "[ Worry id=" + _d->id.value_or("null") + " text=" + firstCharacters(_d->text, 25) +
           " worryCount=" + std::to_string(_d->worryCount) +
           " actions=" + std::to_string(_d->actions.size()) + " ]";
}

}  // namespace frettle
