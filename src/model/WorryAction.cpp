#include "src/model/WorryAction.h"

#include "src/model/StoredForm.h"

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

template <class Handler>
bool WorryAction::writeTo(Handler& h) const {
    using storedform::size;
    return h.StartObject() && h.Key("text", 4, false) &&
           h.String(_text.data(), size(_text), true) && h.Key("dateString", 10, false) &&
           h.String(_dateString.data(), size(_dateString), true) && h.EndObject(2);
}

template bool WorryAction::writeTo(StoredWriter&) const;
template bool WorryAction::writeTo(rapidjson::Document&) const;

rapidjson::Document WorryAction::toObject() const {
    rapidjson::Document doc;
    auto generate = [this](rapidjson::Document& d) { return writeTo(d); };
    doc.Populate(generate);
    return doc;
}

void WorryAction::fromObject(const rapidjson::Value& object) {
    storedform::requireObject(object, "an action");
    auto text = storedform::optionalString(object, "text");
    auto date = storedform::optionalString(object, "dateString");
    if (text) _text = std::move(*text);
    if (date) setDateString(std::move(*date));
}

}  // namespace frettle
