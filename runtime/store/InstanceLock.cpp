/*
 * Claims a data folder for one holder with two flocks, taken in a fixed order: first the folder,
 * then a lock file inside it. The folder's lock decides; the file adds the holder's process id and
 * a second lock, and trouble with it is only logged unless someone else has it locked. The object
 * owns both descriptors, a move hands them over, and closing them ends the claim.
 */
#include "runtime/store/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "runtime/store/DataDirectory.h"
#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

// The process id that the current holder wrote into the lock file, or "" when unreadable.
std::string holderOf(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Anything but digits is dropped, so the message shows no stray text: "1234\n" gives "1234",
    // while "12a4" gives "".
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return text;
}

}  // namespace

namespace {

[[noreturn]] void alreadyRunning(const std::string& dataDirectory, const std::string& holder) {
    throw AlreadyRunningError(
        "Frettle is already running with the data folder " + dataDirectory +
        (holder.empty() ? std::string() : " (process " + holder + ")") +
        ". Only one copy can use a data folder at a time: close the other one first.");
}

}  // namespace

InstanceLock InstanceLock::acquire(const std::string& dataDirectory) {
    // The folder must exist before it can be opened and locked below.
    DataDirectory::ensure(dataDirectory);
    const std::string path = dataDirectory + "/" + FILE_NAME;
    int dirFd = ::open(dataDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) throw SystemStoreError("data folder " + dataDirectory + ": cannot open", errno);
    // LOCK_NB makes a second copy fail at once instead of waiting for the first to exit.
    if (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(dirFd);
        if (err != EWOULDBLOCK)
            throw SystemStoreError("data folder " + dataDirectory + ": cannot lock", err);
        // flock is advisory, so the file can be read while the holder has it locked. If it cannot
        // be opened, the message just leaves out the process.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        std::string holder = fd >= 0 ? holderOf(fd) : std::string();
        if (fd >= 0) ::close(fd);
        alreadyRunning(dataDirectory, holder);
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        log::debug("lock file {}: cannot open ({}); the folder's own lock holds", path,
                   std::strerror(errno));
        // The lock counts as held without the file, since held() looks only at the folder's
        // descriptor.
        return InstanceLock(dataDirectory, dirFd, -1);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        std::string holder = err == EWOULDBLOCK ? holderOf(fd) : std::string();
        ::close(fd);
        // The folder was free but the file is locked, so the holder is one that locks only the
        // file. It is refused as well, and the folder's lock is given back first.
        if (err == EWOULDBLOCK) {
            ::close(dirFd);
            alreadyRunning(dataDirectory, holder);
        }
        log::debug("lock file {}: cannot lock ({}); the folder's own lock holds", path,
                   std::strerror(err));
        return InstanceLock(dataDirectory, dirFd, -1);
    }
    // Who holds it, for the message a second copy prints.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once both locks are held, so a running holder's id is not overwritten. Without
    // the truncation, "99\n" over "12345\n" would leave "99\n45\n", which holderOf() rejects.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        log::debug("lock file {}: cannot record the process id: {}", path, std::strerror(errno));
    return InstanceLock(dataDirectory, dirFd, fd);
}

InstanceLock::InstanceLock(InstanceLock&& o) noexcept
    : _dir(std::move(o._dir)), _dirFd(o._dirFd), _fd(o._fd) {
    // The source gives up its descriptors, or its destructor would close them and end the lock
    // that was just moved.
    o._dirFd = -1;
    o._fd = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& o) noexcept {
    if (this != &o) {
        // Any lock this object already holds is dropped first, since overwriting the descriptors
        // would leave them open and that folder locked.
        release();
        _dir = std::move(o._dir);
        _dirFd = o._dirFd;
        _fd = o._fd;
        o._dirFd = -1;
        o._fd = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
    // The file stays: unlinking it while another copy has it open would let two copies lock
    // two different files of the same name.
    if (_fd >= 0) ::close(_fd);
    if (_dirFd >= 0) ::close(_dirFd);
    // Marking both as closed makes a second call harmless, such as the destructor's after an
    // explicit release().
    _fd = -1;
    _dirFd = -1;
}

}  // namespace rt
