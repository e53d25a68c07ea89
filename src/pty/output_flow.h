#pragma once
// Back-pressure from the page to a session's reader: the reader counts the
// output it sends, the page acknowledges what its emulator has parsed, and
// the reader stops reading the terminal while too much is unacknowledged, so
// the program on it is paused by the terminal itself and nothing piles up.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>

namespace oradel::pty {

class OutputFlow {
public:
    // Units are UTF-16 code units of the sent text, the page's string length.
    static constexpr std::size_t kDefaultBound = 2 * 1024 * 1024;

    explicit OutputFlow(std::size_t bound = kDefaultBound) : bound_(bound) {}

    void sent(std::size_t units);
    // More than was sent is taken as all of it (acknowledgements carry no
    // session, so a late one for a replaced session may land here).
    void acknowledged(std::size_t units);
    // Waits while more than the bound is unacknowledged, until at most half of
    // it is; false once closed.
    bool wait_for_room();
    // Ends every wait for good.
    void close();

    std::size_t unacknowledged() const;

private:
    const std::size_t bound_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t unacknowledged_ = 0;
    bool closed_ = false;
};

// The length of UTF-8 text as the page's strings count it.
std::size_t utf16_length(std::string_view utf8);

}  // namespace oradel::pty
