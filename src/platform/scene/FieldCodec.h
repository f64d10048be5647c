#pragma once
// The generic half of stored fields: how each field type reads from JSON, writes to JSON and
// copies during a clone. Include this only in .cpp files that define Fields().
//
// JSON forms: numbers and bools as such; vectors as [x, y, z] or {"x":..}; Color as
// [r, g, b, a] or "#RRGGBB[AA]"; Quat as Euler degrees [x, y, z]; enums by name (EnumNames)
// or number; Ref<SceneObject> / Ref<Component type> as a path relative to the template root;
// std::shared_ptr<asset> as a resource path; nested records with Fields() as objects; vectors
// of any of these as arrays; std::optional of any of these as the value, or null for none
// (an absent key leaves it as it was).
//
// A read that fails leaves the value as it was (lists and records are read into a copy
// first). Integers outside their type's range, and floats outside float's, are clamped with
// a warning; NaN is refused.
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/io/Resource.h"
#include "platform/io/Resources.h"
#include "platform/math/Math.h"
#include "platform/scene/Object.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SceneObject.h"

namespace platform {

// Specialise with `static constexpr std::array<const char*, N> names{...};` in enum order.
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::names;
};

template <class E>
const char* EnumToString(E value) {
    auto i = static_cast<size_t>(value);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : "";
}

