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
#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/model/WorryList.h"
#include "src/model/WorryStatus.h"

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
    // A tap and a drag on the middle of `item`, as a finger gives them; the drag runs its moves
    // a frame apart and rests before it lifts, so nothing is thrown.
    void tapOn(const rt::DisplayObject& item) {
        rt::Point p = centreOf(item);
        host.tap(p.x, p.y);
    }
    void dragOn(const rt::DisplayObject& item, double dx, double dy, int steps = 12) {
        rt::Point p = centreOf(item);
        host.press(p.x, p.y);
        for (int i = 1; i <= steps; ++i) {
            host.advance(1000.0 / 60);
            host.move(p.x + dx * i / steps, p.y + dy * i / steps);
        }
        for (int i = 0; i < 6; ++i) host.advance(1000.0 / 60);
        host.release(p.x + dx, p.y + dy);
    }
    static rt::Point centreOf(const rt::DisplayObject& item) {
        rt::Rect b = item.getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    // A stored list of `count` worries of about 100 characters each, every one with `status`
    // and `actions` actions, in the form the store keeps.
    static std::string storedWorriesJson(int count, const std::string& status, int actions = 0) {
        frettle::WorryList list(std::make_shared<rt::EventDispatcher>());
        std::string words = "what if the meeting goes wrong and everyone notices ";
        for (int i = 0; i < count; ++i) {
            auto worry = frettle::Worry::create();
            worry->setText(std::to_string(i) + " " + words + words);
            worry->setWorryCount(i % 7);
            worry->setStatus(status);
            worry->timeStampCreation();
            if (status != frettle::WorryStatus::UNRESOLVED) worry->timeStampStatusChange();
            for (int a = 0; a < actions; ++a) {
                frettle::WorryAction action;
                action.setText("Step " + std::to_string(a) + " I could take about it");
                action.timeStamp();
                worry->addAction(action);
            }
            list.add(worry);
        }
        return list.toJSON();
    }
    template <class View>
    View* currentViewAs() {
        auto* nav = frettle::AppComponent::controllerAs<frettle::NavigationController>(
            frettle::ControllerList::ROOT_NAV);
        return nav ? dynamic_cast<View*>(nav->currentView().get()) : nullptr;
    }
};

}  // namespace frettle_bench
