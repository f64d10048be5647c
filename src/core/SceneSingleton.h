#pragma once
// Per-engine access to the game's service components. SceneSingleton<T> finds or creates the
// one T; EngineService<T> only points at the T that announced itself and never creates one.
//
// Find-or-create access to a service component of type T. The first Instance() call finds
// the scene's T or creates "(singleton) <T>" holding a new one; once any T has been
// destroyed, Instance() yields nothing for the rest of the run. State is per engine, so each
// test (or run) starts clean.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "platform/loop/Engine.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

// The State of the current engine, made on first use. Each engine keeps its own for its whole
// life, so an engine made while another runs (the stage checker's) leaves the other's alone.
template <class State>
State& PerEngineState() {
    static std::mutex mutex;
    static std::map<uint64_t, State> states;
    const uint64_t id = platform::Engine::Current() ? platform::Engine::Current()->Id() : 0;
    std::lock_guard lock(mutex);
    return states[id];
}

template <class T>
class SceneSingleton : public platform::Component {
public:
    static T* Instance() {
        State& s = Current();
        if (s.applicationIsQuitting) return nullptr;
        std::lock_guard lock(s.lock);
        if (!s.instance) {
            platform::Scene& scene = platform::Engine::Current()->GetScene();
            s.instance = platform::Ref<T>(scene.FindObjectOfType<T>());
            const auto all = scene.FindObjectsOfType<T>();
            if (all.size() >= 2) {
                s.instance->GetSceneObject().SetSurviveSceneChange();
            } else if (!s.instance) {
                const std::string& typeName = platform::ComponentRegistry::TypeOf<T>().name;
                platform::SceneObject* holder = scene.CreateObject("(singleton) " + typeName);
                s.instance = platform::Ref<T>(holder->AddComponent<T>());
                holder->SetSurviveSceneChange();
            }
        }
        return s.instance.Get();
    }

    void OnDestroy() override { Current().applicationIsQuitting = true; }

private:
    struct State {
        platform::Ref<T> instance;
        std::mutex lock;
        bool applicationIsQuitting = false;
    };
    static State& Current() { return PerEngineState<State>(); }
};

// A per-engine handle on the live T that announced itself from its created hook, for the
// services that belong to the start scene and must not appear on demand: Get() is empty until
// one exists and again once it is gone. A new engine starts with none.
template <class T>
class EngineService {
public:
    static T* Get() { return Current().instance.Get(); }
    static void Set(T* service) { Current().instance = platform::Ref<T>(service); }
    static void Clear(const T* service) {
        State& s = Current();
        if (s.instance.Get() == service) s.instance.Reset();
    }

private:
    struct State {
        platform::Ref<T> instance;
    };
    static State& Current() { return PerEngineState<State>(); }
};
