#pragma once

#include <optional>
#include <string>

#include "src/model/WorryCodec.h"

#include "src/toolkit/util/DateUtil.h"

namespace frettle {

// One thing the user will do about a worry, and when it was added. A plain value: copies
// share nothing.
class WorryAction {
public:
    WorryAction() = default;
    // Reads the stored form; throws WorryFormatError for members of the wrong type.
    explicit WorryAction(const StoredObject& object);

    const std::string& text() const { return _text; }
    void setText(std::string text) { _text = std::move(text); }
    // The time stamp of when the action was added; "" until it is set.
    const std::string& dateString() const { return _dateString; }
    void setDateString(std::string stamp);
    // dateString := now.
    void timeStamp();

    void copy(const WorryAction& other) { *this = other; }
    WorryAction clone() const { return *this; }

    // The parsed time stamp (the invalid date while it is unset or unreadable).
    Date getDate() const;
    // "September 8, 2015.", or "" while the date cannot be read.
    std::string getFormattedDate() const;

    // The stored form: {"text": …, "dateString": …}.
    StoredObject toObject() const;
    // Reads the members present; leaves the action unchanged when it throws WorryFormatError.
    void fromObject(const StoredObject& object);

private:
    std::string _text;
    std::string _dateString;
    mutable std::optional<Date> _date;  // parsed lazily: lists sort by it
};

}  // namespace frettle
