/*
 * Drives and inspects windows through Xlib: it finds one by title, copies its pixels, asks it to
 * close or destroys it, and fakes pointer and keyboard input with XTEST. Requests are queued and
 * their errors come back later, so methods that need the outcome call XSync, and the handler set
 * in connect leaves the code in g_lastErrorCode. Reasons for a refusal go to _lastError, which a
 * later success here does not clear. WindowImage holds a captured picture as rows of 0xRRGGBB
 * values.
 */
#include "tools/harness/XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace frettle::harness {

namespace {

// Xlib's default handler ends the program on any error; a window that vanishes between two
// requests is an ordinary event here.
thread_local int g_lastErrorCode = 0;
// The code stays until a method sets it back to 0, so a method that reads it has to clear it
// before its first request.
int recordError(Display*, XErrorEvent* e) {
    g_lastErrorCode = e->error_code;
    return 0;
}

std::string windowTitle(Display* d, Window w) {
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length 1024 counts 32-bit units, so up to 4096 bytes are read. A missing or empty
    // _NET_WM_NAME falls through to the older WM_NAME below.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

}  // namespace

// The right and bottom edges are excluded, and parts outside the picture are cut off. Counting
// stops at `cap`, which keeps simple questions cheap: with cap 2, a blank area gives 1 and any
// other stops at its second colour.
std::size_t WindowImage::distinctColours(int x0, int y0, int x1, int y1, std::size_t cap) const {
    std::unordered_set<std::uint32_t> seen;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
            seen.insert(at(x, y));
            if (seen.size() >= cap) return seen.size();
        }
    return seen.size();
}

bool WindowImage::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns an error surface rather than null, so it still has to be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo may pad its rows: they start `stride` bytes apart, while
    // ours follow each other without gaps.
    for (int y = 0; y < height; ++y)
        std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                    &pixels[static_cast<std::size_t>(y) * width],
                    static_cast<std::size_t>(width) * 4);
    cairo_surface_mark_dirty(s);
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::unique_ptr<XClient> XClient::connect(const std::string& display, std::string* why) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        if (why) *why = "cannot connect to X display " + display;
        return nullptr;
    }
    // This handler serves the whole process, every other Xlib connection in it included. It does
    // not cover a lost connection, which Xlib treats as fatal.
    XSetErrorHandler(recordError);
    std::unique_ptr<XClient> client(new XClient());
    client->_display = d;
    return client;
}

XClient::~XClient() {
    if (_display) XCloseDisplay(_display);
}

