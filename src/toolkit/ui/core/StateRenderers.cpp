/*
 * Shows a named state in two ways: one renderer moves a clip to a frame label, the other switches
 * the visibility of sets of display objects. An unknown state leaves the clip on its frame, while
 * the skin version hides the last parts and shows none.
 */
#include "src/toolkit/ui/core/StateRenderers.h"

#include <algorithm>

namespace frettle {

LabelledStateRenderer::LabelledStateRenderer(rt::ClipPtr asset,
                                             const std::vector<std::string>& states)
    : _asset(std::move(asset)) {
    // Labels are looked up once, here; with a null clip each state is recorded as absent, so
    // hasState answers false.
    for (const auto& s : states) _availableStates[s] = _asset && _asset->hasLabel(s);
}

bool LabelledStateRenderer::hasState(const std::string& state) const {
    auto it = _availableStates.find(state);
    return it != _availableStates.end() && it->second;
}

void LabelledStateRenderer::render(const std::string& state) {
    if (_asset && hasState(state)) _asset->gotoAndStop(state);
}

void LabelledStateRenderer::dispose() {
    _asset.reset();
    _availableStates.clear();
}

void SkinStateRenderer::setSkinsForState(const std::string& state,
                                         const std::vector<rt::DisplayObjectPtr>& skins) {
    if (state.empty()) return;
    std::vector<rt::DisplayObjectPtr> kept;
    for (const auto& s : skins) {
        // Nulls and repeats are dropped, so render can use each part without a check: {a, null, a}
        // is kept as {a}.
        if (!s || std::find(kept.begin(), kept.end(), s) != kept.end()) continue;
        kept.push_back(s);
    }
    _availableStates[state] = std::move(kept);
}

void SkinStateRenderer::render(const std::string& state) {
    auto last = _availableStates.find(_lastState);
    if (last != _availableStates.end())
        for (auto& s : last->second) s->setVisible(false);
    auto next = _availableStates.find(state);
    if (next != _availableStates.end())
        for (auto& s : next->second) s->setVisible(true);
    _lastState = state;
}

void SkinStateRenderer::dispose() {
    _availableStates.clear();
    _lastState.clear();
}

}  // namespace frettle
