#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>

#include "runtime/sound/ISoundBackend.h"

namespace rt {

// Plays nothing and remembers every play, so that a headless run or a test can check what would
// have been heard. Loading still checks that the file is there and is a sound file it knows
// (WAV, Ogg or MP3), so a missing asset shows up without an audio device too.
class RecordingSoundBackend : public ISoundBackend {
public:
    // Older plays are forgotten beyond this many, so a long headless run stays small.
    static constexpr std::size_t MAX_PLAYS = 4096;

    std::string name() const override { return "recording"; }
    bool load(const std::string& file, std::string& error) override;
    void unload(const std::string& file) override { _loaded.erase(file); }
    void play(const SoundPlay& play) override;
    void setMasterVolume(double volume) override { _masterVolume = volume; }
    void stopAll() override {}

    const std::deque<SoundPlay>& plays() const { return _plays; }
    // Every play since the start, including those forgotten.
    std::size_t totalPlays() const { return _total; }
    void clearPlays() { _plays.clear(); }
    const std::set<std::string>& loadedFiles() const { return _loaded; }
    double masterVolume() const { return _masterVolume; }

    // "wav", "ogg", "mp3", or "" when the bytes are none of these.
    static std::string sniffFormat(const std::string& file);

private:
    std::deque<SoundPlay> _plays;
    std::size_t _total = 0;
    std::set<std::string> _loaded;
    double _masterVolume = 1;
};

}  // namespace rt
