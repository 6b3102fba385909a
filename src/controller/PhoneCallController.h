#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/alert/INativeAlert.h"
#include "runtime/util/Connection.h"
#include "src/core/AppComponent.h"

namespace frettle {

class AppEvent;

// Hands the numbers of MAKE_CALL to the dialler. On iOS it first asks in a native dialog
// titled with the formatted number ("Cancel", "Call"); elsewhere it dials at once. Registered
// as PHONE_CALL; lives for the whole run.
//
// It dials only after its own dialog closes with "Call", and only the number that dialog asked
// about: other alerts (the settings screen's, the opener's) carry ids of their own, and their
// buttons dial nothing.
class PhoneCallController : public AppComponent {
public:
    static inline const std::string PHONE_NUM = "phoneNum";
    static inline const std::string CANCEL_LABEL = "Cancel";
    static inline const std::string CALL_LABEL = "Call";
    static inline const std::string TEL = "tel:";
    // Apart from the settings screen's notification alert (0).
    static constexpr int CALL_ALERT_ID = 35;
    static constexpr int CALL_BUTTON = 1;

    explicit PhoneCallController(DispatcherPtr dispatcher);
    ~PhoneCallController() override;
    void release() override;

    // The number the dialog is asking about, if one is open.
    const std::optional<std::string>& phoneNum() const { return _phoneNum; }

    // "1800551800" → "1800 551 800", "131114" → "13 11 14": more than six characters in groups
    // of 4, 3 and 3 digits, fewer in groups of 2, 2 and 2 (the first such run of digits);
    // anything else unchanged.
    static std::string formatNumber(const std::string& number);

private:
    void onMakeCall(const AppEvent& event);
    void onAlertClosed(const rt::AlertClosed& closed);
    static void dial(const std::string& number);

    std::optional<std::string> _phoneNum;
    rt::Connection _makeCall;
    rt::Connection _alertClosed;
};

}  // namespace frettle
