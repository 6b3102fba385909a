#pragma once

namespace frettle {

// The sound controller's mute, as the settings store sets it.
class ISoundMute {
public:
    virtual ~ISoundMute() = default;
    virtual void setMuted(bool muted) = 0;
};

}  // namespace frettle
