/*
 * Turns a map of wanted reminders into systemd user units on disk. keep, remove and removeAll
 * change only the map and mark it pending; sync() then compares it with the unit folder, drops
 * units no longer wanted, writes those whose text differs, and has systemctl reload, enable and
 * restart them. The folder itself is the record of earlier runs, read back through the unit names,
 * so the prefix must stay the same from run to run. The static helpers build the values that go
 * into units and options.
 */
#include "runtime/notifications/SystemdTimerKeeper.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "runtime/util/Log.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

constexpr const char* TIMER_SUFFIX = ".timer";
constexpr const char* SERVICE_SUFFIX = ".service";

// None for a file that cannot be opened; sync() compares the result with the wanted text, so a
// missing unit counts as changed.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A unit setting's value on one line, with no %-expansion.
std::string settingValue(const std::string& text) {
    // A line break would end the setting and let the rest be read as a new one. "50%", a newline
    // and "now" become "50%% now".
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            out += ' ';
        } else if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out;
}

std::string describe(const CommandResult& r) {
    std::string why = !r.started ? "did not start" : "exited with " + std::to_string(r.exitCode);
    std::string text = r.errorText;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.empty() ? why : why + ": " + text;
}

}  // namespace

SystemdTimerKeeper::SystemdTimerKeeper(SystemdTimerKeeperOptions options)
    : _options(std::move(options)) {
    if (!_options.runner) throw std::invalid_argument("SystemdTimerKeeper needs a command runner");
    if (_options.unitDirectory.empty() || _options.unitPrefix.empty())
        throw std::invalid_argument("SystemdTimerKeeper needs a unit folder and a unit prefix");
}

std::string SystemdTimerKeeper::unitName(int id) const {
    return _options.unitPrefix + "-" + std::to_string(id);
}

// Replaces an earlier timer of the same id. Nothing reaches the disk before sync().
void SystemdTimerKeeper::keep(int id, ReminderTimer timer) {
    _kept[id] = std::move(timer);
    _pending = true;
}

void SystemdTimerKeeper::remove(int id) {
    _kept.erase(id);
    // Set even when the id was not kept: a unit of that id from an earlier run may still be on
    // disk, and sync() would return early without this.
    _pending = true;
}

void SystemdTimerKeeper::removeAll() {
    _kept.clear();
    _pending = true;
}

// sync() compares this text byte for byte with the file, so a change to the wording here makes it
// rewrite and restart each kept timer once.
std::string SystemdTimerKeeper::timerUnitText(int id, const ReminderTimer& timer) const {
    std::ostringstream out;
    out << "# Written by Frettle and removed by it when the reminder is cancelled.\n"
        << "[Unit]\n"
        << "Description=" << settingValue(timer.description) << "\n\n"
        << "[Timer]\n"
        << "OnCalendar=" << settingValue(timer.onCalendar)
        << "\n"
        // Systemd would otherwise let it slip by up to a minute to bundle wake-ups.
        << "AccuracySec=1s\n"
        // A reminder the machine slept through is not shown hours late.
        << "Persistent=false\n"
        << "Unit=" << unitName(id) << SERVICE_SUFFIX << "\n\n"
        << "[Install]\n"
        << "WantedBy=timers.target\n";
    return out.str();
}

std::string SystemdTimerKeeper::serviceUnitText(const ReminderTimer& timer) const {
    std::ostringstream out;
    out << "# Written by Frettle and removed by it when the reminder is cancelled.\n"
        << "[Unit]\n"
        << "Description=" << settingValue(timer.description) << "\n\n"
        << "[Service]\n"
        << "Type=simple\n"
        << "ExecStart=";
    // Each word is quoted on its own, so spaces inside an argument do not split it.
    for (std::size_t i = 0; i < timer.command.size(); ++i)
        out << (i ? " " : "") << quoteArgument(timer.command[i]);
    out << "\n";
    return out.str();
}

