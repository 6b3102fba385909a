#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sound/ISoundBackend.h"
#include "runtime/sound/SdlMixerBackend.h"
#include "runtime/time/Timers.h"

namespace rt {

class RecordingSoundBackend;

struct PlayOptions {
    // 0…1, scaled by the master volume.
    double volume = 1;
    // Where to start, in milliseconds from the beginning.
    double startMs = 0;
    // Extra repeats from the start position: 0 plays once.
    int loops = 0;
};

// Holds named sounds and plays them with a volume, a start position and a loop count under a
// master volume. One manager serves the process (current()); it starts silent, recording every
// play, until the app opens the audio device — so tests and headless runs never need one.
// A device is let go of after a few seconds of silence (on the current runtime's timers), so an
// idle app does not wake for it; the next sound takes it again.
class SoundManager {
public:
    // How long the device stays open after the last sound finished.
    static constexpr std::int64_t kDeviceIdleMs = 3000;
    // How often an open device is looked at for sounds still playing.
    static constexpr std::int64_t kDeviceCheckMs = 250;

    SoundManager();
    explicit SoundManager(std::unique_ptr<ISoundBackend> backend);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    static SoundManager& current();
    // The app's sound folder: assets/sounds under the asset root.
    static std::string defaultFolder();

    // Plays through SDL2_mixer from now on. Without an audio device it says so once in the debug
    // log and stays silent (recording); returns whether the device opened.
    bool openAudioDevice(const SdlMixerOptions& options = {});
    // The same, put off until the first sound is registered or played: a start-up that has
    // nothing to say yet neither loads SDL2_mixer nor opens a device.
    void openAudioDeviceWhenNeeded(const SdlMixerOptions& options = {});
    bool audioDeviceWanted() const { return _deviceWanted.has_value(); }
    // Back to the silent, recording back end (closes the device).
    void closeAudioDevice();
    // Every registered sound is loaded into the new back end; a sound it cannot load is
    // reported and plays nothing there.
    void setBackend(std::unique_ptr<ISoundBackend> backend);
    ISoundBackend& backend() { return *_backend; }
    // The back end when it is the recording one, else null.
    RecordingSoundBackend* recorder();

    // Registers the file under the id. A relative path is taken from defaultFolder(). A file is
    // decoded once however many ids play it. False, with a debug log line, when the file cannot
    // be used; the id is then not registered. Registering an id again replaces its file.
    bool addSound(const std::string& id, const std::string& file);
    bool removeSound(const std::string& id);
    bool hasSound(const std::string& id) const { return _files.count(id) > 0; }
    // The file registered under the id, "" when none.
    std::string fileOf(const std::string& id) const;
    // In the order of registration.
    const std::vector<std::string>& soundIds() const { return _order; }

    // Plays the sound as an effect; a sound may overlap itself. Volume is clamped to 0…1, a
    // negative start or loop count to 0. False, with a debug log line, for an unknown id.
    bool play(const std::string& id, const PlayOptions& options = {});
    void stopAll();

    double masterVolume() const { return _masterVolume; }
    // Clamped to 0…1; sounds already playing follow it.
    void setMasterVolume(double volume);

    // No sounds, master volume 1, silent recording back end.
    void reset();

private:
    bool loadFile(const std::string& file);
    void releaseFile(const std::string& file);
    // Starts (or renews) the silence watch while the back end holds a device.
    void watchDevice();
    void checkDevice();
    void stopWatchingDevice();
    void takeWantedDevice();

    std::unique_ptr<ISoundBackend> _backend;
    std::map<std::string, std::string> _files;  // id → file
    std::vector<std::string> _order;
    std::map<std::string, int> _fileUsers;  // file → ids using it
    double _masterVolume = 1;
    Timers* _watchTimers = nullptr;
    TimerId _watch = 0;
    std::optional<SdlMixerOptions> _deviceWanted;
    std::int64_t _quietSinceMs = 0;
};

}  // namespace rt
