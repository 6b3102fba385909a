#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"

namespace frettle_bench {

// The whole app on the headless host over a private data folder of its own, as a user starts it.
// A benchmark stores what it needs and sets the clock, then calls start().
struct BenchApp {
    std::string folder;
    rt::HeadlessHost host;
    std::unique_ptr<rt::Storage> storage;
    std::shared_ptr<frettle::Main> main;

    BenchApp(int width, int height) : host(width, height) {
        char pattern[] = "/tmp/frettle-bench-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        frettle::AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(folder);
        storage->makeCurrent();
    }
    BenchApp(const BenchApp&) = delete;
    BenchApp& operator=(const BenchApp&) = delete;
    ~BenchApp() {
        if (main) main->removeFromParent();
        main.reset();
        frettle::Device::reset();
        frettle::AppComponent::clearRegistries();
        storage.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // Past the splash: 4.3 s is when the first screen after it has settled.
    void start() {
        main = frettle::Main::create();
        host.stage().addChild(main);
        host.advance(4300);
    }
    void send(const std::string& type, frettle::EventData data = {}) {
        frettle::AppEvent e(type, std::move(data));
        main->dispatcher()->dispatchEvent(e);
    }
    template <class View>
    View* currentViewAs() {
        auto* nav = frettle::AppComponent::controllerAs<frettle::NavigationController>(
            frettle::ControllerList::ROOT_NAV);
        return nav ? dynamic_cast<View*>(nav->currentView().get()) : nullptr;
    }
};

}  // namespace frettle_bench
