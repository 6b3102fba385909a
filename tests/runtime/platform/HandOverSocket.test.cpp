// The hand-over socket and peers of another user: each side asks the kernel who the other is
// (SO_PEERCRED) and gives a stranger nothing, even where the file modes would let it through.

#include "runtime/platform/HandOverSocket.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using frettle_test::TempDir;

constexpr uid_t NOBODY = 65534;
constexpr int PEER_WAIT_MS = 10000;

std::string handOverSocketPath(const std::string& dir) {
    return dir + "/" + rt::HandOverSocket::FILE_NAME;
}

sockaddr_un handOverSocketAddress(const std::string& dir) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = handOverSocketPath(dir);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// Runs `body` in a child process that has become `nobody` (groups too); its return value is
// the child's exit status, and 100 says the change of user failed.
pid_t runAsNobody(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
        ::setresuid(NOBODY, NOBODY, NOBODY) != 0)
        ::_exit(100);
    ::_exit(body());
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Every byte until the other side closes; false when nothing closed in time.
bool readUntilClosed(int fd, std::string& out) {
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, PEER_WAIT_MS) <= 0) return false;
        char buf[4096];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

class HandOverSocketPeers : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "connecting as another user needs root (setresuid to nobody)";
        // Reachable by nobody, as a careless folder would be.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    }
    TempDir dir;
};

TEST_F(HandOverSocketPeers, TheAppGivesAPeerOfAnotherUserNothingAndTakesNothingFromIt) {
    std::mutex mutex;
    std::condition_variable woken;
    int wakes = 0;
    auto socket = rt::HandOverSocket::open(dir.path(), [&] {
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    });
    // Only the peer check stands between a stranger and the app now.
    ASSERT_EQ(::chmod(handOverSocketPath(dir.path()).c_str(), 0666), 0);
    const sockaddr_un addr = handOverSocketAddress(dir.path());

    pid_t child = runAsNobody([&addr] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
            return 1;
        const char request[] = R"({"verb":"add","text":"from a stranger"})"
                               "\n";
        (void)::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
        std::string answer;
        if (!readUntilClosed(fd, answer)) return 2;
        return answer.empty() ? 0 : 3;  // closed without a word
    });
    EXPECT_EQ(exitStatusOf(child), 0) << "1: could not connect, 2: left open, 3: answered";
    EXPECT_TRUE(socket->take().empty());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(wakes, 0);
    }

    // Its own user is still heard.
    std::atomic<bool> answered = false;
    std::thread peer([&] {
        auto answer = rt::HandOverSocket::exchange(dir.path(), R"({"verb":"add"})", PEER_WAIT_MS);
        answered = answer.kind == rt::HandOverSocket::Answer::Kind::Answered &&
                   answer.text == R"({"ok":true})";
    });
    {
        std::unique_lock lock(mutex);
        woken.wait_for(lock, std::chrono::milliseconds(PEER_WAIT_MS), [&] { return wakes > 0; });
    }
    auto taken = socket->take();
    EXPECT_EQ(taken.size(), 1u);
    if (taken.size() == 1) {
        EXPECT_EQ(taken[0]->text(), R"({"verb":"add"})");
        taken[0]->reply(R"({"ok":true})");
    }
    socket->release();  // a peer still waiting hears the close
    peer.join();
    EXPECT_TRUE(answered);
}

TEST_F(HandOverSocketPeers, AVerbSendsNothingToASocketOfAnotherUser) {
    ASSERT_EQ(::chown(dir.path().c_str(), NOBODY, NOBODY), 0);
    const sockaddr_un addr = handOverSocketAddress(dir.path());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // A stranger listens where the app's socket would be and reports how much it was sent.
    pid_t child = runAsNobody([&addr, &ready] {
        ::close(ready[0]);
        int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0 ||
            ::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::chmod(addr.sun_path, 0666) != 0 || ::listen(listener, 1) != 0)
            return 1;
        (void)::write(ready[1], "l", 1);
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, PEER_WAIT_MS) <= 0) return 2;
        int fd = ::accept(listener, nullptr, nullptr);
        std::string got;
        if (fd < 0 || !readUntilClosed(fd, got)) return 2;
        return got.empty() ? 0 : 3;
    });
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the stranger could not listen";
    ::close(ready[0]);

    auto answer = rt::HandOverSocket::exchange(
        dir.path(), R"({"verb":"add","text":"my secret worry"})", PEER_WAIT_MS);
    EXPECT_EQ(answer.kind, rt::HandOverSocket::Answer::Kind::Failed);
    EXPECT_EQ(answer.text, "the socket belongs to another user");
    EXPECT_EQ(exitStatusOf(child), 0) << "1: could not listen, 2: no connection, 3: sent the text";
}

}  // namespace
