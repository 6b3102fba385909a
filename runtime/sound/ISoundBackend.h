#pragma once

#include <cstdint>
#include <string>

namespace rt {

// One play of a sound as the sound manager hands it to its back end.
struct SoundPlay {
    std::string id;
    std::string file;
    // 0…1, before the master volume.
    double volume = 1;
    // Start position in milliseconds from the beginning of the sound.
    double startMs = 0;
    // Extra times the sound repeats from the start position: 0 plays it once.
    int loops = 0;
    // Monotonic time of the runtime when the play was asked for.
    std::int64_t timeMs = 0;
    // The master volume at that moment; what is heard is masterVolume × volume.
    double masterVolume = 1;
};

// What actually makes (or does not make) the sound. Files are loaded once each by path.
class ISoundBackend {
public:
    virtual ~ISoundBackend() = default;
    virtual std::string name() const = 0;
    // Decodes the file; false with the reason when it cannot be played.
    virtual bool load(const std::string& file, std::string& error) = 0;
    // Stops what still plays from the file and frees it.
    virtual void unload(const std::string& file) = 0;
    // Plays a loaded file as an effect; plays may overlap.
    virtual void play(const SoundPlay& play) = 0;
    // 0…1; applies to sounds already playing as well.
    virtual void setMasterVolume(double volume) = 0;
    virtual void stopAll() = 0;

    // A back end that holds an output device lets go of it while nothing plays, so an idle app
    // sleeps; its next load or play takes the device again.
    virtual bool holdsDevice() const { return false; }
    // Whether anything still plays (a device's own thread may finish a sound at any moment).
    virtual bool busy() const { return false; }
    virtual void letGoOfDevice() {}
};

}  // namespace rt
