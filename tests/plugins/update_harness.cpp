// A stand-in for the editor in the self-update test: it runs the page's update
// flow through the real plug-in handlers (check, download and install, restart)
// and, on restart, execs its own program path, which by then holds the new file.
//
// update_harness <endpoint> <pubkey> <log-file>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "host/plugins/plugin_parts.h"
#include "tests/plugins/fake_app.h"

using namespace oradel;

namespace {

class HarnessApp : public testing::FakeApp {
public:
    using FakeApp::FakeApp;
    void request_restart(std::function<void(bool)> decided) override {
        restart_requested = true;
        decided(true);
    }
    bool restart_requested = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: update_harness <endpoint> <pubkey> <log-file>\n";
        return 2;
    }
    std::ofstream log(argv[3], std::ios::app);
    const std::string program = argv[0];
    host::PluginRegistry registry;
    host::register_updater_plugin(registry, {program, argv[1], argv[2]});
    host::register_process_plugin(registry);
    HarnessApp app(std::filesystem::temp_directory_path());

    auto offer = testing::call(registry, app, "plugin:updater|check");
    log << "check " << offer.ok << " " << offer.text << "\n";
    if (!offer.ok || offer.text == "null") return 3;
    auto installed = testing::call(registry, app, "plugin:updater|download_and_install",
                                   {{"rid", offer.json()["rid"]}, {"onEvent", 1}});
    log << "install " << installed.ok << " " << installed.text << "\n";
    if (!installed.ok) return 4;
    auto restart = testing::call(registry, app, "plugin:process|restart");
    log << "restart " << restart.ok << " " << app.restart_requested << "\n";
    log.close();
    if (!app.restart_requested) return 5;
    // What the window shell does after its exit handler: exec the recorded program path.
    ::execv(program.c_str(), argv);
    std::perror("execv");
    return 6;
}
