/*
 * Holds the process's single set of platform details, created on first use.
 */
#include "runtime/platform/Platform.h"

namespace rt {

PlatformInfo& PlatformInfo::current() {
    static PlatformInfo info;
    return info;
}

}  // namespace rt
