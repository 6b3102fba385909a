/*
 * Accepts a sound file by its leading bytes alone, without decoding it, and keeps plays in a
 * bounded queue.
 */
#include "runtime/sound/RecordingSoundBackend.h"

#include <array>
#include <cstring>
#include <fstream>

namespace rt {

std::string RecordingSoundBackend::sniffFormat(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    // Four bytes cover the signatures below except WAV, which checks for its own 12; an unreadable
    // file ends here too.
    if (in.gcount() < 4) return {};
    const auto* h = head.data();
    if (in.gcount() >= 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0)
        return "wav";
    if (std::memcmp(h, "OggS", 4) == 0) return "ogg";
    if (std::memcmp(h, "ID3", 3) == 0) return "mp3";
    // A bare MPEG audio frame: eleven sync bits, then layer bits that are not "reserved".
    if (h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0) return "mp3";
    return {};
}

bool RecordingSoundBackend::load(const std::string& file, std::string& error) {
    std::ifstream probe(file, std::ios::binary);
    if (!probe) {
        error = "cannot read " + file;
        return false;
    }
    if (sniffFormat(file).empty()) {
        error = file + " is not a WAV, Ogg or MP3 file";
        return false;
    }
    _loaded.insert(file);
    return true;
}

void RecordingSoundBackend::play(const SoundPlay& play) {
    // Counted apart from the queue: after 5000 plays with no clearPlays(), the total is 5000 and
    // the queue holds the last 4096.
    ++_total;
    _plays.push_back(play);
    while (_plays.size() > MAX_PLAYS) _plays.pop_front();
}

}  // namespace rt
