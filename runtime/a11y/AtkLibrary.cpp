/*
 * Opens two shared libraries with dlopen and fills one table of function pointers from them, kept
 * with its flags in a single static state. load() tries each library at most once per process and
 * gives later callers the stored outcome, including the failure text. The bridge step is reached
 * only when it is asked for and the ATK step has succeeded. load() and symbol() hold the state's
 * mutex, so a second caller waits for a load in progress.
 */
#include "runtime/a11y/AtkLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "runtime/util/Log.h"

namespace rt {

namespace {

constexpr const char* ATK_SONAME = "libatk-1.0.so.0";
constexpr const char* BRIDGE_SONAME = "libatk-bridge-2.0.so.0";

// The tried flags separate a library not yet attempted from one that failed: tried without ready
// means the reason string is final and no new attempt is made.
struct AtkLibraryState {
    std::mutex mutex;
    void* atk = nullptr;
    void* bridge = nullptr;
    bool atkTried = false, bridgeTried = false;
    AtkLibrary table{};
    bool atkReady = false, bridgeReady = false;
    std::string atkWhy, bridgeWhy;
};

AtkLibraryState& atkLibraryState() {
    static AtkLibraryState state;
    return state;
}

template <class F>
bool atkLibraryResolve(void* handle, const char* name, F& out, std::string& why) {
    // F is deduced from the table's member, so the cast takes its signature from there; dlsym has
    // no types to check it against.
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) why = std::string("missing function ") + name;
    return out != nullptr;
}

void* atkLibraryOpen(const char* soname, std::string& why) {
    // RTLD_NOW makes an unresolved symbol fail here instead of at some later call, and RTLD_LOCAL
    // keeps the library's symbols out of later global lookups.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = dlerror();
        why = std::string(soname) + " cannot be loaded: " + (e ? e : "?");
    }
    return handle;
}

bool atkLibraryLoadAtk(AtkLibraryState& s) {
    s.atkTried = true;
    s.atk = atkLibraryOpen(ATK_SONAME, s.atkWhy);
    if (!s.atk) return false;
    auto& t = s.table;
    std::string& why = s.atkWhy;
    // The chain stops at the first missing function, so the reason names that one and the members
    // after it stay null.
    bool ok = atkLibraryResolve(s.atk, "atk_object_get_type", t.objectGetType, why) &&
              atkLibraryResolve(s.atk, "atk_util_get_type", t.utilGetType, why) &&
              atkLibraryResolve(s.atk, "atk_component_get_type", t.componentGetType, why) &&
              atkLibraryResolve(s.atk, "atk_action_get_type", t.actionGetType, why) &&
              atkLibraryResolve(s.atk, "atk_value_get_type", t.valueGetType, why) &&
              atkLibraryResolve(s.atk, "atk_window_get_type", t.windowGetType, why) &&
              atkLibraryResolve(s.atk, "atk_text_get_type", t.textGetType, why) &&
              atkLibraryResolve(s.atk, "atk_editable_text_get_type", t.editableTextGetType, why) &&
              atkLibraryResolve(s.atk, "atk_object_initialize", t.objectInitialize, why) &&
              atkLibraryResolve(s.atk, "atk_state_set_new", t.stateSetNew, why) &&
              atkLibraryResolve(s.atk, "atk_state_set_add_state", t.stateSetAddState, why) &&
              atkLibraryResolve(s.atk, "atk_object_notify_state_change", t.objectNotifyStateChange,
                                why) &&
              atkLibraryResolve(s.atk, "atk_range_new", t.rangeNew, why) &&
              atkLibraryResolve(s.atk, "atk_focus_tracker_notify", t.focusTrackerNotify, why);
    if (!ok) why = std::string(ATK_SONAME) + ": " + why;
    return ok;
}

bool atkLibraryLoadBridge(AtkLibraryState& s) {
    s.bridgeTried = true;
    s.bridge = atkLibraryOpen(BRIDGE_SONAME, s.bridgeWhy);
    if (!s.bridge) return false;
    auto& t = s.table;
    bool ok =
        atkLibraryResolve(s.bridge, "atk_bridge_adaptor_init", t.bridgeInit, s.bridgeWhy) &&
        atkLibraryResolve(s.bridge, "atk_bridge_adaptor_cleanup", t.bridgeCleanup, s.bridgeWhy);
    if (!ok) {
        s.bridgeWhy = std::string(BRIDGE_SONAME) + ": " + s.bridgeWhy;
        // The table is still handed out by load(false) after this failure, so a half-resolved pair
        // must not stay in it.
        t.bridgeInit = nullptr;
        t.bridgeCleanup = nullptr;
    }
    return ok;
}

}  // namespace

const AtkLibrary* AtkLibrary::load(bool withBridge, std::string* why) {
    auto& s = atkLibraryState();
    std::lock_guard lock(s.mutex);
    if (!s.atkTried) {
        s.atkReady = atkLibraryLoadAtk(s);
        if (s.atkReady) log::debug("AtkLibrary: {} loaded", ATK_SONAME);
    }
    if (!s.atkReady) {
        if (why) *why = s.atkWhy;
        return nullptr;
    }
    if (withBridge) {
        if (!s.bridgeTried) {
            s.bridgeReady = atkLibraryLoadBridge(s);
            if (s.bridgeReady) log::debug("AtkLibrary: {} loaded", BRIDGE_SONAME);
        }
        if (!s.bridgeReady) {
            if (why) *why = s.bridgeWhy;
            return nullptr;
        }
    }
    // Callers all get the same table, so a bridge loaded later also appears through a pointer
    // obtained earlier.
    return &s.table;
}

void* AtkLibrary::symbol(const char* name) {
    auto& s = atkLibraryState();
    std::lock_guard lock(s.mutex);
    // Does not trigger a load: the result is null until load() has opened the library.
    return s.atk ? dlsym(s.atk, name) : nullptr;
}

}  // namespace rt
