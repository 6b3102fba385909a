#include "runtime/host/SdlHost.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL.h>

#include "runtime/host/SdlInput.h"
#include "runtime/host/X11WindowWatch.h"
#include "runtime/textinput/SdlTextPlatform.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL opens D-Bus with its X11 driver and on purpose never calls dbus_shutdown() (a library
// must not decide that for the program), so libdbus's global buffers outlive every host. Only
// allocations made inside libdbus are excused. The leak checker reads this at exit; it is the
// program's single list, so further entries belong here too. The AT-SPI bridge (2.46) drops
// the value text it asks a slider for with its CurrentValue; only that text is excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:atkValueGetValueAndText\n";
}
#endif

namespace rt {

namespace {

std::int64_t threadCpuMicros() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

std::int64_t wallMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL's own message alone ("No available video device") does not tell a user what to fix.
std::string noDisplayReason() {
    std::string why;
#if defined(__linux__) && !defined(__ANDROID__)
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) {
        why = "DISPLAY and WAYLAND_DISPLAY are not set; ";
    } else {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            if (envSet(name))
                why += std::string(name) + "=" + std::getenv(name) + " did not answer; ";
    }
#endif
    const char* sdl = SDL_GetError();
    why += "SDL: ";
    why += (sdl && *sdl) ? sdl : "video initialisation failed";
    return why;
}

// Drivers that draw nowhere a person can see. SDL falls back to "offscreen" when nothing else
// works, which would leave the app running in an invisible window; they are used only when
// asked for by name (SDL_VIDEODRIVER, or the hint in tests).
bool isVirtualDriver(const char* name) {
    return name && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                    std::strcmp(name, "evdev") == 0);
}

// Chooses SDL's candidate drivers for the next video initialisation, unless the user already
// did. Wayland without WAYLAND_DISPLAY is left out: libwayland would print its own complaint.
class DriverChoice {
public:
    DriverChoice() {
        const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (requested && *requested) return;
        std::string list;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
            const char* name = SDL_GetVideoDriver(i);
            if (!name || isVirtualDriver(name)) continue;
            if (std::strcmp(name, "wayland") == 0 && !envSet("WAYLAND_DISPLAY")) continue;
            if (std::strcmp(name, "x11") == 0 && !envSet("DISPLAY")) continue;
            if (!list.empty()) list += ',';
            list += name;
        }
        _set = true;
        _empty = list.empty();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
    }
    ~DriverChoice() {
        if (_set) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    DriverChoice(const DriverChoice&) = delete;
    DriverChoice& operator=(const DriverChoice&) = delete;

    // SDL_InitSubSystem(SDL_INIT_VIDEO), failing when no real driver is there to try.
    bool initVideo() const {
        if (_empty) {
            SDL_SetError("no video driver for a visible window");
            return false;
        }
        return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }

private:
    bool _set = false;
    bool _empty = false;
};

void applyHints(const std::string& appName) {
    SDL_SetHint(SDL_HINT_APP_NAME, appName.c_str());
    // A calm app must neither keep the screen awake nor switch off the desktop's compositor.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The mouse stays a mouse; fingers come as finger events (their mouse copies are dropped).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Compositions longer than SDL's fixed event buffer arrive whole instead of cut short.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
}

// SDL keeps some state (its D-Bus connection, hints) until SDL_Quit; when video was the last
// subsystem in use, that goes too.
void releaseVideo() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// The event type of SdlHost::wake(), registered with the video.
std::atomic<Uint32> g_sdlHostWakeEvent{0};

std::int64_t frameIntervalMicros(double fps) {
    if (!(fps > 0) || !std::isfinite(fps)) fps = 60.0;
    return std::max<std::int64_t>(1000, static_cast<std::int64_t>(std::llround(1e6 / fps)));
}

}  // namespace

