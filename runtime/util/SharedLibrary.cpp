/*
 * Wraps dlopen and dlsym, gathering the reasons for failures in one string, separated by
 * semicolons.
 */
#include "runtime/util/SharedLibrary.h"

#include <dlfcn.h>

namespace rt {

std::unique_ptr<SharedLibrary> SharedLibrary::open(std::initializer_list<const char*> names,
                                                   std::string& why) {
    why.clear();
    // RTLD_NOW makes a library with unresolved symbols fail here, while the next name can still be
    // tried.
    for (const char* name : names) {
        // RTLD_NODELETE: a later dlclose by anyone else must not unmap what we hold.
        if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            why.clear();
            return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, name));
        }
        const char* error = dlerror();
        if (!why.empty()) why += "; ";
        why += error ? error : std::string(name) + " could not be opened";
    }
    return nullptr;
}

void* SharedLibrary::address(const char* symbol, std::string& why) const {
    // Clears any older error, so that the one read below belongs to this dlsym call.
    dlerror();
    void* at = dlsym(_handle, symbol);
    if (!at) {
        const char* error = dlerror();
        if (!why.empty()) why += "; ";
        why += error ? error : _soname + " has no " + symbol;
    }
    return at;
}

}  // namespace rt
