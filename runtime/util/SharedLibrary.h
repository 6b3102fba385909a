#pragma once

#include <initializer_list>
#include <memory>
#include <string>

namespace rt {

// A library opened with dlopen when a feature first needs it, so that runs which never use the
// feature do not pay for loading it. Once open it stays for the life of the process (its
// libraries register types, threads and exit handlers that an unload would leave dangling).
class SharedLibrary {
public:
    // The first of `names` (sonames, tried in order) that opens; nullptr with the reason in
    // `why` when none does.
    static std::unique_ptr<SharedLibrary> open(std::initializer_list<const char*> names,
                                               std::string& why);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Points `fn` at the library's `symbol`; false (with the reason added to `why`) when the
    // library lacks it.
    template <class F>
    bool bind(F*& fn, const char* symbol, std::string& why) const {
        fn = reinterpret_cast<F*>(address(symbol, why));
        return fn != nullptr;
    }
    const std::string& soname() const { return _soname; }

    // A table of the library's functions, filled once per process by `bindAll(library, table,
    // why)` on the first call; nullptr (with the reason in `why`) on this and every later call
    // when the library or one of its functions is missing.
    template <class Api, class BindAll>
    static const Api* openOnce(std::initializer_list<const char*> names, BindAll bindAll,
                               std::string& why) {
        static std::string failure;
        static const Api* api = [&]() -> const Api* {
            auto library = open(names, failure);
            if (!library) return nullptr;
            static Api table;
            return bindAll(*library, table, failure) ? &table : nullptr;
        }();
        why = failure;
        return api;
    }

    // openOnce() for a table made by FRETTLE_SHARED_LIBRARY_API, which binds itself.
    template <class Api>
    static const Api* openOnce(std::initializer_list<const char*> names, std::string& why) {
        return openOnce<Api>(
            names,
            [](const SharedLibrary& library, Api& table, std::string& failure) {
                return table.bindAll(library, failure);
            },
            why);
    }

private:
    SharedLibrary(void* handle, std::string soname) : _handle(handle), _soname(std::move(soname)) {}
    void* address(const char* symbol, std::string& why) const;

    void* _handle;
    std::string _soname;
};

}  // namespace rt

// A table of a C library's functions, each member named and typed as the function itself, from
// one list of names: `#define LIST(F) F(first_function) F(second_function)`, then
// `FRETTLE_SHARED_LIBRARY_API(Table, LIST);`. Its bindAll(library, why) binds every member and
// names each missing one in `why`. The library's header gives the types; nothing links to it.
#define FRETTLE_SHARED_LIBRARY_FIELD(function) decltype(&::function) function = nullptr;
#define FRETTLE_SHARED_LIBRARY_BIND(function) ok = library.bind(function, #function, why) && ok;
#define FRETTLE_SHARED_LIBRARY_API(Table, LIST)                              \
    struct Table {                                                           \
        LIST(FRETTLE_SHARED_LIBRARY_FIELD)                                   \
        bool bindAll(const ::rt::SharedLibrary& library, std::string& why) { \
            bool ok = true;                                                  \
            LIST(FRETTLE_SHARED_LIBRARY_BIND)                                \
            return ok;                                                       \
        }                                                                    \
    }
