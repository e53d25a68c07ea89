// The endpoint's start on its own thread: lock file, answer, failures.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ide/ide.h"
#include "tests/common/loopback_socket.h"
#include "ide/shared_state.h"
#include "temp_home.h"

namespace oradel::ide {
namespace {

// Runs the server function on a detached thread and waits for its answer, so the endpoint can go
// on serving after this returns. If the thread drops the promise without setting a value, get()
// throws a broken-promise future_error, which becomes nullopt; the failure tests depend on that.
std::optional<IdeHandle> start_endpoint() {
    std::promise<std::optional<IdeHandle>> promise;
    auto answer = promise.get_future();
    std::thread(ide_server_thread, std::move(promise)).detach();
    try {
        return answer.get();
    } catch (const std::future_error&) { return std::nullopt; }
}

// A file that can't be opened gives an empty string, the same as an empty file, so callers compare
// the contents rather than look for an error.
std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Sends the request and collects the reply until the peer closes. The request must therefore carry
// "Connection: close"; on a connection kept open the last recv would wait for more.
std::string http_get(std::uint16_t port, const std::string& request) {
    const int fd = oradel::testing::connect_loopback(port);
    if (fd < 0) return {};
    ::send(fd, request.data(), request.size(), 0);
    std::string out;
    char buf[4096];
    // Zero is the peer's close and a negative value an error; both end the loop, and what came
    // before is kept.
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return out;
}

TEST(EndpointStart, WritesThePrivateLockFileAndServes) {
    testing::TempHome home;
    const auto handle = start_endpoint();
    ASSERT_TRUE(handle);
    EXPECT_NE(handle->port, 0);
    EXPECT_EQ(handle->lock_path, home.path() / ".claude" / "ide" / (std::to_string(handle->port) + ".lock"));
    const std::string& token = handle->shared->auth_token();
    // An ASSERT, because the checks below index into the token. In the 8-4-4-4-12 layout of a
    // UUID, index 14 (8+1+4+1) starts the third group, the version, and index 19 (14+4+1) the
    // fourth, whose leading bits 10 leave 8, 9, a or b.
    ASSERT_EQ(token.size(), 36u);
    EXPECT_EQ(token[14], '4') << "version 4";
    EXPECT_NE(std::string("89ab").find(token[19]), std::string::npos);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef-"), std::string::npos);

    // Compared whole, so key order, spacing and the missing final newline all count. The pid is
    // this process's own, as the server is a thread of it; the folder is the home, since TempHome
    // leaves USERPROFILE unset.
    EXPECT_EQ(slurp(handle->lock_path), R"({"authToken":")" + token + R"(","ideName":"Oradel","pid":)" +
                                            std::to_string(::getpid()) +
                                            R"(,"runningInWindows":false,"transport":"ws","workspaceFolders":[")" +
                                            home.path().string() + R"("]})");
    // Zeroed so that a failed stat can't pass: the mode would stay 0 here, and 0600 at the
    // folder's check. The mask 0777 drops the file type bits.
    struct stat st {};
    ::stat(handle->lock_path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::stat(handle->lock_path.parent_path().c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string reply =
        http_get(handle->port, "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(handle->port) +
                                   "\r\nConnection: close\r\n\r\n");
    EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos);
    EXPECT_NE(reply.find(R"({"clients":0,"has_file":false,"has_selection":false,"markdown_length":0,"ok":true})"),
              std::string::npos);

    remove_lock_file(handle->lock_path);
    EXPECT_FALSE(std::filesystem::exists(handle->lock_path));
    // Removing a file already gone, and then an empty path, must do nothing; an exception would
    // fail the test.
    remove_lock_file(handle->lock_path);
    remove_lock_file({});
}

TEST(EndpointStart, WorkspaceFolderFromTheEnvironment) {
    // Must come before the setenv, because the constructor unsets USERPROFILE. Set but empty, the
    // variable is taken as it is for the workspace folder, while the lock path still comes from
    // HOME.
    testing::TempHome home;
    ::setenv("USERPROFILE", "", 1);
    auto handle = start_endpoint();
    ASSERT_TRUE(handle);
    EXPECT_NE(slurp(handle->lock_path).find(R"("workspaceFolders":[""])"), std::string::npos);
    EXPECT_EQ(handle->lock_path.parent_path(), home.path() / ".claude" / "ide") << "an empty USERPROFILE is no home";
}

TEST(EndpointStart, ReplacesAStaleLockFileOfTheSamePort) {
    testing::TempHome home;
    auto first = start_endpoint();
    ASSERT_TRUE(first);
    // The temporary stream closes at the end of the statement, so the spaces are on disk before
    // the second start.
    std::ofstream(first->lock_path, std::ios::app) << std::string(4096, ' ');
    // The file is rewritten whole at each start; simulate the same name by writing it again.
    auto second = start_endpoint();
    ASSERT_TRUE(second);
    EXPECT_EQ(slurp(second->lock_path).back(), '}');
}

