#include "platform/scene/Template.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace platform {
namespace {

using nlohmann::json;

class BuildContext : public FieldReadContext {
public:
    BuildContext(std::string templateName, SceneObject* root) : name_(std::move(templateName)), root_(root) {}
    std::string Where() const override { return name_ + ": " + current_; }
    void ResolveObject(const std::string& path, std::function<void(SceneObject*)> assign) override {
        pending_.push_back({path, current_, std::move(assign)});
    }
    void SetCurrent(std::string where) { current_ = std::move(where); }
    void SetRoot(SceneObject* root) { root_ = root; }
    void Finish() {
        for (auto& p : pending_) {
            SceneObject* target = nullptr;
            if (Transform* t = root_->GetTransform().Find(p.path)) target = &t->GetSceneObject();
            if (!target) Log::Error(name_ + ": " + p.where + ": no object at path \"" + p.path + "\"");
            p.assign(target);
        }
        pending_.clear();
    }

private:
    struct Pending {
        std::string path, where;
        std::function<void(SceneObject*)> assign;
    };
    std::string name_, current_;
    SceneObject* root_;
    std::vector<Pending> pending_;
};

constexpr int kMaxNesting = 16;

std::unique_ptr<SceneObject> BuildNode(const json& node, BuildContext& ctx, const std::string& where, int depth);

void ApplyComponent(SceneObject& obj, const json& cj, BuildContext& ctx, const std::string& where) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        Log::Error(ctx.Where() + ": component without a \"type\" skipped");
        return;
    }
    const std::string typeName = cj["type"].get<std::string>();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Log::Error(ctx.Where() + ": unknown component type \"" + typeName + "\" skipped");
        return;
    }
    Component* c = nullptr;
    if (typeName == "Transform") {
        c = &obj.GetTransform();
    } else {
        // A second entry of a type the node already has (from a nested template) overrides it.
        for (const auto& existing : obj.Components())
            if (&existing->Type() == type && cj.value("override", true)) c = existing.get();
        if (!c) c = obj.AddComponent(*type);
    }
    ctx.SetCurrent(where + " [" + typeName + "]");
    for (auto it = cj.begin(); it != cj.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "override") continue;
        if (key == "enabled") {
            if (it->is_boolean()) c->SetEnabled(it->get<bool>());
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
            ok = field->read(*it, c, &ctx);
        } catch (const std::exception& e) {
            ok = false;
        }
        if (!ok) Log::Warning(ctx.Where() + ": field \"" + key + "\" has the wrong type: " + it->dump());
    }
}

void ApplyNode(SceneObject& obj, const json& node, BuildContext& ctx, const std::string& where, int depth) {
    ctx.SetCurrent(where);
    if (auto it = node.find("name"); it != node.end() && it->is_string()) obj.SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) obj.SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
        int layer = -1;
        if (it->is_string()) layer = Layers::NameToLayer(it->get<std::string>());
        if (it->is_number_integer()) layer = it->get<int>();
        if (layer < 0 || layer > 31)
            Log::Warning(ctx.Where() + ": unknown layer " + it->dump());
        else
            obj.SetLayer(layer);
    }
    if (auto it = node.find("active"); it != node.end() && it->is_boolean()) obj.SetActive(it->get<bool>());
    Transform& t = obj.GetTransform();
    Vec3 v;
    if (auto it = node.find("position"); it != node.end()) {
        v = t.LocalPosition();
        if (codec::Read(*it, v, nullptr)) t.SetLocalPosition(v);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        v = Vec3(0.0f);
        if (codec::Read(*it, v, nullptr)) t.SetLocalEulerAngles(v);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        v = t.LocalScale();
        if (codec::Read(*it, v, nullptr)) t.SetLocalScale(v);
    }
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (const json& cj : *it) ApplyComponent(obj, cj, ctx, where);
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (const json& child : *it) {
            std::string childName = child.is_object() ? child.value("name", std::string("Object")) : "?";
            auto built = BuildNode(child, ctx, where + "/" + childName, depth + 1);
            if (built) Scene::Link(std::move(built), nullptr, &obj);
        }
    }
}

std::unique_ptr<SceneObject> BuildNode(const json& node, BuildContext& ctx, const std::string& where, int depth) {
    if (!node.is_object()) {
        Log::Error(ctx.Where() + ": a node is not an object; skipped");
        return nullptr;
    }
    if (depth > kMaxNesting) {
        Log::Error(ctx.Where() + ": nesting too deep (a template that contains itself?)");
        return nullptr;
    }
    std::unique_ptr<SceneObject> obj;
    if (auto it = node.find("template"); it != node.end() && it->is_string()) {
        Resources* res = CurrentResources();
        std::shared_ptr<Template> base = res ? res->Load<Template>(it->get<std::string>()) : nullptr;
        if (!base || !base->Root()) {
            Log::Error(ctx.Where() + ": nested template \"" + it->get<std::string>() + "\" not found");
            return nullptr;
        }
        obj = Scene::CloneDetached(*base->Root());
    } else {
        obj = std::make_unique<SceneObject>(node.value("name", std::string("Object")));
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
    // The root is built first so that path references resolve against it afterwards.
    std::string rootName = j.value("name", std::string("Object"));
    BuildContext ctx(where, nullptr);
    std::unique_ptr<SceneObject> root = BuildNode(j, ctx, rootName, 0);
    if (!root) return nullptr;
    ctx.SetRoot(root.get());
    ctx.Finish();
    t->root_ = std::move(root);
    return t;
}

std::shared_ptr<Template> Template::FromJson(const std::string& text, const std::string& where) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Error(where + ": template is not valid JSON");
        return nullptr;
    }
    return FromJson(j, where);
}

std::shared_ptr<Template> Template::LoadResource(const std::filesystem::path& resourcesDir, const std::string& path) {
    std::ifstream in(resourcesDir / (path + ".json"), std::ios::binary);
    if (!in) return nullptr;
    std::stringstream ss;
    ss << in.rdbuf();
    return FromJson(ss.str(), path);
}

}  // namespace platform
