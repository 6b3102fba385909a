/*
 * Lets components find each other by name through three static maps of raw pointers, which own
 * nothing. Registering stores the name and the map in the component as well, so that release or
 * the destructor can take the entry out again. A lock request travels as a SET_UI_ENABLED event,
 * while the lock's state is read from the controller registered as ROOT_NAV. Once release has
 * dropped the dispatcher, setUIEnabled does nothing.
 */
#include "src/core/AppComponent.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "runtime/util/Log.h"
#include "src/core/IUILockKeeper.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"

namespace frettle {

AppComponent::AppComponent(DispatcherPtr dispatcher) : _dispatcher(std::move(dispatcher)) {}

AppComponent::~AppComponent() {
    // A component destroyed without release must not stay reachable through a registry.
    if (_collection && _name) {
        auto it = _collection->find(*_name);
        // Another component may have registered under the same name since, and its entry must
        // stay. After clearRegistries the name is simply not found.
        if (it != _collection->end() && it->second == this) _collection->erase(it);
    }
}

AppComponent::Registry& AppComponent::models() {
    // Built on the first call, so it is ready however early a component registers.
    static Registry r;
    return r;
}

AppComponent::Registry& AppComponent::views() {
    static Registry r;
    return r;
}

AppComponent::Registry& AppComponent::controllers() {
    static Registry r;
    return r;
}

void AppComponent::clearRegistries() {
    models().clear();
    views().clear();
    controllers().clear();
}

void AppComponent::registerIn(Registry& registry, const std::string& name) {
    registry[name] = this;
    _name = name;
    _collection = &registry;
}

void AppComponent::unregisterFrom(Registry& registry, const std::string& name) {
    // When release calls this, name refers to the string inside _name, so the entry must be erased
    // before _name is reset.
    registry.erase(name);
    _name.reset();
    _collection = nullptr;
}

IAppComponent* AppComponent::lookup(const Registry& registry, const std::string& name) {
    auto it = registry.find(name);
    return it == registry.end() ? nullptr : it->second;
}

void AppComponent::release() {
    if (_name && _collection) unregisterFrom(*_collection, *_name);
    _dispatcher.reset();
    _released = true;
}

// typeid on the object gives its most derived class, but while a base constructor or destructor
// runs it gives that base.
std::string AppComponent::className() const { return shortTypeName(typeid(*this)); }

std::string shortTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    // The result is allocated with malloc and is ours to free, which happens only after it has
    // been copied into full. If demangling fails, the raw name is used. "frettle::HomeView" is
    // then cut after its last "::" to "HomeView".
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string full = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    auto colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string AppComponent::toString() const {
    return "[ " + className() + " " + _name.value_or("") + " ]";
}

void AppComponent::setUIEnabled(bool enabled) {
    if (!_dispatcher) return;
    AppEvent e(AppEvent::SET_UI_ENABLED, EventData{{"enabled", enabled}}, this);
    _dispatcher->dispatchEvent(e);
}

bool AppComponent::uiEnabled() const {
    // IUILockKeeper is unrelated to IAppComponent, so only a dynamic_cast can cross between them.
    // It gives null both when nothing is registered and when the controller doesn't keep the lock;
    // either way the interface counts as enabled.
    auto* keeper = dynamic_cast<IUILockKeeper*>(getController(ControllerList::ROOT_NAV));
    if (!keeper) {
        rt::log::debug("{} asked for the interface lock before navigation exists", toString());
        return true;
    }
    return keeper->getUIEnabled();
}

}  // namespace frettle
