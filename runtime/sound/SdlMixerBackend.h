#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/sound/ISoundBackend.h"

struct Mix_Chunk;

namespace rt {

struct SdlMixerOptions {
    // SDL audio driver to use ("dummy" opens a device that plays nowhere); empty: SDL's choice.
    std::string driver;
    int frequency = 44100;
    // Sounds that can play at the same time; a play beyond that replaces the oldest.
    int mixChannels = 16;
};

// The audio device through SDL2_mixer. Sounds are decoded once into the device's format; each
// play takes a free mixing channel, so plays of one sound overlap. The master volume is
// SDL_mixer's, which scales channels that are already playing. Only one can be open at a time.
// The device itself can be closed while the decoded sounds are kept; a load or play opens it
// again (and decodes again only if the device came back in another format).
class SdlMixerBackend : public ISoundBackend {
public:
    // Null with the reason when there is no audio device (or one is already open here).
    static std::unique_ptr<SdlMixerBackend> open(const SdlMixerOptions& options = {},
                                                 std::string* why = nullptr);
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    std::string name() const override;
    bool load(const std::string& file, std::string& error) override;
    void unload(const std::string& file) override;
    void play(const SoundPlay& play) override;
    void setMasterVolume(double volume) override;
    void stopAll() override;
    bool holdsDevice() const override { return _deviceOpen; }
    bool busy() const override { return playingChannels() > 0; }
    void letGoOfDevice() override { closeDevice(); }

    // Stops what plays and closes the device; its thread ends.
    void closeDevice();
    // Opens the device again if closed; false with the reason when it cannot.
    bool openDevice(std::string* why = nullptr);
    bool deviceOpen() const { return _deviceOpen; }

    // What a loaded sound is like once decoded: its length and its peak and RMS levels in dBFS.
    struct Levels {
        double durationMs = 0;
        double peakDb = -200;
        double rmsDb = -200;
    };
    std::optional<Levels> levels(const std::string& file) const;
    // SDL_mixer's master volume, 0…1.
    double masterVolume() const;
    // Channels playing right now (the mixer thread may finish one at any moment).
    int playingChannels() const;
    const std::string& driver() const { return _driver; }

private:
    explicit SdlMixerBackend(const SdlMixerOptions& options) : _options(options) {}
    // Opens the device when it is closed; logs why not when it cannot.
    bool ensureDevice(const char* forWhat);
    // Frees the channel's start-offset chunk once nothing plays it any more.
    void releaseChannel(int channel);
    int frameBytes() const;

    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
    std::map<std::string, ChunkPtr> _chunks;
    // Per mixing channel: the chunk that starts part-way into a sound, and the file it views.
    struct ChannelUse {
        ChunkPtr offsetChunk;
        std::string file;
    };
    std::vector<ChannelUse> _channels;
    SdlMixerOptions _options;
    bool _deviceOpen = false;
    double _masterVolume = 1;
    std::string _driver;
    int _frequency = 0;
    unsigned short _format = 0;
    int _deviceChannels = 0;
};

}  // namespace rt
