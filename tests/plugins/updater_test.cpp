// The updater end to end: a loopback release server, keys made by minisign,
// and a stand-in program file in a temporary folder.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host/plugins/plugin_parts.h"
#include "host/plugins/updater.h"
#include "tests/plugins/fake_app.h"
#include "tests/plugins/loopback_http_server.h"
#include "tests/plugins/minisign_tool.h"

using namespace oradel;
using namespace oradel::testing;
namespace fs = std::filesystem;

namespace {

// What a failed update has to leave in place, byte for byte.
const std::string kOldProgram = "#!/bin/sh\necho old\n";

// Pads the script up to `size` with letters chosen by position, so a lost or shifted piece changes
// the content. The script text is 19 bytes, so the first letter added is 't' (19 % 26 = 19); a
// size of 19 or less gives the text alone.
std::string new_program(std::size_t size = 4000) {
    std::string body = "#!/bin/sh\necho new\n";
    while (body.size() < size) body += static_cast<char>('a' + body.size() % 26);
    return body;
}

// Each test sets release_answer and download_answer, then drives the plug-in through call(). The
// server hands those answers out under the mutex, so a test must let go of it before it starts a
// check or an install.
class UpdaterTest : public ::testing::Test {
protected:
    // The key pairs are made once and shared by the tests of the suite, which only sign with them
    // or read the public key.
    static void SetUpTestSuite() {
        keys_dir = new TempDir();
        trusted = new MinisignKey(keys_dir->path() / "trusted");
        stranger = new MinisignKey(keys_dir->path() / "stranger");
    }
    // The keys go before the folder that holds their files.
    static void TearDownTestSuite() {
        delete trusted;
        delete stranger;
        delete keys_dir;
    }

    // The registry is filled in the body because the endpoint address needs the running server,
    // and the program path has to be set first.
    UpdaterTest()
        : app(dir.path() / "data"), server([this](const HttpRequest& r) {
              std::lock_guard lock(mutex);
              // Any path other than the release description gets the download answer, whatever URL
              // the description announced.
              return r.target == "/oradel/latest.json" ? release_answer : download_answer;
          }) {
        fs::create_directories(dir.path() / "app");
        program = dir.path() / "app" / "oradel";
        write_file(program, kOldProgram);
        ::chmod(program.c_str(), 0751);
        host::register_updater_plugin(registry, {program, server.url("/oradel/latest.json"), trusted->pubkey()});
    }

    // Serves `payload` as the download, signed by `signer`, announced as `version`.
    void publish(const std::string& version, const std::string& payload, const MinisignKey& signer) {
        // Staged outside the app folder, so this file does not show up when
        // expect_program_untouched lists that folder.
        auto staged = dir.path() / "staged.bin";
        write_file(staged, payload);
        // Both answers change under one lock, so a request cannot see a new description with an
        // old payload. Only the bodies are replaced: status, headers and drop settings stay as the
        // test left them.
        std::lock_guard lock(mutex);
        release_answer.body =
            nlohmann::json{
                {"version", version},
                {"notes", "Faster saving"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms",
                 {{"linux-x86_64", {{"url", server.url("/download/oradel")}, {"signature", signer.sign(staged)}}}}}}
                .dump();
        download_answer.body = payload;
    }

    Answer check() { return call(registry, app, "plugin:updater|check"); }
    Answer install(const nlohmann::json& rid) {
        // The channel given here comes back in each progress event, which is how the tests
        // recognise it.
        return call(registry, app, "plugin:updater|download_and_install", {{"rid", rid}, {"onEvent", "ch-7"}});
    }
    // Checks, expects an offer, installs it.
    Answer check_and_install() {
        auto offer = check();
        EXPECT_TRUE(offer.ok) << offer.text;
        // Without an offer there is no rid to read, so the caller gets a failed Answer that
        // carries the text of the check.
        if (!offer.ok || offer.text == "null") return {false, "no offer: " + offer.text};
        return install(offer.json()["rid"]);
    }

