#pragma once
// A trigger zone: when the character enters, slides the time scale down and runs its command
// list; when it leaves, slides the time scale back to 1 and ends the aim. No per-frame work.
#include <optional>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "scripting/Command.h"

namespace platform {
class Collider;
class FieldSink;
}  // namespace platform
class MetaTarget;

class Commander : public platform::Component {
public:
    float interpolateEnter = 0;  // seconds of scaled time of both time-scale slides
    float interpolateExit = 0;   // carried by the zone; nothing reads it
    float timeSlowDown = 0.5f;   // time scale slid to on entering
    // The zone's script. None (no "commands" key): the zone only slows time. An empty list is
    // still a list: after a boss kill, entering it celebrates.
    std::optional<std::vector<Command>> commands;
    bool isFlip = false;      // the zone acts only while the character's isFlip equals this
    bool isWantFlip = false;  // during a boss fight, entering toggles the character's isFlip
    platform::Ref<MetaTarget> metaTarget;
    bool executeOnExit = true;

    static void Fields(platform::FieldSink& f);

    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;

    void DoCommandEnter(platform::Collider* other);
    // The exit reset of the aim kinds (AIM_45 is not reset).
    void DoCommandExit(platform::Collider* other);

private:
    void EndAim();
};
