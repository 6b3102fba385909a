/*
 * Plays sounds through SDL2_mixer, whose functions are reached through a table filled at run time.
 * open() claims the one slot per process, loads the library and opens the device; the destructor
 * gives the slot back. load() decodes files into chunks in the device's format, and play() puts a
 * chunk, or a view part-way into it, on a mixing channel. Chunks outlive a closed device, so
 * load() and play() reopen it on demand. Views point into chunk memory, so a view must go before
 * its chunk.
 */
#include "runtime/sound/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "runtime/util/Log.h"
#include "runtime/util/SharedLibrary.h"

namespace rt {

namespace {

// SDL2_mixer is opened with the audio device, not at start: runs that never sound skip it.
#define FRETTLE_SDL_MIXER_FUNCTIONS(F) \
    F(Mix_Init)                        \
    F(Mix_Quit)                        \
    F(Mix_OpenAudioDevice)             \
    F(Mix_CloseAudio)                  \
    F(Mix_QuerySpec)                   \
    F(Mix_AllocateChannels)            \
    F(Mix_MasterVolume)                \
    F(Mix_LoadWAV_RW)                  \
    F(Mix_FreeChunk)                   \
    F(Mix_GetChunk)                    \
    F(Mix_HaltChannel)                 \
    F(Mix_GroupAvailable)              \
    F(Mix_GroupOldest)                 \
    F(Mix_QuickLoad_RAW)               \
    F(Mix_Volume)                      \
    F(Mix_PlayChannelTimed)            \
    F(Mix_Playing)
FRETTLE_SHARED_LIBRARY_API(SdlMixerBackendApi, FRETTLE_SDL_MIXER_FUNCTIONS);
// Set by open() before a backend is constructed, so the members and the chunk deleter use it
// without a check.
const SdlMixerBackendApi* g_mixer = nullptr;

// Nullptr with the reason when SDL2_mixer is missing; opened once.
const SdlMixerBackendApi* loadSdlMixer(std::string& why) {
    g_mixer = SharedLibrary::openOnce<SdlMixerBackendApi>({"libSDL2_mixer-2.0.so.0"}, why);
    return g_mixer;
}

// SDL_mixer is one mixer per process.
std::atomic<bool> g_open{false};

// Scales 0…1 to SDL_mixer's whole steps of 0 to 128: 0.5 gives 64, and 1.7 is clamped to 128.
int toMixVolume(double volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * MIX_MAX_VOLUME));
}

// Decibels relative to full scale: 0.5 gives about -6.02. Zero has no logarithm, so silence gets
// the floor of -200.
double toDb(double level) { return level > 0 ? 20.0 * std::log10(level) : -200.0; }

// SDL keeps some state until SDL_Quit; when audio was the last subsystem in use, that goes too.
void releaseAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

void SdlMixerBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    if (chunk) g_mixer->Mix_FreeChunk(chunk);
}

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(const SdlMixerOptions& options,
                                                       std::string* why) {
    // Claims the slot in one step, so of two simultaneous calls only one goes on. This failure
    // leaves the flag set, because it belongs to the other backend.
    if (g_open.exchange(true)) {
        if (why) *why = "the audio device is already open";
        return nullptr;
    }
    std::string missing;
    if (!loadSdlMixer(missing)) {
        g_open = false;
        log::warn("Sound: SDL2_mixer is not installed ({}); sounds play silently", missing);
        if (why) *why = "SDL2_mixer is not installed (" + missing + ")";
        return nullptr;
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend(options));
    g_mixer->Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    // Returning null destroys the backend, and its destructor calls Mix_Quit and clears g_open.
    if (!backend->openDevice(why)) return nullptr;
    return backend;
}