    void expect_program_untouched() {
        EXPECT_EQ(read_file(program), kOldProgram);
        std::vector<std::string> names;
        // Lists the whole folder rather than looking for one name, so a leftover under any name
        // fails the comparison.
        for (const auto& entry : fs::directory_iterator(program.parent_path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"oradel"}) << "a staged file was left behind";
    }

    std::vector<nlohmann::json> progress_events() {
        std::vector<nlohmann::json> out;
        // Keeps the order in which the events were emitted; the install tests rely on it for the
        // first and last one.
        for (const auto& e : app.events())
            if (e.event == host::kUpdaterProgressEvent) out.push_back(e.payload);
        return out;
    }

    static TempDir* keys_dir;
    static MinisignKey* trusted;
    static MinisignKey* stranger;

    // The order of these members matters. The server's handler uses the mutex and both answers, so
    // they are declared before it: they exist when it starts and outlive it when the fixture is
    // destroyed.
    TempDir dir;
    FakeApp app;
    std::mutex mutex;
    HttpAnswer release_answer;
    HttpAnswer download_answer;
    LoopbackHttpServer server;
    fs::path program;
    host::PluginRegistry registry;
};

TempDir* UpdaterTest::keys_dir = nullptr;
MinisignKey* UpdaterTest::trusted = nullptr;
MinisignKey* UpdaterTest::stranger = nullptr;

}  // namespace

// The running version is 0.1.12. A pre-release ranks below its own release, so 0.1.12-beta is
// older, while 1.0.0-rc.1 is still newer; a leading v is accepted.
TEST_F(UpdaterTest, OnlyANewerVersionIsOffered) {
    const std::pair<const char*, bool> rows[] = {{"0.1.13", true},       {"0.2.0", true},   {"1.0.0-rc.1", true},
                                                 {"v0.1.13", true},      {"0.1.12", false}, {"0.1.11", false},
                                                 {"0.1.12-beta", false}, {"0.0.99", false}};
    for (const auto& [version, offered] : rows) {
        publish(version, new_program(), *trusted);
        auto answer = check();
        ASSERT_TRUE(answer.ok) << version << ": " << answer.text;
        // No newer version is a normal result: the call succeeds and answers null.
        EXPECT_EQ(answer.text != "null", offered) << version;
    }
    // The loop ended on 0.0.99, which is not offered, so a newer version is published again before
    // the fields are read.
    publish("0.1.13", new_program(), *trusted);
    auto offer = check().json();
    EXPECT_EQ(offer["currentVersion"], "0.1.12");
    EXPECT_EQ(offer["version"], "0.1.13");
    EXPECT_EQ(offer["body"], "Faster saving");
    EXPECT_EQ(offer["date"], "2026-12-01T10:00:00Z");
    // The page hands this number back to download_and_install to name the release it was offered.
    EXPECT_TRUE(offer["rid"].is_number_unsigned());
    // The description also comes through whole, with parts that have no field of their own in the
    // offer.
    EXPECT_EQ(offer["rawJson"]["platforms"]["linux-x86_64"]["url"], server.url("/download/oradel"));
}

// Status 204 means there is no update and is no error. The other rows must fail with a message
// that names the exact cause, from broken JSON to a missing platform or field.
TEST_F(UpdaterTest, BadAnswersOfTheReleaseServer) {
    struct Row {
        int status;
        const char* reason;
        std::string body;
        std::string error;  // empty: answered null
    };
    const Row rows[] = {
        {204, "No Content", "", ""},
        {200, "OK", "{\"version\": ", "invalid release description: not JSON"},
        {200, "OK", "[1,2]", "invalid release description: not a JSON object"},
        {200, "OK", R"({"notes": "x"})", "invalid release description: the release has no text field `version`"},
        {200, "OK", R"({"version": "one"})", "invalid release description: version one is not a semantic version"},
        {200, "OK", R"({"version": "0.2.0", "platforms": {"windows-x86_64": {"url": "https://x", "signature": "s"}}})",
         "the release has no download for the platform linux-x86_64"},
        {200, "OK", R"({"version": "0.2.0", "platforms": {"linux-x86_64": {"signature": "s"}}})",
         "invalid release description: linux-x86_64 has no text field `url`"},
        {500, "Internal Server Error", "oops", "the update server answered status 500 Internal Server Error"},
        {404, "Not Found", "", "the update server answered status 404 Not Found"},
    };
    for (const auto& row : rows) {
        {
            // The inner scope frees the mutex before check(), since the handler needs it to
            // answer.
            std::lock_guard lock(mutex);
            release_answer = HttpAnswer{};
            release_answer.status = row.status;
            release_answer.reason = row.reason;
            release_answer.body = row.body;
        }
        auto answer = check();
        if (row.error.empty()) {
            EXPECT_TRUE(answer.ok) << answer.text;
            EXPECT_EQ(answer.text, "null");
        } else {
            EXPECT_FALSE(answer.ok) << row.body;
            // The whole message is compared, unlike in the install failures, where only its start
            // is fixed.
            EXPECT_EQ(answer.text, row.error);
        }
    }
}

