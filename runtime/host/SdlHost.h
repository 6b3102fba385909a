#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Runtime.h"
#include "runtime/display/BitmapData.h"
#include "runtime/geom/Geometry.h"
#include "runtime/render/Renderer.h"

typedef struct SDL_Window SDL_Window;
typedef union SDL_Event SDL_Event;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Cursor SDL_Cursor;

namespace rt {

class SdlInput;
class SdlTextPlatform;
class X11WindowWatch;

// A window size in logical pixels, as given on the command line ("375x667").
struct WindowSize {
    int width = 375;
    int height = 667;
    bool operator==(const WindowSize&) const = default;

    static constexpr int MIN_SIDE = 120;
    static constexpr int MAX_SIDE = 8192;
    // Parses "WxH" (decimal, each side MIN_SIDE..MAX_SIDE); nullopt with a message otherwise.
    static std::optional<WindowSize> parse(std::string_view text, std::string* error = nullptr);
    bool valid() const {
        return width >= MIN_SIDE && width <= MAX_SIDE && height >= MIN_SIDE && height <= MAX_SIDE;
    }
};

// Another event loop sharing the window's thread (GLib's, for the screen reader bridge). The
// host lets it run what is ready on every pass of its loop and asks, before it sleeps, how long
// it may; a source with work for a sleeping host wakes it with SdlHost::wake().
class IHostLoopSource {
public:
    virtual ~IHostLoopSource() = default;
    virtual void dispatch() = 0;
    // Microseconds the host may sleep at most; -1 for as long as it likes.
    virtual std::int64_t prepareSleep() = 0;
};

struct SdlHostOptions {
    WindowSize size;
    std::string title = "Frettle";
    // Quit after this many frames (0: run until closed). Frames then run even while idle, so a
    // smoke run has a known length.
    std::uint64_t frameLimit = 0;
    // Where the host's time comes from; empty: the machine's clocks. A benchmark that steps a
    // virtual clock through frame() gives its own.
    std::function<std::unique_ptr<Clock>()> makeClock;
};

// The window host: one resizable phone-shaped window whose stage is the window's size in logical
// pixels, rendered at the display's pixel density. Frames run at the stage frame rate while the
// runtime wants them; otherwise the loop sleeps until input arrives or a timer is due.
class SdlHost {
public:
    // Whether SDL can open its video subsystem here; `whyNot` says what is missing.
    static bool displayAvailable(std::string* whyNot = nullptr);
    // nullptr (with the reason in `whyNot` and the debug log) when no window can be opened;
    // `noDisplay` says whether that was for want of a display. Video starts once, here.
    static std::unique_ptr<SdlHost> open(const SdlHostOptions& options,
                                         std::string* whyNot = nullptr, bool* noDisplay = nullptr);
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    Runtime& runtime() { return *_runtime; }
    Stage& stage() { return _runtime->stage(); }
    SDL_Window* window() const { return _window; }
    // The picture the desktop shows for the window (task bar, title bar, switcher).
    void setWindowIcon(const BitmapData& icon);

    // Runs until the window closes (or another client destroys it), the back key leaves the app,
    // quit() or the frame limit.
    void run();
    // One pass of run() that does not wait: the events that came, the timers due by the
    // clock, and a frame, drawn and presented, whether or not its time has come (a benchmark
    // driving a virtual clock steps the window with it).
    void frame();
    // Ends run() after the current event, timer or frame. Callable from any of them.
    void quit() { _quitRequested = true; }
    bool quitRequested() const { return _quitRequested; }

    // Sees every SDL event before the host (text input, for one); returning true consumes it.
    using EventHandler = std::function<bool(const SDL_Event&)>;
    // Not owned; nullptr removes it. Set and cleared on the window's thread, outside run() or
    // from work that run() calls between its passes (afterFirstPresent's).
    void setLoopSource(IHostLoopSource* source) { _loopSource = source; }
    // Ends the host's sleep; callable from any thread.
    static void wake();
    std::uint64_t addEventHandler(EventHandler handler);
    // Runs `work` once, as soon as the window has shown its first frame (on the next pass of
    // run() if it already has): start-up work that the first frame does not need waits for it.
    void afterFirstPresent(std::function<void()> work);
    void removeEventHandler(std::uint64_t id);

    struct Stats {
        std::uint64_t frames = 0;
        std::uint64_t presents = 0;  // frames (or exposes) that changed what the window shows
        std::uint64_t pixelsPresented = 0;
        std::int64_t presentWallMicros = 0;  // copying to the surface and updating the window
        std::int64_t presentCpuMicros = 0;   // CPU time of this thread for the same
        std::int64_t maxPresentWallMicros = 0;
        std::uint64_t sleeps = 0;  // waits for input or the next deadline
        Rect lastPresent;          // the last damaged region copied, device pixels
        // When the first frame was handed to the window system, on the monotonic clock that
        // every process shares (steady_clock); -1 before it.
        std::int64_t firstPresentMicros = -1;
    };
    const Stats& stats() const { return _stats; }
    const BitmapData& target() const { return *_target; }

private:
    explicit SdlHost(const SdlHostOptions& options);
    bool refreshSurface();
    void dispatch(const SDL_Event& event);
    void renderFrame();
    void runAfterFirstPresent();
    void present(const Rect& deviceRect);
    void wait(std::int64_t nowMicros, bool frameWanted);
    bool copyToSurface(const Rect& r);
    void updateCursor();

    SdlHostOptions _options;
    bool _videoInit = false;
    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;  // owned by the window
    // Declared before the input translator, which holds the runtime's stage and timers.
    std::unique_ptr<Runtime> _runtime;
    std::unique_ptr<SdlInput> _input;
    std::unique_ptr<SdlTextPlatform> _textPlatform;
    Renderer _renderer;
    BitmapDataPtr _target;
    bool _quitRequested = false;
    bool _shown = false;
    bool _presentAll = false;
    std::int64_t _nextFrameMicros = 0;
    struct Handler {
        std::uint64_t id;
        std::shared_ptr<EventHandler> fn;
    };
    std::vector<Handler> _handlers;
    std::vector<std::function<void()>> _afterFirstPresent;
    std::uint64_t _nextHandlerId = 0;
    Stats _stats;
    IHostLoopSource* _loopSource = nullptr;
    SDL_Cursor* _cursors[3] = {nullptr, nullptr, nullptr};  // by Cursor
    Cursor _cursor = Cursor::Arrow;
    // Outlives the window and the video subsystem, whose clean-up still names a destroyed window.
    std::unique_ptr<X11WindowWatch> _windowWatch;
};

}  // namespace rt
