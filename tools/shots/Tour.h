#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/view/IAppView.h"

namespace rt {
class DisplayObject;
}

namespace frettle::shots {

// The real app on the headless host with its own data folder and a fixed local time, driven
// the way a person would drive it: taps, drags and typing on what the screen shows.
class TourApp {
public:
    TourApp(int width, int height, double contentScale, const std::string& dataDirectory);
    ~TourApp();
    TourApp(const TourApp&) = delete;
    TourApp& operator=(const TourApp&) = delete;

    rt::HeadlessHost& host() { return _host; }
    Main& main() { return *_main; }

    // The screen the navigation shows, by class name; "none" before there is one.
    std::string currentScreen() const;
    // The current screen as T, or nullptr.
    template <class T>
    T* screen() const {
        return dynamic_cast<T*>(currentView().get());
    }

    // An application request, as the buttons and gestures of a screen send them.
    void send(const std::string& type);
    void tapOn(const rt::DisplayObject& item);
    // A finger pressed on `item`, moved by (dx, dy) in `steps` moves a frame apart, resting a
    // few frames before it lifts (no fling).
    void dragOn(const rt::DisplayObject& item, double dx, double dy, int steps = 12);
    void wait(double ms) { _host.advance(ms); }
    // Advances the clock to the next hour:minute of the local day (false when it has passed).
    bool waitUntilLocal(int hour, int minute, std::string& why);
    // Advances until the named screen shows (false after `limitMs` without it).
    bool waitForScreen(const std::string& name, double limitMs = 5000);
    // Back to the size the tour was started at, after the pictures of a resized window.
    void restoreSize();

private:
    std::shared_ptr<IAppView> currentView() const;
    rt::HeadlessHost _host;
    std::unique_ptr<rt::Storage> _storage;
    std::shared_ptr<Main> _main;
    int _width;
    int _height;
};

// One picture of the tour: `name` (the file is NN-name.png) after `act` has brought the app to
// it. `act` reports what went wrong in `why` and returns false; the tour stops there.
struct TourStep {
    std::string name;
    std::function<bool(TourApp&, std::string& why)> act;
};

const std::vector<TourStep>& tourSteps();

}  // namespace frettle::shots
