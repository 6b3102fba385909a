/*
 * Keeps the process's one alert in a function-local static that current() fills on first use, so
 * calling install() beforehand means no recording alert is made.
 */
#include "runtime/alert/NativeAlerts.h"

#include "runtime/alert/RecordingAlert.h"

namespace rt {

namespace {
std::shared_ptr<INativeAlert>& slot() {
    static std::shared_ptr<INativeAlert> alert;
    return alert;
}
}  // namespace

std::shared_ptr<INativeAlert> NativeAlerts::current() {
    if (!slot()) slot() = std::make_shared<RecordingAlert>();
    return slot();
}

void NativeAlerts::install(std::shared_ptr<INativeAlert> alert) { slot() = std::move(alert); }

void NativeAlerts::reset() { slot().reset(); }

}  // namespace rt