std::optional<WindowSize> WindowSize::parse(std::string_view text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<WindowSize> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto sep = text.find_first_of("xX");
    if (sep == std::string_view::npos)
        return fail("expected WIDTHxHEIGHT in logical pixels, e.g. 375x667, got '" +
                    std::string(text) + "'");
    auto side = [](std::string_view part, int& out) {
        if (part.empty() || part.size() > 6) return false;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
        return ec == std::errc() && end == part.data() + part.size();
    };
    WindowSize size;
    if (!side(text.substr(0, sep), size.width) || !side(text.substr(sep + 1), size.height))
        return fail("expected WIDTHxHEIGHT in whole logical pixels, e.g. 375x667, got '" +
                    std::string(text) + "'");
    if (!size.valid())
        return fail("each side must be " + std::to_string(MIN_SIDE) + " to " +
                    std::to_string(MAX_SIDE) + " pixels, got '" + std::string(text) + "'");
    return size;
}

bool SdlHost::displayAvailable(std::string* whyNot) {
    DriverChoice drivers;
    if (!drivers.initVideo()) {
        std::string why = noDisplayReason();
        log::debug("SdlHost: no display: {}", why);
        if (whyNot) *whyNot = why;
        return false;
    }
    // Only the subsystem: SDL_Quit would also clear hints that others have set meanwhile.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

SdlHost::SdlHost(const SdlHostOptions& options)
    : _options(options),
      _runtime(std::make_unique<Runtime>(
          options.makeClock ? options.makeClock() : std::make_unique<SystemClock>(),
          options.size.width, options.size.height)) {
    _runtime->makeCurrent();
    _input = std::make_unique<SdlInput>(_runtime->stage(), _runtime->timers());
    _input->setTextInput(&_runtime->textInput());
    _renderer.setOverlay(&_runtime->textInput());
}

std::unique_ptr<SdlHost> SdlHost::open(const SdlHostOptions& options, std::string* whyNot,
                                       bool* noDisplay) {
    if (noDisplay) *noDisplay = false;
    auto fail = [&](const std::string& why) -> std::unique_ptr<SdlHost> {
        log::debug("SdlHost: cannot open the window: {}", why);
        if (whyNot) *whyNot = why;
        return nullptr;
    };
    if (!options.size.valid())
        return fail("window size " + std::to_string(options.size.width) + "x" +
                    std::to_string(options.size.height) + " is out of range");

    applyHints(options.title);
    X11WindowWatch::takeErrors();
    {
        DriverChoice drivers;
        if (!drivers.initVideo()) {
            if (noDisplay) *noDisplay = true;
            return fail(noDisplayReason());
        }
    }
    if (g_sdlHostWakeEvent == 0) g_sdlHostWakeEvent = SDL_RegisterEvents(1);
    // From here the host owns the video subsystem and gives it back when it goes.
    std::unique_ptr<SdlHost> host(new SdlHost(options));
    host->_videoInit = true;

    // X11 has a shared-memory framebuffer of its own; SDL would otherwise emulate it with a
    // texture through (often software) OpenGL, which costs many times more per present. Other
    // drivers (Wayland, KMSDRM, Android) have no such framebuffer and need the texture path.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // Hidden until the first frame is in the surface, so the window never shows garbage.
    host->_window = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.size.width,
        options.size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!host->_window)
        return fail(std::string("SDL could not create the window: ") + SDL_GetError());
    SDL_SetWindowMinimumSize(host->_window, WindowSize::MIN_SIDE, WindowSize::MIN_SIDE);
    host->_windowWatch = X11WindowWatch::watch(host->_window);
    // SDL starts desktop text input (and the IME) with the video; keys go raw until a text
    // field asks for text, and a phone shows no keyboard before then.
    SDL_StopTextInput();
    host->_textPlatform =
        std::make_unique<SdlTextPlatform>(host->_window, host->_runtime->textInput());
    host->_runtime->textInput().setPlatform(host->_textPlatform.get());
    if (!host->refreshSurface())
        return fail(std::string("SDL gave the window no drawing surface: ") + SDL_GetError());
    log::debug("SdlHost: {} window {}x{} at scale {} ({} driver, surface format {})", options.title,
               host->stage().stageWidth(), host->stage().stageHeight(),
               host->stage().contentScale(), driver ? driver : "?",
               SDL_GetPixelFormatName(host->_surface->format->format));
    return host;
}

