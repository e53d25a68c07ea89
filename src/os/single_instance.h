#pragma once
// Single-instance hand-over over a Unix domain socket: a second start sends its
// arguments and folder to the running instance and ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/result.h"

namespace oradel::os {

struct HandOver {
    std::vector<std::string> args;  // the second start's arguments, program path first
    std::string cwd;                // its working folder
};

// "$XDG_RUNTIME_DIR/<identifier>.sock", else "/tmp/<identifier>-<uid>.sock".
std::filesystem::path single_instance_socket_path(std::string_view identifier);

enum class HandOverOutcome {
    handed_over,  // a running instance of this user took the arguments
    no_instance,  // nothing listens (no socket, or a stale one)
};

// Connects to the running instance, checks that it runs as this user, sends the
// hand-over and waits for its acknowledgement.
Result<HandOverOutcome> hand_over_to_running(const std::filesystem::path& socket, const HandOver& hand_over);

// The running instance's side: listens on the socket (replacing a stale one),
// accepts connections of this user only and calls on_hand_over, one call at a
// time, for each hand-over received.
class HandOverServer {
public:
    using Callback = std::function<void(HandOver)>;

    static Result<std::unique_ptr<HandOverServer>> listen(const std::filesystem::path& socket, Callback on_hand_over);
    ~HandOverServer();  // stops accepting and removes the socket

    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

private:
    HandOverServer(std::filesystem::path socket, int listen_fd, int wake_fd, Callback callback);
    bool socket_file_is_ours() const;
    void serve();
    void handle(int fd, std::chrono::steady_clock::time_point end);

    std::filesystem::path socket_;
    int listen_fd_;
    int wake_fd_;  // eventfd: written to stop the accept loop
    std::uint64_t file_dev_ = 0;
    std::uint64_t file_ino_ = 0;  // the socket file we made, to remove only that one
    Callback callback_;
    std::mutex callback_mutex_;
    std::mutex handlers_mutex_;
    std::condition_variable handlers_done_;
    std::size_t handlers_ = 0;  // exchanges running on their own threads
    std::thread thread_;
};

}  // namespace oradel::os
