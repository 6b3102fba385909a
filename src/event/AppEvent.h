#pragma once

#include <memory>
#include <string>

#include "runtime/event/Event.h"
#include "src/event/EventData.h"

namespace frettle {

class IAppComponent;

// An application request or announcement on the shared dispatcher. Never bubbles, never
// cancelled. Copies share the payload record and the sender.
class AppEvent : public rt::Event {
public:
    static inline const std::string RESIZE = "AppEvent.RESIZE";
    static inline const std::string START_UP_COMPLETE = "START_UP_COMPLETE";
    static inline const std::string SET_UI_ENABLED = "SET_UI_ENABLED";
    static inline const std::string NAV_HOME = "NAV_HOME";
    static inline const std::string NAV_SET_TIME = "NAV_SET_TIME";
    static inline const std::string NAV_HISTORY = "NAV_HISTORY";
    static inline const std::string NAV_SETTINGS = "NAV_SETTINGS";
    static inline const std::string NAV_HELP = "NAV_HELP";
    static inline const std::string NAV_ABOUT = "NAV_ABOUT";
    static inline const std::string NAV_CREDITS = "NAV_CREDITS";
    static inline const std::string NAV_ADD_WORRY = "NAV_ADD_WORRY";
    static inline const std::string NAV_REVIEW = "NAV_REVIEW";
    static inline const std::string NAV_ADD_ACTION = "NAV_ADD_ACTION";
    static inline const std::string NAV_MY_WORRIES_ONBOARDING = "NAV_MY_WORRIES_ONBOARDING";
    static inline const std::string NAV_CLOSE_VIEW = "NAV_CLOSE_VIEW";
    static inline const std::string ADD_WORRY = "ADD_WORRY";
    static inline const std::string REMOVE_WORRY = "REMOVE_WORRY";
    // Puts a worry deleted from the archive back where it stood ("worry", "index").
    static inline const std::string RESTORE_WORRY = "RESTORE_WORRY";
    static inline const std::string ADD_ACTION = "ADD_ACTION";
    static inline const std::string UPDATE_WORRY = "UPDATE_WORRY";
    static inline const std::string ARCHIVE_WORRY = "ARCHIVE_WORRY";
    static inline const std::string INCREMENT_WORRY_COUNT = "INCREMENT_WORRY_COUNT";
    static inline const std::string WORRY_LIST_UPDATED = "WORRY_LIST_UPDATED";
    static inline const std::string WORRY_UPDATED = "WORRY_UPDATED";
    static inline const std::string SET_FRETTLE = "SET_FRETTLE";
    static inline const std::string FRETTLE_UPDATED = "FRETTLE_UPDATED";
    static inline const std::string START_FRETTLE = "START_FRETTLE";
    static inline const std::string FRETTLE_HELP_VIEWED = "FRETTLE_HELP_VIEWED";
    static inline const std::string UNLOCK_ANIM_PLAYED = "UNLOCK_ANIM_PLAYED";
    static inline const std::string MENU_OPENING = "MENU_OPENING";
    static inline const std::string MENU_CLOSED = "MENU_CLOSED";
    static inline const std::string HELP_OPENING = "HELP_OPENING";
    static inline const std::string HELP_CLOSED = "HELP_CLOSED";
    static inline const std::string APP_LOCKED = "APP_LOCKED";
    static inline const std::string APP_UNLOCKED = "APP_UNLOCKED";
    static inline const std::string MAKE_CALL = "MAKE_CALL";
    static inline const std::string RESET = "RESET";
    // The store cannot take changes for now (they wait in memory), and again it can.
    static inline const std::string SAVING_PAUSED = "SAVING_PAUSED";
    static inline const std::string SAVING_RESUMED = "SAVING_RESUMED";
    // Everything stored has been read at start-up (after the lists were restored).
    static inline const std::string STORED_DATA_RESTORED = "STORED_DATA_RESTORED";

    explicit AppEvent(std::string type, std::shared_ptr<const EventData> data = nullptr,
                      IAppComponent* sender = nullptr)
        : rt::Event(std::move(type), false, false), _data(std::move(data)), _sender(sender) {}
    AppEvent(std::string type, EventData data, IAppComponent* sender = nullptr)
        : AppEvent(std::move(type), std::make_shared<const EventData>(std::move(data)), sender) {}

    // None for types that carry no payload.
    const EventData* data() const { return _data.get(); }
    const std::shared_ptr<const EventData>& dataPtr() const { return _data; }
    // The payload of a type that must carry one; a missing record is a programming error.
    const EventData& requireData() const {
        if (!_data) throw EventDataError("Event " + type() + " carries no data");
        return *_data;
    }
    IAppComponent* appComponent() const { return _sender; }

    AppEvent clone() const { return AppEvent(type(), _data, _sender); }

private:
    std::shared_ptr<const EventData> _data;
    IAppComponent* _sender;
};

}  // namespace frettle