std::string SystemdTimerKeeper::quoteArgument(const std::string& argument) {
    std::string out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and do not fall under the
    // control character test below.
    for (unsigned char c : argument) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '%':
                out += "%%";
                break;
            case '$':
                out += "$$";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    // Room for the backslash, the "x", two digits and the closing null: byte 0x07
                    // becomes \x07.
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string SystemdTimerKeeper::onCalendarValue(const LocalDateTime& at, bool daily,
                                                const std::string& zone) {
    char text[64];
    // A daily timer uses only the time of day; year, month and day are ignored.
    if (daily)
        std::snprintf(text, sizeof text, "*-*-* %02d:%02d:%02d", at.hour, at.minute, at.second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", at.year, at.month, at.day,
                      at.hour, at.minute, at.second);
    // With no zone named, systemd reads the time in the machine's local zone.
    return zone.empty() ? std::string(text) : std::string(text) + " " + zone;
}

std::string SystemdTimerKeeper::defaultUnitDirectory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::string(config) + "/systemd/user";
    const char* home = std::getenv("HOME");
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        // With HOME unset or relative, the user database supplies the home folder.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    // The constructor throws on an empty unit folder, so callers must check for "" first.
    return base.empty() ? std::string() : base + "/.config/systemd/user";
}

bool SystemdTimerKeeper::userSessionAvailable(const std::string& runtimeDirectory) {
    if (runtimeDirectory.empty() || runtimeDirectory[0] != '/') return false;
    struct stat st {};
    const std::string socket = runtimeDirectory + "/systemd/private";
    // The file must be a socket; a plain file or folder of that name does not count.
    return ::stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The hash is taken over the bytes of the path as given: the same folder spelled with a trailing
// slash gets another prefix, and units under the old prefix would no longer be found.
std::string SystemdTimerKeeper::unitPrefixFor(const std::string& dataDirectory) {
    // FNV-1a: short, stable across runs and builds.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : dataDirectory) {
        hash ^= c;
        hash *= 16777619u;
    }
    // Eight hex digits, zero-padded, and the closing null; the 32-bit product wraps by design of
    // the hash.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", hash);
    return std::string("frettle-reminder-") + hex;
}