SdlHost::~SdlHost() {
    if (_stats.presents > 0) {
        double n = static_cast<double>(_stats.presents);
        log::debug(
            "SdlHost: {} frames, {} presents of {:.0f} px on average; present {:.3f} ms wall / "
            "{:.3f} ms CPU on average, {:.3f} ms at most; {} sleeps",
            _stats.frames, _stats.presents, static_cast<double>(_stats.pixelsPresented) / n,
            static_cast<double>(_stats.presentWallMicros) / n / 1000.0,
            static_cast<double>(_stats.presentCpuMicros) / n / 1000.0,
            static_cast<double>(_stats.maxPresentWallMicros) / 1000.0, _stats.sleeps);
    }
    _handlers.clear();
    // Native fields fall back to the in-memory platform before SDL's goes.
    _runtime->textInput().setPlatform(nullptr);
    _textPlatform.reset();
    // Input first: it holds the stage and a timer of the runtime's.
    _input.reset();
    _runtime.reset();
    _target.reset();
    for (auto*& cursor : _cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (_window) SDL_DestroyWindow(_window);
    if (_videoInit) releaseVideo();
    _windowWatch.reset();
}

bool SdlHost::refreshSurface() {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    _surface = SDL_GetWindowSurface(_window);
    if (!_surface || w <= 0 || h <= 0) {
        log::warn("SdlHost: no window surface for a {}x{} window: {}", w, h, SDL_GetError());
        _surface = nullptr;
        return false;
    }
    // The surface is in device pixels; on HiDPI screens it is larger than the window.
    int pw = _surface->w, ph = _surface->h;
    double scale = static_cast<double>(pw) / w;
    if (!_target || _target->width() != pw || _target->height() != ph)
        _target = BitmapData::create(pw, ph, 0xFF000000u | stage().backgroundColor());
    _input->setWindowSize(w, h);
    stage().resize(w, h, scale);
    stage().invalidateAll();
    return true;
}

std::uint64_t SdlHost::addEventHandler(EventHandler handler) {
    std::uint64_t id = ++_nextHandlerId;
    _handlers.push_back({id, std::make_shared<EventHandler>(std::move(handler))});
    return id;
}

void SdlHost::setWindowIcon(const BitmapData& icon) {
    int w = icon.width(), h = icon.height();
    if (!_window || w <= 0 || h <= 0) return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = icon.getPixel32(x, y);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        log::debug("SdlHost: no window icon: {}", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(_window, surface);
    SDL_FreeSurface(surface);
}

void SdlHost::afterFirstPresent(std::function<void()> work) {
    if (work) _afterFirstPresent.push_back(std::move(work));
}

void SdlHost::runAfterFirstPresent() {
    if (_stats.firstPresentMicros < 0 || _afterFirstPresent.empty()) return;
    // Work may ask for more work of its own; that runs on the next pass.
    auto due = std::move(_afterFirstPresent);
    _afterFirstPresent.clear();
    for (auto& work : due) work();
}

void SdlHost::removeEventHandler(std::uint64_t id) {
    std::erase_if(_handlers, [id](const Handler& h) { return h.id == id; });
}

void SdlHost::wake() {
    Uint32 type = g_sdlHostWakeEvent;
    if (type == 0 || type == static_cast<Uint32>(-1)) return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

void SdlHost::dispatch(const SDL_Event& event) {
    if (event.type == g_sdlHostWakeEvent) return;
    if (_windowWatch) _windowWatch->handle(event);
    // A handler may add or remove handlers; one removed meanwhile is not called.
    std::vector<std::uint64_t> ids;
    ids.reserve(_handlers.size());
    for (const auto& h : _handlers) ids.push_back(h.id);
    for (auto id : ids) {
        auto it = std::find_if(_handlers.begin(), _handlers.end(),
                               [id](const Handler& h) { return h.id == id; });
        if (it == _handlers.end()) continue;
        auto fn = it->fn;  // survives its own removal
        if ((*fn)(event)) return;
    }
    if (event.type == SDL_WINDOWEVENT && event.window.windowID == SDL_GetWindowID(_window)) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                refreshSurface();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                _presentAll = true;
                break;
            default:
                break;
        }
    }
    if (_input->handle(event) == SdlInput::Action::Quit) quit();
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            updateCursor();
            break;
        default:
            break;
    }
}

