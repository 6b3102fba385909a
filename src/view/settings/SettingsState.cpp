/*
 * Gives the settings modes their shared behaviour by passing calls on to the screen, which they
 * hold by reference and which must outlive them. The root and the dispatcher are fetched from the
 * screen on each call, not kept.
 */
#include "src/view/settings/SettingsState.h"

#include "src/event/TrackingEvent.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsState::SettingsState(SettingsView& view, std::string name)
    : _view(view), _name(std::move(name)) {}

void SettingsState::onKeyboardBack() { _view.onBack(); }

std::string SettingsState::description() const { return "[ SettingsState name=" + _name + " ]"; }

const rt::DisplayContainerPtr& SettingsState::asset() const { return _view.root(); }

const DispatcherPtr& SettingsState::dispatcher() const { return _view.dispatcher(); }

void SettingsState::screenView(const std::string& gaName) const {
    // Without a dispatcher the screen view is dropped.
    if (const auto& d = dispatcher()) d->dispatchEvent(TrackingEvent::gaScreenView(gaName));
}

}  // namespace frettle