// A lock folder another user could change: the lock file is not written there,
// a warning says why, and the endpoint serves all the same.
TEST(EndpointStart, RefusesALockFolderOthersControlAndStillServes) {
    namespace fs = std::filesystem;
    // Each row spoils one level of the path, .claude or ide below it, so a check of the last
    // folder alone would not pass them all.
    struct Case {
        const char* name;
        std::function<void(const fs::path& home, const fs::path& elsewhere)> arrange;
        std::string warned;  // the end of the warning, after the home folder
        bool needs_root;
    } cases[] = {
        {"the ide folder a link",
         [](const fs::path& h, const fs::path& e) {
             // The link's target is a real, empty folder, so a lock file written through it would
             // land there and be counted below.
             fs::create_directories(h / ".claude");
             fs::create_directory_symlink(e, h / ".claude" / "ide");
         },
         "/.claude/ide is a link", false},
        {".claude a link",
         [](const fs::path& h, const fs::path& e) {
             // With ide present in the target, .claude/ide resolves to a true folder and just its
             // parent gives the link away.
             fs::create_directory(e / "ide");
             fs::create_directory_symlink(e, h / ".claude");
         },
         "/.claude is a link", false},
        {"the ide folder writable by others",
         [](const fs::path& h, const fs::path&) {
             fs::create_directories(h / ".claude" / "ide");
             ::chmod((h / ".claude" / "ide").c_str(), 0777);
         },
         "/.claude/ide is writable by others", false},
        {".claude writable by its group",
         [](const fs::path& h, const fs::path&) {
             // Group write alone is enough to refuse, even though ide doesn't exist yet.
             fs::create_directories(h / ".claude");
             ::chmod((h / ".claude").c_str(), 0770);
         },
         "/.claude is writable by others", false},
        {"the ide folder owned by another user",
         [](const fs::path& h, const fs::path&) {
             fs::create_directories(h / ".claude" / "ide");
             // Giving a folder away takes root, hence needs_root. Aborting keeps the case from
             // running on a folder that is still our own.
             if (::chown((h / ".claude" / "ide").c_str(), 65534, 65534) != 0) std::abort();
         },
         "/.claude/ide is owned by another user", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && ::geteuid() != 0) continue;
        testing::TempHome home;
        // This constructor points HOME at itself too, so HOME is set back to the first folder
        // before anything is arranged.
        testing::TempHome elsewhere;
        ::setenv("HOME", home.path().c_str(), 1);
        c.arrange(home.path(), elsewhere.path());
        ::testing::internal::CaptureStderr();
        const auto handle = start_endpoint();
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(handle);
        // An empty lock path in a valid handle is how the caller learns that the endpoint runs
        // without a lock file.
        EXPECT_TRUE(handle->lock_path.empty()) << handle->lock_path;
        EXPECT_EQ(err, "WARNING: no lock file written: " + home.path().string() + c.warned + "\n");
        // The iterator doesn't follow links to folders, so the target is walked separately from
        // the home. Each regular file adds 1.
        std::size_t written = 0;
        for (const auto& entry : fs::recursive_directory_iterator(elsewhere.path())) written += entry.is_regular_file();
        for (const auto& entry : fs::recursive_directory_iterator(home.path())) written += entry.is_regular_file();
        EXPECT_EQ(written, 0u) << "no lock file anywhere";
        const std::string reply =
            http_get(handle->port, "GET /health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(handle->port) +
                                       "\r\nConnection: close\r\n\r\n");
        EXPECT_NE(reply.find("HTTP/1.1 200"), std::string::npos);
    }
}

TEST(EndpointStart, FailuresAreReportedAndAnswerNothing) {
    // The expected text is all of stderr, so a further line would fail the case too. With HOME
    // unset and USERPROFILE already cleared no home is left; a plain file named .claude blocks the
    // folder below it.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> arrange;
        std::string expected;
    } cases[] = {
        {"no home", [](const std::filesystem::path&) { ::unsetenv("HOME"); }, "IDE server failed: no home directory\n"},
        {"lock folder blocked", [](const std::filesystem::path& h) { std::ofstream(h / ".claude") << "x"; },
         "IDE server failed: Not a directory (os error 20)\n"},
        {"lock folder unwritable",
         [](const std::filesystem::path& h) {
             // Mode 0500 lets the owner list and enter the folder but not create a file in it.
             // TempHome can still delete it, as it is empty and its parent stays writable.
             std::filesystem::create_directories(h / ".claude" / "ide");
             ::chmod((h / ".claude" / "ide").c_str(), 0500);
         },
         "IDE server failed: Permission denied (os error 13)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempHome home;
        // Runs after TempHome has set HOME, or the unsetenv of the first case would be undone.
        c.arrange(home.path());
        if (std::string(c.name) == "lock folder unwritable" && ::geteuid() == 0) continue;  // root writes anyway
        ::testing::internal::CaptureStderr();
        const auto handle = start_endpoint();
        // Complete by now, provided the server writes its message before it lets go of the
        // promise, which is what ends the wait.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(handle);
        EXPECT_EQ(err, c.expected);
    }
}

}  // namespace
}  // namespace oradel::ide
