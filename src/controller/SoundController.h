#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/time/Timers.h"
#include "src/controller/ISoundMute.h"
#include "src/core/AppComponent.h"

namespace rt {
class Runtime;
}

namespace frettle {

// Plays the app's sound effects: maps each sound id of a PLAY_SFX request to its asset and
// default volume and plays it through the sound manager. Mute is the master volume at 0; requests
// still play (silently) while muted. Registered as SOUND.
class SoundController : public AppComponent, public ISoundMute {
public:
    struct Sound {
        std::string id;
        std::string asset;
        double volume;
    };
    // The sound ids in the order they are registered with the sound manager.
    static const std::vector<Sound>& sounds();
    // The file in the sound folder that holds an asset.
    static std::string fileOf(const std::string& asset) { return asset + ".ogg"; }

    static constexpr double IOS_VOLUME = 0.5;
    static constexpr double DEFAULT_VOLUME = 0.7;

    // Reads the stored mute setting at once.
    explicit SoundController(DispatcherPtr dispatcher,
                             rt::SoundManager& manager = rt::SoundManager::current());
    ~SoundController() override;

    void setMuted(bool muted) override;
    bool muted() const { return _muted; }
    // The master volume when not muted.
    double defaultVolume() const { return _defaultVolume; }

    // Stops listening, cancels delayed plays and takes the sounds out of the manager.
    void release() override;

private:
    void onPlaySfx(rt::Event& event);
    void play(const std::string& id, const rt::PlayOptions& options);
    void cleanUp();

    rt::SoundManager& _manager;
    double _defaultVolume;
    bool _muted = false;
    rt::Connection _listener;
    rt::Runtime* _timerRuntime = nullptr;
    std::vector<rt::TimerId> _delayed;
    // Delayed plays hold it weakly, so none runs after release.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
    std::vector<std::string> _registered;
};

}  // namespace frettle
