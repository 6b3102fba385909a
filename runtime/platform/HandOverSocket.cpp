/*
 * Passes single lines of text between two processes over a Unix socket, with one request and one
 * answer per connection. On the app's side open() binds the socket and starts a thread running
 * serve(), which collects bytes per peer until a line break, queues the finished request under
 * _mutex and calls the wake function. The app's thread then calls take() and answers through
 * reply(), which closes the connection. The other process does its whole part in exchange().
 * Ownership of a connection's descriptor moves from serve() to the request object, and whichever
 * holds it closes it.
 */
#include "runtime/platform/HandOverSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>

#include "runtime/util/Log.h"

namespace rt {

namespace {

std::string handOverErrno(int err) { return std::strerror(err); }

// A path that does not fit a socket address is reached through a descriptor of its folder.
struct HandOverAddress {
    sockaddr_un addr{};
    int dirFd = -1;  // to close once the address is no longer needed
};

std::optional<HandOverAddress> handOverAddress(const std::string& dataDirectory, std::string* why) {
    HandOverAddress a;
    a.addr.sun_family = AF_UNIX;
    std::string path = dataDirectory + "/" + HandOverSocket::FILE_NAME;
    // The address needs room for the final zero byte. With Linux's 108-byte sun_path, a folder of
    // 94 characters plus "/frettle.sock" (13) gives 107 and fits; one of 95 gives 108 and goes
    // through /proc/self/fd. That route works as long as dirFd stays open, so the caller takes it
    // over and closes it after use.
    if (path.size() >= sizeof a.addr.sun_path) {
        a.dirFd = ::open(dataDirectory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (a.dirFd < 0) {
            *why = "cannot open " + dataDirectory + ": " + handOverErrno(errno);
            return std::nullopt;
        }
        path = "/proc/self/fd/" + std::to_string(a.dirFd) + "/" + HandOverSocket::FILE_NAME;
    }
    std::memcpy(a.addr.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// Serves both ends: on an accepted connection the credentials are the connecting process's, on a
// connecting one they are the listener's. A failed query counts as a stranger.
bool handOverPeerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

std::int64_t handOverNowMs() {
    timespec ts{};
    // The monotonic clock keeps deadlines right when the wall clock is set.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Best effort on a socket that is about to close: the answer is short and the peer waits for it.
void handOverSend(int fd, std::string_view line) {
    std::string out(line);
    out.push_back('\n');
    std::string_view rest = out;
    // One time budget covers the whole line, however many partial sends it takes.
    std::int64_t until = handOverNowMs() + HandOverSocket::READ_TIMEOUT_MS;
    while (!rest.empty()) {
        // MSG_NOSIGNAL turns a peer that has hung up into an EPIPE error; without it SIGPIPE could
        // end the process.
        ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            std::int64_t left = until - handOverNowMs();
            if (left <= 0) return;
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        return;
    }
}

std::string handOverErrorLine(const std::string& error) {
    // The app's answers are JSON objects; so are the socket's own refusals. Only plain ASCII
    // without quotes or backslashes goes in here.
    return R"({"error":")" + error + R"(","ok":false})";
}

}  // namespace

// Closing without an answer is what the peer notices: its recv() in exchange() returns 0 and it
// reports a failure.
HandOverRequest::~HandOverRequest() {
    if (_fd >= 0) ::close(_fd);
}

void HandOverRequest::reply(std::string_view line) {
    if (_fd < 0) return;
    handOverSend(_fd, line);
    ::close(_fd);
    // The -1 marks the request as answered and keeps the destructor from closing a descriptor
    // number that may have been reused.
    _fd = -1;
}

std::unique_ptr<HandOverSocket> HandOverSocket::open(const std::string& dataDirectory,
                                                     std::function<void()> wake) {
    std::unique_ptr<HandOverSocket> s(new HandOverSocket());
    s->_path = dataDirectory + "/" + FILE_NAME;
    s->_wake = std::move(wake);
    // release() copes with a half-built socket, because descriptors not made yet are -1 and the
    // thread is not joinable.
    auto fail = [&s](const std::string& what, int err) {
        std::string message = s->_path + ": " + what + ": " + handOverErrno(err);
        s->release();
        throw HandOverError(message);
    };
    struct stat st {};
    // lstat() looks at the entry itself, so a symbolic link counts as something other than a
    // socket and is left alone.
    if (::lstat(s->_path.c_str(), &st) == 0) {
        // Never remove what is not a socket: it is not ours.
        if (!S_ISSOCK(st.st_mode)) throw HandOverError(s->_path + " exists and is not a socket");
        if (::unlink(s->_path.c_str()) != 0) fail("cannot remove the old socket", errno);
        log::debug("HandOverSocket: replaced the socket file a previous run left at {}", s->_path);
    }
    std::string why;
    auto address = handOverAddress(dataDirectory, &why);
    if (!address) throw HandOverError(why);
    s->_dirFd = address->dirFd;
    s->_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s->_listenFd < 0) fail("cannot make a socket", errno);
    if (::bind(s->_listenFd, reinterpret_cast<const sockaddr*>(&address->addr),
               sizeof address->addr) != 0)
        fail("cannot bind", errno);
    // The mode is narrowed before listen(); until then connection attempts are refused, so nobody
    // gets in under the wider mode.
    if (::chmod(s->_path.c_str(), 0600) != 0) fail("cannot make private", errno);
    if (::lstat(s->_path.c_str(), &st) != 0) fail("cannot inspect", errno);
    // Inode and device identify this very file, so that release() can tell it from a later one at
    // the same path.
    s->_inode = st.st_ino;
    s->_device = st.st_dev;
    if (::listen(s->_listenFd, static_cast<int>(MAX_PEERS)) != 0) fail("cannot listen", errno);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) fail("cannot make a pipe", errno);
    s->_stopRead = pipeFds[0];
    s->_stopWrite = pipeFds[1];
    // The thread starts last because serve() reads the descriptors and _wake without a lock. The
    // raw pointer stays valid since release(), also run by the destructor, joins the thread.
    s->_thread = std::thread([raw = s.get()] { raw->serve(); });
    return s;
}

HandOverSocket::~HandOverSocket() { release(); }

// Can be called again: the thread is no longer joinable and the descriptors are -1. It must not be
// called from the wake function, which runs on the thread being joined here.
void HandOverSocket::release() {
    if (_thread.joinable()) {
        char c = 0;
        // The byte makes the stop pipe readable, which ends the wait in poll(). Descriptors are
        // closed after the join, since serve() uses them until it returns.
        while (::write(_stopWrite, &c, 1) < 0 && errno == EINTR) {}
        _thread.join();
    }
    if (_listenFd >= 0) {
        // Only the file this socket made: a later holder of the folder may have made its own.
        struct stat st {};
        if (::lstat(_path.c_str(), &st) == 0 && st.st_ino == _inode && st.st_dev == _device)
            ::unlink(_path.c_str());
        ::close(_listenFd);
        _listenFd = -1;
    }
    for (int* fd : {&_stopRead, &_stopWrite, &_dirFd}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    std::lock_guard lock(_mutex);
    // Destroying the queued requests closes their connections. Requests already taken own their
    // descriptors and can still be answered.
    _ready.clear();
}

std::vector<HandOverRequestPtr> HandOverSocket::take() {
    std::lock_guard lock(_mutex);
    std::vector<HandOverRequestPtr> out;
    // Swapping keeps the lock short and leaves the queue empty for the next arrivals.
    out.swap(_ready);
    return out;
}

void HandOverSocket::serve() {
    struct Peer {
        int fd;
        std::string text;
        std::int64_t deadlineMs;
    };
    std::vector<Peer> peers;
    // Closes a peer and removes it, after an error line if one is given. It shifts the entries
    // behind i, so callers walk from the back.
    auto drop = [&peers](std::size_t i, const char* error) {
        if (error) handOverSend(peers[i].fd, handOverErrorLine(error));
        ::close(peers[i].fd);
        peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
    };
    while (true) {
        std::vector<pollfd> fds;
        // The order matters below: entry 0 is the stop pipe, entry 1 the listener, and peer i sits
        // at i + 2.
        fds.push_back({_stopRead, POLLIN, 0});
        fds.push_back({_listenFd, POLLIN, 0});
        std::int64_t now = handOverNowMs();
        // Without peers the wait has no limit. Otherwise it ends at the nearest deadline: with
        // 1200 ms and 300 ms left, poll() waits 300.
        int timeout = -1;
        for (const Peer& p : peers) {
            fds.push_back({p.fd, POLLIN, 0});
            int left = static_cast<int>(std::max<std::int64_t>(0, p.deadlineMs - now));
            if (timeout < 0 || left < timeout) timeout = left;
        }
        int n = ::poll(fds.data(), fds.size(), timeout);
        // After EINTR the pass goes on with all revents still zero, so it merely checks deadlines.
        if (n < 0 && errno != EINTR) {
            log::warn("HandOverSocket: poll failed: {}", handOverErrno(errno));
            break;
        }
        if (fds[0].revents) break;
        now = handOverNowMs();
        // Peers first, from the back, so that erasing keeps the indices of the rest.
        for (std::size_t i = peers.size(); i-- > 0;) {
            short revents = fds[i + 2].revents;
            if (!revents) {
                if (now >= peers[i].deadlineMs) drop(i, "the request was not finished in time");
                continue;
            }
            char buf[65536];
            ssize_t got = ::recv(peers[i].fd, buf, sizeof buf, MSG_DONTWAIT);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                drop(i, nullptr);  // gone before the end of its line
                continue;
            }
            Peer& p = peers[i];
            std::size_t before = p.text.size();
            p.text.append(buf, static_cast<std::size_t>(got));
            // Earlier bytes held no line break, or the request would have been taken already, so
            // the search starts at the new ones.
            std::size_t end = p.text.find('\n', before);
            if (end == std::string::npos) {
                if (p.text.size() > MAX_REQUEST_BYTES) drop(i, "the request is too large");
                continue;
            }
            // The line break itself does not count: a line of exactly MAX_REQUEST_BYTES passes.
            if (end > MAX_REQUEST_BYTES) {
                drop(i, "the request is too large");
                continue;
            }
            // Anything after the first line break is discarded, as a connection carries one
            // request.
            p.text.resize(end);
            auto request = std::make_unique<HandOverRequest>(p.fd, std::move(p.text));
            // The request now owns the descriptor, so the peer is erased without closing it, and p
            // must not be used past this point.
            peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(i));
            {
                std::lock_guard lock(_mutex);
                _ready.push_back(std::move(request));
            }
            // Called with the lock released, so the wake function may itself call take().
            if (_wake) _wake();
        }
        // New peers are added after the loop above because they have no entry in this pass's fds.
        if (fds[1].revents & POLLIN) {
            while (true) {
                // The listener is non-blocking, so this takes all waiting connections and stops
                // when accept4() has none left.
                int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) break;
                if (!handOverPeerIsUs(fd)) {
                    log::warn("HandOverSocket: refused a peer of another user");
                    ::close(fd);
                    continue;
                }
                if (peers.size() >= MAX_PEERS) {
                    handOverSend(fd, handOverErrorLine("busy: too many requests at once"));
                    ::close(fd);
                    continue;
                }
                peers.push_back({fd, {}, handOverNowMs() + READ_TIMEOUT_MS});
            }
        }
    }
    // Peers with unfinished requests are closed without an answer.
    for (std::size_t i = peers.size(); i-- > 0;) drop(i, nullptr);
}

HandOverSocket::Answer HandOverSocket::exchange(const std::string& dataDirectory,
                                                std::string_view request, int timeoutMs) {
    using Kind = Answer::Kind;
    std::string why;
    auto address = handOverAddress(dataDirectory, &why);
    if (!address) return {Kind::Failed, why};
    // Closes both descriptors on whichever return is taken.
    struct Closer {
        int fd = -1;
        int dirFd = -1;
        ~Closer() {
            if (fd >= 0) ::close(fd);
            if (dirFd >= 0) ::close(dirFd);
        }
    } c;
    c.dirFd = address->dirFd;
    c.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c.fd < 0) return {Kind::Failed, "cannot make a socket: " + handOverErrno(errno)};
    if (::connect(c.fd, reinterpret_cast<const sockaddr*>(&address->addr), sizeof address->addr) !=
        0) {
        int err = errno;
        // ENOENT means there is no socket file; ECONNREFUSED means a file is there but nobody
        // listens on it, as after a crash.
        if (err == ENOENT || err == ECONNREFUSED) return {Kind::NoListener, {}};
        return {Kind::Failed, "cannot reach the running app: " + handOverErrno(err)};
    }
    // The folder is private, but a socket of someone else's there gets nothing.
    if (!handOverPeerIsUs(c.fd)) return {Kind::Failed, "the socket belongs to another user"};
    std::string line(request);
    line.push_back('\n');
    std::int64_t until = handOverNowMs() + timeoutMs;
    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t n = ::send(c.fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {Kind::Failed, "cannot send to the running app: " + handOverErrno(errno)};
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    std::string answer;
    while (true) {
        std::int64_t left = until - handOverNowMs();
        if (left <= 0) return {Kind::Failed, "the running app did not answer in time"};
        pollfd p{c.fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        // A poll() that timed out comes back to the check of the remaining time, which ends the
        // wait.
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {Kind::Failed, "cannot read the answer: " + handOverErrno(errno)};
        if (n == 0)
            return {Kind::Failed, "the running app closed the connection without an answer"};
        answer.append(buf, static_cast<std::size_t>(n));
        // The answer can arrive in several pieces; it is complete at its first line break, and
        // what follows is dropped.
        if (auto end = answer.find('\n'); end != std::string::npos) {
            answer.resize(end);
            return {Kind::Answered, answer};
        }
        if (answer.size() > MAX_REQUEST_BYTES)
            return {Kind::Failed, "the running app's answer is too large"};
    }
}

}  // namespace rt
