// The endpoint under a crowd of connections that never speak, with the
// descriptor limit a desktop session commonly has: the endpoint, agents and
// the editor's own file access keep working.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "endpoint_client.h"
#include "host/plugins/fs_plugin.h"
#include "ide/shared_state.h"
#include "temp_home.h"
#include "tests/plugins/fake_app.h"

namespace oradel::ide {
namespace {

using namespace std::chrono_literals;

std::size_t open_descriptors() {
    std::size_t n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n - 3;  // ".", ".." and the listing's own descriptor
}

rlim_t descriptor_limit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur;
}

// Changes the soft limit alone, which lets a test raise it again later. It is capped at the hard
// limit because setrlimit rejects a soft limit above it.
void set_descriptor_limit(rlim_t soft) {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// Another process that opens idle connections to the port and holds them until
// its pipe closes; it answers one byte once they are open.
class IdleCrowd {
public:
    // The connections are made in a forked child so that their client ends use the child's
    // descriptor table. In the process under test, the crowd then costs just the sockets the
    // endpoint accepts and the pipe end kept here.
    IdleCrowd(std::uint16_t port, std::size_t count) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
        pid_ = ::fork();
        // The child gives up its copies of the parent's pipe ends first. If it kept the write end
        // of to_child, its own read below would not see the end of input when the parent closes
        // its copy.
        if (pid_ == 0) {
            ::close(to_child[1]);
            ::close(from_child[0]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            // The child inherits the parent's limit, which the tests set below what the crowd
            // needs. For 1100 connections it asks for 1164, leaving some for inherited descriptors
            // and the pipes.
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, count + 64);
            ::setrlimit(RLIMIT_NOFILE, &limit);
            std::vector<int> held;
            for (std::size_t k = 0; k < count; ++k) held.push_back(oradel::testing::connect_loopback(port));
            const char ready = 'r';
            [[maybe_unused]] auto w = ::write(from_child[1], &ready, 1);
            char ignored;
            // Blocks until the parent closes release_. The child then leaves through _exit, which
            // skips the exit handlers and static destructors it inherited from the test program.
            [[maybe_unused]] auto r = ::read(to_child[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        release_ = to_child[1];
        char ready = 0;
        // If the child dies before writing, its pipe end closes and read returns 0, so ready_
        // stays false instead of the test hanging.
        ready_ = ::read(from_child[0], &ready, 1) == 1;
        ::close(from_child[0]);
    }
    // The pipe must be closed before the wait: the child exits on that end of input, and waiting
    // first would block both processes.
    ~IdleCrowd() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool ready() const { return ready_; }

private:
    // These defaults tell the destructor that there is nothing to close or wait for when a pipe or
    // the fork failed.
    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
};

// Connections beyond the cap are closed at once and the idle ones time out, so
// descriptors stay for the editor and the endpoint answers again soon.
TEST(EndpointCrowd, AThousandIdleConnectionsStarveNothing) {
    testing::TempHome home;
    set_descriptor_limit(1024);
    const auto handle = testing::start_endpoint();
    ASSERT_TRUE(handle);
    // This agent connects before the crowd arrives, so it tests a session that already exists. The
    // later one below tests getting in past the crowd.
    auto connected = testing::WsClient::open(handle->port, handle->shared->auth_token());
    ASSERT_TRUE(connected);
    // 1100 connections are more than the 1024 descriptors allowed to this process, so the endpoint
    // could not hold them all even if it tried.
    IdleCrowd crowd(handle->port, 1100);
    ASSERT_TRUE(crowd.ready());

    ASSERT_TRUE(connected->send_text(R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"));
    auto answer = connected->next();
    ASSERT_TRUE(answer) << "a connected agent is answered at once";
    EXPECT_NE(answer->payload.find(R"("id":1)"), std::string::npos);

    oradel::testing::FakeApp app(home.path() / "data");
    host::PluginRegistry registry;
    host::register_fs_plugin(registry, config::main_window_access().group_scopes.at("fs"));
    const auto file = home.path() / "notes.md";
    // Writes through the plugin and reads the file back from disk. Both steps open a file, so they
    // fail if the crowd has used up the process's descriptors.
    auto save = [&](const std::string& text) {
        const auto wrote = oradel::testing::call(registry, app, "plugin:fs|write_text_file", {{"path", file.string()}},
                                                 std::vector<std::uint8_t>(text.begin(), text.end()));
        EXPECT_TRUE(wrote.ok) << wrote.text;
        std::ifstream in(file);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), text);
    };
    save("# a\n");

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // A refused or unanswered attempt gives status 0 and is tried again, since room returns when
    // idle connections time out. The deadline is checked between attempts, so the last one may run
    // past it.
    while ((status = testing::health_status(handle->port)) != 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(250ms);
    EXPECT_EQ(status, 200) << "health answers while the crowd still holds its connections";
    save("# b\n");

    auto later = testing::WsClient::open(handle->port, handle->shared->auth_token());
    ASSERT_TRUE(later) << "a new agent gets through";
    ASSERT_TRUE(later->send_text(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"));
    answer = later->next();
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->payload.find(R"("id":2)"), std::string::npos);
}

TEST(EndpointCrowd, OutOfDescriptorsTheAcceptLoopWaitsInsteadOfSpinning) {
    testing::TempHome home;
    const auto handle = testing::start_endpoint();
    ASSERT_TRUE(handle);
    const rlim_t usual = descriptor_limit();
    // Four is what the crowd's two pipes take. The parent closes three of those ends once the
    // child runs, which leaves very few descriptors for the 64 connections waiting to be accepted.
    set_descriptor_limit(open_descriptors() + 4);
    IdleCrowd crowd(handle->port, 64);
    ASSERT_TRUE(crowd.ready());
    std::this_thread::sleep_for(300ms);

    // RUSAGE_SELF adds up the threads of this process, so it includes the endpoint's detached
    // thread and leaves out the crowd's child.
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto wall_start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(2s);
    ::getrusage(RUSAGE_SELF, &after);
    const auto wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    const double cpu =
        seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    // The limit goes back up before the health checks, because their own client sockets need
    // descriptors too.
    set_descriptor_limit(usual);
    // Over the two seconds measured this allows about half a second of processor time. A loop
    // retrying accept without a pause would use close to the full two.
    EXPECT_LT(cpu, 0.25 * wall) << "processor time while the backlog waited for descriptors";

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while ((status = testing::health_status(handle->port)) != 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100ms);
    EXPECT_EQ(status, 200) << "the endpoint takes connections again once descriptors are back";
}

}  // namespace
}  // namespace oradel::ide
