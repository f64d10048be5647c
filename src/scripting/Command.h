#pragma once
// One scripted command of a trigger zone.
#include <array>
#include <string>

#include "platform/scene/Object.h"

namespace platform {
class FieldSink;
class SceneObject;
template <class E>
struct EnumNames;
}  // namespace platform

class VehicleCar;

enum class ANIM_COMMAND {
    NONE,
    RUN,
    JUMP,
    PLAY_ANIM,
    FRONTFLIP,
    BACKFLIP,
    AIM_UP,
    AIM_DOWN,
    AIM_FRONT,
    AIM_BACK,
    SLIDE_FRONT,
    SLIDE_BACK,
    SLIDE_BOTTOM_RIGHT,
    SLIDE_BOTTOM_LEFT,
    OPEN_AIM,
    CLOSE_AIM,
    ENEMY_SHOOT,
    RELOAD,
    START_GAME,
    FINISH_GAME,
    RUNFLIP,
    BOSS,
    CAR,
    SETOBJECT_TRUE,
    SETOBJECT_FALSE,
    AIM_45
};

template <>
struct platform::EnumNames<ANIM_COMMAND> {
    static constexpr std::array<const char*, 26> names{"NONE",
                                                       "RUN",
                                                       "JUMP",
                                                       "PLAY_ANIM",
                                                       "FRONTFLIP",
                                                       "BACKFLIP",
                                                       "AIM_UP",
                                                       "AIM_DOWN",
                                                       "AIM_FRONT",
                                                       "AIM_BACK",
                                                       "SLIDE_FRONT",
                                                       "SLIDE_BACK",
                                                       "SLIDE_BOTTOM_RIGHT",
                                                       "SLIDE_BOTTOM_LEFT",
                                                       "OPEN_AIM",
                                                       "CLOSE_AIM",
                                                       "ENEMY_SHOOT",
                                                       "RELOAD",
                                                       "START_GAME",
                                                       "FINISH_GAME",
                                                       "RUNFLIP",
                                                       "BOSS",
                                                       "CAR",
                                                       "SETOBJECT_TRUE",
                                                       "SETOBJECT_FALSE",
                                                       "AIM_45"};
};
static_assert(platform::EnumNames<ANIM_COMMAND>::names.size() == static_cast<size_t>(ANIM_COMMAND::AIM_45) + 1);

// What the fields mean depends on the kind:
// - JUMP, FRONTFLIP, BACKFLIP: destination is the marker leapt to, fValue the jump height
//   (metres above the straight line), fTime the leap's duration (scaled seconds), strValue the
//   animation parameter set for the leap and cleared on landing.
// - CAR: as the leaps for the jump onto the seat (destination: the seat), plus vehicleCar
//   (the object the ride moves), carScript (its VehicleCar) and strValue.
// - AIM_UP, AIM_DOWN, AIM_FRONT, AIM_BACK, AIM_45: fValue is the aim's sideways angle (degrees,
//   out of the running plane; 0 for none).
// - PLAY_ANIM: strValue is the state to play. SLIDE_FRONT: strValue is the parameter set.
// - ENEMY_SHOOT: destination is the enemy that fires.
// - SETOBJECT_TRUE, SETOBJECT_FALSE: setObject is the object shown or hidden.
// The other kinds read no field.
struct Command {
    ANIM_COMMAND anim = ANIM_COMMAND::NONE;            // the kind; NONE stands the character idle
    platform::Ref<platform::SceneObject> destination;  // marker or enemy, by kind (default none)
    float fValue = 0;                                  // jump height (m) or sideways aim (degrees)
    float fTime = 0;                                   // leap duration, scaled seconds
    std::string strValue;                              // animation parameter or state name
    platform::Ref<platform::SceneObject> vehicleCar;   // CAR: the object the ride moves
    platform::Ref<VehicleCar> carScript;               // CAR: the car's own component
    platform::Ref<platform::SceneObject> setObject;    // SETOBJECT_*: the object switched

    static void Fields(platform::FieldSink& f);
};
