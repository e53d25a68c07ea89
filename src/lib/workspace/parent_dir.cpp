#include <string_view>
#include <vector>

#include "lib/workspace/folder_listing.h"

namespace oradel::workspace {

// Components as POSIX paths have them: a leading "/" is the root, repeated
// separators count as one, "." counts only as the first component of a
// relative path, and ".." stays a name. The parent ends where the component
// before the last one ends.
std::optional<std::string> parent_dir(const std::string& path) {
    struct Component {
        std::size_t end;
        bool root;
    };
    std::vector<Component> components;
    std::size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        components.push_back({1, true});
        i = 1;
    }
    while (i < path.size()) {
        if (path[i] == '/') {
            ++i;
            continue;
        }
        std::size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        const std::string_view name(path.data() + i, end - i);
        if (name != "." || components.empty()) components.push_back({end, false});
        i = end;
    }
    if (components.size() < 2 || components.back().root) return std::nullopt;
    const std::string parent = path.substr(0, components[components.size() - 2].end);
    if (parent.empty()) return std::nullopt;
    return parent;
}

}  // namespace oradel::workspace
