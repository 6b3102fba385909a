/*
 * Keeps worries in a vector in insertion order, plus an index from id to the same objects; a worry
 * without an id is in the vector alone. Changes to the contents first settle the live snapshot, so
 * that clones still owed to a listener show the old state, and only then touch the containers.
 * Sorting works on small keys and clones the worries afterwards in key order. Loading has two
 * steps: one builds a fresh vector and index apart from the list, the other swaps both in, so text
 * that fails to load changes nothing.
 */
#include "src/model/WorryList.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "runtime/util/Log.h"
#include "src/event/AppEvent.h"
#include "src/model/StoredText.h"
#include "src/model/WorryCodec.h"

namespace frettle {

namespace {

constexpr std::int64_t LATEST = std::numeric_limits<std::int64_t>::max();

enum class Order {
    Insertion,
    CountDescending,
    CreatedAscending,
    CreatedDescending,
    StatusDescending
};

Order orderNamed(const std::string& name) {
    if (name == WorryList::SORT_BY_WORRY_COUNT_DESCENDING) return Order::CountDescending;
    if (name == WorryList::SORT_BY_CREATION_DATE_ASCENDING) return Order::CreatedAscending;
    if (name == WorryList::SORT_BY_CREATION_DATE_DESCENDING) return Order::CreatedDescending;
    if (name == WorryList::SORT_BY_STATUS_DATE_DESCENDING) return Order::StatusDescending;
    return Order::Insertion;
}

// Sort keys, computed once per worry rather than once per comparison. Every order puts
// unreadable stamps last, so that the comparison stays a strict weak order.
struct SortKey {
    std::int32_t count;
    std::int64_t instant;  // sorts ascending
    std::size_t index;     // ties keep insertion order
};

SortKey keyFor(const Worry& w, std::size_t index, Order order) {
    switch (order) {
        case Order::CountDescending:
            // Equal counts fall back to the earlier creation date: counts 5, 5, 3 with instants
            // 200, 100, 50 come out as 5/100, 5/200, 3/50.
            return {w.worryCount(), w.getCreationDate().epochMs().value_or(LATEST), index};
        case Order::CreatedAscending:
            return {0, w.getCreationDate().epochMs().value_or(LATEST), index};
        case Order::CreatedDescending: {
            auto ms = w.getCreationDate().epochMs();
            // Negated so that the ascending sort puts the newest first: 1000 and 2000 become -1000
            // and -2000, and 2000 leads. LATEST stays positive, or unreadable stamps would come
            // first.
            return {0, ms ? -*ms : LATEST, index};
        }
        case Order::StatusDescending: {
            auto ms = w.getStatusDate().epochMs();
            return {0, ms ? -*ms : LATEST, index};
        }
        case Order::Insertion:
            break;
    }
    return {0, 0, index};
}

[[noreturn]] void reject(const std::string& reason) {
    rt::log::debug("WorryList.fromJSON: stored text rejected, list unchanged: {}", reason);
    throw WorryFormatError(reason);
}

}  // namespace

WorryList::Snapshot::Snapshot(Worries worries) : _worries(std::move(worries)) {}

WorryList::Snapshot::Snapshot(const WorryList& list) : _list(&list) {}

const WorryList::Worries& WorryList::Snapshot::worries() const {
    keep();
    return _worries;
}

// The clones show the list at the moment of this call, so it must run before the worries or the
// default order change. Clearing _list last makes later calls return the same clones.
void WorryList::Snapshot::keep() const {
    if (!_list) return;
    _worries = _list->getWorries();
    _list = nullptr;
}

WorryList::WorryList(DispatcherPtr dispatcher) : AppComponent(std::move(dispatcher)) {}

// The members still exist while this body runs, so a snapshot that someone kept can still clone
// from them.
WorryList::~WorryList() { settleSnapshot(); }

void WorryList::settleSnapshot() {
    std::shared_ptr<Snapshot> s = std::move(_liveSnapshot);
    if (!s) return;
    // The move above left _liveSnapshot empty, so a count of 1 means that this local is the sole
    // owner. Nobody can ask for the clones then, and the snapshot is detached without copying the
    // list.
    if (s.use_count() > 1)
        s->keep();
    else
        s->_list = nullptr;
}

WorryList::Worries WorryList::getWorries(const std::optional<std::string>& orderName) const {
    const std::optional<std::string>& name = orderName ? orderName : _defaultSort;
    // A given name that matches no order means insertion order; it does not fall back to the
    // default.
    Order order = name ? orderNamed(*name) : Order::Insertion;
    Worries out;
    out.reserve(_worries.size());
    if (order == Order::Insertion) {
        for (const WorryPtr& w : _worries) out.push_back(w->clone());
        return out;
    }
    std::vector<SortKey> keys;
    keys.reserve(_worries.size());
    for (std::size_t i = 0; i < _worries.size(); ++i)
        keys.push_back(keyFor(*_worries[i], i, order));
    // Orders other than by count leave every count at 0.
    std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        if (a.count != b.count) return a.count > b.count;
        if (a.instant != b.instant) return a.instant < b.instant;
        // Indexes are unique, so no two keys tie and the result is fixed although std::sort is not
        // stable.
        return a.index < b.index;
    });
    for (const SortKey& k : keys) out.push_back(_worries[k.index]->clone());
    return out;
}