template <class E>
bool EnumFromString(const std::string& text, E& out) {
    for (size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        if (text == EnumNames<E>::names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

Resources* CurrentResources();

template <class V>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {
    using Item = V;
};
template <class V>
struct IsRef : std::false_type {};
template <class V>
struct IsRef<Ref<V>> : std::true_type {
    using Target = V;
};
template <class V>
struct IsOptional : std::false_type {};
template <class V>
struct IsOptional<std::optional<V>> : std::true_type {
    using Item = V;
};
template <class V>
struct IsShared : std::false_type {};
template <class V>
struct IsShared<std::shared_ptr<V>> : std::true_type {
    using Target = V;
};

namespace codec {

// Deepest nesting JSON text may have before it is refused unparsed; content stays far below.
inline constexpr int MAX_JSON_DEPTH = 128;
// Nesting depth of the arrays and objects in JSON text (brackets inside strings do not count);
// a linear scan, no recursion.
int JsonNestingDepth(std::string_view text);
// A short form of a value for log lines: at most a few levels and about 200 characters.
std::string Preview(const nlohmann::json& j);

// Names the field being read, for the out-of-range warnings of the reads below it.
class FieldNameScope {
public:
    explicit FieldNameScope(const std::string& name);
    ~FieldNameScope();
    FieldNameScope(const FieldNameScope&) = delete;
    FieldNameScope& operator=(const FieldNameScope&) = delete;

private:
    const std::string* previous_;
};

// Numbers into [lo, hi], clamped with a warning; false for a non-number or NaN. Fractions are
// cut towards zero.
bool ReadSigned(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out, FieldReadContext* ctx);
bool ReadUnsigned(const nlohmann::json& j, uint64_t hi, uint64_t& out, FieldReadContext* ctx);
bool ReadFloat(const nlohmann::json& j, float& out, FieldReadContext* ctx);
bool ReadDouble(const nlohmann::json& j, double& out);
// An integer that fits [lo, hi] exactly; no clamping (for enums).
bool ReadExactInteger(const nlohmann::json& j, int64_t lo, int64_t hi, int64_t& out);

bool ReadFloats(const nlohmann::json& j, float* out, int n, const char* const* keys, FieldReadContext* ctx = nullptr);
bool ReadColor(const nlohmann::json& j, Color& c, FieldReadContext* ctx = nullptr);

template <class V>
bool Read(const nlohmann::json& j, V& v, FieldReadContext* ctx);

template <class V>
void Write(nlohmann::ordered_json& j, const V& v);

template <class V>
void Copy(V& dst, const V& src, const FieldCloneContext* ctx);

template <class V>
bool Read(const nlohmann::json& j, V& v, FieldReadContext* ctx) {
    static const char* const xyzw[] = {"x", "y", "z", "w"};
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) return false;
        v = j.get<bool>();
    } else if constexpr (NamedEnum<V>) {
        if (j.is_string()) return EnumFromString(j.get<std::string>(), v);
        int64_t i = 0;
        if (!ReadExactInteger(j, 0, static_cast<int64_t>(EnumNames<V>::names.size()) - 1, i)) return false;
        v = static_cast<V>(i);
    } else if constexpr (std::is_enum_v<V>) {
        using U = std::underlying_type_t<V>;
        int64_t i = 0;
        const auto hi = static_cast<uint64_t>(std::numeric_limits<U>::max()) > static_cast<uint64_t>(INT64_MAX)
                            ? INT64_MAX
                            : static_cast<int64_t>(std::numeric_limits<U>::max());
        if (!ReadExactInteger(j, static_cast<int64_t>(std::numeric_limits<U>::min()), hi, i)) return false;
        v = static_cast<V>(static_cast<U>(i));
    } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
        int64_t i = 0;
        if (!ReadSigned(j, std::numeric_limits<V>::min(), std::numeric_limits<V>::max(), i, ctx)) return false;
        v = static_cast<V>(i);
    } else if constexpr (std::is_integral_v<V>) {
        uint64_t u = 0;
        if (!ReadUnsigned(j, std::numeric_limits<V>::max(), u, ctx)) return false;
        v = static_cast<V>(u);
    } else if constexpr (std::is_same_v<V, float>) {
        return ReadFloat(j, v, ctx);
    } else if constexpr (std::is_floating_point_v<V>) {
        double d = 0;
        if (!ReadDouble(j, d)) return false;
        v = static_cast<V>(d);
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) return false;
        v = j.get<std::string>();
    } else if constexpr (std::is_same_v<V, Vec2>) {
        return ReadFloats(j, &v.x, 2, xyzw, ctx);
    } else if constexpr (std::is_same_v<V, Vec3>) {
        return ReadFloats(j, &v.x, 3, xyzw, ctx);
    } else if constexpr (std::is_same_v<V, Vec4>) {
        return ReadFloats(j, &v.x, 4, xyzw, ctx);
    } else if constexpr (std::is_same_v<V, Color>) {
        return ReadColor(j, v, ctx);
    } else if constexpr (std::is_same_v<V, Quat>) {
        Vec3 e(0.0f);
        if (!ReadFloats(j, &e.x, 3, xyzw, ctx)) return false;
        v = math::Euler(e);
    } else if constexpr (IsRef<V>::value) {
        using Target = typename IsRef<V>::Target;
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        if (!j.is_string() || !ctx) return false;
        // While the tree is still being built the context reads this field again later, so
        // no pointer into the field's storage is ever kept.
        SceneObject* o = nullptr;
        if (!ctx->ResolveObject(j.get<std::string>(), o)) return true;
        if constexpr (std::is_same_v<Target, SceneObject>) {
            v = Ref<SceneObject>(o);
        } else {
            v = Ref<Target>(o ? o->GetComponent<Target>() : nullptr);
        }
    } else if constexpr (IsShared<V>::value) {
        using Target = typename IsShared<V>::Target;
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) return false;
        const std::string& path = j.get_ref<const std::string&>();
        Resources* res = CurrentResources();
        std::shared_ptr<Target> loaded = res && !path.empty() ? res->Load<Target>(path) : nullptr;
        if (!loaded && !path.empty()) return false;
        v = std::move(loaded);
    } else if constexpr (IsOptional<V>::value) {
        // A key that is present holds a value (null: none); an absent key never gets here.
        if (j.is_null()) {
            v.reset();
            return true;
        }
        typename IsOptional<V>::Item item = v.value_or(typename IsOptional<V>::Item{});
        if (!Read(j, item, ctx)) return false;
        v = std::move(item);
    } else if constexpr (IsVector<V>::value) {
        using Item = typename IsVector<V>::Item;
        if (!j.is_array()) return false;
        V items;
        items.reserve(j.size());
        for (const auto& e : j) {
            items.emplace_back();
            if (!Read<Item>(e, items.back(), ctx)) return false;
        }
        v = std::move(items);
    } else if constexpr (HasFields<V>) {
        if (!j.is_object()) return false;
        V record = v;
        for (const FieldInfo& f : FieldsOf<V>()) {
            auto it = j.find(f.name);
            if (it != j.end() && !f.read(*it, &record, ctx)) return false;
        }
        v = std::move(record);
    } else {
        static_assert(sizeof(V) == 0, "no JSON form for this field type");
    }
    return true;
}

