/*
 * Keeps the process's one plug-in in a function-local static; current() fills an empty slot with a
 * recording plug-in, so install(nullptr) has the same effect as reset().
 */
#include "runtime/notifications/LocalNotifications.h"

#include "runtime/notifications/RecordingNotifications.h"

namespace rt {

namespace {
std::shared_ptr<ILocalNotifications>& slot() {
    static std::shared_ptr<ILocalNotifications> plugin;
    return plugin;
}
}  // namespace

std::shared_ptr<ILocalNotifications> LocalNotifications::current() {
    if (!slot()) slot() = std::make_shared<RecordingNotifications>();
    return slot();
}

void LocalNotifications::install(std::shared_ptr<ILocalNotifications> plugin) {
    slot() = std::move(plugin);
}

void LocalNotifications::reset() { slot().reset(); }

}  // namespace rt
