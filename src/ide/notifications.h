#pragma once
// The selection notifications pushed to every WebSocket client.

#include <string>

#include "ide/editor_state.h"

namespace oradel::ide {

// The compact text of "selection_changed" for the state.
std::string selection_changed_message(const EditorState& state);
// The compact text of "selection_removed".
std::string selection_removed_message();

}  // namespace oradel::ide
