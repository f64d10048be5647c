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
    NONE, RUN, JUMP, PLAY_ANIM, FRONTFLIP, BACKFLIP, AIM_UP, AIM_DOWN, AIM_FRONT, AIM_BACK, SLIDE_FRONT,
    SLIDE_BACK, SLIDE_BOTTOM_RIGHT, SLIDE_BOTTOM_LEFT, OPEN_AIM, CLOSE_AIM, ENEMY_SHOOT, RELOAD, START_GAME,
    FINISH_GAME, RUNFLIP, BOSS, CAR, SETOBJECT_TRUE, SETOBJECT_FALSE, AIM_45
};

template <>
struct platform::EnumNames<ANIM_COMMAND> {
    static constexpr std::array<const char*, 26> names{
        "NONE",        "RUN",        "JUMP",       "PLAY_ANIM",          "FRONTFLIP",         "BACKFLIP",
        "AIM_UP",      "AIM_DOWN",   "AIM_FRONT",  "AIM_BACK",           "SLIDE_FRONT",       "SLIDE_BACK",
        "SLIDE_BOTTOM_RIGHT", "SLIDE_BOTTOM_LEFT", "OPEN_AIM", "CLOSE_AIM", "ENEMY_SHOOT",   "RELOAD",
        "START_GAME",  "FINISH_GAME", "RUNFLIP",   "BOSS",               "CAR",               "SETOBJECT_TRUE",
        "SETOBJECT_FALSE", "AIM_45"};
};
static_assert(platform::EnumNames<ANIM_COMMAND>::names.size() == static_cast<size_t>(ANIM_COMMAND::AIM_45) + 1);

struct Command {
    ANIM_COMMAND anim = ANIM_COMMAND::NONE;
    platform::Ref<platform::SceneObject> destination;
    float fValue = 0;
    float fTime = 0;
    std::string strValue;
    platform::Ref<platform::SceneObject> vehicleCar;
    platform::Ref<VehicleCar> carScript;
    platform::Ref<platform::SceneObject> setObject;

    static void Fields(platform::FieldSink& f);
};
