#pragma once

#include <memory>
#include <string>

#include "tools/harness/ChildProcess.h"

namespace frettle::harness {

// A private X server (Xvfb) on a display number it picks itself (-displayfd), so runs never
// collide with each other or with the user's own display. Stopped when the object goes.
class VirtualDisplay {
public:
    // nullptr with the reason in `why` when Xvfb is not installed or does not come up.
    static std::unique_ptr<VirtualDisplay> start(int width, int height, std::string* why = nullptr);
    static bool available() { return ChildProcess::findProgram("Xvfb").has_value(); }
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The DISPLAY value, ":N".
    const std::string& name() const { return _name; }

private:
    VirtualDisplay() = default;
    std::unique_ptr<ChildProcess> _server;
    std::string _name;
};

}  // namespace frettle::harness
