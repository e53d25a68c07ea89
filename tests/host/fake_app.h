/*
 * Stands in for the application and for the reply channel when a command handler runs in a test.
 * FakeApp notes what the handler asks of the application and carries nothing out, while
 * RecordingReply keeps the answer for the test to compare.
 */
#pragma once
// An application handle for tests: records events, runs "main thread" work at once.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "host/invocation.h"
#include "tests/common/quiet_app.h"

namespace oradel::host::testing {

class FakeApp final : public oradel::testing::QuietApp {
public:
    void emit(std::string_view event, const nlohmann::json& payload) override {
        // Handlers may emit from other threads. A test that reads events while such threads still
        // run has to hold the same mutex.
        std::lock_guard lock(mutex);
        events.emplace_back(std::string(event), payload);
    }
    void request_exit(int code) override { exit_code = code; }
    void request_restart(std::function<void(bool)> decided) override {
        restarted = true;
        // The decision is reported before request_restart returns, so the caller's callback runs
        // inside its own call.
        decided(true);
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, nlohmann::json>> events;
    // Stays at -1 until an exit is requested, which tells an exit with code 0 from none.
    int exit_code = -1;
    bool restarted = false;
};

// Keeps what a call was answered with.
class RecordingReply final : public Reply {
public:
    void resolve_json(std::string json_text) override {
        // The first answer wins, whether result or error; a later one is ignored.
        if (!answered) result = std::move(json_text);
        answered = true;
    }
    void reject(std::string error_text) override {
        if (!answered) error = std::move(error_text);
        answered = true;
    }
    bool answered = false;
    std::string result;
    std::string error;
};

}  // namespace oradel::host::testing
