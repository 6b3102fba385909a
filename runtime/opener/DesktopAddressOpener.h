#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/alert/INativeAlert.h"
#include "runtime/opener/IAddressOpener.h"
#include "runtime/time/Timers.h"

namespace rt {

struct DesktopOpenerOptions {
    // The freedesktop opener, which hands web addresses to the browser and "tel:" ones to
    // whatever the desktop has for calls.
    std::string program = "xdg-open";
    // Where the program is looked for; none: the process's PATH.
    std::optional<std::string> searchPath;
    // How often openers that have ended are looked for.
    std::int64_t pollMs = 250;
};

// The window host's opener. The program is run straight from an argument vector (its path, then
// the address), never through a shell, and not waited for: a browser that stays in the
// foreground must not stop the app's frames. When there is no such program, or it ends with a
// failure, the user is told in an alert instead of nothing happening.
class DesktopAddressOpener : public IAddressOpener {
public:
    static constexpr int ALERT_ID = 90;

    explicit DesktopAddressOpener(DesktopOpenerOptions options = {});
    ~DesktopAddressOpener() override;
    DesktopAddressOpener(const DesktopAddressOpener&) = delete;
    DesktopAddressOpener& operator=(const DesktopAddressOpener&) = delete;

    void open(const std::string& address) override;

    // Openers started and not yet seen to end.
    std::size_t running() const { return _children.size(); }
    // Waits for every running opener to end and reports those that failed.
    void waitForOpeners();

    // The first executable file named `program` in the colon-separated `searchPath`; a program
    // with a '/' is taken as it is.
    static std::optional<std::string> findProgram(const std::string& program,
                                                  const std::string& searchPath);
    // What the user is told when `address` could not be opened.
    static AlertRequest alertFor(const std::string& address);

private:
    struct Child {
        pid_t pid;
        std::string address;
    };
    enum class Wait { No, Yes };
    void reap(Wait wait);
    void tellUser(const std::string& address);
    void watch();

    DesktopOpenerOptions _options;
    std::vector<Child> _children;
    std::optional<TimerId> _poll;
};

}  // namespace rt
