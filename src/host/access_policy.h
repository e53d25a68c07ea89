#pragma once
// Decides whether the page may call a "plugin:" command key.

#include <string_view>

namespace oradel::host {

class AccessPolicy {
public:
    virtual ~AccessPolicy() = default;
    virtual bool allows(std::string_view command_key) const = 0;
};

}  // namespace oradel::host
