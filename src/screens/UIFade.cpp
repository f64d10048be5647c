/*
 * Shows and hides the veil and plays its animation states.
 */
#include "screens/UIFade.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"

using namespace platform;

void UIFade::Fields(FieldSink& f) { f("fade", &UIFade::fade); }

void UIFade::PlayFade(const std::string& s) {
    // The object is shown before its animator is asked to play, so a veil hidden earlier is active
    // when the state starts.
    ActiveObj();
    if (Animator* a = fade.Get()) a->Play(s, -1, 0);
}

void UIFade::ActiveObj() { GetSceneObject().SetActive(true); }
void UIFade::InactiveObj() { GetSceneObject().SetActive(false); }
