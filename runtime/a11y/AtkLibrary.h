#pragma once

#include <string>

#include <atk/atk.h>

namespace rt {

// ATK and its AT-SPI bridge, loaded with dlopen when a session first wants them: most runs have
// no screen reader, and the bridge pulls in libatspi, libdbus and X input extensions at start.
// The headers give the types; every call into the libraries goes through these pointers.
struct AtkLibrary {
    GType (*objectGetType)();
    GType (*utilGetType)();
    GType (*componentGetType)();
    GType (*actionGetType)();
    GType (*valueGetType)();
    GType (*windowGetType)();
    GType (*textGetType)();
    GType (*editableTextGetType)();
    void (*objectInitialize)(AtkObject*, gpointer);
    AtkStateSet* (*stateSetNew)();
    gboolean (*stateSetAddState)(AtkStateSet*, AtkStateType);
    void (*objectNotifyStateChange)(AtkObject*, AtkState, gboolean);
    AtkRange* (*rangeNew)(gdouble, gdouble, const gchar*);
    void (*focusTrackerNotify)(AtkObject*);
    // Only when the bridge library was asked for (load(true)); otherwise null.
    int (*bridgeInit)(int*, char***) = nullptr;
    void (*bridgeCleanup)() = nullptr;

    // The libraries, loaded once per process; nullptr (with the reason in `why`) when a library
    // or one of its functions is missing. Libraries stay loaded: their types cannot be undone.
    static const AtkLibrary* load(bool withBridge, std::string* why = nullptr);
    // Any other function of libatk (tests look at the objects through ATK's public calls).
    static void* symbol(const char* name);
};

}  // namespace rt