// A worry without an id is never found: several can be added, but none can be updated or removed
// through this lookup. The result points into the index, so callers copy the pointer before they
// change anything.
const WorryPtr* WorryList::findStored(const Worry& worry) const {
    const auto& id = worry.id();
    if (!id) return nullptr;
    auto it = _byId.find(*id);
    return it == _byId.end() ? nullptr : &it->second;
}

void WorryList::add(WorryPtr worry) { insert(std::move(worry), _worries.size()); }

void WorryList::insert(WorryPtr worry, std::size_t index) {
    if (!worry) throw WorryListError("Can't add null worry");
    // Both checks come before any change, so a refused worry leaves the list and its snapshot
    // untouched.
    if (has(*worry)) throw WorryListError("Worry has already been added");
    settleSnapshot();
    // The index takes its copy of the pointer first, because the vector insert below moves `worry`
    // away.
    if (const auto& id = worry->id()) _byId.emplace(*id, worry);
    _worries.insert(
        _worries.begin() + static_cast<std::ptrdiff_t>(std::min(index, _worries.size())),
        std::move(worry));
    announceListUpdated();
}

bool WorryList::has(const Worry& worry) const { return findStored(worry) != nullptr; }

WorryPtr WorryList::getWorry(const std::string& id) const {
    if (auto it = _byId.find(id); it != _byId.end()) return it->second;
    throw WorryListError("Error: getWorry() could not find worry with id " + id);
}

void WorryList::updateWorry(const Worry& worry) {
    const WorryPtr* found = findStored(worry);
    if (!found) return;
    // Holds its own reference, so the object outlives the dispatch even if a listener removes it
    // from the list.
    WorryPtr stored = *found;
    settleSnapshot();
    stored->copy(worry);  // the same id: the index holds
    if (auto d = dispatcher()) {
        AppEvent e(AppEvent::WORRY_UPDATED, EventData{{"worry", stored}}, this);
        d->dispatchEvent(e);
    }
}

bool WorryList::remove(const Worry& worry) {
    const WorryPtr* found = findStored(worry);
    if (!found) return false;
    // The caller's reference may be to the stored object itself: keep it alive until the
    // announcement is over.
    WorryPtr removed = *found;
    settleSnapshot();
    _byId.erase(*removed->id());
    // Searches by pointer, not by id, which works because the index and the vector hold the same
    // object.
    _worries.erase(std::find(_worries.begin(), _worries.end(), removed));
    announceListUpdated();
    return true;
}

