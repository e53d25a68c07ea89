#pragma once
// Events on their way to the page: queued from any thread, delivered in order,
// many per script evaluation so that bursts do not flood the main loop.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace oradel::host {

class EventQueue {
public:
    // Queues the event when the page listens to it. Returns true when the queue
    // was idle: the caller then schedules one flush on the main thread.
    bool push(std::string_view event, const nlohmann::json& payload);

    // The script that delivers the next batch (at most about max_bytes, at
    // least one event), or empty when nothing is queued; the queue is idle then.
    std::string take_script(std::size_t max_bytes = 512 * 1024);

    void listen(const std::string& event, std::uint64_t handler);
    void unlisten(const std::string& event, std::uint64_t handler);
    bool listening(std::string_view event) const;
    // A new document starts with no listeners and nothing queued for the old one.
    void reset();

private:
    mutable std::mutex mutex_;
    std::deque<std::string> queued_;  // each an encoded [event, payload] pair
    bool busy_ = false;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
};

}  // namespace oradel::host
