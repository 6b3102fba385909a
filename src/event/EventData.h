#pragma once

#include <any>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

namespace frettle {

// Raised when a handler reads a field that the event does not carry, or reads it as the wrong
// type: both are programming errors.
class EventDataError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The free-form payload of an event: named values with typed, checked getters.
//   data.set("worry", worry);  auto w = data.get<WorryPtr>("worry");
class EventData {
public:
    EventData() = default;
    EventData(std::initializer_list<std::pair<const std::string, std::any>> fields)
        : _fields(fields) {}

    template <class T>
    EventData& set(const std::string& field, T value) {
        _fields[field] = std::move(value);
        return *this;
    }
    bool has(const std::string& field) const { return _fields.count(field) > 0; }
    std::size_t size() const { return _fields.size(); }

    template <class T>
    const T& get(const std::string& field) const {
        auto it = _fields.find(field);
        if (it == _fields.end()) throw EventDataError("Event data has no field '" + field + "'");
        if (const T* value = std::any_cast<T>(&it->second)) return *value;
        throw EventDataError("Event data field '" + field + "' holds " + it->second.type().name() +
                             ", not " + typeid(T).name());
    }
    template <class T>
    T getOr(const std::string& field, T fallback) const {
        auto it = _fields.find(field);
        if (it == _fields.end()) return fallback;
        if (const T* value = std::any_cast<T>(&it->second)) return *value;
        return fallback;
    }
    // A number stored as any integer or floating type.
    double number(const std::string& field) const;
    // Text stored as std::string or a string literal.
    std::string text(const std::string& field) const;
    bool boolean(const std::string& field) const { return get<bool>(field); }

private:
    std::map<std::string, std::any> _fields;
};

}  // namespace frettle