// The payload is 204800 bytes, large enough for progress to be reported in several steps.
TEST_F(UpdaterTest, InstallsWithProgressAndKeepsTheMode) {
    const auto payload = new_program(200 * 1024);
    publish("0.1.13", payload, *trusted);
    download_answer.chunk = 16 * 1024;
    auto answer = check_and_install();
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(answer.text, "null");
    EXPECT_EQ(read_file(program), payload);
    struct stat st {};
    ::stat(program.c_str(), &st);
    // The new file takes over the mode set by the fixture. 0751 is an uncommon mode, so a plain
    // default such as 0755 would be noticed.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(std::distance(fs::directory_iterator(program.parent_path()), fs::directory_iterator()), 1);

    auto events = progress_events();
    // Started, Finished and at least two Progress events between them; this also makes front() and
    // back() valid below.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(
        events.front(),
        (nlohmann::json{{"channel", "ch-7"}, {"event", "Started"}, {"data", {{"contentLength", payload.size()}}}}));
    EXPECT_EQ(events.back(), (nlohmann::json{{"channel", "ch-7"}, {"event", "Finished"}}));
    std::uint64_t sum = 0;
    // Skips the first and last event. Each chunkLength is the size of one piece, not a running
    // total, so the pieces add up to the payload.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        sum += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(sum, payload.size());
}

TEST_F(UpdaterTest, InstallsWithoutContentLength) {
    const auto payload = new_program();
    publish("0.1.13", payload, *trusted);
    download_answer.content_length = false;
    auto answer = check_and_install();
    ASSERT_TRUE(answer.ok) << answer.text;
    EXPECT_EQ(read_file(program), payload);
    // With no length announced, the field is still there but null, and the install goes on to the
    // end.
    EXPECT_EQ(progress_events().front()["data"], (nlohmann::json{{"contentLength", nullptr}}));
}

