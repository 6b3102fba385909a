#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace frettle::harness {

// What a person would see of a window: its pixels as 0xRRGGBB.
struct WindowImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Distinct colours inside [x0, x1) × [y0, y1), counted up to `cap`.
    std::size_t distinctColours(int x0, int y0, int x1, int y1, std::size_t cap = 1 << 16) const;
    bool savePng(const std::string& path) const;
};

// A client connection to an X display, acting as the user (and window manager) would: finding
// a window by its title, looking at it, and pressing its close button.
class XClient {
public:
    static std::unique_ptr<XClient> connect(const std::string& display, std::string* why = nullptr);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    // A mapped top-level window with this title; 0 when there is none (yet).
    unsigned long findWindow(const std::string& title);
    // The window's current contents; nullopt (with the X error in the debug text) when it
    // cannot be read, e.g. while it is being unmapped.
    std::optional<WindowImage> capture(unsigned long window);
    // The close button: WM_DELETE_WINDOW, when the window takes part in that protocol.
    bool requestClose(unsigned long window);
    // Destroys the window as another client may (xdotool windowclose): no asking, no protocol.
    bool destroyWindow(unsigned long window);
    // Input as a person gives it, through the server's XTEST extension (false without it):
    // the pointer moved to a point of the window, a button (1 left, 4 and 5 the wheel's up and
    // down) or a key (an X keysym name such as "Control_L") pressed or let go.
    bool pointerTo(unsigned long window, int x, int y);
    bool button(unsigned int number, bool down);
    bool key(const std::string& keysym, bool down);
    const std::string& lastError() const { return _lastError; }

private:
    XClient() = default;
    Display* _display = nullptr;
    std::string _lastError;
};

}  // namespace frettle::harness
