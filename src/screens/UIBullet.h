#pragma once
// One magazine icon of the HUD ("Prefabs/UI/UIBullet"): a cartridge in a frame. The fill's
// animator plays "Shoot" (spent), "Red" (the last shot) and "Reload" (full again); the
// frame's plays "Enter" when the icon comes up.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
class Image;
}  // namespace platform

class UIBullet : public platform::Component {
public:
    platform::Ref<platform::Image> bulletFill;
    platform::Ref<platform::Image> bulletHolder;
    platform::Ref<platform::Animator> bulletOutsideAnim;
    platform::Ref<platform::Animator> bulletFillAnim;

    static void Fields(platform::FieldSink& f);
};
