/*
 * Holds one shared object per C++ type: manage files it under typeid(T), get looks it up by the
 * same key, and both abort the process on a duplicate or missing entry.
 */
#pragma once
// Shared state objects registered once at start-up and looked up by type.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace oradel::host {

class StateRegistry {
public:
    template <class T>
    void manage(std::shared_ptr<T> object) {
        auto [it, inserted] = objects_.emplace(std::type_index(typeid(T)), std::move(object));
        if (!inserted) {
            std::fprintf(stderr, "state of type %s registered twice\n", typeid(T).name());
            std::abort();
        }
    }

    template <class T>
    T& get() const {
        auto it = objects_.find(std::type_index(typeid(T)));
        if (it == objects_.end()) {
            std::fprintf(stderr, "state of type %s was never registered\n", typeid(T).name());
            std::abort();
        }
        // The cast is sound because manage stored this entry from a shared_ptr<T> under the same
        // type key.
        return *static_cast<T*>(it->second.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace oradel::host
