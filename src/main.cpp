#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <SDL.h>

#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlHost.h"
#include "runtime/notifications/DesktopNotifications.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/ReminderProcess.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/store/DataDirectory.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Storage.h"
#include "runtime/util/Log.h"
#include "src/Main.h"

namespace {

constexpr double STARTUP_SHOT_MS = 2000;

int writeHeadlessShot(const rt::WindowSize& size, const std::string& path) {
    rt::HeadlessHost host(size.width, size.height);
    auto app = frettle::Main::create();
    host.stage().addChild(app);
    // Through the staged start-up until the splash has faded in.
    host.advance(STARTUP_SHOT_MS);
    if (!host.saveScreenshot(path)) {
        std::fprintf(stderr, "Frettle could not write the screenshot to %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int runWindow(const rt::WindowSize& size, std::uint64_t frames) {
    std::string why;
    if (!rt::SdlHost::displayAvailable(&why)) {
        std::fprintf(stderr, "Frettle needs a display to open its window (no display found: %s)\n",
                     why.c_str());
        return 1;
    }
    rt::SdlHostOptions options;
    options.size = size;
    options.frameLimit = frames;
    auto host = rt::SdlHost::open(options, &why);
    if (!host) {
        std::fprintf(stderr, "Frettle could not open its window: %s\n", why.c_str());
        return 1;
    }
    rt::SoundManager::current().openAudioDevice();
    // The desktop's notification service (and systemd user timers) instead of the recording
    // plug-in; choosing a reminder brings the window to the front.
    SDL_Window* window = host->window();
    rt::LocalNotifications::install(rt::DesktopNotifications::forThisDesktop(
        rt::Storage::current().dataDirectory(), [window] {
            SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
        }));
    {
        auto app = frettle::Main::create();
        host->stage().addChild(app);
        host->run();
        app->removeFromParent();
    }
    // While the runtime's timers and the sound manager are still there.
    rt::LocalNotifications::reset();
    // Before SDL goes, not during static teardown.
    rt::SoundManager::current().closeAudioDevice();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Run by the reminder's systemd timer while the app is closed.
    if (rt::ReminderProcess::invoked(argc, argv)) return rt::ReminderProcess::main(argc, argv);
    CLI::App cli{"Frettle: write worries down now, think about them at your Frettle time.",
                 "frettle"};
    std::string sizeText = "375x667";
    cli.add_option("--size", sizeText, "Window size in logical pixels, WIDTHxHEIGHT")
        ->check(CLI::Validator(
            [](std::string& text) {
                std::string error;
                return rt::WindowSize::parse(text, &error) ? std::string() : error;
            },
            "WxH"))
        ->capture_default_str();
    std::string dataDir = rt::DataDirectory::defaultPath();
    cli.add_option("--data-dir", dataDir, "Folder for Frettle's data")->capture_default_str();
    std::string shot;
    cli.add_option("--headless-shot", shot,
                   "Render the first frame without a window into this PNG file, then exit");
    std::uint64_t frames = 0;
    cli.add_option("--frames", frames, "Quit after this many frames (for smoke checks)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return text.size() <= 12 &&
                               text.find_first_not_of("0123456789") == std::string::npos &&
                               text.find_first_not_of('0') != std::string::npos
                           ? std::string()
                           : "expected a whole number of frames, at least 1, got '" + text + "'";
            },
            "N"));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a parse "error" with exit code 0; a real one is a usage error.
        return cli.exit(e) == 0 ? 0 : 2;
    }

    try {
        auto size = rt::WindowSize::parse(sizeText);
        if (!size) return 2;  // the validator has already said why
        rt::log::debug("Frettle: data folder {}", dataDir);
        if (!shot.empty()) return writeHeadlessShot(*size, shot);
        // One running copy per data folder, so two never overwrite each other's lists.
        std::optional<rt::InstanceLock> lock;
        try {
            lock.emplace(rt::InstanceLock::acquire(dataDir));
        } catch (const rt::AlreadyRunningError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        } catch (const rt::StoreError& e) {
            rt::log::warn("Frettle runs without its instance lock: {}", e.what());
        }
        // The stores outlive every component that writes to them.
        rt::Storage storage(dataDir);
        storage.makeCurrent();
        return runWindow(*size, frames);
    } catch (const std::exception& e) {
        rt::log::error("Frettle stopped: {}", e.what());
        std::fprintf(stderr, "Frettle stopped: %s\n", e.what());
        return 1;
    }
}
