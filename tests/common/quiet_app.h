#pragma once
// An application handle for tests and benchmarks: no window, a small runtime,
// "main thread" work run at once. Subclasses override what they observe.

#include <filesystem>
#include <functional>
#include <utility>

#include <boost/asio/thread_pool.hpp>

#include "host/app.h"

namespace oradel::testing {

class QuietApp : public host::App {
public:
    explicit QuietApp(std::filesystem::path data_dir = "/nonexistent", std::size_t threads = 1)
        : data_dir_(std::move(data_dir)), pool_(threads) {}

    void emit(std::string_view, const nlohmann::json&) override {}
    std::filesystem::path local_data_dir() const override { return data_dir_; }
    boost::asio::thread_pool& runtime() override { return pool_; }
    void run_on_main(std::function<void()> fn) override { fn(); }
    void request_exit(int) override {}
    void request_restart(std::function<void(bool)> decided) override { decided(true); }
    void restore_and_focus_main() override {}
    void toggle_maximize_main() override {}
    void* native_main_window() override { return nullptr; }

private:
    std::filesystem::path data_dir_;
    boost::asio::thread_pool pool_;
};

}  // namespace oradel::testing
