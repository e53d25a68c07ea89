// The one way the editor state that agents see changes.

#include <memory>

#include "base/utf16_edit.h"
#include "ide/ide.h"
#include "ide/notifications.h"
#include "ide/shared_state.h"

namespace oradel::ide {

namespace {

// Called with the update order held.
void replace(IdeSharedState& shared, EditorState next) {
    const bool selection_cleared = !next.selection_text.has_value();
    auto fresh = std::make_shared<const EditorState>(std::move(next));
    const EditorSnapshot previous = shared.replace_editor_state(fresh);

    const bool had_selection = previous->selection_text.has_value();
    const bool changed = previous->selection_text != fresh->selection_text || previous->file_path != fresh->file_path;
    if (changed) shared.broadcast(std::make_shared<const std::string>(selection_changed_message(*fresh)));
    if (had_selection && selection_cleared)
        shared.broadcast(std::make_shared<const std::string>(selection_removed_message()));
}

}  // namespace

void ide_update_state(const IdeHandle& handle, EditorState next) {
    IdeSharedState& shared = *handle.shared;
    // Whole updates never interleave, so each one's notifications leave in call order
    // and an older document can never overwrite a newer one.
    std::lock_guard order(shared.update_order());
    replace(shared, std::move(next));
}

bool ide_update_state(const IdeHandle& handle, EditorState next, const MarkdownEdit& edit) {
    IdeSharedState& shared = *handle.shared;
    std::lock_guard order(shared.update_order());
    const EditorSnapshot stored = shared.editor_state();
    if (stored->revision == 0 || stored->revision != edit.base) return false;
    auto markdown = base::apply_utf16_edit(stored->markdown, edit.from, edit.to, edit.text);
    if (!markdown) return false;
    next.markdown = std::move(*markdown);
    replace(shared, std::move(next));
    return true;
}

}  // namespace oradel::ide
