// A successful self-update followed by a restart into the new file: a copy of
// the harness updates itself from a loopback server and execs the result.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/plugins/fake_app.h"
#include "tests/plugins/loopback_http_server.h"
#include "tests/plugins/minisign_tool.h"

using namespace oradel::testing;
namespace fs = std::filesystem;

// The child process becomes the copied harness, which replaces its own file and then execs that
// path. An exec keeps the pid, so the one waitpid below covers the old program, the update and the
// new script.
TEST(UpdateRestart, InstallsOverItselfAndRestartsIntoTheNewFile) {
    TempDir dir;
    MinisignKey key(dir.path() / "keys");
    const auto app_dir = dir.path() / "app";
    fs::create_directories(app_dir);
    const auto program = app_dir / "oradel";
    // The update writes over the file it was started from, so the test runs a copy and leaves the
    // built harness alone.
    fs::copy_file(UPDATE_HARNESS_PATH, program);
    ::chmod(program.c_str(), 0755);
    const auto log = dir.path() / "log.txt";
    const auto marker = dir.path() / "restarted.txt";

    // The new release: a program that records how it was started.
    const std::string release = "#!/bin/sh\necho \"new version: $1 $3\" > '" + marker.string() + "'\n";
    write_file(dir.path() / "release.sh", release);
    const auto signature = key.sign(dir.path() / "release.sh");

    // The handler builds its answer per request, because server.url can only be asked once the
    // server exists.
    LoopbackHttpServer server([&](const HttpRequest& r) {
        HttpAnswer answer;
        if (r.target == "/oradel/latest.json")
            answer.body =
                nlohmann::json{{"version", "0.1.13"},
                               {"platforms",
                                {{"linux-x86_64", {{"url", server.url("/oradel-0.1.13")}, {"signature", signature}}}}}}
                    .dump();
        else
            answer.body = release;
        return answer;
    });

    const auto endpoint = server.url("/oradel/latest.json");
    const auto pubkey = key.pubkey();
    // Only the child execs; the parent keeps the server and waits.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), endpoint.c_str(), pubkey.c_str(), log.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Zero can only come from the script: the harness itself returns 2 to 6, and 127 means the
    // first exec failed.
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(log);

    EXPECT_EQ(read_file(program), release);
    struct stat st {};
    ::stat(program.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // The harness passes its own argv on, so $1 is still the endpoint and $3 the log file.
    EXPECT_EQ(read_file(marker), "new version: " + endpoint + " " + log.string() + "\n") << read_file(log);
    EXPECT_EQ(std::distance(fs::directory_iterator(app_dir), fs::directory_iterator()), 1);
}
