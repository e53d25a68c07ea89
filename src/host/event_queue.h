#pragma once
// Events on their way to the page: queued from any thread, delivered in order,
// many per script evaluation so that bursts do not flood the main loop.
// Large text payloads (a terminal's output) skip the script: they travel as
// the raw bytes of one body the page fetches beside it, so the page neither
// parses them as script nor unescapes them.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace oradel::host {

// One flush: the script runs the page's deliver(batch[, body]); an entry of
// the batch whose text is in the body reads [event, byte length, 1], the
// texts lying back to back in the body in the batch's order.
struct Delivery {
    std::string script;
    std::string body;
    std::uint64_t body_id = 0;  // 0: no body
};

class EventQueue {
public:
    // Text payloads of at least this many bytes go in the body.
    static constexpr std::size_t kBodyText = 2048;

    // Queues the event when the page listens to it. Returns true when the queue
    // was idle: the caller then schedules one flush on the main thread.
    bool push(std::string_view event, const nlohmann::json& payload);

    // The next batch (a script of at most about max_script bytes and a body of
    // at most about max_body, at least one event), or an empty script when
    // nothing is queued; the queue is idle then.
    Delivery take(std::size_t max_script = 512 * 1024, std::size_t max_body = 4 * 1024 * 1024);

    void listen(const std::string& event, std::uint64_t handler);
    void unlisten(const std::string& event, std::uint64_t handler);
    bool listening(std::string_view event) const;
    // A new document starts with no listeners and nothing queued for the old one.
    void reset();

private:
    struct Queued {
        std::string encoded;  // the [event, payload] pair, or the event's name for a body text
        std::string text;     // a body text
        bool in_body = false;
    };

    mutable std::mutex mutex_;
    std::deque<Queued> queued_;
    bool busy_ = false;
    std::uint64_t next_body_ = 1;
    std::map<std::string, std::set<std::uint64_t>, std::less<>> listeners_;
};

}  // namespace oradel::host
