#include "host/event_queue.h"

#include "host/invocation.h"

namespace oradel::host {

bool EventQueue::push(std::string_view event, const nlohmann::json& payload) {
    // Encoded outside the lock: the emitting thread pays for it, not the main loop.
    std::string encoded = encode_json(nlohmann::json::array({std::string(event), payload}));
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end() || it->second.empty()) return false;
    queued_.push_back(std::move(encoded));
    if (busy_) return false;
    busy_ = true;
    return true;
}

std::string EventQueue::take_script(std::size_t max_bytes) {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) {
        busy_ = false;
        return {};
    }
    std::string script = "window.__ORADEL__&&window.__ORADEL__.deliver([";
    bool first = true;
    while (!queued_.empty() && (first || script.size() + queued_.front().size() < max_bytes)) {
        if (!first) script += ',';
        script += queued_.front();
        queued_.pop_front();
        first = false;
    }
    script += "]);";
    return script;
}

void EventQueue::listen(const std::string& event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    listeners_[event].insert(handler);
}

void EventQueue::unlisten(const std::string& event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    if (it == listeners_.end()) return;
    it->second.erase(handler);
    if (it->second.empty()) listeners_.erase(it);
}

bool EventQueue::listening(std::string_view event) const {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    return it != listeners_.end() && !it->second.empty();
}

void EventQueue::reset() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
    queued_.clear();
}

}  // namespace oradel::host
