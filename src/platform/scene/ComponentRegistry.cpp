/*
 * Keeps one process-wide table of component types, searchable by registered name or by C++ type.
 * Register and TypeOf in the header both end in Add, which creates an entry or renames the
 * existing one, and the two Find overloads give null for an unknown key. Each access locks the
 * registry's mutex.
 */
#include "platform/scene/ComponentRegistry.h"

#include <deque>
#include <map>
#include <mutex>

namespace platform {
namespace {
struct Registry {
    std::mutex mutex;
    // Appending to a deque leaves its elements in place, so the pointers in both maps and the
    // references handed out by Add stay valid.
    std::deque<ComponentType> types;  // stable addresses
    // std::less<> lets Find look up a string_view without building a string.
    std::map<std::string, ComponentType*, std::less<>> byName;
    std::map<std::type_index, ComponentType*> byType;
};
// Built on first use, so registration during static initialisation works whatever the order of the
// source files.
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

const ComponentType& ComponentRegistry::Add(std::type_index type, const std::string& name,
                                            std::function<std::unique_ptr<Component>()> create,
                                            const std::vector<FieldInfo>* fields) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    if (it != r.byType.end()) {
        // Re-registering under a new name (explicit registration after a lazy one) renames.
        ComponentType* t = it->second;
        if (t->name != name) {
            // The old name is the map key, so it must be erased before t->name is overwritten.
            r.byName.erase(t->name);
            t->name = name;
            r.byName[name] = t;
        }
        return *t;
    }
    r.types.push_back(ComponentType{name, type, std::move(create), fields});
    ComponentType* t = &r.types.back();
    r.byName[name] = t;
    r.byType.emplace(type, t);
    return *t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
    Registry& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

}  // namespace platform
