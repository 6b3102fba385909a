/*
 * Turns a MAKE_CALL request into a "tel:" address for the opener. On iOS the number waits in
 * _phoneNum while a native dialog is up, and the dialog's closed signal leads to onAlertClosed,
 * which ends the wait and then dials or drops the number. release disconnects both signals and
 * forgets a waiting number.
 */
#include "src/controller/PhoneCallController.h"

#include <regex>

#include "runtime/alert/NativeAlerts.h"
#include "runtime/opener/AddressOpener.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"

namespace frettle {

PhoneCallController::PhoneCallController(DispatcherPtr dispatcher)
    : AppComponent(std::move(dispatcher)) {
    registerController(ControllerList::PHONE_CALL);
    _makeCall = AppComponent::dispatcher()->connect(
        AppEvent::MAKE_CALL, [this](rt::Event& e) { onMakeCall(e.as<AppEvent>()); });
}

PhoneCallController::~PhoneCallController() {
    if (!released()) PhoneCallController::release();
}

// Text around the matched digits is kept: "+12345678901" has more than six characters, matches
// 1234, 567 and 890, and becomes "+1234 567 8901".
std::string PhoneCallController::formatNumber(const std::string& number) {
    static const std::regex LONG_GROUPS("(\\d{4})(\\d{3})(\\d{3})");
    static const std::regex SHORT_GROUPS("(\\d{2})(\\d{2})(\\d{2})");
    const std::regex& groups = number.size() > 6 ? LONG_GROUPS : SHORT_GROUPS;
    std::smatch m;
    // A number already spaced, such as "1800 551 800", has no ten digits in a row and comes back
    // as it is.
    if (!std::regex_search(number, m, groups)) return number;
    return m.prefix().str() + m.str(1) + " " + m.str(2) + " " + m.str(3) + m.suffix().str();
}

void PhoneCallController::onMakeCall(const AppEvent& event) {
    std::string number = event.data() ? event.data()->getOr<std::string>(PHONE_NUM, "") : "";
    if (number.empty()) {
        rt::log::debug("PhoneCallController ignored MAKE_CALL without a number");
        return;
    }
    if (!Device::currentDevice().isIOS()) {
        dial(number);
        return;
    }
    auto alert = rt::NativeAlerts::current();
    if (!alert) {
        rt::log::debug("PhoneCallController Error: no native dialog to ask with; dialling");
        dial(number);
        return;
    }
    // A second request before the dialog closes takes the first one's place.
    _phoneNum = number;
    // Listening starts before the dialog is shown, so even a close reported from inside show would
    // be heard.
    _alertClosed =
        alert->closed().connect([this](const rt::AlertClosed& closed) { onAlertClosed(closed); });
    alert->show({CALL_ALERT_ID, formatNumber(number), "", CANCEL_LABEL, {CALL_LABEL}});
}

void PhoneCallController::onAlertClosed(const rt::AlertClosed& closed) {
    if (closed.id != CALL_ALERT_ID || !_phoneNum) return;
    std::string number = std::move(*_phoneNum);
    // Moving the string out leaves the optional engaged, so this reset is what ends the wait. It
    // comes before dial, so a further close signal finds no number and dials nothing.
    _phoneNum.reset();
    _alertClosed.disconnect();
    if (closed.buttonIndex == CALL_BUTTON) dial(number);
}

void PhoneCallController::dial(const std::string& number) { rt::AddressOpener::open(TEL + number); }

void PhoneCallController::release() {
    if (released()) return;
    _makeCall.disconnect();
    _alertClosed.disconnect();
    _phoneNum.reset();
    AppComponent::release();
}

}  // namespace frettle
