/*
 * Maps sound ids to files, counts how many ids use each file, and passes loading and playing on to
 * one replaceable back end. Registering or playing a sound first opens a device that was put off,
 * then gives the back end its work, then renews the watch that lets an idle device go. The file
 * counts outlive a change of back end, so they tell the new one what to load. The back end pointer
 * is never null once constructed, because a missing one is replaced by the recording one.
 */
#include "runtime/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/sound/RecordingSoundBackend.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

double clamp01(double v, const char* what, const std::string& id) {
    // NaN fails both comparisons below, so without this test it would be returned unchanged.
    if (std::isnan(v)) {
        log::debug("Sound: {} for {} is not a number; 0 used", what, id);
        return 0;
    }
    if (v < 0 || v > 1) {
        double c = std::clamp(v, 0.0, 1.0);
        log::debug("Sound: {} {} for {} is outside 0…1; {} used", what, v, id, c);
        return c;
    }
    return v;
}

}  // namespace

SoundManager::SoundManager() : SoundManager(std::make_unique<RecordingSoundBackend>()) {}

SoundManager::SoundManager(std::unique_ptr<ISoundBackend> backend)
    : _backend(backend ? std::move(backend) : std::make_unique<RecordingSoundBackend>()) {
    _backend->setMasterVolume(_masterVolume);
    watchDevice();
}

SoundManager::~SoundManager() {
    // The timer's callback holds this object's address, so it is cancelled before anything is torn
    // down.
    stopWatchingDevice();
    _backend->stopAll();
    for (const auto& [file, users] : _fileUsers) _backend->unload(file);
}

SoundManager& SoundManager::current() {
    static SoundManager manager;
    return manager;
}

std::string SoundManager::defaultFolder() { return SymbolLibrary::defaultRoot() + "/sounds"; }

bool SoundManager::openAudioDevice(const SdlMixerOptions& options) {
    std::string why;
    auto device = SdlMixerBackend::open(options, &why);
    if (!device) {
        log::debug("Sound: {}; sounds play silently", why);
        return false;
    }
    setBackend(std::move(device));
    return true;
}

void SoundManager::openAudioDeviceWhenNeeded(const SdlMixerOptions& options) {
    _deviceWanted = options;
}

void SoundManager::takeWantedDevice() {
    if (!_deviceWanted) return;
    SdlMixerOptions options = *_deviceWanted;
    // The wish is cleared before the attempt, so a device that does not open is not tried again at
    // every later sound.
    _deviceWanted.reset();
    openAudioDevice(options);
}

void SoundManager::closeAudioDevice() {
    _deviceWanted.reset();
    setBackend(std::make_unique<RecordingSoundBackend>());
}

void SoundManager::setBackend(std::unique_ptr<ISoundBackend> backend) {
    if (!backend) backend = std::make_unique<RecordingSoundBackend>();
    // The old back end is silenced and emptied while it is still owned here; the assignment below
    // then destroys it.
    stopWatchingDevice();
    _backend->stopAll();
    for (const auto& [file, users] : _fileUsers) _backend->unload(file);
    _backend = std::move(backend);
    _backend->setMasterVolume(_masterVolume);
    // A file that does not load keeps its entry and its count, so the next change of back end
    // tries it again.
    for (const auto& [file, users] : _fileUsers) {
        std::string error;
        if (!_backend->load(file, error))
            log::debug("Sound: {} cannot load {}", _backend->name(), error);
    }
    watchDevice();
}

void SoundManager::watchDevice() {
    if (!_backend->holdsDevice() || !Runtime::hasCurrent()) return;
    Runtime& runtime = Runtime::current();
    // Each call restarts the silent period, even when the timer is already running.
    _quietSinceMs = runtime.clock().monotonicMs();
    // A pending timer is kept only if it belongs to the current runtime; after a change of runtime
    // a new one is set on that runtime's timers.
    if (_watchTimers == &runtime.timers() && _watchTimers->isPending(_watch)) return;
    stopWatchingDevice();
    _watchTimers = &runtime.timers();
    _watch = _watchTimers->setInterval(kDeviceCheckMs, [this] { checkDevice(); });
}

void SoundManager::checkDevice() {
    if (!_backend->holdsDevice()) {
        stopWatchingDevice();
        return;
    }
    const std::int64_t now = Runtime::current().clock().monotonicMs();
    // While sounds play, the mark moves along with the clock. If the last busy check was at 10000
    // ms, the device is let go at the first check at or after 13000 ms.
    if (_backend->busy()) {
        _quietSinceMs = now;
    } else if (now - _quietSinceMs >= kDeviceIdleMs) {
        // Nothing is left to watch once the device is let go; watchDevice() sets a new timer after
        // a later load or play takes it again.
        stopWatchingDevice();
        _backend->letGoOfDevice();
    }
}

