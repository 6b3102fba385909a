/*
 * Packs a sound id and its chosen options into an EventData record for a PLAY_SFX event.
 */
#include "src/event/SoundEvent.h"

namespace frettle {

SoundEvent SoundEvent::play(const std::string& id, const Options& options, IAppComponent* sender) {
    EventData data;
    data.set(ID, id);
    // Presence is tested, not value, so a volume of 0 is still stored.
    if (options.volume) data.set(VOLUME, *options.volume);
    if (options.startTime) data.set(START_TIME, *options.startTime);
    if (options.loops) data.set(LOOPS, *options.loops);
    if (options.delay) data.set(DELAY, *options.delay);
    return SoundEvent(std::move(data), sender);
}

}  // namespace frettle
