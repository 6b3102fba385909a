#pragma once

#include <map>
#include <optional>
#include <string>

#include "src/view/ViewClass.h"

namespace frettle {

// The screen classes navigation can build, by class name. Each screen registers itself here;
// tests may register stand-ins for screens the app does not have.
class ViewRegistry {
public:
    static void add(const ViewClass& viewClass) { table()[viewClass.name] = viewClass; }
    template <class T>
    static void add(const std::string& name) {
        add(ViewClass::of<T>(name));
    }
    static void remove(const std::string& name) { table().erase(name); }
    static std::optional<ViewClass> find(const std::string& name) {
        auto it = table().find(name);
        if (it == table().end()) return std::nullopt;
        return it->second;
    }

private:
    static std::map<std::string, ViewClass>& table() {
        static std::map<std::string, ViewClass> t;
        return t;
    }
};

}  // namespace frettle
