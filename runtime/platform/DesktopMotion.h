#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rt {

// The desktop's own animation switch, read where it can be: GNOME's
// org.gnome.desktop.interface enable-animations through GSettings.
struct DesktopMotion {
    static inline const std::string SCHEMA = "org.gnome.desktop.interface";
    static inline const std::string KEY = "enable-animations";

    // Where to look; empty means the system's schemas and settings backend.
    struct Source {
        std::string schemaDirectory;  // compiled schemas to use instead of the system's
        std::string keyFile;          // a key file backend instead of the system's
        void* backend = nullptr;      // a GSettingsBackend of the caller's, before keyFile
    };

    // Whether the desktop asks for less motion; nullopt when the schema or its key is not
    // installed. Never aborts on a missing schema.
    static std::optional<bool> readReduced(const Source& source);
    static std::optional<bool> readReduced() { return readReduced(Source{}); }
};

// Follows the desktop's switch while the app runs, with no timer of its own: GSettings tells of
// a change through GLib's main context (which the window's loop runs while a screen reader's
// bridge is loaded), and recheck() reads the switch again when the window comes back to the
// front, where a change made in the desktop's settings is found without any main loop.
class DesktopMotionWatch {
public:
    using Listener = std::function<void(std::optional<bool> reduced)>;

    // Reads the switch now; `changed` hears of each later change of what it reads.
    explicit DesktopMotionWatch(Listener changed, DesktopMotion::Source source = {});
    ~DesktopMotionWatch();
    DesktopMotionWatch(const DesktopMotionWatch&) = delete;
    DesktopMotionWatch& operator=(const DesktopMotionWatch&) = delete;

    std::optional<bool> reduced() const { return _reduced; }
    void recheck();
    // Stops listening; the listener is not called afterwards.
    void release();

private:
    static void onSettingChanged(void* settings, const char* key, void* self);
    void update(std::optional<bool> reduced);

    Listener _changed;
    DesktopMotion::Source _source;
    std::optional<bool> _reduced;
    void* _settings = nullptr;  // GSettings, while watched
    void* _backend = nullptr;   // the key file backend it owns, if any
    unsigned long _handler = 0;
};

}  // namespace rt
