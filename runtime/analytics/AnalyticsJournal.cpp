/*
 * Appends records as JSON lines to an owner-only file, and supplies the timestamps and the text
 * cutting that go with them. append() serialises first, then holds the mutex through opening, size
 * check, rollover and write, so lines from threads sharing one journal do not interleave. The
 * descriptor stays open between calls; the Locked helpers expect the mutex to be held.
 */
#include "runtime/analytics/AnalyticsJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "runtime/Runtime.h"
#include "runtime/store/DataDirectory.h"
#include "runtime/util/Log.h"

namespace rt {

AnalyticsTime AnalyticsTime::now() {
    if (Runtime::hasCurrent()) {
        const Clock& clock = Runtime::current().clock();
        return {clock.epochMs(), clock.monotonicMs()};
    }
    using namespace std::chrono;
    return {duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count(),
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()};
}

std::string truncateUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[cut] is in range since the text is longer than maxBytes. For the bytes 61 C3 A9 and
    // maxBytes 2, A9 is a continuation byte, so cut drops to 1 and only 61 is kept.
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the cut falls before a whole character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

AnalyticsJournal::AnalyticsJournal(std::string dataDirectory)
    : _dir(std::move(dataDirectory)), _path(_dir + "/" + FILE_NAME) {}

AnalyticsJournal::~AnalyticsJournal() {
    if (_fd >= 0) ::close(_fd);
}

void AnalyticsJournal::failLocked(const std::string& why) {
    if (!_failing) log::debug("Analytics journal {}: {}; records are dropped", _path, why);
    _failing = true;
}

bool AnalyticsJournal::openLocked() {
    if (_fd >= 0) return true;
    try {
        DataDirectory::ensure(_dir);
    } catch (const std::exception& e) {
        failLocked(e.what());
        return false;
    }
    _fd = ::open(_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0) {
        failLocked(std::strerror(errno));
        return false;
    }
    // A journal left by an older build may be readable by others.
    ::fchmod(_fd, 0600);
    return true;
}

bool AnalyticsJournal::append(const nlohmann::ordered_json& record) {
    std::string line;
    try {
        // Invalid UTF-8 in a string is replaced instead of making dump() throw and losing the
        // record.
        line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (const std::exception& e) {
        log::debug("Analytics journal: a record could not be written as JSON: {}", e.what());
        return false;
    }
    std::lock_guard lock(_mutex);
    if (!openLocked()) return false;
    struct stat st {};
    // With 1,048,500 bytes on disk a 100-byte line would pass 1,048,576, so the file is moved
    // first. An empty file takes a line of any size, since moving it would gain nothing.
    if (::fstat(_fd, &st) == 0 && static_cast<std::size_t>(st.st_size) + line.size() > MAX_BYTES &&
        st.st_size > 0) {
        ::close(_fd);
        _fd = -1;
        std::string older = _path + ".1";
        if (::rename(_path.c_str(), older.c_str()) != 0)
            log::debug("Analytics journal: cannot move {} aside: {}", _path, std::strerror(errno));
        // If the move failed, this reopens the same file and appending goes on past the limit.
        if (!openLocked()) return false;
    }
    const char* p = line.data();
    std::size_t left = line.size();
    // write() may take only part of the line, so the loop continues from where it stopped.
    while (left > 0) {
        ssize_t n = ::write(_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failLocked(std::strerror(errno));
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    _failing = false;
    return true;
}

}  // namespace rt
