/*
 * Reads a UUID from the data folder and, when no usable one is there, generates one and writes it
 * for later runs. Writing goes through a temporary file renamed over the real one, so a reader
 * finds the old content or the new, not a half-written line. load() ignores a failed store and
 * returns the fresh id anyway.
 */
#include "runtime/analytics/AnalyticsClientId.h"

#include <fcntl.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "runtime/store/DataDirectory.h"
#include "runtime/util/Log.h"

namespace rt {

std::string AnalyticsClientId::generate() {
    uuid_t raw;
    uuid_generate_random(raw);
    // 36 characters of UUID text plus the terminating null.
    char text[37];
    uuid_unparse_lower(raw, text);
    return text;
}

bool AnalyticsClientId::valid(const std::string& id) {
    uuid_t raw;
    return id.size() == 36 && uuid_parse(id.c_str(), raw) == 0;
}

namespace {

bool store(const std::string& dir, const std::string& path, const std::string& id) {
    try {
        DataDirectory::ensure(dir);
    } catch (const std::exception& e) {
        log::debug("Analytics: cannot keep the client id: {}", e.what());
        return false;
    }
    std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        log::debug("Analytics: cannot write {}: {}", temp, std::strerror(errno));
        return false;
    }
    std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // fsync stands on the left so it runs even after a failed or short write; the rename below
    // must wait until the data is flushed.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        log::debug("Analytics: cannot store the client id in {}: {}", path, std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    DataDirectory::syncEntries(dir);
    return true;
}

}  // namespace

std::string AnalyticsClientId::load(const std::string& dataDirectory) {
    const std::string path = dataDirectory + "/" + FILE_NAME;
    std::ifstream in(path);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        std::string id = text.str();
        // store() ends the line with a newline, which would make the length 37 and fail valid().
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' '))
            id.pop_back();
        if (valid(id)) return id;
        std::string aside = path + ".damaged";
        log::debug("Analytics: {} does not hold a client id; kept aside as {} and replaced", path,
                   aside);
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            log::debug("Analytics: cannot keep {} aside: {}", path, std::strerror(errno));
    }
    std::string id = generate();
    store(dataDirectory, path, id);
    return id;
}

}  // namespace rt
