#include "runtime/host/X11WindowWatch.h"

#include <atomic>

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)

namespace rt {

namespace {

// Xlib calls its error handler with no user data, so the watched window is process-wide; the
// app opens one window.
std::atomic<unsigned long> g_watchedWindow{0};
std::atomic<bool> g_windowLost{false};
XErrorHandler g_previousHandler = nullptr;

int onX11Error(Display* display, XErrorEvent* error) {
    unsigned long watched = g_watchedWindow.load();
    if (watched != 0 && error->resourceid == watched) {
        if (error->error_code == BadWindow || error->error_code == BadDrawable) {
            g_windowLost = true;
            return 0;
        }
        // Once gone, whatever else names the window is expected too.
        if (g_windowLost) return 0;
    }
    // Xlib's own: prints the error and ends the program.
    return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

void X11WindowWatch::takeErrors() {
    XErrorHandler previous = XSetErrorHandler(onX11Error);
    if (previous != onX11Error) g_previousHandler = previous;
}

std::unique_ptr<X11WindowWatch> X11WindowWatch::watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    g_watchedWindow = info.info.x11.window;
    g_windowLost = false;
    // DestroyNotify comes only as a window-system event; SDL itself does nothing with it.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    return std::unique_ptr<X11WindowWatch>(new X11WindowWatch(info.info.x11.window));
}

// The handler stays: it passes on whatever does not name a watched window.
X11WindowWatch::~X11WindowWatch() {
    unsigned long mine = _window;
    if (g_watchedWindow.compare_exchange_strong(mine, 0)) g_windowLost = false;
}

void X11WindowWatch::handle(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.window == _window) g_windowLost = true;
}

bool X11WindowWatch::lost() const { return g_windowLost && g_watchedWindow.load() == _window; }

}  // namespace rt

#else

namespace rt {

void X11WindowWatch::takeErrors() {}
std::unique_ptr<X11WindowWatch> X11WindowWatch::watch(SDL_Window*) { return nullptr; }
X11WindowWatch::~X11WindowWatch() = default;
void X11WindowWatch::handle(const SDL_Event&) {}
bool X11WindowWatch::lost() const { return false; }

}  // namespace rt

#endif
