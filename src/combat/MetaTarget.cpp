/*
 * Opens and closes an aim window: the slide starts or is killed first, then the player found
 * through RunState is given the window and the leave to fire, or loses both.
 */
#include "combat/MetaTarget.h"

#include "combat/Player.h"
#include "combat/RunState.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tweens.h"

using namespace platform;

void MetaTarget::Fields(FieldSink& f) {
    f("targetMove", &MetaTarget::targetMove);
    f("duration", &MetaTarget::duration);
}

void MetaTarget::StartAnim() {
    Tweens::LocalMove(&GetTransform(), targetMove, duration);
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p) return;
    p->SetMetaTarget(this);
    p->canShoot = true;
}

// With no run or no player, the slide is still killed.
void MetaTarget::StopAnim() {
    Tweens::Kill(&GetTransform());
    RunState* run = RunState::Instance();
    Player* p = run ? run->player.Get() : nullptr;
    if (!p) return;
    p->SetMetaTarget(nullptr);
    p->canShoot = false;
}
