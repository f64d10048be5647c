#include "platform/scene/Template.h"

#include <nlohmann/json.hpp>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace platform {
namespace {

using nlohmann::json;

// The root has depth 0 and BuildNode refuses depth 17, so 16 levels of children fit below it. A
// nested template counts its own levels from 0 again.
constexpr int kMaxNesting = 16;   // child levels within one template
constexpr int kMaxIncludes = 16;  // templates loading templates

// Templates being loaded on this thread, outermost first: a template that includes itself,
// directly or through others, is cut where it comes round again.
struct Loading {
    std::string key;   // file, to tell apart asset roots
    std::string path;  // resource path, for log lines
};
thread_local std::vector<Loading> loadingStack;

// Keeps one entry on loadingStack while a load runs, also when it ends by an exception. A copy
// would pop a second time and remove the entry of an outer load, so copying is barred.
class LoadingScope {
public:
    LoadingScope(std::string key, std::string path) { loadingStack.push_back({std::move(key), std::move(path)}); }
    ~LoadingScope() { loadingStack.pop_back(); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
};

// Field reads go in two passes. The first runs while the tree is being built; a field that
// names an object by path is noted and read again, whole, once the tree is complete. Nothing
// keeps a pointer into a field's storage in between, so a later entry that rewrites the same
// field (a second component of the type, a nested template's override) cannot leave one
// dangling.
class BuildContext : public FieldReadContext {
public:
    explicit BuildContext(std::string templateName) : name_(std::move(templateName)) {}
    std::string Where() const override { return name_ + ": " + current_; }
    const std::string& Name() const { return name_; }
    // Returning false means the tree is not ready yet, and marks the field being read for the
    // second pass. Returning true means the lookup was made, even if nothing was found and out is
    // null.
    bool ResolveObject(const std::string& path, SceneObject*& out) override {
        if (!root_) {
            wantsSecondPass_ = true;
            return false;
        }
        // The path starts below the root and leaves out the root's own name: "Body/Gun" is the
        // root's child Body, then its child Gun. An empty path gives the root itself.
        Transform* t = root_->GetTransform().Find(path);
        out = t ? &t->GetSceneObject() : nullptr;
        if (!out) Log::Error(Where() + ": no object at path \"" + path + "\"");
        return true;
    }
    void SetCurrent(std::string where) { current_ = std::move(where); }

    // Reads one field in the first pass. Returns false when the value has the wrong form.
    bool ReadField(const FieldInfo& field, const json& value, Component* owner) {
        // ResolveObject raises this flag from inside field.read. Without the reset, one field with
        // a path would make the fields after it pending too.
        wantsSecondPass_ = false;
        const bool ok = field.read(value, owner, this);
        if (!ok) return false;  // a failed read leaves the field as it was
        // This read replaced the field's value, so an earlier read of it need not run again.
        std::erase_if(pending_, [&](const Pending& p) { return p.owner == owner && p.field == &field; });
        // If a field was first given a path and now gets a value without one, the old note is
        // already erased and no new one is added, so Finish cannot put the first object back.
        if (wantsSecondPass_) pending_.push_back({&field, &value, owner, current_});
        return true;
    }

