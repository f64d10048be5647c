#pragma once
// Shared set-up for the physics tests: a headless world with the physics components
// registered, shape builders and a component that records the physics callbacks it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RegisterPhysics.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "support/TestWorld.h"

namespace physics_test {

using namespace platform;

// Writes "<tag> enter|exit|collide <other object>" into a shared list.
struct Recorder : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    std::vector<Collision> collisions;
    std::function<void(Collider&)> onEnter;
    void Note(const std::string& what, const Collider& other) {
        if (log) log->push_back(tag + " " + what + " " + other.GetSceneObject().Name());
    }
    void OnTriggerEnter(Collider& other) override {
        Note("enter", other);
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { Note("exit", other); }
    void OnCollisionEnter(const Collision& c) override {
        Note("collide", *c.collider);
        collisions.push_back(c);
    }
};

// Runs a function in every physics step, before the simulation.
struct StepHook : Component {
    std::function<void()> run;
    void FixedUpdate() override {
        if (run) run();
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    // One frame is one physics step, so step counts are exact.
    PhysicsFixture() {
        RegisterPhysicsComponents();
        world.GetEngine().SetVirtualFrameSeconds(0.02);
    }

    Scene& scene() { return world.GetScene(); }

    SceneObject* Make(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
        SceneObject* o = scene().CreateObject(name, parent);
        if (parent)
            o->GetTransform().SetLocalPosition(position);
        else
            o->GetTransform().SetPosition(position);
        return o;
    }
    BoxCollider* Box(SceneObject* o, const Vec3& size, bool trigger = false) {
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    SphereCollider* Sphere(SceneObject* o, float radius, bool trigger = false) {
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    CapsuleCollider* Capsule(SceneObject* o, float radius, float height, int direction) {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetDirection(direction);
        return c;
    }
    RigidBody* Body(SceneObject* o, bool kinematic = false, bool gravity = true, float mass = 1.0f) {
        auto* rb = o->AddComponent<RigidBody>();
        rb->SetIsKinematic(kinematic);
        rb->SetUseGravity(gravity);
        rb->SetMass(mass);
        return rb;
    }
    Recorder* Record(SceneObject* o, const std::string& tag) {
        auto* r = o->AddComponent<Recorder>();
        r->log = &events;
        r->tag = tag;
        return r;
    }
    // A static floor whose top face is at y = 0.
    SceneObject* Floor() {
        SceneObject* f = Make("Floor", Vec3(0, -0.5f, 0));
        Box(f, Vec3(40, 1, 40));
        return f;
    }

    testing_support::TestWorld world;
    std::vector<std::string> events;
};

}  // namespace physics_test