bool SdlMixerBackend::openDevice(std::string* why) {
    if (_deviceOpen) return true;
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    // App sounds mix with whatever else plays (iOS's ambient category; other systems ignore it).
    SDL_SetHint(SDL_HINT_AUDIO_CATEGORY, "ambient");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Frettle");
    std::string previousDriver;
    // Copied, because setting the hint below may free the string SDL returned.
    if (const char* d = SDL_GetHint(SDL_HINT_AUDIODRIVER)) previousDriver = d;
    if (!_options.driver.empty()) SDL_SetHint(SDL_HINT_AUDIODRIVER, _options.driver.c_str());
    bool audioInit = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // The driver hint matters only while the audio subsystem starts, so the earlier value goes
    // back at once, on failure too.
    if (!_options.driver.empty()) {
        if (previousDriver.empty())
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        else
            SDL_SetHint(SDL_HINT_AUDIODRIVER, previousDriver.c_str());
    }
    if (!audioInit) {
        std::string reason = std::string("no audio driver: ") + SDL_GetError();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
        return fail(reason);
    }
    if (g_mixer->Mix_OpenAudioDevice(
            _options.frequency, MIX_DEFAULT_FORMAT, 2, 1024, nullptr,
            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        // The text is copied before releaseAudio(), which may shut SDL down along with its error
        // state.
        std::string reason = std::string("no audio device: ") + SDL_GetError();
        releaseAudio();
        return fail(reason);
    }
    // Set before the reload below, so that load() decodes directly instead of calling openDevice()
    // again.
    _deviceOpen = true;
    int frequency = 0, deviceChannels = 0;
    Uint16 format = 0;
    g_mixer->Mix_QuerySpec(&frequency, &format, &deviceChannels);
    const bool sameFormat =
        frequency == _frequency && format == _format && deviceChannels == _deviceChannels;
    _frequency = frequency;
    _format = format;
    _deviceChannels = deviceChannels;
    const char* driver = SDL_GetCurrentAudioDriver();
    _driver = driver ? driver : "";
    int channels = g_mixer->Mix_AllocateChannels(std::max(1, _options.mixChannels));
    _channels.resize(static_cast<std::size_t>(channels));
    g_mixer->Mix_MasterVolume(toMixVolume(_masterVolume));
    // Sounds are decoded into the device's format; a device that came back otherwise needs them
    // decoded again.
    if (!sameFormat && !_chunks.empty()) {
        // The map is emptied first because load() returns early for a file it still holds. A file
        // that no longer decodes drops out of the map.
        std::vector<std::string> files;
        for (const auto& [file, chunk] : _chunks) files.push_back(file);
        _chunks.clear();
        for (const std::string& file : files) {
            std::string error;
            if (!load(file, error)) log::debug("Sound: {}", error);
        }
    }
    log::debug("Sound: audio device open through SDL2_mixer ({} driver, {} Hz, {} channels)",
               _driver, _frequency, _deviceChannels);
    return true;
}

void SdlMixerBackend::closeDevice() {
    if (!_deviceOpen) return;
    // Frees the offset views while the mixer is still open; the full chunks stay for the next
    // opening.
    stopAll();
    // Joins the device's thread: nothing of ours runs on it after this.
    g_mixer->Mix_CloseAudio();
    releaseAudio();
    _deviceOpen = false;
    log::debug("Sound: audio device closed");
}

bool SdlMixerBackend::ensureDevice(const char* forWhat) {
    if (_deviceOpen) return true;
    std::string why;
    if (openDevice(&why)) return true;
    log::debug("Sound: cannot {}: {}", forWhat, why);
    return false;
}

SdlMixerBackend::~SdlMixerBackend() {
    closeDevice();
    // Views go before the chunks whose samples they point into, and both before g_open lets
    // another backend start.
    _channels.clear();
    _chunks.clear();
    g_mixer->Mix_Quit();
    g_open = false;
}

std::string SdlMixerBackend::name() const { return "SDL2_mixer (" + _driver + ")"; }

int SdlMixerBackend::frameBytes() const {
    // Bytes of one sample across all channels: 16-bit stereo gives 2 × 2 = 4. The result is 0
    // until a device has been opened.
    return _deviceChannels * static_cast<int>(SDL_AUDIO_BITSIZE(_format) / 8);
}

bool SdlMixerBackend::load(const std::string& file, std::string& error) {
    if (_chunks.count(file)) return true;
    if (!_deviceOpen) {
        std::string why;
        if (!openDevice(&why)) {
            error = "cannot decode " + file + ": " + why;
            return false;
        }
    }
    Mix_Chunk* chunk = g_mixer->Mix_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
    if (!chunk) {
        error = "cannot decode " + file + ": " + SDL_GetError();
        return false;
    }
    _chunks.emplace(file, ChunkPtr(chunk));
    return true;
}

void SdlMixerBackend::releaseChannel(int channel) {
    auto& use = _channels[static_cast<std::size_t>(channel)];
    // A channel still reports its last chunk after finishing, so the comparison shows whether the
    // view is the one set there. Halting must come before reset() frees it.
    if (_deviceOpen && use.offsetChunk && g_mixer->Mix_GetChunk(channel) == use.offsetChunk.get())
        g_mixer->Mix_HaltChannel(channel);
    use.offsetChunk.reset();
    use.file.clear();
}

void SdlMixerBackend::unload(const std::string& file) {
    auto it = _chunks.find(file);
    if (it == _chunks.end()) return;
    // Views read this chunk's samples without owning them, so they are stopped and freed first.
    for (int ch = 0; ch < static_cast<int>(_channels.size()); ++ch) {
        if (_channels[static_cast<std::size_t>(ch)].file == file) releaseChannel(ch);
    }
    // Freeing the chunk halts every channel that still plays it.
    _chunks.erase(it);
}

void SdlMixerBackend::play(const SoundPlay& play) {
    auto it = _chunks.find(play.file);
    if (it == _chunks.end()) {
        log::debug("Sound: {} was never loaded; nothing played", play.file);
        return;
    }
    if (!ensureDevice(("play " + play.id).c_str())) return;
    // Opening the device may have decoded everything again, which invalidates the iterator and can
    // drop this file.
    it = _chunks.find(play.file);
    if (it == _chunks.end()) return;
    Mix_Chunk* source = it->second.get();
    int channel = g_mixer->Mix_GroupAvailable(-1);
    if (channel < 0) {
        // Every channel is busy: the oldest sound gives way to the new one.
        channel = g_mixer->Mix_GroupOldest(-1);
        if (channel < 0) return;
        g_mixer->Mix_HaltChannel(channel);
    }
    // An earlier play may have left its view here, even if it ended long ago.
    releaseChannel(channel);

    Mix_Chunk* chunk = source;
    if (play.startMs > 0) {
        const int frame = frameBytes();
        // Rounded down to a whole frame so that channels stay in step: 500 ms at 44100 Hz is 22050
        // frames, or byte 88200 in 16-bit stereo.
        const double frames = std::floor(play.startMs / 1000.0 * _frequency);
        const double offset = frames * frame;
        // Compared as doubles before the cast below, so a huge start time cannot overflow Uint32.
        if (frame <= 0 || offset >= static_cast<double>(source->alen)) {
            log::debug("Sound: {} starts at {} ms, past its end; nothing played", play.id,
                       play.startMs);
            return;
        }
        auto skip = static_cast<Uint32>(offset);
        // Wraps the samples without copying them, so loops of the view repeat from the start
        // position and freeing it leaves the source intact.
        Mix_Chunk* view = g_mixer->Mix_QuickLoad_RAW(source->abuf + skip, source->alen - skip);
        if (!view) {
            log::debug("Sound: cannot start {} part-way: {}", play.id, SDL_GetError());
            return;
        }
        auto& use = _channels[static_cast<std::size_t>(channel)];
        use.offsetChunk.reset(view);
        use.file = play.file;
        chunk = view;
    }
    g_mixer->Mix_Volume(channel, toMixVolume(play.volume));
    // SDL_mixer also counts extra repeats, but takes -1 as endless, so negatives become 0. The
    // final -1 sets no time limit.
    if (g_mixer->Mix_PlayChannelTimed(channel, chunk, std::max(0, play.loops), -1) < 0)
        log::debug("Sound: cannot play {}: {}", play.id, SDL_GetError());
}

void SdlMixerBackend::setMasterVolume(double volume) {
    // Kept for the next time the device opens.
    _masterVolume = std::clamp(volume, 0.0, 1.0);
    if (_deviceOpen) g_mixer->Mix_MasterVolume(toMixVolume(_masterVolume));
}

double SdlMixerBackend::masterVolume() const {
    // Passing -1 reads the volume without changing it. Both branches give steps of 1/128, so 0.3
    // reads back as 38/128, about 0.297.
    const int mix = _deviceOpen ? g_mixer->Mix_MasterVolume(-1) : toMixVolume(_masterVolume);
    return static_cast<double>(mix) / MIX_MAX_VOLUME;
}

void SdlMixerBackend::stopAll() {
    if (_deviceOpen) g_mixer->Mix_HaltChannel(-1);
    for (int ch = 0; ch < static_cast<int>(_channels.size()); ++ch) releaseChannel(ch);
}

int SdlMixerBackend::playingChannels() const { return _deviceOpen ? g_mixer->Mix_Playing(-1) : 0; }

std::optional<SdlMixerBackend::Levels> SdlMixerBackend::levels(const std::string& file) const {
    auto it = _chunks.find(file);
    // A frame size of 0 would break the division below.
    if (it == _chunks.end() || frameBytes() <= 0) return std::nullopt;
    const Mix_Chunk& chunk = *it->second;
    Levels levels;
    // 176400 bytes at 4 per frame are 44100 frames, which last 1000 ms at 44100 Hz.
    levels.durationMs =
        1000.0 * static_cast<double>(chunk.alen / static_cast<Uint32>(frameBytes())) / _frequency;
    double peak = 0, sumSquares = 0;
    std::size_t count = 0;
    // Takes samples of all channels together, scaled so that full scale is 1; a 16-bit -16384
    // arrives as -0.5.
    auto take = [&](double v) {
        peak = std::max(peak, std::abs(v));
        sumSquares += v * v;
        ++count;
    };
    if (_format == AUDIO_S16SYS) {
        for (Uint32 i = 0; i + 1 < chunk.alen; i += 2) {
            Sint16 s;
            std::memcpy(&s, chunk.abuf + i, sizeof s);
            take(s / 32768.0);
        }
    } else if (_format == AUDIO_F32SYS) {
        for (Uint32 i = 0; i + 3 < chunk.alen; i += 4) {
            float f;
            std::memcpy(&f, chunk.abuf + i, sizeof f);
            take(f);
        }
    } else {
        return std::nullopt;
    }
    levels.peakDb = toDb(peak);
    // A chunk without samples has no mean, so it gets the silence floor.
    levels.rmsDb = count ? toDb(std::sqrt(sumSquares / static_cast<double>(count))) : -200.0;
    return levels;
}

}  // namespace rt
