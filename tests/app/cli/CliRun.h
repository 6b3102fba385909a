#pragma once

// Runs of the real executable's verbs on data folders made by the tests.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/platform/HandOverSocket.h"
#include "runtime/store/InstanceLock.h"
#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "tests/support/TempDir.h"
#include "tools/harness/ChildProcess.h"

namespace frettle_test::cli {

using frettle::harness::ChildExit;
using frettle::harness::ChildProcess;

inline constexpr int VERB_WAIT_MS = 60000;

struct Finished {
    ChildExit exit;
    std::string out, err;
};

inline std::unique_ptr<ChildProcess> startProgram(ChildProcess::Options o) {
    std::string why;
    auto child = ChildProcess::start(o, &why);
    if (!child) throw std::runtime_error(why);
    return child;
}

// `prefix` runs the executable through another program (a shell that sets limits, say).
inline std::unique_ptr<ChildProcess> startFrettle(const TempDir& home,
                                                  const std::vector<std::string>& args,
                                                  const std::vector<std::string>& prefix = {}) {
    ChildProcess::Options o;
    o.argv = prefix;
    o.argv.push_back(FRETTLE_APP_PATH);
    o.argv.insert(o.argv.end(), args.begin(), args.end());
    o.env = {{"HOME", home.path()}, {"XDG_DATA_HOME", home / "default"}};
    return startProgram(std::move(o));
}

inline Finished finish(ChildProcess& child) {
    auto exit = child.wait(VERB_WAIT_MS);
    if (!exit) throw std::runtime_error("the program did not finish");
    return {*exit, child.out(), child.err()};
}

inline Finished runFrettle(const TempDir& home, const std::vector<std::string>& args,
                           const std::vector<std::string>& prefix = {}) {
    return finish(*startFrettle(home, args, prefix));
}

inline void storeLists(const std::string& data, const std::string& active,
                       const std::string& history) {
    rt::Storage storage(data);
    auto& store = storage.local(frettle::Settings::STORE_NAME);
    store.save(frettle::Settings::WORRIES, active);
    store.save(frettle::Settings::HISTORY, history);
}

inline std::string settingsFile(const std::string& data) {
    return data + "/local/" + frettle::Settings::STORE_NAME + ".sqlite";
}

// Every file below a folder with its content and change time, to see that nothing was
// written. The instance lock's file is left out (it names its latest holder), and SQLite's
// companions of a database in WAL mode are left out while they hold nothing: a reader opens them
// too (the index of the log, and an empty log once the owner has closed).
inline std::string folderState(const std::string& dir) {
    std::string state;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        const std::string path = e.path().string();
        if (!e.is_regular_file() || path.ends_with("-shm") ||
            e.path().filename() == rt::InstanceLock::FILE_NAME)
            continue;
        struct stat st {};
        ::stat(path.c_str(), &st);
        if (path.ends_with("-wal") && st.st_size == 0) continue;
        state += path + " " + std::to_string(std::hash<std::string>{}(readFile(path))) + " " +
                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                 "\n";
    }
    return state;
}

// Root writes anywhere: a run that must meet a folder's mode goes without those powers.
inline std::vector<std::string> withoutRootPowers() {
    if (::geteuid() != 0) return {};
    return {"setpriv", "--bounding-set=-dac_override,-dac_read_search,-fowner"};
}

// A peer that speaks to the socket directly.
class RawPeer {
public:
    explicit RawPeer(const std::string& data) {
        _fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::string path = data + "/" + rt::HandOverSocket::FILE_NAME;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawPeer() { ::close(_fd); }
    bool connected() const { return _connected; }
    // False once the app has stopped reading (it answered and closed).
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // Everything until the app closes the connection.
    std::string answer(int timeoutMs) {
        std::string out;
        while (true) {
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) return out + "<no answer in time>";
            char buf[4096];
            ssize_t n = ::recv(_fd, buf, sizeof buf, 0);
            if (n <= 0) return out;
            out.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int _fd = -1;
    bool _connected = false;
};

}  // namespace frettle_test::cli