// Looks only at the root's direct children, where a top-level window sits as long as no window
// manager has put it in a frame. The title must match exactly; 0 means no match.
unsigned long XClient::findWindow(const std::string& title) {
    Window root = DefaultRootWindow(_display), parent = 0, *children = nullptr;
    unsigned int n = 0;
    g_lastErrorCode = 0;
    if (!XQueryTree(_display, root, &root, &parent, &children, &n)) return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) {
        XWindowAttributes a{};
        // A window may vanish after the tree was read; its attributes then fail and it is skipped.
        if (!XGetWindowAttributes(_display, children[i], &a) || a.map_state != IsViewable) continue;
        if (windowTitle(_display, children[i]) == title) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

std::optional<WindowImage> XClient::capture(unsigned long window) {
    g_lastErrorCode = 0;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(_display, window, &a) || a.map_state != IsViewable) {
        _lastError = "window is not viewable";
        return std::nullopt;
    }
    // This can still fail after the check above, for instance when the window is unmapped in
    // between or reaches past the screen's edge.
    XImage* image = XGetImage(_display, window, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    XSync(_display, False);
    if (!image) {
        _lastError = "XGetImage failed (X error " + std::to_string(g_lastErrorCode) + ")";
        return std::nullopt;
    }
    WindowImage out;
    out.width = a.width;
    out.height = a.height;
    out.pixels.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            // Moves a channel down to bit 0 and scales it to 0..255. For mask 0xf800 the shift is
            // 11 and max is 31, so a raw 16 becomes 16 * 255 / 31 = 131 and 31 becomes 255; an
            // 8-bit channel keeps its value.
            auto channel = [p](unsigned long mask) -> std::uint32_t {
                // The search for the lowest set bit would never end on an empty mask.
                if (!mask) return 0;
                int shift = 0;
                while (!((mask >> shift) & 1)) ++shift;
                unsigned long v = (p & mask) >> shift, max = mask >> shift;
                return static_cast<std::uint32_t>(v * 255 / max);
            };
            out.pixels[static_cast<std::size_t>(y) * a.width + x] =
                (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                channel(image->blue_mask);
        }
    XDestroyImage(image);
    return out;
}

// Closes the polite way, as a window manager does: the app gets a message and decides itself. A
// window that does not list WM_DELETE_WINDOW among its protocols is refused, since it would not
// expect the message.
bool XClient::requestClose(unsigned long window) {
    Atom protocols = XInternAtom(_display, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(_display, "WM_DELETE_WINDOW", False);
    Atom* list = nullptr;
    int count = 0;
    bool speaks = false;
    if (XGetWMProtocols(_display, window, &list, &count)) {
        for (int i = 0; i < count; ++i) speaks |= list[i] == del;
        XFree(list);
    }
    if (!speaks) {
        _lastError = "the window does not take WM_DELETE_WINDOW";
        return false;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(del);
    e.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window. True means only
    // that it was sent, not that the window has closed.
    bool sent = XSendEvent(_display, window, False, NoEventMask, &e) != 0;
    XFlush(_display);
    return sent;
}

bool XClient::destroyWindow(unsigned long window) {
    g_lastErrorCode = 0;
    XDestroyWindow(_display, window);
    // XDestroyWindow only queues the request; the round trip brings any error back before the code
    // is read. A window already gone gives BadWindow, "X error 3".
    XSync(_display, False);
    if (g_lastErrorCode != 0) {
        _lastError = "XDestroyWindow failed (X error " + std::to_string(g_lastErrorCode) + ")";
        return false;
    }
    return true;
}

// x and y count from the window's top left corner, while XTEST wants root coordinates: with that
// corner at (100, 50), the point (10, 20) becomes (110, 70).
bool XClient::pointerTo(unsigned long window, int x, int y) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(_display, &event, &error, &major, &minor)) {
        _lastError = "the X server has no XTEST extension";
        return false;
    }
    Window root = DefaultRootWindow(_display), child = 0;
    int rootX = 0, rootY = 0;
    if (!XTranslateCoordinates(_display, window, root, x, y, &rootX, &rootY, &child)) {
        _lastError = "the window is not on the root window's screen";
        return false;
    }
    // Screen -1 means the one the pointer is on now.
    XTestFakeMotionEvent(_display, -1, rootX, rootY, CurrentTime);
    XSync(_display, False);
    return true;
}

// Acts wherever the pointer is, so pointerTo comes first. A click takes two calls, down and then
// up; without the second the button stays held.
bool XClient::button(unsigned int number, bool down) {
    if (!XTestFakeButtonEvent(_display, number, down ? True : False, CurrentTime)) {
        _lastError = "XTEST refused button " + std::to_string(number);
        return false;
    }
    XSync(_display, False);
    return true;
}

bool XClient::key(const std::string& keysym, bool down) {
    KeySym sym = XStringToKeysym(keysym.c_str());
    // 0 is never a real key code, so it stands both for an unknown name and for a symbol this
    // keyboard lacks. The code names a key without its modifiers: "a" and "A" normally share one,
    // and a capital needs Shift_L held down around it.
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(_display, sym);
    if (!code) {
        _lastError = "no key for " + keysym;
        return false;
    }
    if (!XTestFakeKeyEvent(_display, code, down ? True : False, CurrentTime)) {
        _lastError = "XTEST refused key " + keysym;
        return false;
    }
    XSync(_display, False);
    return true;
}

}  // namespace frettle::harness