    // Setting root_ switches ResolveObject from noting paths to looking them up, so it has to come
    // before the reads. Each entry's label is restored so that a missing path is logged under the
    // component that named it.
    void Finish(SceneObject* root) {
        root_ = root;
        for (const Pending& p : pending_) {
            current_ = p.where;
            p.field->read(*p.value, p.owner, this);
        }
        pending_.clear();
    }

private:
    struct Pending {
        const FieldInfo* field;
        const json* value;  // inside the template's JSON, which outlives the build
        Component* owner;   // components are never freed while the tree is built
        std::string where;
    };
    std::string name_, current_;
    SceneObject* root_ = nullptr;
    bool wantsSecondPass_ = false;
    std::vector<Pending> pending_;
};

// A key that holds JSON null still counts as present and gives a non-null pointer, which leaves
// the type check to the caller. The pointer leads into node and lasts no longer than it.
const json* Member(const json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

// The node's "name" when it is a string, else the default name.
std::string NodeName(const json& node) {
    if (node.is_object())
        if (const json* n = Member(node, "name"); n && n->is_string()) return n->get<std::string>();
    return "Object";
}

void WarnWrongType(BuildContext& ctx, const char* key, const char* what, const json& value) {
    Log::Warning(ctx.Where() + ": \"" + key + "\" is not " + what + "; ignored: " + codec::Preview(value));
}

std::unique_ptr<SceneObject> BuildNode(const json& node, BuildContext& ctx, const std::string& where, int depth);

void ApplyComponent(SceneObject& obj, const json& cj, BuildContext& ctx, const std::string& where) {
    ctx.SetCurrent(where);
    const json* typeJson = cj.is_object() ? Member(cj, "type") : nullptr;
    if (!typeJson || !typeJson->is_string()) {
        Log::Error(ctx.Where() + ": component without a \"type\" skipped: " + codec::Preview(cj));
        return;
    }
    const std::string& typeName = typeJson->get_ref<const std::string&>();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Log::Error(ctx.Where() + ": unknown component type \"" + typeName + "\" skipped");
        return;
    }
    ctx.SetCurrent(where + " [" + typeName + "]");
    bool overrides = true;
    if (const json* o = Member(cj, "override")) {
        if (o->is_boolean())
            overrides = o->get<bool>();
        else
            WarnWrongType(ctx, "override", "a bool", *o);
    }
    Component* c = nullptr;
    if (typeName == "Transform") {
        c = &obj.GetTransform();
    } else {
        // A second entry of a type the node already has (from a nested template) overrides it.
        if (overrides)
            for (const auto& existing : obj.Components())
                if (&existing->Type() == type) c = existing.get();
        if (!c) c = obj.AddComponent(*type);
    }
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "override") continue;
        if (key == "enabled") {
            if (it->is_boolean())
                c->SetEnabled(it->get<bool>());
            else
                WarnWrongType(ctx, "enabled", "a bool", *it);
            continue;
        }
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : *type->fields)
            if (f.name == key) field = &f;
        if (!field) {
            Log::Warning(ctx.Where() + ": unknown field \"" + key + "\" ignored");
            continue;
        }
        bool ok = false;
        try {
            ok = ctx.ReadField(*field, *it, c);
        } catch (const std::exception& e) {
            Log::Warning(ctx.Where() + ": field \"" + key + "\" failed to read (" + e.what() + ")");
            continue;
        }
        if (!ok && field->asset && it->is_string())
            // An asset path that did not load: its loader has logged why, by file.
            Log::Warning(ctx.Where() + ": field \"" + key + "\": \"" + it->get<std::string>() + "\" did not load");
        else if (!ok)
            Log::Warning(ctx.Where() + ": field \"" + key + "\" has the wrong type: " + codec::Preview(*it));
    }
}

// Touches only what the node has keys for, so a node cloned from a nested template keeps the
// base's values for the rest.
void ApplyNode(SceneObject& obj, const json& node, BuildContext& ctx, const std::string& where, int depth) {
    ctx.SetCurrent(where);
    auto readString = [&](const char* key, auto set) {
        if (const json* v = Member(node, key)) {
            if (v->is_string())
                set(v->get<std::string>());
            else
                WarnWrongType(ctx, key, "a string", *v);
        }
    };
    readString("name", [&](std::string s) { obj.SetName(std::move(s)); });
    readString("tag", [&](std::string s) { obj.SetTag(std::move(s)); });
    if (const json* v = Member(node, "layer")) {
        // A number that is not a whole one from 0 to 31 ends as -1, so one range test serves names
        // and numbers. 31 is set; 32 is logged and the object keeps the layer it had.
        int64_t layer = -1;
        if (v->is_string()) layer = Layers::NameToLayer(v->get<std::string>());
        if (!v->is_string() && !codec::ReadExactInteger(*v, 0, 31, layer)) layer = -1;
        if (layer < 0 || layer > 31)
            Log::Warning(ctx.Where() + ": unknown layer " + codec::Preview(*v));
        else
            obj.SetLayer(static_cast<int>(layer));
    }
    if (const json* v = Member(node, "active")) {
        if (v->is_boolean())
            obj.SetActive(v->get<bool>());
        else
            WarnWrongType(ctx, "active", "a bool", *v);
    }
    Transform& t = obj.GetTransform();
    // start is a copy, so a failed read does not reach the transform, and anything a successful
    // read leaves unwritten keeps the value passed in.
    auto readVec3 = [&](const char* key, Vec3 start, auto set) {
        const json* v = Member(node, key);
        if (!v) return;
        const std::string name = key;
        codec::FieldNameScope scope(name);
        if (codec::Read(*v, start, &ctx))
            set(start);
        else
            Log::Warning(ctx.Where() + ": \"" + key + "\" has the wrong type: " + codec::Preview(*v));
    };
    readVec3("position", t.LocalPosition(), [&](Vec3 p) { t.SetLocalPosition(p); });
    // Rotation is given as Euler angles but kept as a quaternion, so it starts from zero angles,
    // while position and scale start from the object's present values.
    readVec3("rotation", Vec3(0.0f), [&](Vec3 e) { t.SetLocalEulerAngles(e); });
    readVec3("scale", t.LocalScale(), [&](Vec3 s) { t.SetLocalScale(s); });
    if (const json* v = Member(node, "components")) {
        if (v->is_array())
            for (const json& cj : *v) ApplyComponent(obj, cj, ctx, where);
        else
            WarnWrongType(ctx, "components", "an array", *v);
        // ApplyComponent leaves its own label in ctx; this puts the node's back for the warning
        // about "children".
        ctx.SetCurrent(where);
    }
    if (const json* v = Member(node, "children")) {
        if (!v->is_array()) {
            WarnWrongType(ctx, "children", "an array", *v);
            return;
        }
        for (const json& child : *v) {
            // The label comes from the child's "name" key or falls back to "Object", so a child
            // named by its nested template can appear in the log under another name than it ends
            // up with.
            auto built = BuildNode(child, ctx, where + "/" + NodeName(child), depth + 1);
            // A refused child comes back null and is left out while its siblings go on. The scene
            // argument is null because the tree stands outside any scene.
            if (built) Scene::Link(std::move(built), nullptr, &obj);
        }
    }
}

