#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/store/JoinedText.h"

#include "src/core/AppComponent.h"
#include "src/model/Worry.h"
#include "src/model/WorryFormatError.h"

namespace frettle {

// A caller's misuse of a list (a null or duplicate worry, an unknown id).
class WorryListError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// An ordered collection of worries that announces every change on the shared dispatcher.
// It keeps its own worry objects in insertion order and hands out clones.
//
// Announcements (sender = this list):
//   WORRY_LIST_UPDATED  "worries": WorryList::SnapshotPtr, the list as announced
//   WORRY_UPDATED       "worry":   WorryPtr, the list's own stored worry
// read as e.requireData().get<WorryList::SnapshotPtr>("worries")->worries() /
// .get<WorryPtr>("worry").
class WorryList : public AppComponent {
public:
    using Worries = std::vector<WorryPtr>;

    // The list as one announcement saw it: clones in the default order. They are made when a
    // listener first asks, so that an announcement only the saving listens to costs no copy
    // of the list; a snapshot kept past its announcement, or one whose list changes under it,
    // is made before the list changes.
    class Snapshot {
    public:
        // One made already (a screen's own list, a test's).
        explicit Snapshot(Worries worries);
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;
        const Worries& worries() const;

    private:
        friend class WorryList;
        explicit Snapshot(const WorryList& list);
        // Makes the clones if still unmade, then stops reading the list.
        void keep() const;

        mutable const WorryList* _list = nullptr;
        mutable Worries _worries;
    };
    using SnapshotPtr = std::shared_ptr<const Snapshot>;

    static inline const std::string SORT_BY_WORRY_COUNT_DESCENDING =
        "SORT_BY_WORRY_COUNT_DESCENDING";
    static inline const std::string SORT_BY_CREATION_DATE_ASCENDING =
        "SORT_BY_CREATION_DATE_ASCENDING";
    static inline const std::string SORT_BY_CREATION_DATE_DESCENDING =
        "SORT_BY_CREATION_DATE_DESCENDING";
    static inline const std::string SORT_BY_STATUS_DATE_DESCENDING =
        "SORT_BY_STATUS_DATE_DESCENDING";

    // Empty, with no default order; the creator registers it.
    explicit WorryList(DispatcherPtr dispatcher);
    ~WorryList() override;

    const std::optional<std::string>& defaultSort() const { return _defaultSort; }
    void setDefaultSort(std::optional<std::string> order) {
        settleSnapshot();
        _defaultSort = std::move(order);
    }

    // The stored worries themselves, in insertion order. For counting, not for changing.
    const Worries& worries() const { return _worries; }
    std::size_t size() const { return _worries.size(); }

    // Clones of every stored worry, in the given order, else the default order, else (and for
    // a text that names no order) insertion order. Ties keep insertion order; a stamp that
    // cannot be read sorts after every readable one.
    Worries getWorries(const std::optional<std::string>& order = std::nullopt) const;
    // Announces WORRY_LIST_UPDATED as every change of the list does (for a list replaced
    // whole by fromJSON, which announces nothing).
    void announceListUpdated();
    // Appends the worry object itself and announces WORRY_LIST_UPDATED. Throws
    // WorryListError for a null worry or one whose id is already stored.
    void add(WorryPtr worry);
    // As add, but placed at `index` (the end when the list is shorter).
    void insert(WorryPtr worry, std::size_t index);
    // Whether a stored worry has the same id. By an index of the ids, which stays exact as long
    // as nobody changes the id of a worry while it is stored (no caller does).
    bool has(const Worry& worry) const;
    // The stored worry itself; throws WorryListError when no stored worry has the id.
    WorryPtr getWorry(const std::string& id) const;
    // Copies the worry into the stored one with the same id and announces WORRY_UPDATED;
    // does nothing when no stored worry has that id.
    void updateWorry(const Worry& worry);
    // Removes the stored worry with the same id and announces WORRY_LIST_UPDATED; false (and
    // no announcement) when there is none.
    bool remove(const Worry& worry);

    // {"worries": [stored worries, insertion order]}.
    std::string toJSON() const;
    // The same text as the pieces the store joins: each worry's kept JSON, shared. Only worries
    // changed since they were last written are written now; the rest costs a pointer each.
    rt::JoinedTextPtr storedText() const;
    // Replaces the contents from the stored form, announcing nothing. Text without a
    // "worries" member leaves the list as it was. Text that is not JSON, or whose members
    // have the wrong types (or repeat an id), throws WorryFormatError and changes nothing.
    void fromJSON(std::string_view text);

    // Stored ids to the stored worries.
    using Index = std::unordered_map<std::string, WorryPtr>;
    // A stored list read, checked and written out again, ready to be handed over whole.
    struct Read {
        Worries worries;
        Index index;
    };
    // fromJSON's work without the list: touches nothing shared and logs nothing, so it may run
    // on a worker thread. None for text without a "worries" member; throws WorryFormatError.
    static std::optional<Read> read(std::string_view text);
    // Takes over what read() made, announcing nothing.
    void adopt(Read read);

    // Same length and, position by position, equal ids.
    static bool worryListsEqual(const Worries& a, const Worries& b);

    void release() override;

private:
    // Before any change: the last announcement's snapshot, if anyone still holds it, takes
    // its clones now.
    void settleSnapshot();
    // The stored worry with the same id, else null.
    const WorryPtr* findStored(const Worry& worry) const;

    Worries _worries;
    Index _byId;
    std::optional<std::string> _defaultSort;
    // The last announcement's snapshot while it still reads this list.
    std::shared_ptr<Snapshot> _liveSnapshot;
    // Lets an announcement notice that a listener destroyed the list.
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace frettle
