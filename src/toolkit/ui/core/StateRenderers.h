#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "src/toolkit/ui/core/Interfaces.h"

namespace frettle {

// Shows nothing.
class NullStateRenderer : public IRenderer {
public:
    void render(const std::string&) override {}
    void dispose() override {}
};

// Goes to the clip's frame label of the state and stops there; a state without a label leaves
// the clip where it is.
class LabelledStateRenderer : public IRenderer {
public:
    LabelledStateRenderer(rt::ClipPtr asset, const std::vector<std::string>& states);
    void render(const std::string& state) override;
    void dispose() override;
    bool hasState(const std::string& state) const;

private:
    rt::ClipPtr _asset;
    std::map<std::string, bool> _availableStates;
};

// Shows a set of parts per state: rendering hides the last state's parts, then shows the new
// state's (a part listed for both ends visible).
class SkinStateRenderer : public IRenderer {
public:
    void setSkinsForState(const std::string& state, const std::vector<rt::DisplayObjectPtr>& skins);
    void render(const std::string& state) override;
    void dispose() override;

private:
    std::map<std::string, std::vector<rt::DisplayObjectPtr>> _availableStates;
    std::string _lastState;
};

}  // namespace frettle