// A hand over what can be tapped, a text cursor over a text field, the arrow elsewhere.
void SdlHost::updateCursor() {
    Cursor wanted = _runtime->pointerCursor();
    if (wanted == _cursor) return;
    _cursor = wanted;
    auto& cursor = _cursors[static_cast<int>(wanted)];
    if (!cursor) {
        cursor = SDL_CreateSystemCursor(wanted == Cursor::Hand   ? SDL_SYSTEM_CURSOR_HAND
                                        : wanted == Cursor::Text ? SDL_SYSTEM_CURSOR_IBEAM
                                                                 : SDL_SYSTEM_CURSOR_ARROW);
        if (!cursor) {
            log::debug("SdlHost: no system cursor: {}", SDL_GetError());
            return;
        }
    }
    SDL_SetCursor(cursor);
}

void SdlHost::run() {
    _quitRequested = false;
    Clock& clock = _runtime->clock();
    while (!_quitRequested) {
        SDL_Event event;
        while (!_quitRequested && SDL_PollEvent(&event)) dispatch(event);
        if (_windowWatch && _windowWatch->lost()) {
            // As if closed: the app ends in order, since nothing it draws can be seen.
            log::debug("SdlHost: the window was destroyed from outside; quitting");
            quit();
        }
        if (_quitRequested) break;
        runAfterFirstPresent();
        if (_textPlatform) _textPlatform->poll();
        if (_loopSource) _loopSource->dispatch();
        if (_quitRequested) break;

        std::int64_t now = clock.monotonicMicros();
        _runtime->timers().runDue(now);
        if (_quitRequested) break;

        bool frameWanted =
            _options.frameLimit > 0 || _runtime->wantsFrames() || stage().needsRender();
        if (frameWanted && now >= _nextFrameMicros) {
            _runtime->runFrame();
            ++_stats.frames;
            renderFrame();
            // Keep the frame grid, but after a pause or a slow frame start again from now.
            std::int64_t interval = frameIntervalMicros(stage().frameRate());
            _nextFrameMicros += interval;
            if (_nextFrameMicros <= now) _nextFrameMicros = now + interval;
            runAfterFirstPresent();
            if (_options.frameLimit > 0 && _stats.frames >= _options.frameLimit) quit();
            continue;  // input and timers that came during the frame go before any sleep
        }
        wait(now, frameWanted);
    }
}

void SdlHost::frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) dispatch(event);
    runAfterFirstPresent();
    if (_textPlatform) _textPlatform->poll();
    if (_loopSource) _loopSource->dispatch();
    _runtime->timers().runDue(_runtime->clock().monotonicMicros());
    _runtime->runFrame();
    ++_stats.frames;
    renderFrame();
    runAfterFirstPresent();
}

void SdlHost::wait(std::int64_t nowMicros, bool frameWanted) {
    if (_presentAll && _shown) present({});
    std::int64_t deadline = frameWanted ? _nextFrameMicros : -1;
    std::int64_t timer = _runtime->timers().nextDueMicros();
    if (timer >= 0 && (deadline < 0 || timer < deadline)) deadline = timer;
    if (_loopSource) {
        std::int64_t limit = _loopSource->prepareSleep();
        if (limit >= 0 && (deadline < 0 || nowMicros + limit < deadline))
            deadline = nowMicros + limit;
    }
    ++_stats.sleeps;
    SDL_Event event;
    int got;
    if (deadline < 0) {
        got = SDL_WaitEvent(&event);
    } else {
        // Rounded up: waking a little early would only spin until the deadline.
        std::int64_t ms = (deadline - nowMicros + 999) / 1000;
        got = SDL_WaitEventTimeout(&event,
                                   static_cast<int>(std::clamp<std::int64_t>(ms, 0, INT_MAX)));
    }
    if (got) dispatch(event);
}

