#pragma once
// An App that records events, for driving terminal sessions in tests.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"
#include "tests/common/quiet_app.h"

namespace oradel::testing {

class FakeApp : public QuietApp {
public:
    struct Event {
        std::string name;
        nlohmann::json payload;
    };

    // How long each "pty:data" event takes to send, as for a busy page.
    std::chrono::milliseconds data_delay{0};

    void emit(std::string_view event, const nlohmann::json& payload) override {
        if (event == "pty:data" && data_delay.count() > 0) std::this_thread::sleep_for(data_delay);
        std::lock_guard lock(mutex_);
        events_.push_back({std::string(event), payload});
        changed_.notify_all();
    }

    // Waits until the recorded events satisfy done; a generous deadline only
    // keeps a broken build from hanging.
    bool wait_until(const std::function<bool(const std::vector<Event>&)>& done,
                    std::chrono::seconds deadline = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return done(events_); });
    }

    bool wait_for_output(const std::string& needle) {
        return wait_until([&](const auto& events) { return joined(events).find(needle) != std::string::npos; });
    }

    bool wait_for_exits(int count) {
        return wait_until([&](const auto& events) { return exits_in(events) >= count; });
    }

    std::string output() {
        std::lock_guard lock(mutex_);
        return joined(events_);
    }

    int exits() {
        std::lock_guard lock(mutex_);
        return exits_in(events_);
    }

    std::vector<Event> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

    // The text of all "pty:data" events so far.
    static std::string joined(const std::vector<Event>& events) {
        std::string text;
        for (const auto& event : events)
            if (event.name == "pty:data") text += event.payload.get<std::string>();
        return text;
    }

private:
    static int exits_in(const std::vector<Event>& events) {
        int count = 0;
        for (const auto& event : events) count += event.name == "pty:exit";
        return count;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

}  // namespace oradel::testing
