/*
 * Runs both ends of a hand-over over a Unix socket in a folder made for each test: the server
 * stands for the running program, and hand_over_to_running for a second start. What the server
 * receives goes into a shared optional under a mutex, and the tests wait for it on a condition
 * variable. The cases tell three results apart: no instance, handed over, and an error when the
 * other end belongs to another user. That last case forks children that switch user, so it needs
 * root.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <poll.h>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "os/single_instance.h"

namespace oradel::os {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs apart. The whole socket path must fit sun_path,
        // 108 bytes with its terminator on Linux, so a long test name uses up that room.
        dir = fs::temp_directory_path() / ("host-si-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        socket = dir / "com.merovast.oradel.sock";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Starts a server whose hand-overs land in `received`.
    std::unique_ptr<HandOverServer> serve() {
        // The callback captures the fixture, so the server must be gone before the fixture is. The
        // tests keep it in a local, which is destroyed first.
        auto server = HandOverServer::listen(socket, [this](HandOver h) {
            std::lock_guard lock(mutex);
            received = std::move(h);
            cv.notify_all();
        });
        EXPECT_TRUE(server.ok()) << (server.ok() ? "" : server.error());
        return server.ok() ? std::move(server.value()) : nullptr;
    }

    // Gives nothing after 20 seconds. The predicate also catches a hand-over that came before the
    // wait began. The value is copied and stays in received, so a test expecting a second one must
    // reset it first.
    std::optional<HandOver> wait_received() {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(20), [this] { return received.has_value(); });
        return received;
    }

    // A socket file that nobody listens on any more, as a killed instance leaves it.
    void make_stale_socket() {
        // Closing a bound socket does not unlink its file, and as listen is not called, a connect
        // to it is refused.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        ASSERT_TRUE(fs::exists(socket));
    }

    fs::path dir, socket;
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<HandOver> received;
};

TEST(SingleInstancePath, NamedAfterTheIdentifier) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    EXPECT_EQ(single_instance_socket_path("com.merovast.oradel"), "/run/user/1000/com.merovast.oradel.sock");
    ::unsetenv("XDG_RUNTIME_DIR");
    // /tmp is shared, so the user id in the name keeps two users' sockets apart.
    EXPECT_EQ(single_instance_socket_path("com.merovast.oradel"),
              "/tmp/com.merovast.oradel-" + std::to_string(::getuid()) + ".sock");
    if (saved) ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

TEST_F(SingleInstance, NothingRunningMeansNoInstance) {
    auto outcome = hand_over_to_running(socket, {{"oradel"}, "/"});
    ASSERT_TRUE(outcome.ok());
    // A missing socket file is a normal answer and not an error, so the caller can go on to become
    // the first instance.
    EXPECT_EQ(outcome.value(), HandOverOutcome::no_instance);
}

TEST_F(SingleInstance, SecondStartHandsOverItsArgumentsAndFolder) {
    auto server = serve();
    struct stat st {};
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Only the owner may connect.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The Cyrillic name with a space checks that arguments arrive byte for byte and are not split.
    const HandOver sent{{"/usr/bin/oradel", "--flag", "notes.md", "имя файла.md"}, "/home/u/docs"};
    auto outcome = hand_over_to_running(socket, sent);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome.value(), HandOverOutcome::handed_over);
    auto got = wait_received();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->args, sent.args);
    EXPECT_EQ(got->cwd, sent.cwd);

    server.reset();
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(SingleInstance, MissingRuntimeFolderIsMadePrivate) {
    // The run folder does not exist yet, so listen has to create it before it can bind.
    socket = dir / "run" / "com.merovast.oradel.sock";
    auto server = serve();
    ASSERT_TRUE(server);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(hand_over_to_running(socket, {{"oradel"}, "/"}).value(), HandOverOutcome::handed_over);
}

TEST_F(SingleInstance, StaleSocketIsReplaced) {
    make_stale_socket();
    auto outcome = hand_over_to_running(socket, {{"oradel"}, "/"});
    ASSERT_TRUE(outcome.ok());
    // A refused connection counts the same as a missing file.
    EXPECT_EQ(outcome.value(), HandOverOutcome::no_instance);

    // Binding to a path that exists fails, so listen must clear the dead file first.
    auto server = serve();
    ASSERT_TRUE(server);
    EXPECT_EQ(hand_over_to_running(socket, {{"oradel", "a.md"}, "/"}).value(), HandOverOutcome::handed_over);
    ASSERT_TRUE(wait_received().has_value());
    EXPECT_EQ(received->args.back(), "a.md");
}

// A client that connects and then trickles a byte now and then must neither
// hold up a real second start nor keep its connection past a fixed time.
TEST_F(SingleInstance, AStalledClientDelaysNoHandOverAndIsCutOff) {
    using Clock = std::chrono::steady_clock;
    auto server = serve();
    ASSERT_TRUE(server);
    const int stalled = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Stays at -1 unless the thread finishes and stores its time.
    std::atomic<int> cut_off_after_ms{-1};
    std::atomic<int> trickled{0};
    std::thread trickle([&] {
        const auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(15)) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
            // would end the test process.
            if (::send(stalled, "{", 1, MSG_NOSIGNAL) != 1) break;
            ++trickled;
            pollfd p{stalled, POLLIN, 0};
            if (::poll(&p, 1, 500) > 0) {
                char c;
                // Zero bytes means the server closed the connection, a negative result that it was
                // reset.
                if (::recv(stalled, &c, 1, MSG_DONTWAIT) <= 0) break;
            }
        }
        cut_off_after_ms =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    });
    // The hand-overs start only once a byte has gone out, so the stalled client is already
    // connected ahead of them.
    const auto stalling = Clock::now() + std::chrono::seconds(20);
    while (trickled < 1 && Clock::now() < stalling) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // Two real starts meanwhile, each taken at once.
    for (const char* file : {"a.md", "b.md"}) {
        auto outcome = hand_over_to_running(socket, {{"oradel", file}, "/"});
        ASSERT_TRUE(outcome.ok()) << outcome.error();
        EXPECT_EQ(outcome.value(), HandOverOutcome::handed_over);
        auto got = wait_received();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->args.back(), file);
        std::lock_guard lock(mutex);
        // Without the reset the second round would see a.md again at once.
        received.reset();
    }
    trickle.join();
    ::close(stalled);
    EXPECT_GE(cut_off_after_ms.load(), 0);
    // A byte goes out about every 500 ms. If each one restarted the limit, the thread would run
    // its full 15 seconds and store about 15000, which fails here.
    EXPECT_LT(cut_off_after_ms.load(), 10'000) << "its time runs from the connection, not from its last byte";
}

TEST_F(SingleInstance, AnotherUserIsRefusedBothWays) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // The other user must be able to reach the socket in this folder and later create one of its
    // own.
    fs::permissions(dir, fs::perms::all);

    // A client of another user gets no answer and hands nothing over.
    auto server = serve();
    ::chmod(socket.c_str(), 0666);  // past the file mode, so the peer check is what refuses
    const pid_t client = ::fork();
    if (client == 0) {
        if (::setuid(kNobody) != 0) _exit(3);
        auto r = hand_over_to_running(socket, {{"oradel", "x.md"}, "/"});
        // The child leaves with _exit so that it does not run the destructors it copied from the
        // parent, such as the server's, which removes the socket file. Status 0 means the
        // hand-over failed as it should.
        _exit(!r.ok() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(client, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(received.has_value());
    // Frees the name so that the other user can bind it.
    server.reset();

    // A socket of another user at our name never gets our arguments.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        if (::setuid(kNobody) != 0) _exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, socket.c_str());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) _exit(4);
        // Tells the parent that the listener is up; connecting sooner would only find no instance.
        [[maybe_unused]] auto n = ::write(ready[1], "x", 1);
        const int peer = ::accept(fd, nullptr, nullptr);
        char buf[256];
        // The read gives 0 when the caller closes without sending anything.
        _exit(::read(peer, buf, sizeof buf) > 0 ? 5 : 0);  // 5: it was sent something
    }
    ::close(ready[1]);
    char c;
    // The parent has closed its own write end, so a child that exits early gives end of file here
    // and not an endless wait.
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other user's listener did not start";
    auto outcome = hand_over_to_running(socket, {{"oradel", "secret.md"}, "/"});
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("belongs to another user"), std::string::npos) << outcome.error();
    ::waitpid(squatter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ::close(ready[0]);
}

}  // namespace
}  // namespace oradel::os