void WorryList::announceListUpdated() {
    // A listener may release this list; the dispatcher stays alive for the dispatch.
    auto d = dispatcher();
    // Nobody could see the copies.
    if (!d || !d->hasEventListener(AppEvent::WORRY_LIST_UPDATED)) return;
    // A listener may announce again during a dispatch; the outer snapshot must be settled before
    // _liveSnapshot is overwritten.
    settleSnapshot();
    auto snapshot = std::shared_ptr<Snapshot>(new Snapshot(*this));
    _liveSnapshot = snapshot;
    std::weak_ptr<const int> alive = _alive;
    {
        // The inner scope ends the event, and its hold on the snapshot, before owners are counted
        // below.
        AppEvent e(AppEvent::WORRY_LIST_UPDATED, EventData{{"worries", SnapshotPtr(snapshot)}},
                   this);
        d->dispatchEvent(e);
    }
    // Released or changed by a listener: the snapshot was settled then.
    const bool unchanged = !alive.expired() && _liveSnapshot == snapshot;
    // With this reference gone, a count of 1 in settleSnapshot means that no listener kept the
    // snapshot, and the copy is skipped.
    snapshot.reset();
    if (unchanged) settleSnapshot();
}

std::string WorryList::toJSON() const { return storedText()->join(); }

rt::JoinedTextPtr WorryList::storedText() const {
    auto text = std::make_shared<rt::JoinedText>();
    text->head = R"({"worries":[)";
    text->separator = ",";
    text->tail = "]}";
    text->pieces.reserve(_worries.size());
    for (const WorryPtr& w : _worries) text->pieces.push_back(w->sharedStoredJson());
    return text;
}

std::optional<WorryList::Read> WorryList::read(std::string_view stored) {
    // Kept in a local because `text` may be a view into it.
    const std::optional<std::string> repaired = storedtext::withLoneSurrogatesReplaced(stored);
    const std::string_view text = repaired ? std::string_view(*repaired) : stored;
    std::optional<Worries> worries = readStoredWorries(text);
    if (!worries) return std::nullopt;
    Read out;
    out.worries = std::move(*worries);
    // No two stored worries share an id.
    out.index.reserve(out.worries.size());
    for (std::size_t i = 0; i < out.worries.size(); ++i) {
        const WorryPtr& w = out.worries[i];
        // With ids a, b, a the third emplace inserts nothing and the error names worries[2].
        // Worries without an id skip this check.
        if (const auto& id = w->id(); id && !out.index.emplace(*id, w).second)
            throw WorryFormatError("worries[" + std::to_string(i) + "]: repeats the id " + *id);
    }
    // Each worry's stored text is written now, while the app starts: otherwise the first save,
    // in the middle of the add-worry animation, would write all of them.
    for (const WorryPtr& w : out.worries) w->sharedStoredJson();
    return out;
}

void WorryList::adopt(Read read) {
    settleSnapshot();
    // The two are swapped as a pair: index entries must point at objects in this same vector, or
    // remove() would not find them there.
    _worries.swap(read.worries);
    _byId.swap(read.index);
    // What was here before goes with `read`.
}

void WorryList::fromJSON(std::string_view stored) {
    std::optional<Read> next;
    try {
        next = read(stored);
    } catch (const WorryFormatError& e) {
        reject(e.what());
    }
    if (!next) {
        rt::log::debug("WorryList.fromJSON: no \"worries\" member, list unchanged");
        return;
    }
    adopt(std::move(*next));
}

bool WorryList::worryListsEqual(const Worries& a, const Worries& b) {
    // Lists of different length are unequal, and so is a position holding a null, even when both
    // sides are null.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const WorryPtr& x, const WorryPtr& y) { return x && y && x->equals(*y); });
}

void WorryList::release() {
    // Comes before the clearing, or a snapshot still held elsewhere would later clone an empty
    // list.
    settleSnapshot();
    _worries.clear();
    _byId.clear();
    AppComponent::release();
}

}  // namespace frettle
