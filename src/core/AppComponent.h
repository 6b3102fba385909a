#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "runtime/event/EventDispatcher.h"
#include "src/core/IAppComponent.h"

namespace frettle {

using Dispatcher = rt::EventDispatcher;
using DispatcherPtr = std::shared_ptr<rt::EventDispatcher>;

// Base of every component: holds the shared dispatcher, files itself in one of three
// process-wide registries, and asks for or reports the interface lock.
// The unqualified name of a type ("HomeView"), for log lines.
std::string shortTypeName(const std::type_info& type);

class AppComponent : public virtual IAppComponent {
public:
    using Registry = std::map<std::string, IAppComponent*>;

    explicit AppComponent(DispatcherPtr dispatcher);
    ~AppComponent() override;
    AppComponent(const AppComponent&) = delete;
    AppComponent& operator=(const AppComponent&) = delete;

    std::optional<std::string> name() const override { return _name; }
    // Unregisters (when registered), then drops the dispatcher. Subclasses free their own
    // listeners, timers, tweens and items first and then call this.
    void release() override;
    // "[ ClassName name ]".
    std::string toString() const override;
    // The unqualified class name of the object, for log lines; never compared to tell
    // classes apart.
    std::string className() const;

    static Registry& models();
    static Registry& views();
    static Registry& controllers();
    // Empties the three registries (a fresh start, and between tests).
    static void clearRegistries();

    void registerModel(const std::string& name) { registerIn(models(), name); }
    void registerView(const std::string& name) { registerIn(views(), name); }
    void registerController(const std::string& name) { registerIn(controllers(), name); }
    void unregisterModel(const std::string& name) { unregisterFrom(models(), name); }
    void unregisterView(const std::string& name) { unregisterFrom(views(), name); }
    void unregisterController(const std::string& name) { unregisterFrom(controllers(), name); }

    static IAppComponent* getModel(const std::string& name) { return lookup(models(), name); }
    static IAppComponent* getView(const std::string& name) { return lookup(views(), name); }
    static IAppComponent* getController(const std::string& name) {
        return lookup(controllers(), name);
    }
    template <class T>
    static T* modelAs(const std::string& name) {
        return dynamic_cast<T*>(getModel(name));
    }
    template <class T>
    static T* viewAs(const std::string& name) {
        return dynamic_cast<T*>(getView(name));
    }
    template <class T>
    static T* controllerAs(const std::string& name) {
        return dynamic_cast<T*>(getController(name));
    }

    // The shared dispatcher; null after release.
    const DispatcherPtr& dispatcher() const { return _dispatcher; }
    bool released() const { return _released; }

protected:
    // Requests (false) or lifts (true) this component's interface lock.
    void setUIEnabled(bool enabled);
    // Whether the interface is enabled app-wide.
    bool uiEnabled() const;

private:
    void registerIn(Registry& registry, const std::string& name);
    void unregisterFrom(Registry& registry, const std::string& name);
    static IAppComponent* lookup(const Registry& registry, const std::string& name);

    DispatcherPtr _dispatcher;
    std::optional<std::string> _name;
    Registry* _collection = nullptr;
    bool _released = false;
};

}  // namespace frettle
