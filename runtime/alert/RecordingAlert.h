#pragma once

#include <optional>
#include <vector>

#include "runtime/alert/INativeAlert.h"
#include "runtime/time/Timers.h"

namespace rt {

// The headless host's alert: shows nothing and remembers every alert asked for. The "user"
// answers the open alerts one at a time with answer(), or every alert at once with the button
// chosen by answerWith() (closed on the next turn of the event loop, as a platform would).
class RecordingAlert : public INativeAlert {
public:
    RecordingAlert() = default;
    ~RecordingAlert() override;

    void show(const AlertRequest& request) override;
    Signal<const AlertClosed&>& closed() override { return _closed; }

    // Every alert shown, in order.
    const std::vector<AlertRequest>& shown() const { return _shown; }
    // The alerts not yet answered, oldest first.
    const std::vector<AlertRequest>& open() const { return _open; }
    // Closes the oldest open alert with the button; false when none is open or the index names
    // no button of it.
    bool answer(int buttonIndex);
    // From now on each alert closes by itself with this button (none: it waits for answer()).
    void answerWith(std::optional<int> buttonIndex) { _automatic = buttonIndex; }
    void clear();

private:
    Signal<const AlertClosed&> _closed;
    std::vector<AlertRequest> _shown;
    std::vector<AlertRequest> _open;
    std::optional<int> _automatic;
    std::vector<TimerId> _pending;
};

}  // namespace rt
