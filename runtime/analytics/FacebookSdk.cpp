/*
 * Stands in for the Facebook SDK with calls that only write a debug line and change nothing.
 */
#include "runtime/analytics/IFacebookSdk.h"

#include "runtime/util/Log.h"

namespace rt {

void FacebookSdk::init() { log::debug("Facebook SDK: not available on this platform"); }

void FacebookSdk::activateApp(const std::string&) {
    log::debug("Facebook SDK: not available on this platform; the app is not activated");
}

}  // namespace rt