void SoundManager::stopWatchingDevice() {
    // A runtime that is no longer current may be gone with its timers; its timer never fires.
    if (_watchTimers && Runtime::hasCurrent() && &Runtime::current().timers() == _watchTimers)
        _watchTimers->cancel(_watch);
    _watchTimers = nullptr;
}

RecordingSoundBackend* SoundManager::recorder() {
    return dynamic_cast<RecordingSoundBackend*>(_backend.get());
}

bool SoundManager::loadFile(const std::string& file) {
    // A file with users has already been handed to the back end. The count itself is raised by
    // addSound(), not here.
    if (_fileUsers.count(file)) return true;
    std::string error;
    if (!_backend->load(file, error)) {
        log::debug("Sound: {}", error);
        return false;
    }
    return true;
}

void SoundManager::releaseFile(const std::string& file) {
    auto it = _fileUsers.find(file);
    if (it == _fileUsers.end()) return;
    // With two ids on one file, the first release lowers the count from 2 to 1 and keeps the file
    // loaded; the second reaches 0 and unloads it.
    if (--it->second > 0) return;
    _fileUsers.erase(it);
    _backend->unload(file);
}

bool SoundManager::addSound(const std::string& id, const std::string& file) {
    if (id.empty() || file.empty()) {
        log::debug("Sound: a sound needs an id and a file (id '{}', file '{}')", id, file);
        return false;
    }
    std::string path = file.front() == '/' ? file : defaultFolder() + "/" + file;
    auto existing = _files.find(id);
    // Returning here keeps the count right: repeating the same pair would otherwise add a second
    // user for a single id.
    if (existing != _files.end() && existing->second == path) return true;
    // The device is opened before loading, so the file goes straight into the back end that will
    // play it.
    takeWantedDevice();
    if (!loadFile(path)) return false;
    // Decoding may have taken the device again.
    watchDevice();
    ++_fileUsers[path];
    if (existing != _files.end()) {
        // The new file is already loaded and counted here, so a failed load has left the old
        // registration untouched. The old path is copied because the next line overwrites it.
        std::string old = existing->second;
        existing->second = path;
        releaseFile(old);
    } else {
        _files.emplace(id, path);
        _order.push_back(id);
    }
    return true;
}

bool SoundManager::removeSound(const std::string& id) {
    auto it = _files.find(id);
    if (it == _files.end()) return false;
    // Copied because erasing the entry destroys the string that releaseFile() needs.
    std::string file = it->second;
    _files.erase(it);
    _order.erase(std::remove(_order.begin(), _order.end(), id), _order.end());
    releaseFile(file);
    return true;
}

std::string SoundManager::fileOf(const std::string& id) const {
    auto it = _files.find(id);
    return it == _files.end() ? std::string() : it->second;
}

bool SoundManager::play(const std::string& id, const PlayOptions& options) {
    auto it = _files.find(id);
    if (it == _files.end()) {
        log::debug("Sound: no sound is registered as '{}'; nothing played", id);
        return false;
    }
    SoundPlay p;
    p.id = id;
    p.file = it->second;
    p.volume = clamp01(options.volume, "volume", id);
    p.startMs = options.startMs;
    // Written as a negation so that NaN, which fails every ordering comparison, is caught along
    // with negative values.
    if (!(p.startMs >= 0)) {
        log::debug("Sound: start {} for {} is not a position; 0 used", options.startMs, id);
        p.startMs = 0;
    }
    p.loops = options.loops;
    if (p.loops < 0) {
        log::debug("Sound: loop count {} for {} is negative; played once", options.loops, id);
        p.loops = 0;
    }
    p.timeMs = Runtime::hasCurrent() ? Runtime::current().clock().monotonicMs() : 0;
    p.masterVolume = _masterVolume;
    // Opening the device loads all registered files into it, this one included, so it has to come
    // before the play.
    takeWantedDevice();
    _backend->play(p);
    watchDevice();
    return true;
}

void SoundManager::stopAll() { _backend->stopAll(); }

void SoundManager::setMasterVolume(double volume) {
    // The value is kept here as well as in the back end, because setBackend() hands it to each new
    // one.
    _masterVolume = clamp01(volume, "master volume", "all sounds");
    _backend->setMasterVolume(_masterVolume);
}

void SoundManager::reset() {
    // Dropping the wish keeps a device asked for earlier from opening at the next sound.
    _deviceWanted.reset();
    stopWatchingDevice();
    _backend->stopAll();
    for (const auto& [file, users] : _fileUsers) _backend->unload(file);
    _fileUsers.clear();
    _files.clear();
    _order.clear();
    _backend = std::make_unique<RecordingSoundBackend>();
    _masterVolume = 1;
    _backend->setMasterVolume(_masterVolume);
}

}  // namespace rt
