#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Connection.h"
#include "src/event/EventData.h"
#include "src/toolkit/ui/button/SelectableButton.h"
#include "src/view/AppView.h"

namespace frettle {

// The "Set Duration" tab: four round options of 5, 10, 15 and 20 minutes, exactly one selected.
// Built by SetFrettleView, which places its root and forwards the "displayed" call.
class SetDurationView : public AppView {
public:
    static constexpr int OPTIONS = 4;
    static constexpr int SECONDS_PER_STEP = 300;
    static constexpr double DURATION_DESIGN_HEIGHT = 460;
    static constexpr double FADE_DELAY_SECONDS = 0.4;
    static constexpr double FADE_IN_SECONDS = 0.4;
    // The lengths' slider, to a keyboard and a screen reader.
    static inline const std::string ACCESSIBLE_NAME = "Duration";

    SetDurationView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~SetDurationView() override;

    // The length in seconds carried by view data: present, a whole number and not 0; throws
    // otherwise.
    static long long requireDuration(const std::shared_ptr<const EventData>& data);
    // The option a stored length selects: 900 s → 2 ("15"), 450 s → 0, 40 min → 3.
    static int optionFor(long long seconds);

    // On the next frame fades the options in, holding the interface lock meanwhile.
    void onViewDisplayed() override;
    void release() override;

    // (selected option + 1) × 300 seconds; 0 when none is selected.
    int getDuration() const;
    int selectedIndex() const;
    const std::array<std::shared_ptr<SelectableButton>, OPTIONS>& durationRadioButtons() const {
        return _durationRadioButtons;
    }
    const rt::DisplayContainerPtr& durationPart() const { return _duration; }
    // Chooses an option as a press on its button does (with the click); stepDuration moves by
    // options from the chosen one, staying within them.
    void choose(int index);
    void stepDuration(int steps);

private:
    void select(int index);
    void playOpening();
    void lockInterface(bool locked);

    rt::DisplayContainerPtr _duration;
    std::array<std::shared_ptr<SelectableButton>, OPTIONS> _durationRadioButtons{};
    rt::Connection _keys;
    std::vector<rt::Connection> _presses;
    rt::TimelinePtr _opening;
    rt::Connection _nextFrame;
    bool _opened = false;
    bool _holdsLock = false;
};

}  // namespace frettle
