#pragma once
// Stored fields. A type lists its fields once, in a static function
//     static void Fields(platform::FieldSink& f) { f("speed", &Mover::speed); }
// and one generic table drives template loading, cloning and JSON records. The templates
// that turn a member pointer into a FieldInfo live in FieldCodec.h, which only the .cpp
// files defining Fields() include.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace platform {

class SceneObject;
class Component;

// Context of applying JSON to a template's objects. References by path are resolved once the
// whole tree exists.
class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // Where the values come from, for log lines ("Prefabs/Enemy: Body/Head").
    virtual std::string Where() const = 0;
    // The object at `path` relative to the template root ("" is the root). Returns false while
    // the tree is incomplete: the context then reads the whole field again once it is, and the
    // reference is left as it is for now. Otherwise sets `out` (nullptr, with an error logged,
    // when nothing is there) and returns true.
    virtual bool ResolveObject(const std::string& path, SceneObject*& out) = 0;
};

// Context of cloning: maps objects and components of the source tree to their copies;
// anything outside the source tree maps to itself.
class FieldCloneContext {
public:
    virtual ~FieldCloneContext() = default;
    virtual SceneObject* Map(SceneObject* source) const = 0;
    virtual Component* Map(Component* source) const = 0;
};

struct FieldInfo {
    std::string name;
    // Returns false when the JSON value has the wrong shape; the field keeps its value.
    std::function<bool(const nlohmann::json&, void* owner, FieldReadContext*)> read;
    std::function<void(nlohmann::ordered_json&, const void* owner)> write;
    std::function<void(void* target, const void* source, const FieldCloneContext*)> copy;
    bool asset = false;  // a resource path, loaded when read
};

class FieldSink {
public:
    explicit FieldSink(std::vector<FieldInfo>& out) : out_(out) {}
    template <class T, class M>
    void operator()(const char* name, M T::*member);  // FieldCodec.h

private:
    std::vector<FieldInfo>& out_;
};

template <class T>
concept HasFields = requires(FieldSink& f) {
    T::Fields(f);
};

template <class T>
const std::vector<FieldInfo>& FieldsOf() {
    static const std::vector<FieldInfo> fields = [] {
        std::vector<FieldInfo> v;
        if constexpr (HasFields<T>) {
            FieldSink sink(v);
            T::Fields(sink);
        }
        return v;
    }();
    return fields;
}

}  // namespace platform
