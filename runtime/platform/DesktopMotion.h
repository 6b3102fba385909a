#pragma once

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
    };

    // Whether the desktop asks for less motion; nullopt when the schema or its key is not
    // installed. Never aborts on a missing schema.
    static std::optional<bool> readReduced(const Source& source = {});
};

}  // namespace rt
