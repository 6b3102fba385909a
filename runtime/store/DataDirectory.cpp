/*
 * Finds the folder for the app's data and makes it exist with access for its owner only. Creation
 * walks the path from the top down, and a failure there is thrown with the folder's name and the
 * system error. Flushing a folder's entries, by contrast, ignores failure.
 */
#include "runtime/store/DataDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "runtime/store/StoreError.h"
#include "runtime/util/Log.h"

namespace rt {

std::string DataDirectory::defaultPath() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/frettle";
    std::string home;
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.local/share/frettle";
}

std::string DataDirectory::parentOf(const std::string& filePath) {
    auto slash = filePath.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the slash is at 0, and cutting there would give an empty string instead of the
    // root.
    if (slash == 0) return "/";
    return filePath.substr(0, slash);
}

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what, int err) {
    throw SystemStoreError("data folder " + path + ": " + what, err);
}

void makeOne(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) return;
    // Saved at once, because the stat() below can overwrite errno.
    int err = errno;
    struct stat st {};
    // An existing folder is a normal result, also when another process has just made it. stat()
    // follows links, so a link to a folder is accepted.
    if (err == EEXIST && ::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        fail(path, "exists and is not a folder", ENOTDIR);
    }
    fail(path, "cannot create", err);
}

}  // namespace

void DataDirectory::ensure(const std::string& path) {
    if (path.empty()) throw StoreError("data folder: no path given");
    // Parents first, each with 0700 when we create it (existing ones are left as they are).
    for (std::size_t i = 1; i < path.size(); ++i) {
        // The second test skips doubled slashes: "/a//b/c" makes "/a" and "/a//b" here, and the
        // full path after the loop.
        if (path[i] == '/' && path[i - 1] != '/') makeOne(path.substr(0, i));
    }
    makeOne(path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) fail(path, "cannot inspect", errno);
    // Mode 0755 has the bits 055 set for others and becomes 0700. The mask only removes bits, so
    // an owner without write access does not gain it.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(path.c_str(), st.st_mode & 0700) != 0) fail(path, "cannot make private", errno);
        log::debug("data folder {}: group and other access removed", path);
    }
}

void DataDirectory::syncEntries(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace rt
