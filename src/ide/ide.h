#pragma once
// The agent endpoint as the rest of the application sees it: start-up, the
// shared handle, the launch commands and the editor-state update.

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ide/editor_state.h"
#include "base/result.h"
#include "ide/markdown_edit.h"

namespace oradel::host {
class App;
}

namespace oradel::ide {

class IdeSharedState;

struct IdeHandle {
    std::filesystem::path lock_path;
    std::shared_ptr<IdeSharedState> shared;
    std::uint16_t port = 0;
};

// Empty lock path, port 0, empty token and state.
IdeHandle disabled_handle();

// Runs for the life of the process on the thread start-up made for it: sets the
// promise to a handle once listening and the lock file is written, or to nullopt
// after writing "IDE server failed: {}" to stderr. A lock folder that another
// user could change gets no lock file (an empty lock path) and a warning.
void ide_server_thread(std::promise<std::optional<IdeHandle>> start);

// Deletes the lock file; every failure (an empty path included) is ignored.
void remove_lock_file(const std::filesystem::path& path);

std::string_view ide_system_prompt();
// Writes "mcp-config.json" into app.local_data_dir() and answers its path.
Result<std::string> ide_mcp_config_path(host::App& app, const IdeHandle& handle);
nlohmann::json ide_env(const IdeHandle& handle);
std::uint16_t ide_port(const IdeHandle& handle);

// Replaces the editor state and notifies clients when the selection text or the
// path changed. Blocking; calls are applied one at a time in call order.
void ide_update_state(const IdeHandle& handle, EditorState next);
// The same with next.markdown taken from the stored one and the edit; false,
// with nothing changed, when the stored markdown is not the edit's base.
bool ide_update_state(const IdeHandle& handle, EditorState next, const MarkdownEdit& edit);

}  // namespace oradel::ide