void SdlHost::renderFrame() {
    if (!_surface && !refreshSurface()) return;
    present(_renderer.render(stage(), *_target));
}

bool SdlHost::copyToSurface(const Rect& r) {
    int x = static_cast<int>(r.x), y = static_cast<int>(r.y);
    int w = static_cast<int>(r.width), h = static_cast<int>(r.height);
    if (SDL_MUSTLOCK(_surface) && SDL_LockSurface(_surface) != 0) return false;
    const std::uint8_t* src = _target->data() + static_cast<std::ptrdiff_t>(y) * _target->stride() +
                              static_cast<std::ptrdiff_t>(x) * 4;
    auto* dst = static_cast<std::uint8_t*>(_surface->pixels) +
                static_cast<std::ptrdiff_t>(y) * _surface->pitch +
                static_cast<std::ptrdiff_t>(x) * _surface->format->BytesPerPixel;
    bool ok = true;
    Uint32 format = _surface->format->format;
    // Cairo's ARGB32 is a native-endian 0xAARRGGBB word, which is SDL's ARGB8888 (and XRGB's
    // RGB888 with the alpha byte ignored): rows copy as they are.
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
        for (int row = 0; row < h; ++row)
            std::memcpy(dst + static_cast<std::ptrdiff_t>(row) * _surface->pitch,
                        src + static_cast<std::ptrdiff_t>(row) * _target->stride(), rowBytes);
    } else {
        ok = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, src, _target->stride(), format, dst,
                               _surface->pitch) == 0;
    }
    if (SDL_MUSTLOCK(_surface)) SDL_UnlockSurface(_surface);
    return ok;
}

void SdlHost::present(const Rect& deviceRect) {
    if (!_surface) return;
    std::int64_t wall0 = wallMicros(), cpu0 = threadCpuMicros();
    Rect surfaceRect{0, 0, static_cast<double>(std::min(_target->width(), _surface->w)),
                     static_cast<double>(std::min(_target->height(), _surface->h))};
    Rect copied;
    if (!deviceRect.isEmpty() && deviceRect.isFinite())
        copied = deviceRect.roundedOut().intersected(surfaceRect);
    if (!copied.isEmpty() && !copyToSurface(copied)) {
        log::warn("SdlHost: cannot copy the frame to the window: {}", SDL_GetError());
        copied = {};
    }
    if (!_shown && !copied.isEmpty()) {
        // The first frame is in the surface: now the window may appear.
        SDL_ShowWindow(_window);
        _shown = true;
        _presentAll = true;
    }
    Rect updated;
    if (_input->minimized()) {
        // The surface is current; the window gets all of it once it can be seen again.
        if (!copied.isEmpty()) _presentAll = true;
    } else if (_presentAll) {
        if (SDL_UpdateWindowSurface(_window) != 0)
            log::warn("SdlHost: window update failed: {}", SDL_GetError());
        _presentAll = false;
        updated = surfaceRect;
    } else if (!copied.isEmpty()) {
        SDL_Rect rect{static_cast<int>(copied.x), static_cast<int>(copied.y),
                      static_cast<int>(copied.width), static_cast<int>(copied.height)};
        if (SDL_UpdateWindowSurfaceRects(_window, &rect, 1) != 0)
            log::warn("SdlHost: window update failed: {}", SDL_GetError());
        updated = copied;
    }
    if (copied.isEmpty() && updated.isEmpty()) return;
    std::int64_t wall = wallMicros() - wall0;
    _stats.presents += 1;
    _stats.pixelsPresented += static_cast<std::uint64_t>(updated.width * updated.height);
    _stats.presentWallMicros += wall;
    _stats.presentCpuMicros += threadCpuMicros() - cpu0;
    _stats.maxPresentWallMicros = std::max(_stats.maxPresentWallMicros, wall);
    if (_stats.firstPresentMicros < 0) _stats.firstPresentMicros = wall0 + wall;
    if (!copied.isEmpty()) _stats.lastPresent = copied;
}

}  // namespace rt