// Runs one "systemctl --user" command and waits for it. A failure is logged with the full command
// line and returned, so callers need only combine the results.
bool SystemdTimerKeeper::systemctl(const std::vector<std::string>& args) {
    std::vector<std::string> argv{_options.systemctl, "--user"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult r = _options.runner->run(argv);
    if (r.succeeded()) return true;
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    log::warn("systemd reminder timer: {} {}", line, describe(r));
    return false;
}

std::vector<int> SystemdTimerKeeper::installedIds() const {
    // A set, because the timer and the service of one reminder both yield its id; the ids come out
    // once each, in ascending order.
    std::set<int> ids;
    const std::string start = _options.unitPrefix + "-";
    std::error_code ec;
    // A folder that cannot be opened gives an empty range through the error code, hence no ids.
    for (const auto& entry : fs::directory_iterator(_options.unitDirectory, ec)) {
        std::string name = entry.path().filename().string();
        std::string rest;
        for (const char* suffix : {TIMER_SUFFIX, SERVICE_SUFFIX}) {
            std::string s = suffix;
            // The size test demands at least one character between prefix and suffix and keeps the
            // two from overlapping. With prefix "p", "p-12.timer" leaves "12".
            if (name.size() > start.size() + s.size() && name.rfind(start, 0) == 0 &&
                name.compare(name.size() - s.size(), s.size(), s) == 0)
                rest = name.substr(start.size(), name.size() - start.size() - s.size());
        }
        // Digits only, so files of a longer prefix such as "p-x-3.timer" are left alone. Nine
        // digits at most keep std::stoi within int: 999999999 is below 2147483647.
        if (rest.empty() || rest.size() > 9 ||
            rest.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ids.insert(std::stoi(rest));
    }
    return {ids.begin(), ids.end()};
}

// Writes beside the target and renames over it, so a reader sees either the old unit or the whole
// new one. The ".new" name ends in neither unit suffix, so installedIds() passes over a leftover.
bool SystemdTimerKeeper::writeUnit(const std::string& file, const std::string& text) {
    const fs::path path = fs::path(_options.unitDirectory) / file;
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the test, so that a write error still held in the buffer, such as a full
        // disk, shows up here.
        out.flush();
        if (!out) {
            log::warn("systemd reminder timer: cannot write {}", temp.string());
            std::error_code ignored;
            fs::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    // Readable by all, writable by the owner. A failure here does not stop the write, since the
    // rename sets the error code anew.
    fs::permissions(temp,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    ec);
    fs::rename(temp, path, ec);
    if (ec) {
        log::warn("systemd reminder timer: cannot put {} in place: {}", path.string(),
                  ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

void SystemdTimerKeeper::removeUnitFiles(int id) {
    const fs::path dir = _options.unitDirectory;
    const std::string name = unitName(id);
    for (const fs::path& p : {dir / (name + TIMER_SUFFIX), dir / (name + SERVICE_SUFFIX),
                              // Left behind when disabling failed.
                              dir / "timers.target.wants" / (name + TIMER_SUFFIX)}) {
        std::error_code ec;
        // Removing a file that does not exist is no error, so this can be called for a reminder
        // with only some of its files in place.
        fs::remove(p, ec);
        if (ec) log::warn("systemd reminder timer: cannot remove {}: {}", p.string(), ec.message());
    }
}

// The order matters: unwanted units are disabled while their files still exist, then files are
// written, then systemd reloads once, and only then are changed timers enabled and restarted. If
// one of three kept reminders gets a new time, that means two files written, one reload, one
// enable and one restart.
bool SystemdTimerKeeper::sync() {
    if (!_pending) return true;
    _pending = false;
    std::error_code ec;
    fs::create_directories(_options.unitDirectory, ec);
    if (ec) {
        log::warn("systemd reminder timer: cannot make {}: {}", _options.unitDirectory,
                  ec.message());
        return false;
    }
    bool ok = true;
    bool reload = false;
    for (int id : installedIds()) {
        if (_kept.count(id)) continue;
        // The call stands before "&& ok" so that it runs even after an earlier failure.
        ok = systemctl({"disable", "--now", unitName(id) + TIMER_SUFFIX}) && ok;
        removeUnitFiles(id);
        reload = true;
    }
    std::vector<int> changed;
    for (const auto& [id, timer] : _kept) {
        const std::string name = unitName(id);
        const std::string timerText = timerUnitText(id, timer);
        const std::string serviceText = serviceUnitText(timer);
        const fs::path dir = _options.unitDirectory;
        // Both files must match; if either is missing or differs, both are written again.
        if (readText(dir / (name + TIMER_SUFFIX)) == timerText &&
            readText(dir / (name + SERVICE_SUFFIX)) == serviceText)
            continue;
        reload = true;
        // The service first: the timer must never point at a missing or stale one.
        if (writeUnit(name + SERVICE_SUFFIX, serviceText) &&
            writeUnit(name + TIMER_SUFFIX, timerText)) {
            changed.push_back(id);
        } else {
            removeUnitFiles(id);
            ok = false;
        }
    }
    // systemd works from its loaded copy of the units, so without this the restart below would use
    // the old times.
    if (reload) ok = systemctl({"daemon-reload"}) && ok;
    for (int id : changed) {
        const std::string timer = unitName(id) + TIMER_SUFFIX;
        // Restarted so that a timer already running takes its new time.
        if (systemctl({"enable", timer}) && systemctl({"restart", timer})) continue;
        // Nothing half-installed stays; the next keep of it writes and enables it afresh.
        removeUnitFiles(id);
        ok = false;
    }
    return ok;
}

}  // namespace rt