// Each row spoils one thing in an otherwise good release. After each failure the old program must
// be intact, with nothing beside it.
TEST_F(UpdaterTest, FailuresLeaveTheProgramByteIdentical) {
    struct Row {
        const char* name;
        std::function<void()> arrange;
        // Only the start of the message, as some rows leave the details after "download failed: "
        // open.
        std::string error_start;
    };
    const Row rows[] = {
        {"dropped with length",
         [&] {
             // The server announces 100000 bytes and stops after 30000, so the shortfall already
             // shows in the transfer.
             publish("0.1.13", new_program(100000), *trusted);
             download_answer.drop_after = 30000;
         },
         "download failed: "},
        {"dropped without length",
         [&] {
             // With no length, a dropped connection looks like the end of the body. The 30000
             // bytes pass for a whole download, and only the signature reveals the cut.
             publish("0.1.13", new_program(100000), *trusted);
             download_answer.drop_after = 30000;
             download_answer.content_length = false;
         },
         "the update's signature does not match the downloaded file"},
        {"wrong key", [&] { publish("0.1.13", new_program(), *stranger); }, "the update is signed with another key"},
        {"tampered file",
         [&] {
             publish("0.1.13", new_program(), *trusted);
             // One flipped bit keeps the length the same, so nothing but the signature can tell.
             download_answer.body[100] ^= 1;
         },
         "the update's signature does not match the downloaded file"},
        {"tampered trusted comment",
         [&] {
             publish("0.1.13", new_program(), *trusted);
             auto release = nlohmann::json::parse(release_answer.body);
             // A reference into the parsed release, so the assignment to sig below changes what
             // dump() writes.
             auto& sig = release["platforms"]["linux-x86_64"]["signature"];
             // Base64 text is longer than what it decodes to, so its own length is enough room;
             // the resize then cuts the buffer to the decoded bytes.
             std::string text(sig.get<std::string>().size(), '\0');
             std::size_t len = 0;
             sodium_base642bin(reinterpret_cast<unsigned char*>(text.data()), text.size(),
                               sig.get<std::string>().data(), sig.get<std::string>().size(), nullptr, &len, nullptr,
                               sodium_base64_VARIANT_ORIGINAL);
             text.resize(len);
             // Both names have 11 characters, so only one letter changes. If the text were not
             // found, replace would throw, so the row cannot pass with an unaltered signature. The
             // file itself still matches; only the signature over the comment does not.
             text.replace(text.find("file:oradel"), 11, "file:oradem");
             sig = base64(text);
             release_answer.body = release.dump();
         },
         "the update's signature has an altered trusted comment"},
        {"missing download",
         [&] {
             publish("0.1.13", new_program(), *trusted);
             download_answer.status = 404;
             download_answer.reason = "Not Found";
         },
         "download failed: status 404 Not Found"},
        {"redirect to plain http",
         [&] {
             publish("0.1.13", new_program(), *trusted);
             download_answer.status = 302;
             download_answer.reason = "Found";
             // The target exists on this server. Had the redirect been followed, the description
             // would have arrived as the download and failed with the signature message instead.
             download_answer.headers = {{"Location", server.url("/oradel/latest.json")}};
         },
         "download failed: "},
        {"plain http elsewhere",
         [&] {
             publish("0.1.13", new_program(), *trusted);
             auto release = nlohmann::json::parse(release_answer.body);
             // The loopback server's own addresses are accepted in the other rows; this one names
             // another host.
             release["platforms"]["linux-x86_64"]["url"] = "http://example.com/oradel";
             release_answer.body = release.dump();
         },
         "update addresses must use HTTPS: http://example.com/oradel"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Clears the status, headers and drop settings of the row before, which publish()
            // would leave in place.
            std::lock_guard lock(mutex);
            release_answer = HttpAnswer{};
            download_answer = HttpAnswer{};
        }
        // Runs after the lock is released, because publish() takes the same mutex and std::mutex
        // cannot be locked twice by one thread.
        row.arrange();
        auto answer = check_and_install();
        EXPECT_FALSE(answer.ok);
        // rfind with position 0 looks only at the start, so this holds only if the message begins
        // with error_start.
        EXPECT_EQ(answer.text.rfind(row.error_start, 0), 0u) << answer.text;
        expect_program_untouched();
    }
}

// No check has run here, so no rid has been handed out and 99 names nothing. A call without
// arguments fails earlier, on the missing key.
TEST_F(UpdaterTest, InstallNeedsACheckedRelease) {
    auto unknown = install(99);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.text, "resource id 99 is invalid");
    EXPECT_EQ(call(registry, app, "plugin:updater|download_and_install").text, "missing required key rid");
    expect_program_untouched();
}

// Calls the install step directly with a hand-made update, since check() would not offer this
// version. The step compares versions itself, and an equal one counts as not newer.
TEST(UpdaterRelease, EqualOrOlderIsNeverInstalledEvenWhenAsked) {
    TempDir dir;
    host::AvailableUpdate stale;
    stale.version = "0.1.12";
    stale.url = "https://example.com/x";
    auto result =
        host::download_and_install({"https://example.com/latest.json", "", "0.1.12", dir.path() / "x"}, stale, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "version 0.1.12 is not newer than 0.1.12");
}
