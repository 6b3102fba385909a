#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/event/AppEvent.h"

namespace frettle {

// A request to play a sound effect, by sound id. Data: `id` (text, required), `volume` (0…1,
// replaces the id's default), `startTime` (milliseconds into the sound), `loops` (extra
// repeats) and `delay` (milliseconds before it plays).
class SoundEvent : public AppEvent {
public:
    static inline const std::string PLAY_SFX = "PLAY_SFX";

    static inline const std::string BUTTON_TAP = "UI_CLICK";
    static inline const std::string TAP_WORRY_COUNT = "TAP_WORRY_COUNT";
    static inline const std::string PAPER_FOLDING = "PAPER_FOLDING";
    static inline const std::string PAPER_UNFOLDING = "PAPER_UNFOLDING";
    static inline const std::string MENU_OPEN = "MENU_OPEN";
    static inline const std::string MENU_CLOSE = "MENU_CLOSE";
    static inline const std::string SWIPE_WORRY = "SWIPE_WORRY";
    static inline const std::string OPEN_ADD_ACTION = "OPEN_ADD_ACTION";
    static inline const std::string OPEN_ADD_WORRY = "OPEN_ADD_WORRY";
    static inline const std::string FINISH_FRETTLE = "FINISH_FRETTLE";
    static inline const std::string EXPAND_WORRY = "EXPAND_WORRY";
    static inline const std::string SET_TIME_CLICK = "SET_TIME_CLICK";
    static inline const std::string FLICK_WORRY = "FLICK_WORRY";
    static inline const std::string SCRUNCH_WORRY = "SCRUNCH_WORRY";
    static inline const std::string SETTINGS_SWITCH = "SETTINGS_SWITCH";
    static inline const std::string CONTEXTUAL_HELP = "CONTEXTUAL_HELP";
    static inline const std::string SCRUNCH_PAPER = "SCRUNCH_PAPER";
    static inline const std::string NOT_FRETTLE = "NOT_FRETTLE";

    // Field names of the data record.
    static inline const std::string ID = "id";
    static inline const std::string VOLUME = "volume";
    static inline const std::string START_TIME = "startTime";
    static inline const std::string LOOPS = "loops";
    static inline const std::string DELAY = "delay";

    struct Options {
        std::optional<double> volume;
        std::optional<double> startTime;
        std::optional<int> loops;
        std::optional<double> delay;
    };

    explicit SoundEvent(std::shared_ptr<const EventData> data, IAppComponent* sender = nullptr)
        : AppEvent(PLAY_SFX, std::move(data), sender) {}
    explicit SoundEvent(EventData data, IAppComponent* sender = nullptr)
        : AppEvent(PLAY_SFX, std::move(data), sender) {}

    // PLAY_SFX for the id, with the options that are given.
    static SoundEvent play(const std::string& id, const Options& options = {},
                           IAppComponent* sender = nullptr);

    SoundEvent clone() const { return SoundEvent(dataPtr(), appComponent()); }
};

}  // namespace frettle
