#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <time.h>

#include <SDL.h>
#include <CLI/CLI.hpp>

#include "runtime/a11y/AtkWindowLink.h"
#include "runtime/alert/NativeAlerts.h"
#include "runtime/alert/SdlMessageBoxAlert.h"
#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlHost.h"
#include "runtime/notifications/DesktopNotifications.h"
#include "runtime/notifications/LocalNotifications.h"
#include "runtime/notifications/ReminderProcess.h"
#include "runtime/opener/AddressOpener.h"
#include "runtime/opener/DesktopAddressOpener.h"
#include "runtime/platform/DesktopMotion.h"
#include "runtime/platform/HandOverSocket.h"
#include "runtime/sound/SoundManager.h"
#include "runtime/store/DataDirectory.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/Storage.h"
#include "runtime/store/StoreError.h"
#include "runtime/text/FontSetup.h"
#include "runtime/tween/MotionPreference.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/cli/Add.h"
#include "src/cli/Export.h"
#include "src/cli/Import.h"
#include "src/controller/HandOverReceiver.h"
#include "src/core/Assets.h"

namespace {

constexpr double STARTUP_SHOT_MS = 2000;

// SIGTERM and SIGINT end the window's loop in order: SDL turns them into a quit event once its
// video is up. Until then they are held back, so a stop during start-up is not an abrupt death
// that skips the store and the instance lock; held ones arrive as soon as SDL listens.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&_set);
        sigaddset(&_set, SIGTERM);
        sigaddset(&_set, SIGINT);
        _held = pthread_sigmask(SIG_BLOCK, &_set, nullptr) == 0;
    }
    ~StopSignals() { release(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    void release() {
        if (_held) pthread_sigmask(SIG_UNBLOCK, &_set, nullptr);
        _held = false;
    }

private:
    sigset_t _set;
    bool _held = false;
};

std::int64_t monotonicMicros(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// When main began, on the monotonic clock (comparable across processes).
std::int64_t g_mainMicros = 0;

// One line for people and the start-up benchmark alike; the benchmark times the rest from
// outside the process. `presented` is when the window got the frame, on the monotonic clock.
void reportFirstFrame(std::int64_t presented) {
    std::printf("first frame presented: %.1f ms after main; monotonic %lld us\n",
                (presented - g_mainMicros) / 1000.0, static_cast<long long>(presented));
    std::fflush(stdout);
}

// Reads the designer assets and sets up the fonts on a thread of their own while SDL opens the
// window, which takes as long again. Both are function-local statics: whoever asks for one
// meanwhile waits for this thread's, and a read that failed is made again by the next to ask,
// who gets its error.
class AssetPreload {
public:
    AssetPreload()
        : _thread([] {
              try {
                  frettle::assets();
                  rt::text::FontSetup::instance();
              } catch (...) {
                  // Reported where the start-up asks for the assets itself.
              }
          }) {}
    ~AssetPreload() { _thread.join(); }
    AssetPreload(const AssetPreload&) = delete;
    AssetPreload& operator=(const AssetPreload&) = delete;

private:
    std::thread _thread;
};

constexpr int WINDOW_ICON_SIZE = 128;

// The socket through which `frettle add` and `frettle import` reach this copy; only the holder
// of the folder's instance lock may replace a socket file left behind.
std::unique_ptr<rt::HandOverSocket> openHandOver(const std::string& dataDir, bool ownsFolder,
                                                 std::function<void()> wake) {
    if (!ownsFolder) return nullptr;
    try {
        return rt::HandOverSocket::open(dataDir, std::move(wake));
    } catch (const rt::HandOverError& e) {
        rt::log::warn("Frettle takes no worries from the command line: {}", e.what());
        return nullptr;
    }
}

// Virtual time between looks at the hand-over socket while headless, and how long a headless
// copy goes on for requests it took before the picture was done.
constexpr std::int64_t HEADLESS_PUMP_MS = 16;
constexpr double HEADLESS_ANSWER_MS = 30000;

int writeHeadlessShot(const rt::WindowSize& size, const std::string& path,
                      const std::string& dataDir, bool ownsFolder) {
    rt::HeadlessHost host(size.width, size.height);
    auto app = frettle::Main::create();
    host.stage().addChild(app);
    // A real copy on the folder, so a verb is handed to it as to the window. The socket's
    // thread only raises a flag; the receiver works on the host's clock.
    auto woken = std::make_shared<std::atomic<bool>>(false);
    auto receiver = std::make_shared<frettle::HandOverReceiver>(
        app->dispatcher(), openHandOver(dataDir, ownsFolder, [woken] { *woken = true; }));
    auto& timers = host.runtime().timers();
    rt::ScopedTimer pumping(timers, timers.setInterval(HEADLESS_PUMP_MS, [&receiver, woken] {
        if (woken->exchange(false)) receiver->pump();
    }));
    // Through the staged start-up until the splash has faded in.
    host.advance(STARTUP_SHOT_MS);
    const bool saved = host.saveScreenshot(path);
    receiver->pump();
    for (double waited = 0; receiver->waiting() > 0 && waited < HEADLESS_ANSWER_MS;
         waited += HEADLESS_PUMP_MS)
        host.advance(HEADLESS_PUMP_MS);
    pumping.cancel();
    receiver->release();
    app->removeFromParent();
    if (!saved) {
        std::fprintf(stderr, "Frettle could not write the screenshot to %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int runWindow(const rt::WindowSize& size, std::uint64_t frames, bool firstFrameOnly,
              StopSignals& stops, const std::string& dataDir, bool ownsFolder) {
    std::string why;
    // Window class (X11) and app id (Wayland) match the desktop entry, so the shell shows its
    // name and icon for the window; a value the user set wins.
    setenv("SDL_VIDEO_X11_WMCLASS", FRETTLE_APP_ID, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", FRETTLE_APP_ID, 0);
    rt::SdlHostOptions options;
    options.size = size;
    options.frameLimit = firstFrameOnly ? 1 : frames;
    // SDL's video starts once, in open(): trying it first for a display cost a second start.
    bool noDisplay = false;
    auto host = rt::SdlHost::open(options, &why, &noDisplay);
    stops.release();
    if (!host) {
        if (noDisplay)
            std::fprintf(stderr,
                         "Frettle needs a display to open its window (no display found: %s)\n",
                         why.c_str());
        else
            std::fprintf(stderr, "Frettle could not open its window: %s\n", why.c_str());
        return 1;
    }
    rt::SoundManager::current().openAudioDeviceWhenNeeded();
    // The desktop's notification service (and systemd user timers) instead of the recording
    // plug-in; choosing a reminder brings the window to the front.
    SDL_Window* window = host->window();
    rt::NativeAlerts::install(std::make_shared<rt::SdlMessageBoxAlert>(window));
    rt::AddressOpener::install(std::make_shared<rt::DesktopAddressOpener>());
    rt::LocalNotifications::install(
        rt::DesktopNotifications::forThisDesktop(rt::Storage::current().dataDirectory(), [window] {
            SDL_RestoreWindow(window);
            SDL_RaiseWindow(window);
        }));
    std::unique_ptr<rt::AtkWindowLink> screenReader;
    // The desktop's animation switch, where it has one, followed while the app runs; the
    // settings screen can override it.
    std::optional<rt::DesktopMotionWatch> desktopMotion;
    // What the launch picture does not need waits until it shows (and before the splash moves).
    host->afterFirstPresent([&host, &screenReader, &desktopMotion] {
        desktopMotion.emplace(
            [](std::optional<bool> reduced) { rt::MotionPreference::setDesktopReduced(reduced); });
        rt::MotionPreference::setDesktopReduced(desktopMotion->reduced());
        // Screen readers see the app only in sessions that have one (or ask for accessibility).
        screenReader = rt::AtkWindowLink::attachIfWanted(*host);
        if (auto icon = frettle::Main::windowIcon(WINDOW_ICON_SIZE)) host->setWindowIcon(*icon);
    });
    // A change made in the desktop's settings is found when the window comes back to the front.
    auto motionRecheck = host->addEventHandler([&desktopMotion](const SDL_Event& e) {
        if (desktopMotion && e.type == SDL_WINDOWEVENT &&
            e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            desktopMotion->recheck();
        return false;
    });
    {
        auto app = frettle::Main::create();
        host->stage().addChild(app);
        // Woken from the socket's thread by an SDL event, handled on this one.
        const Uint32 wakeType = SDL_RegisterEvents(1);
        std::unique_ptr<rt::HandOverSocket> socket;
        if (wakeType != static_cast<Uint32>(-1))
            socket = openHandOver(dataDir, ownsFolder, [wakeType] {
                SDL_Event e{};
                e.type = wakeType;
                SDL_PushEvent(&e);
            });
        auto receiver =
            std::make_shared<frettle::HandOverReceiver>(app->dispatcher(), std::move(socket));
        auto wakeHandler = host->addEventHandler([&receiver, wakeType](const SDL_Event& e) {
            if (e.type != wakeType) return false;
            receiver->pump();
            return true;
        });
        host->run();
        if (firstFrameOnly && host->stats().firstPresentMicros >= 0)
            reportFirstFrame(host->stats().firstPresentMicros);
        host->removeEventHandler(wakeHandler);
        receiver->release();
        app->removeFromParent();
    }
    host->removeEventHandler(motionRecheck);
    if (desktopMotion) desktopMotion->release();
    screenReader.reset();
    // While the runtime's timers and the sound manager are still there.
    rt::LocalNotifications::reset();
    rt::AddressOpener::reset();
    rt::NativeAlerts::reset();
    rt::MotionPreference::reset();
    // Before SDL goes, not during static teardown.
    rt::SoundManager::current().closeAudioDevice();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_mainMicros = monotonicMicros(CLOCK_MONOTONIC);
    StopSignals stops;
    // Run by the reminder's systemd timer while the app is closed.
    if (rt::ReminderProcess::invoked(argc, argv)) {
        stops.release();
        return rt::ReminderProcess::main(argc, argv);
    }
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
    bool firstFrameOnly = false;
    cli.add_flag("--exit-after-first-frame", firstFrameOnly,
                 "Quit once the window shows its first frame, printing how long that took");
    // Verbs take the folder options after their name too.
    cli.fallthrough();
    cli.require_subcommand(0, 1);
    std::string exportFormat = "json";
    std::optional<std::string> exportOutput;
    CLI::App* exportVerb =
        cli.add_subcommand("export", "Write out the active worries and the history");
    exportVerb->footer(
        "Both lists with their actions, counts, statuses and dates. Reads a snapshot of the "
        "store and changes nothing, also while the app runs.");
    exportVerb->add_option("-f,--format", exportFormat, "Output format")
        ->check(CLI::IsMember({"json", "csv", "markdown"}))
        ->capture_default_str();
    exportVerb
        ->add_option("-o,--output", exportOutput,
                     "Write to FILE (private to you, replaced whole) instead of standard "
                     "output; - is standard output")
        ->type_name("FILE");
    std::vector<std::string> addWords;
    CLI::App* addVerb = cli.add_subcommand("add", "Write a worry down to think about later");
    addVerb->footer(
        "The worry is trimmed and checked as on the add-worry screen. When the app runs on the "
        "same data folder it takes the worry at once; otherwise it is stored directly. Prints "
        "when it can wait until, once it is safely on disk.");
    addVerb->add_option("text", addWords, "The worry's words; - reads it from standard input")
        ->required()
        ->type_name("TEXT...");
    std::string importFile;
    CLI::App* importVerb =
        cli.add_subcommand("import", "Merge the worries of a JSON export into the lists");
    importVerb->footer(
        "Merges by worry id: new worries are added to the list the file has them in, a stored "
        "worry is replaced only by a copy that changed later (its latest date), identical ones "
        "are skipped. The whole file is checked first: any damage changes nothing. Goes "
        "through the app when it runs on the same data folder.");
    importVerb->add_option("file", importFile, "A file written by frettle export --format json")
        ->required()
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a parse "error" with exit code 0; a real one is a usage error.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // A verb's one line is all the user hears; the store's own warnings only with FRETTLE_LOG.
    if ((*addVerb || *importVerb) && !std::getenv("FRETTLE_LOG"))
        rt::log::logger().set_level(spdlog::level::off);
    if (*addVerb) {
        stops.release();
        return frettle::cli::runAdd(dataDir, addWords);
    }
    if (*importVerb) {
        stops.release();
        return frettle::cli::runImport(dataDir, importFile);
    }
    if (*exportVerb) {
        stops.release();
        return frettle::cli::runExport(dataDir, *frettle::cli::exportFormatNamed(exportFormat),
                                       exportOutput);
    }

    // Without its data (an installed copy whose share/frettle went) the app ends with one line
    // naming where it looked, before the data folder or a window is touched.
    std::string noAssets;
    if (!rt::SymbolLibrary::findRoot(&noAssets)) {
        std::fprintf(stderr, "Frettle cannot start: %s\n", noAssets.c_str());
        return 1;
    }

    AssetPreload preload;
    try {
        auto size = rt::WindowSize::parse(sizeText);
        if (!size) return 2;  // the validator has already said why
        rt::log::debug("Frettle: data folder {}", dataDir);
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
        // The stores outlive every component that writes to them, and wait for their writers
        // as they go: everything is on disk before the instance lock passes to the next copy.
        rt::Storage storage(dataDir);
        storage.makeCurrent();
        // A picture of the start-up as this data folder makes it.
        if (!shot.empty()) {
            stops.release();  // nothing to put in order: a stop may end it at once
            return writeHeadlessShot(*size, shot, dataDir, lock && lock->held());
        }
        return runWindow(*size, frames, firstFrameOnly, stops, dataDir, lock && lock->held());
    } catch (const rt::AssetError& e) {
        // One line however many problems; the debug log has them all.
        rt::log::debug("Frettle stopped: {}", e.what());
        const auto& problems = e.problems();
        std::string first = problems.empty() ? e.what() : problems.front().text();
        if (problems.size() > 1)
            first += " (and " + std::to_string(problems.size() - 1) + " more problems)";
        std::fprintf(stderr, "Frettle cannot start: its asset folder %s is damaged: %s\n",
                     rt::SymbolLibrary::defaultRoot().c_str(), first.c_str());
        return 1;
    } catch (const std::exception& e) {
        rt::log::error("Frettle stopped: {}", e.what());
        std::fprintf(stderr, "Frettle stopped: %s\n", e.what());
        return 1;
    }
}
