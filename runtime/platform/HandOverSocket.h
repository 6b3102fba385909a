#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace rt {

// The hand-over socket could not be opened or used; the message names the file and the reason.
class HandOverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One request a peer sent, waiting on the app's thread for its answer. The peer gets no answer
// (and sees the connection close) when the request goes unanswered.
class HandOverRequest {
public:
    HandOverRequest(int fd, std::string text) : _fd(fd), _text(std::move(text)) {}
    ~HandOverRequest();
    HandOverRequest(const HandOverRequest&) = delete;
    HandOverRequest& operator=(const HandOverRequest&) = delete;

    // The request's line, without its line break.
    const std::string& text() const { return _text; }
    // Sends one line (a line break is added) and closes; later calls do nothing.
    void reply(std::string_view line);
    bool answered() const { return _fd < 0; }

private:
    int _fd;
    std::string _text;
};
using HandOverRequestPtr = std::unique_ptr<HandOverRequest>;

// A Unix stream socket in the data folder through which another process of the same user hands
// requests to the running app: one line of text each way. Peers of another user are refused (the
// kernel's SO_PEERCRED), a request longer than MAX_REQUEST_BYTES or slower than READ_TIMEOUT_MS
// is answered with an error line and dropped. Connections are read on a thread of the socket's
// own; complete requests wait in a queue for the app's thread, which is told through `wake`.
class HandOverSocket {
public:
    static constexpr const char* FILE_NAME = "frettle.sock";
    static constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024 * 1024;
    static constexpr int READ_TIMEOUT_MS = 5000;
    // Peers being read at once; more are answered "busy".
    static constexpr std::size_t MAX_PEERS = 8;

    // Listens at <dataDirectory>/FILE_NAME (0600), replacing a socket file that a holder which
    // crashed left behind: the caller holds the folder's instance lock, so no live listener can
    // own it. `wake` runs on the socket's thread whenever a request has arrived. Throws
    // HandOverError.
    static std::unique_ptr<HandOverSocket> open(const std::string& dataDirectory,
                                                std::function<void()> wake);
    ~HandOverSocket();
    HandOverSocket(const HandOverSocket&) = delete;
    HandOverSocket& operator=(const HandOverSocket&) = delete;

    const std::string& path() const { return _path; }
    // The requests that arrived since the last call. Any thread.
    std::vector<HandOverRequestPtr> take();
    // Stops listening and removes the socket file (when it is still this socket's); requests
    // not yet taken are dropped unanswered. `wake` is not called after this returns.
    void release();

    // The peer's side: connects to the folder's socket (refusing one that another user
    // listens on), sends `request` as one line and waits up to `timeoutMs` for the answer.
    struct Answer {
        enum class Kind {
            Answered,    // `text` is the answer line
            NoListener,  // nobody listens on the folder's socket (or there is none)
            Failed,      // `text` says what went wrong
        };
        Kind kind;
        std::string text;
    };
    static Answer exchange(const std::string& dataDirectory, std::string_view request,
                           int timeoutMs);

private:
    HandOverSocket() = default;
    void serve();

    std::string _path;
    int _listenFd = -1;
    int _stopRead = -1, _stopWrite = -1;
    int _dirFd = -1;  // for a folder whose path is too long for a socket address
    unsigned long long _inode = 0, _device = 0;
    std::function<void()> _wake;
    std::mutex _mutex;
    std::vector<HandOverRequestPtr> _ready;
    std::thread _thread;
};

}  // namespace rt
