/*
 * Keeps a worry's fields in a Data block that copies share until one of them is edited. Changes go
 * through edit(), which first gives this worry its own block, while the getters fill in parsed
 * dates lazily.
 */
#include "src/model/Worry.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <limits>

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
    // The strict comparison makes equal dates compare false both ways, as the sort requires; the
    // stable sort then leaves them in their existing order.
    return newestFirstKey(a) > newestFirstKey(b);
}

// The first `count` characters (code points) of UTF-8 text.
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
        // Steps over the lead byte, then over its continuation bytes (10xxxxxx), so the cut never
        // falls inside a character.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

}  // namespace

Worry::Worry() : _d(std::make_shared<Data>()) {
    _d->id = newUuid();
    _d->status = WorryStatus::UNRESOLVED;
}

Worry::Data& Worry::edit() {
    // A count above one means another worry shares the block. The JSON is dropped only after the
    // split, so the others keep theirs.
    if (_d.use_count() > 1) _d = std::make_shared<Data>(*_d);
    _d->json.reset();
    return *_d;
}

void Worry::setCreatedDateString(std::optional<std::string> stamp) {
    Data& d = edit();
    d.createdDateString = std::move(stamp);
    // Without this the getter would go on returning the date parsed from the old stamp.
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
    // Must be cleared first, or sortActions would return at once and leave the new action at the
    // end.
    d.actionsSorted = false;
    sortActions();
}

void Worry::sortActions() {
    // Clones sort too: checking a flag keeps them from reading every action's date.
    if (_d->actionsSorted) return;
    const auto& actions = _d->actions;
    // Mostly already in order: then nothing is unshared, and stable_sort would also allocate.
    if (!std::is_sorted(actions.begin(), actions.end(), newerFirst)) {
        // edit() may move this worry to a new block, so from here on the sort must use `mine`, not
        // `actions`, which may still refer to the shared one.
        auto& mine = edit().actions;
        std::stable_sort(mine.begin(), mine.end(), newerFirst);
    }
    // If the order was already right, this marks the block still shared, which spares the other
    // copies the check too.
    _d->actionsSorted = true;
}

void Worry::timeStampCreation() { setCreatedDateString(DateUtil::timeStampNow()); }

void Worry::timeStampStatusChange() { setStatusDateString(DateUtil::timeStampNow()); }

Date Worry::getCreationDate() const {
    const Data& d = *_d;
    // An unreadable stamp is kept as an invalid date, so it is not parsed again at each call.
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
    // Shares the other worry's block; if the actions need sorting, sortActions splits it first, so
    // `other` keeps its own order.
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

std::string Worry::toString() const {
    return "[ Worry id=" + _d->id.value_or("null") + " text=" + firstCharacters(_d->text, 25) +
           " worryCount=" + std::to_string(_d->worryCount) +
           " actions=" + std::to_string(_d->actions.size()) + " ]";
}

}  // namespace frettle
