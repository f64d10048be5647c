/*
 * Hands each volume to the current RenderSystem on Awake, which later picks one per frame; without
 * a current system it stays unregistered.
 */
#include "platform/render/PostProcessVolume.h"

#include "platform/render/PostProcessProfile.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/FieldCodec.h"

namespace platform {

void PostProcessVolume::Fields(FieldSink& f) {
    f("profile", &PostProcessVolume::profile);
    f("weight", &PostProcessVolume::weight);
}

void PostProcessVolume::Awake() {
    if (RenderSystem* rs = RenderSystem::Current()) rs->Add(this);
}

}  // namespace platform
