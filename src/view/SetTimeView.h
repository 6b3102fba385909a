#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Connection.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/model/Time.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

// The "Set Time" tab: a drum picker of three linked columns (hours through the whole day,
// minutes, am/pm), each a centre list with a faded list above and below that follow it. Built
// by SetFrettleView, which places its root and forwards the "displayed" call; navigation never
// sees it.
class SetTimeView : public AppView {
public:
    enum Column { HOURS = 0, MINS = 1, AM_PM = 2 };
    enum Row { CENTER = 0, ABOVE = 1, BELOW = 2 };

    static constexpr double PICKER_DESIGN_HEIGHT = 657;
    // Where the item holders of the faded lists sit, so that the list above ends with the item
    // before the current one and the list below starts with the one after it.
    static constexpr double ABOVE_HOLDER_OFFSET = 269;
    static constexpr double BELOW_HOLDER_OFFSET = -90;
    static constexpr double FADE_IN_SECONDS = 0.4;
    static constexpr double SPIN_SECONDS = 0.6;
    static constexpr double AUTO_AM_PM_SECONDS = 0.7;

    SetTimeView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~SetTimeView() override;

    // The start time carried by view data; throws when there is none.
    static Time requireFrettle(const std::shared_ptr<const EventData>& data);

    // Builds the picker, and on the next frame fades it in and spins it to the start time.
    void onViewDisplayed() override;
    void release() override;

    // The chosen start. The am/pm column decides the half of the day: the hour column jumps to
    // the same label in that half first. Rounds and limits a column left between items.
    Time getTime();

    // The start the picker opens on: the incoming time with an unset hour or minute replaced by
    // the local time when the screen was built.
    const Time& frettle() const { return _frettle; }
    const rt::DisplayContainerPtr& picker() const { return _picker; }
    bool pickerBuilt() const { return _pickerBuilt; }
    // Null until the picker is built.
    ScrollingListViewPtr list(Column column, Row row = CENTER) const;
    const GestureControllerPtr& gestures(Column column) const { return _gestures[column]; }
    int lastIndex(Column column) const { return _lastIndexes[column]; }
    bool autoAmTweenStarted() const { return _autoAmTweenStarted; }
    bool autoPmTweenStarted() const { return _autoPmTweenStarted; }
    bool minsPickerSoundEnabled() const { return _minsPickerSoundEnabled; }
    bool amPmPickerSoundEnabled() const { return _amPmPickerSoundEnabled; }
    // The wheel's press area, which carries its slider record; null until the picker is built.
    const rt::DisplayObjectPtr& wheel(Column column) const { return _wheels[column]; }
    // Moves a wheel to a row (limited to its rows) or by rows from where it stands, as a finger
    // turning it would, with the same clicks and am/pm follow-up.
    void turnWheel(Column column, int index);
    void stepWheel(Column column, int rows);

    // Item records of each column: {label, value}.
    static std::vector<EventData> hourItems();
    static std::vector<EventData> minuteItems();
    static std::vector<EventData> amPmItems();

private:
    enum class Half { Am, Pm };
    using PickerGroup = std::array<ScrollingListViewPtr, 3>;  // centre, above, below

    void buildPicker();
    void buildColumn(Column column, std::vector<EventData> items);
    void listenToColumn(Column column);
    void playOpening();
    void onOpeningComplete();
    void stopColumn(Column column);
    // A drag's displacement in the centre list's units, the grabbed row following the finger.
    rt::Point unscaled(rt::Point delta, Column column) const;
    double dragGain(Column column, rt::Point pressAt) const;
    void onHourIndex(int index);
    void onColumnScroll(Column column);
    void startAutoMove(Half half);
    void endAutoMove(Half half);
    void refreshAmPmSound();
    void lockInterface(bool locked);
    void updateWheelRecords();
    void onKeyDown(rt::KeyEvent& e);

    Time _frettle;
    rt::DisplayContainerPtr _picker;
    bool _pickerBuilt = false;
    std::array<PickerGroup, 3> _pickerGroups{};
    std::array<GestureControllerPtr, 3> _gestures{};
    std::vector<rt::Connection> _gestureListeners;
    std::vector<rt::Connection> _listListeners;
    std::array<int, 3> _lastIndexes{-1, -1, -1};
    std::array<double, 3> _dragGains{1, 1, 1};  // centre rows per row of the grabbed list
    bool _autoAmTweenStarted = false;
    bool _autoPmTweenStarted = false;
    rt::TweenPtr _autoAmTween, _autoPmTween;
    bool _minsPickerSoundEnabled = false;
    bool _amPmPickerSoundEnabled = false;
    bool _openingDone = false;
    rt::TimelinePtr _opening;
    rt::Connection _nextFrame;
    bool _holdsLock = false;
    std::array<rt::DisplayObjectPtr, 3> _wheels{};
    std::array<int, 3> _wheelIndexes{-1, -1, -1};
    rt::Connection _keys;
};

}  // namespace frettle
