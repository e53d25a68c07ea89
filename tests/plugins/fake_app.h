#pragma once
// An App for tests: a real thread pool, a temporary data folder, and a record
// of events, exits, restarts and window operations.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "host/app.h"
#include "host/invocation.h"
#include "host/plugin_registry.h"

namespace oradel::testing {

// Makes a fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "oradel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Emitted {
    std::string event;
    nlohmann::json payload;
};

class FakeApp : public host::App {
public:
    explicit FakeApp(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}
    ~FakeApp() override { pool_.join(); }

    void emit(std::string_view event, const nlohmann::json& payload) override {
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(event), payload});
    }
    std::filesystem::path local_data_dir() const override { return data_dir_; }
    boost::asio::thread_pool& runtime() override { return pool_; }
    void run_on_main(std::function<void()> fn) override { fn(); }
    void request_exit(int code) override { exit_code = code; }
    void request_restart(std::function<void(bool)> decided) override {
        ++restarts;
        decided(!stays_on_restart);
    }
    void restore_and_focus_main() override {}
    void toggle_maximize_main() override { ++maximize_toggles; }
    void* native_main_window() override { return nullptr; }

    std::vector<Emitted> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

    std::optional<int> exit_code;
    int restarts = 0;
    // The page's answer to the restart's close request: the user chose to stay.
    bool stays_on_restart = false;
    int maximize_toggles = 0;

private:
    std::filesystem::path data_dir_;
    boost::asio::thread_pool pool_{2};
    mutable std::mutex mutex_;
    std::vector<Emitted> events_;
};

// The outcome of one call: the JSON text it resolved with, or its error text.
struct Answer {
    bool ok = false;
    std::string text;
    nlohmann::json json() const { return nlohmann::json::parse(text); }
};

class PromiseReply : public host::Reply {
public:
    void resolve_json(std::string json_text) override { settle({true, std::move(json_text)}); }
    void reject(std::string error_text) override { settle({false, std::move(error_text)}); }
    std::future<Answer> future() { return promise_.get_future(); }

private:
    void settle(Answer answer) {
        std::lock_guard lock(mutex_);
        if (settled_) return;
        settled_ = true;
        promise_.set_value(std::move(answer));
    }
    std::mutex mutex_;
    bool settled_ = false;
    std::promise<Answer> promise_;
};

// Calls a registered plug-in command the way the bridge does and waits for its answer.
inline Answer call(const host::PluginRegistry& registry, host::App& app, const std::string& key,
                   nlohmann::json args = nlohmann::json::object(), std::vector<std::uint8_t> bytes = {},
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto* handler = registry.find(key);
    if (!handler) return {false, "Command " + key + " not found"};
    auto reply = std::make_shared<PromiseReply>();
    auto future = reply->future();
    (*handler)(app, host::Invocation{key, std::move(args), std::move(bytes), reply});
    if (future.wait_for(limit) != std::future_status::ready) return {false, "<no answer>"};
    return future.get();
}

}  // namespace oradel::testing
