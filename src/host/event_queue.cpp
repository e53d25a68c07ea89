/*
 * Collects events for the page and packs them into batches, with one mutex guarding all the state.
 * A push that finds the queue idle marks it busy and tells the caller to arrange a take. The queue
 * then stays busy until a take finds nothing queued, so the taker has to come back until it gets
 * an empty script. Reset leaves the busy mark alone, because a flush may still be on its way.
 */
#include "host/event_queue.h"

#include "host/invocation.h"

namespace oradel::host {

bool EventQueue::push(std::string_view event, const nlohmann::json& payload) {
    // Encoded outside the lock: the emitting thread pays for it, not the main loop.
    Queued item;
    if (payload.is_string() && payload.get_ref<const std::string&>().size() >= kBodyText) {
        item.encoded = encode_json(nlohmann::json(std::string(event)));
        item.text = payload.get<std::string>();
        item.in_body = true;
    } else {
        item.encoded = encode_json(nlohmann::json::array({std::string(event), payload}));
    }
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(event);
    // An event without a listener is dropped, not kept for one that comes later.
    if (it == listeners_.end() || it->second.empty()) return false;
    queued_.push_back(std::move(item));
    if (busy_) return false;
    busy_ = true;
    return true;
}

Delivery EventQueue::take(std::size_t max_script, std::size_t max_body) {
    std::lock_guard lock(mutex_);
    Delivery out;
    if (queued_.empty()) {
        busy_ = false;
        return out;
    }
    std::string& script = out.script;
    script = "window.__ORADEL__&&window.__ORADEL__.deliver([";
    bool first = true;
    while (!queued_.empty()) {
        Queued& next = queued_.front();
        // Separators and length suffixes are not counted, hence "about". The first event goes out
        // whatever its size, or an oversized one would block the queue.
        const bool fits = script.size() + next.encoded.size() < max_script &&
                          (!next.in_body || out.body.size() + next.text.size() <= max_body);
        if (!first && !fits) break;
        if (!first) script += ',';
        if (next.in_body) {
            // A 3000-byte text of the event "out" reads ["out",3000,1].
            script += '[' + next.encoded + ',' + std::to_string(next.text.size()) + ",1]";
            out.body += next.text;
        } else {
            script += next.encoded;
        }
        queued_.pop_front();
        first = false;
    }
    script += ']';
    if (!out.body.empty()) {
        out.body_id = next_body_++;
        script += ',' + std::to_string(out.body_id);
    }
    script += ");";
    return out;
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
