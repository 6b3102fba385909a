#include "src/device/Device.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/platform/Platform.h"

namespace frettle {

namespace {
std::unique_ptr<Device>& slot() {
    static std::unique_ptr<Device> device;
    return device;
}
}  // namespace

void Device::init(rt::Stage& stage) {
    slot().reset(new Device(stage));
    Device& d = *slot();
    d.onResize();
    const auto& platform = rt::PlatformInfo::current();
    d._isIOS = platform.version.rfind("IOS", 0) == 0;
    d._isAndroid = platform.manufacturer.find("Android") != std::string::npos;
}

Device& Device::currentDevice() {
    if (!slot()) throw std::logic_error("Device.currentDevice used before Device.init");
    return *slot();
}

bool Device::initialised() { return slot() != nullptr; }

void Device::reset() { slot().reset(); }

void Device::onResize() {
    // The window host's stage is the full screen of the app on every platform we run on, so the
    // screen object's size serves both an installed app and a windowed player.
    _stageRect = {0, 0, double(_stage->stageWidth()), double(_stage->stageHeight())};
    _scaleX = _stageRect.width / DESIGN_WIDTH;
    _scaleY = _stageRect.height / DESIGN_HEIGHT;
    _appScale = std::min(_scaleX, _scaleY);
}

}  // namespace frettle
