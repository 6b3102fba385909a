#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// Another running copy of the app holds the data folder.
class AlreadyRunningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exclusive use of a data folder for as long as the object lives, so that two copies of the
// app never overwrite each other's stores. The lock is an flock on the folder itself, so it
// holds in a folder the user cannot write; it is released when the holder exits or crashes, and
// two acquisitions refuse each other even inside one process. Where the folder can be written,
// the lock file beside it names the holder's process (and is locked too, as earlier versions
// locked only that file).
class InstanceLock {
public:
    static constexpr const char* FILE_NAME = "frettle.lock";

    // Creates the folder when missing. Throws AlreadyRunningError when another holder has the
    // folder, StoreError when the folder cannot be opened or locked.
    static InstanceLock acquire(const std::string& dataDirectory);

    InstanceLock(InstanceLock&& o) noexcept;
    InstanceLock& operator=(InstanceLock&& o) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    const std::string& dataDirectory() const { return _dir; }
    bool held() const { return _dirFd >= 0; }
    void release();

private:
    InstanceLock(std::string dir, int dirFd, int fd)
        : _dir(std::move(dir)), _dirFd(dirFd), _fd(fd) {}
    std::string _dir;
    int _dirFd = -1;
    int _fd = -1;  // the lock file, -1 where it cannot be made
};

}  // namespace rt
