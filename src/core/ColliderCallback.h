#pragma once
// Turns the contact notifications of its own object into two events other components can
// subscribe to.
#include "core/Event.h"
#include "platform/scene/Component.h"

class ColliderCallback : public platform::Component {
public:
    Event<const platform::Collision&> collision;
    Event<platform::Collider&> trigger;

    void OnCollisionEnter(const platform::Collision& col) override { collision.Raise(col); }
    void OnTriggerEnter(platform::Collider& other) override { trigger.Raise(other); }
};
