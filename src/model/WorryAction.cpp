/*
 * Keeps the stamp as text and parses it only when a date is first asked for; setting a new stamp
 * drops the parsed date.
 */
#include "src/model/WorryAction.h"

namespace frettle {

void WorryAction::setDateString(std::string stamp) {
    _dateString = std::move(stamp);
    _date.reset();
}

void WorryAction::timeStamp() { setDateString(DateUtil::timeStampNow()); }

Date WorryAction::getDate() const {
    if (!_date) _date = DateUtil::parseTimeStamp(_dateString);
    return *_date;
}

std::string WorryAction::getFormattedDate() const { return DateUtil::formatDisplayDate(getDate()); }

}  // namespace frettle