template <class V>
void Write(nlohmann::ordered_json& j, const V& v) {
    if constexpr (NamedEnum<V>) {
        j = EnumToString(v);
    } else if constexpr (std::is_enum_v<V>) {
        j = static_cast<int>(v);
    } else if constexpr (std::is_arithmetic_v<V> || std::is_same_v<V, std::string>) {
        j = v;
    } else if constexpr (std::is_same_v<V, Vec2>) {
        j = nlohmann::ordered_json::array({v.x, v.y});
    } else if constexpr (std::is_same_v<V, Vec3>) {
        j = nlohmann::ordered_json::array({v.x, v.y, v.z});
    } else if constexpr (std::is_same_v<V, Vec4>) {
        j = nlohmann::ordered_json::array({v.x, v.y, v.z, v.w});
    } else if constexpr (std::is_same_v<V, Color>) {
        j = nlohmann::ordered_json::array({v.r, v.g, v.b, v.a});
    } else if constexpr (std::is_same_v<V, Quat>) {
        Vec3 e = math::ToEuler(v);
        j = nlohmann::ordered_json::array({e.x, e.y, e.z});
    } else if constexpr (IsRef<V>::value) {
        auto* t = v.Get();
        if (!t)
            j = nullptr;
        else if constexpr (std::is_same_v<typename IsRef<V>::Target, SceneObject>)
            j = t->Path();
        else
            j = t->GetSceneObject().Path();
    } else if constexpr (IsShared<V>::value) {
        if (v)
            j = v->ResourcePath();
        else
            j = nullptr;
    } else if constexpr (IsOptional<V>::value) {
        if (v)
            Write(j, *v);
        else
            j = nullptr;
    } else if constexpr (IsVector<V>::value) {
        j = nlohmann::ordered_json::array();
        for (const auto& e : v) {
            nlohmann::ordered_json item;
            Write(item, e);
            j.push_back(std::move(item));
        }
    } else if constexpr (HasFields<V>) {
        j = nlohmann::ordered_json::object();
        for (const FieldInfo& f : FieldsOf<V>()) f.write(j[f.name], &v);
    }
}

template <class V>
void Copy(V& dst, const V& src, const FieldCloneContext* ctx) {
    if constexpr (IsRef<V>::value) {
        using Target = typename IsRef<V>::Target;
        Target* t = src.Get();
        if (!t || !ctx) {
            dst = src;
        } else if constexpr (std::is_same_v<Target, SceneObject>) {
            dst = Ref<SceneObject>(ctx->Map(t));
        } else {
            dst = Ref<Target>(static_cast<Target*>(ctx->Map(static_cast<Component*>(t))));
        }
    } else if constexpr (IsOptional<V>::value) {
        if (!src) {
            dst.reset();
        } else {
            if (!dst) dst.emplace();
            Copy(*dst, *src, ctx);
        }
    } else if constexpr (IsVector<V>::value) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) Copy(dst[i], src[i], ctx);
    } else if constexpr (HasFields<V>) {
        dst = src;
        for (const FieldInfo& f : FieldsOf<V>()) f.copy(&dst, &src, ctx);
    } else {
        dst = src;
    }
}

}  // namespace codec

template <class T, class M>
void FieldSink::operator()(const char* name, M T::*member) {
    FieldInfo info;
    info.name = name;
    info.asset = IsShared<M>::value;
    info.read = [member, fieldName = std::string(name)](const nlohmann::json& j, void* owner, FieldReadContext* ctx) {
        codec::FieldNameScope scope(fieldName);
        return codec::Read<M>(j, static_cast<T*>(owner)->*member, ctx);
    };
    info.write = [member](nlohmann::ordered_json& j, const void* owner) {
        codec::Write<M>(j, static_cast<const T*>(owner)->*member);
    };
    info.copy = [member](void* target, const void* source, const FieldCloneContext* ctx) {
        codec::Copy<M>(static_cast<T*>(target)->*member, static_cast<const T*>(source)->*member, ctx);
    };
    out_.push_back(std::move(info));
}

}  // namespace platform
