#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/model/WorryAction.h"
#include "src/model/WorryCodec.h"
#include "src/toolkit/util/DateUtil.h"

namespace frettle {

class Worry;
// Lists, events and screens hold worries through shared pointers: the list's own objects and
// the clones it hands out alike.
using WorryPtr = std::shared_ptr<Worry>;

// One worry the user wrote down: its text, time stamps, how often it came up, its actions
// (newest first) and its status.
//
// A Worry is a value: a copy or clone is independent of the original. Copies share their
// fields until one of them changes (the lists hand out 10,000 clones per announcement), so a
// reference returned by a getter is good only until this worry next changes.
class Worry {
public:
    // A new worry: a fresh random UUID, text "", status UNRESOLVED, count 0, no stamps, no
    // actions.
    Worry();
    // A worry read from its stored form, with no defaults: no id, text and status "",
    // count 0 and no stamps unless the object has them. Throws WorryFormatError.
    explicit Worry(const StoredObject& object);
    // Copies share; there is no move, so that no worry is ever left without fields.
    Worry(const Worry&) = default;
    Worry& operator=(const Worry&) = default;
    static WorryPtr create() { return std::make_shared<Worry>(); }

    // None for a worry read without an id: such a worry equals no other.
    const std::optional<std::string>& id() const { return _d->id; }
    void setId(std::optional<std::string> id) { edit().id = std::move(id); }
    const std::string& text() const { return _d->text; }
    void setText(std::string text) { edit().text = std::move(text); }
    bool saved() const { return _d->saved; }
    void setSaved(bool saved) { edit().saved = saved; }
    // One of WorryStatus.
    const std::string& status() const { return _d->status; }
    void setStatus(std::string status) { edit().status = std::move(status); }
    const std::optional<std::string>& createdDateString() const { return _d->createdDateString; }
    void setCreatedDateString(std::optional<std::string> stamp);
    const std::optional<std::string>& statusDateString() const { return _d->statusDateString; }
    void setStatusDateString(std::optional<std::string> stamp);
    std::int32_t worryCount() const { return _d->worryCount; }
    void setWorryCount(std::int32_t count) { edit().worryCount = count; }

    // The actions, newest first once one has been added or copied (read ones keep their
    // stored order).
    std::span<const WorryAction> actions() const { return _d->actions; }
    // Edits the actions in place, keeping their order: fn(std::span<WorryAction>). Adding goes
    // through addAction.
    template <class Fn>
    void editActions(Fn&& fn) {
        Data& d = edit();
        d.actionsSorted = false;  // fn may change the dates
        fn(std::span<WorryAction>(d.actions));
        _d->json.reset();  // and what the stored form says
    }
    // Appends the action and re-sorts the whole list newest first.
    void addAction(WorryAction action);

    void timeStampCreation();
    void timeStampStatusChange();
    // The parsed stamps; the invalid date while unset or unreadable.
    Date getCreationDate() const;
    Date getStatusDate() const;
    // From creation to the status change; none unless both stamps are set.
    std::optional<TimeDelta> getTimeDeltaStatus() const;
    // From creation to now; none unless the creation stamp is set.
    std::optional<TimeDelta> getTimeDeltaCreated() const;

    // Same id; false for none and for worries without an id.
    bool equals(const Worry* other) const;
    bool equals(const Worry& other) const { return equals(&other); }

    // Takes over every field of `other`; the actions as copies, sorted newest first.
    void copy(const Worry& other);
    // An independent worry with the same id, equal fields and its own actions (sorted newest
    // first).
    WorryPtr clone() const;

    // "September 8, 2015." for the status date, or "" while it is unset or unreadable.
    std::string getFormattedStatusDate() const;

    // The stored form: exactly the eight members, null for unset stamps (and a missing id).
    StoredObject toObject() const;
    // Reads the members present; a missing one leaves its field as it was. "actions" replaces
    // the actions in stored order. Throws WorryFormatError and then leaves the worry unchanged.
    void fromObject(const StoredObject& object);
    // The stored form as JSON text, kept until this worry next changes: a list writes all of
    // its worries on every change, while usually only one of them changed.
    const std::string& storedJson() const;
    // The same text, shared: it never changes, so a list's writer may join it on its own thread
    // while this worry moves on.
    std::shared_ptr<const std::string> sharedStoredJson() const;

    // For the debug log.
    std::string toString() const;

private:
    friend struct WorryCodec;
    struct Data {
        std::optional<std::string> id;
        std::string text;
        bool saved = false;
        std::string status;
        std::optional<std::string> createdDateString;
        std::optional<std::string> statusDateString;
        std::int32_t worryCount = 0;
        std::vector<WorryAction> actions;
        // Known to be newest first; read and edited actions may not be.
        bool actionsSorted = true;
        // Parsed lazily: lists sort by them.
        mutable std::optional<Date> createdDate;
        mutable std::optional<Date> statusDate;
        // storedJson(); none until asked for.
        mutable std::shared_ptr<const std::string> json;
    };

    // The fields for writing: unshared first, and the kept JSON dropped.
    Data& edit();
    void sortActions();

    std::shared_ptr<Data> _d;
};

}  // namespace frettle
