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
            return {w.worryCount(), w.getCreationDate().epochMs().value_or(LATEST), index};
        case Order::CreatedAscending:
            return {0, w.getCreationDate().epochMs().value_or(LATEST), index};
        case Order::CreatedDescending: {
            auto ms = w.getCreationDate().epochMs();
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

WorryList::WorryList(DispatcherPtr dispatcher) : AppComponent(std::move(dispatcher)) {}

WorryList::Worries WorryList::getWorries(const std::optional<std::string>& orderName) const {
    const std::optional<std::string>& name = orderName ? orderName : _defaultSort;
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
        return a.index < b.index;
    });
    for (const SortKey& k : keys) out.push_back(_worries[k.index]->clone());
    return out;
}

WorryList::Worries::const_iterator WorryList::find(const Worry& worry) const {
    return std::find_if(_worries.begin(), _worries.end(),
                        [&worry](const WorryPtr& w) { return w->equals(worry); });
}

void WorryList::add(WorryPtr worry) { insert(std::move(worry), _worries.size()); }

void WorryList::insert(WorryPtr worry, std::size_t index) {
    if (!worry) throw WorryListError("Can't add null worry");
    if (has(*worry)) throw WorryListError("Worry has already been added");
    _worries.insert(
        _worries.begin() + static_cast<std::ptrdiff_t>(std::min(index, _worries.size())),
        std::move(worry));
    announceListUpdated();
}

bool WorryList::has(const Worry& worry) const { return find(worry) != _worries.end(); }

WorryPtr WorryList::getWorry(const std::string& id) const {
    for (const WorryPtr& w : _worries)
        if (w->id() == id) return w;
    throw WorryListError("Error: getWorry() could not find worry with id " + id);
}

void WorryList::updateWorry(const Worry& worry) {
    auto it = find(worry);
    if (it == _worries.end()) return;
    WorryPtr stored = *it;
    stored->copy(worry);
    if (auto d = dispatcher()) {
        AppEvent e(AppEvent::WORRY_UPDATED, EventData{{"worry", stored}}, this);
        d->dispatchEvent(e);
    }
}

bool WorryList::remove(const Worry& worry) {
    auto it = find(worry);
    if (it == _worries.end()) return false;
    // The caller's reference may be to the stored object itself: keep it alive until the
    // announcement is over.
    WorryPtr removed = *it;  // NOLINT(performance-unnecessary-copy-initialization)
    _worries.erase(it);
    announceListUpdated();
    return true;
}

void WorryList::announceListUpdated() {
    // A listener may release this list; the dispatcher stays alive for the dispatch.
    auto d = dispatcher();
    // Nobody could see the copies.
    if (!d || !d->hasEventListener(AppEvent::WORRY_LIST_UPDATED)) return;
    AppEvent e(AppEvent::WORRY_LIST_UPDATED, EventData{{"worries", getWorries()}}, this);
    d->dispatchEvent(e);
}

std::string WorryList::toJSON() const {
    // Each worry's own text is written by the codec and kept until it changes; the envelope
    // only joins them.
    static constexpr std::string_view HEAD = R"({"worries":[)";
    static constexpr std::string_view TAIL = "]}";
    std::size_t total = HEAD.size() + TAIL.size() + _worries.size();
    for (const WorryPtr& w : _worries) total += w->storedJson().size();
    std::string out;
    out.reserve(total);
    out.append(HEAD);
    for (std::size_t i = 0; i < _worries.size(); ++i) {
        if (i > 0) out.push_back(',');
        out.append(_worries[i]->storedJson());
    }
    out.append(TAIL);
    return out;
}

void WorryList::fromJSON(std::string_view stored) {
    const std::optional<std::string> repaired = storedtext::withLoneSurrogatesReplaced(stored);
    const std::string_view text = repaired ? std::string_view(*repaired) : stored;
    std::optional<Worries> read;
    try {
        read = readStoredWorries(text);
    } catch (const WorryFormatError& e) {
        reject(e.what());
    }
    if (!read) {
        rt::log::debug("WorryList.fromJSON: no \"worries\" member, list unchanged");
        return;
    }
    Worries& next = *read;
    // No two stored worries share an id. Sorting hashes rather than the ids themselves keeps
    // this cheap next to the parse.
    std::vector<std::pair<std::size_t, std::size_t>> hashes;  // (hash of id, index)
    hashes.reserve(next.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        if (const auto& id = next[i]->id()) hashes.emplace_back(std::hash<std::string>{}(*id), i);
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t i = 1; i < hashes.size(); ++i) {
        if (hashes[i].first != hashes[i - 1].first) continue;
        // Equal hashes: compare every earlier id with the same hash.
        for (std::size_t j = i; j-- > 0 && hashes[j].first == hashes[i].first;) {
            const std::string& id = *next[hashes[i].second]->id();
            if (id == *next[hashes[j].second]->id())
                reject("worries[" + std::to_string(hashes[i].second) + "]: repeats the id " + id);
        }
    }
    // Write each worry's stored text now, while the app starts: otherwise the first save, in
    // the middle of the add-worry animation, would write all of them.
    for (const WorryPtr& w : next) w->storedJson();
    _worries.swap(next);
}

bool WorryList::worryListsEqual(const Worries& a, const Worries& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const WorryPtr& x, const WorryPtr& y) { return x && y && x->equals(*y); });
}

void WorryList::release() {
    _worries.clear();
    AppComponent::release();
}

}  // namespace frettle
