#pragma once
// The state shared by the endpoint's routes and sessions and the agent commands.
// The editor state is an immutable snapshot swapped whole under its lock, so a
// reader sees the old record or the new one, never a mix, and never holds the
// lock while it works. Locks are held only to swap or copy a pointer, never
// across network input or output.

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "ide/client_queue.h"
#include "ide/editor_state.h"

namespace oradel::ide {

using EditorSnapshot = std::shared_ptr<const EditorState>;

struct HealthFacts {
    std::size_t clients = 0;
    bool has_file = false;
    bool has_selection = false;
    std::size_t markdown_length = 0;
};

class IdeSharedState {
public:
    explicit IdeSharedState(std::string auth_token);

    const std::string& auth_token() const { return auth_token_; }

    EditorSnapshot editor_state() const;
    // Swaps in the new state and answers the one it replaced.
    EditorSnapshot replace_editor_state(EditorSnapshot next);

    void add_client(ClientSender sender);
    std::size_t client_count() const;
    // Queues the text on every client in list order; ended clients drop it.
    void broadcast(const SharedText& text) const;

    // Editor-state facts and the client count from the same moment.
    HealthFacts health() const;

    // Serialises whole state updates so their notifications leave in call order.
    std::mutex& update_order() { return update_order_; }

private:
    const std::string auth_token_;
    mutable std::shared_mutex editor_lock_;
    EditorSnapshot editor_state_;
    mutable std::shared_mutex clients_lock_;
    std::vector<ClientSender> clients_;
    std::mutex update_order_;
};

}  // namespace oradel::ide
