#pragma once
// Which addresses may go to the desktop's opener. A document or a page script
// chooses the address, and desktops run launchers and scripts on open, so only
// web and mail addresses and plain local files pass.

#include <string>

#include "base/result.h"

namespace oradel::workspace {

// http:, https: and mailto: (without attachments, its query decoded) pass as
// written; a file:// address passes when it names a regular file that has no
// execute bit, is not a launcher or script by its extension nor, links
// resolved, by its target's, and starts neither with "#!" nor as a desktop entry.
// Everything else fails with the reason.
Result<void> check_openable(const std::string& url);

}  // namespace oradel::workspace
