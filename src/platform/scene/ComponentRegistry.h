#pragma once
// Component types by name, for templates and cloning. Types are registered explicitly (from
// app/ and test support); a type used without registration still works in code under its
// C++ name but cannot be named by a template.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/scene/Reflection.h"

namespace platform {

class Component;

struct ComponentType {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    const std::vector<FieldInfo>* fields;
};

class ComponentRegistry {
public:
    template <class T>
    static const ComponentType& Register(const std::string& name) {
        return Add(
            std::type_index(typeid(T)), name, [] { return std::unique_ptr<Component>(new T()); }, &FieldsOf<T>());
    }
    template <class T>
    static const ComponentType& TypeOf() {
        if (const ComponentType* t = Find(std::type_index(typeid(T)))) return *t;
        return Register<T>(typeid(T).name());
    }
    static const ComponentType* Find(std::string_view name);
    static const ComponentType* Find(std::type_index type);

private:
    static const ComponentType& Add(std::type_index type, const std::string& name,
                                    std::function<std::unique_ptr<Component>()> create,
                                    const std::vector<FieldInfo>* fields);
};

}  // namespace platform
