/*
 * Holds the current editor snapshot and the list of client senders, each behind its own
 * reader-writer lock. Readers copy the shared pointer and work on after the lock is gone, since
 * their copy keeps that snapshot alive.
 */
#include "ide/shared_state.h"

namespace oradel::ide {

IdeSharedState::IdeSharedState(std::string auth_token)
    : auth_token_(std::move(auth_token)), editor_state_(std::make_shared<const EditorState>()) {}

EditorSnapshot IdeSharedState::editor_state() const {
    std::shared_lock lock(editor_lock_);
    return editor_state_;
}

EditorSnapshot IdeSharedState::replace_editor_state(EditorSnapshot next) {
    std::unique_lock lock(editor_lock_);
    // After the swap the parameter holds the old snapshot, so its last reference is not dropped
    // under the lock.
    editor_state_.swap(next);
    return next;
}

void IdeSharedState::add_client(ClientSender sender) {
    std::unique_lock lock(clients_lock_);
    clients_.push_back(std::move(sender));
}

std::size_t IdeSharedState::client_count() const {
    std::shared_lock lock(clients_lock_);
    return clients_.size();
}

void IdeSharedState::broadcast(const SharedText& text) const {
    std::shared_lock lock(clients_lock_);
    for (const auto& client : clients_) client.send(text);
}

HealthFacts IdeSharedState::health() const {
    std::shared_lock state_lock(editor_lock_);
    HealthFacts facts;
    facts.has_file = editor_state_->file_path.has_value();
    facts.has_selection = editor_state_->selection_text.has_value();
    facts.markdown_length = editor_state_->markdown.size();
    // Taken with the editor lock still held; code needing both locks must keep this order.
    std::shared_lock clients_lock(clients_lock_);
    facts.clients = clients_.size();
    return facts;
}

}  // namespace oradel::ide