std::unique_ptr<SceneObject> BuildNode(const json& node, BuildContext& ctx, const std::string& where, int depth) {
    ctx.SetCurrent(where);
    if (!node.is_object()) {
        Log::Error(ctx.Where() + ": a node is not an object; skipped: " + codec::Preview(node));
        return nullptr;
    }
    if (depth > kMaxNesting) {
        Log::Error(ctx.Where() + ": children nested deeper than " + std::to_string(kMaxNesting) + " levels; skipped");
        return nullptr;
    }
    std::unique_ptr<SceneObject> obj;
    if (const json* tj = Member(node, "template"); tj && !tj->is_string()) {
        // Without its base the node would be something else entirely, so it is left out.
        Log::Error(ctx.Where() + ": \"template\" is not a string; node skipped: " + codec::Preview(*tj));
        return nullptr;
    } else if (tj) {
        const std::string& path = tj->get_ref<const std::string&>();
        Resources* res = CurrentResources();
        // With no current Resources the base stays null and takes the same way out as a failed
        // load.
        std::shared_ptr<Template> base = res ? res->Load<Template>(path) : nullptr;
        if (!base || !base->Root()) {
            Log::Error(ctx.Where() + ": nested template \"" + path + "\" not loaded; skipped");
            return nullptr;
        }
        // The base tree belongs to its Template, so the node gets a copy that ApplyNode can change
        // without altering the base.
        obj = Scene::CloneDetached(*base->Root());
    } else {
        obj = std::make_unique<SceneObject>(NodeName(node));
    }
    ApplyNode(*obj, node, ctx, where, depth);
    return obj;
}

}  // namespace

std::shared_ptr<Template> Template::FromJson(const json& j, const std::string& where) {
    if (!j.is_object()) {
        Log::Error(where + ": a template must be a JSON object");
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    BuildContext ctx(where);
    try {
        // The tree is built first so that path references resolve against it afterwards.
        std::unique_ptr<SceneObject> root = BuildNode(j, ctx, NodeName(j), 0);
        if (!root) return nullptr;
        ctx.Finish(root.get());
        // The root is handed over only after Finish, so a failure in either pass yields nullptr
        // and not a template with unresolved fields.
        t->root_ = std::move(root);
    } catch (const std::exception& e) {
        Log::Error(where + ": template failed to load (" + e.what() + ")");
        return nullptr;
    }
    return t;
}

std::shared_ptr<Template> Template::FromJson(const std::string& text, const std::string& where) {
    // Depth is measured on the raw text, so input that is too deep is refused before a json tree
    // is built from it.
    if (codec::JsonNestingDepth(text) > codec::MAX_JSON_DEPTH) {
        Log::Error(where + ": JSON nested deeper than " + std::to_string(codec::MAX_JSON_DEPTH) + " levels; refused");
        return nullptr;
    }
    // The last argument turns parse exceptions off; a syntax error gives a discarded value
    // instead.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error(where + ": template is not valid JSON");
        return nullptr;
    }
    return FromJson(j, where);
}

std::shared_ptr<Template> Template::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    const std::filesystem::path file = resourcesDir / (path + ".json");
    const std::string key = file.lexically_normal().generic_string();
    for (size_t i = 0; i < loadingStack.size(); ++i) {
        if (loadingStack[i].key != key) continue;
        std::string chain;
        for (size_t k = i; k < loadingStack.size(); ++k) chain += loadingStack[k].path + " -> ";
        Log::Error(loadingStack.back().path + ": template \"" + path + "\" includes itself (" + chain + path +
                   "); not loaded again");
        return nullptr;
    }
    if (static_cast<int>(loadingStack.size()) >= kMaxIncludes) {
        Log::Error(loadingStack.back().path + ": templates included deeper than " + std::to_string(kMaxIncludes) +
                   " levels; \"" + path + "\" not loaded");
        return nullptr;
    }
    std::optional<std::string> text = ReadRegularFile(file, "Template " + path);
    if (!text) return nullptr;
    LoadingScope scope(key, path);
    return FromJson(*text, path);
}

}  // namespace platform
