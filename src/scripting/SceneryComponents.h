#pragma once
// Small components stage objects carry for scenery.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Transform;
}  // namespace platform

// Plays "OnCollide" on its animator when the character touches its trigger.
class EnvironmentCollide : public platform::Component {
public:
    platform::Ref<platform::Animator> anim;
    static void Fields(platform::FieldSink& f);
    void OnTriggerEnter(platform::Collider& other) override;
};

// Collects the transforms of its hierarchy whose object names differ from its own.
class E_SpawnPoints : public platform::Component {
public:
    std::vector<platform::Ref<platform::Transform>> points;
    void Start() override;
};

class Floor : public platform::Component {
public:
    int x = 0, y = 0;
    static void Fields(platform::FieldSink& f);
};

enum class PATTERN { NONE, HORIZONTAL, VERTICAL, LEFT_TOP, LEFT_BOTTOM, RIGHT_TOP, RIGHT_BOTTOM, INTERCHANGE };

class Worker : public platform::Component {
public:
    PATTERN pattern = PATTERN::NONE;
    static void Fields(platform::FieldSink& f);
};
