/*
 * Writes the "Level N" label and starts its animation, both through Write. SetText takes the
 * number from ScreenFlow; SetTextCurrent takes it from the caller and keeps it in Currlevel, which
 * the lose screen reads as the stage just played.
 */
#include "screens/UILevel.h"

#include "platform/animation/Animator.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "screens/ScreenFlow.h"

using namespace platform;

void UILevel::Fields(FieldSink& f) {
    f("level_Text", &UILevel::level_Text);
    f("Currlevel", &UILevel::Currlevel);
    f("anim", &UILevel::anim);
}

void UILevel::Write(const std::string& state, int level) {
    // Only the animation depends on the object being visible; the text is written either way, so
    // it is right once the label is shown.
    if (Animator* a = anim.Get(); a && GetSceneObject().ActiveInHierarchy()) a->Play(state, -1, 0);
    if (Text* t = level_Text.Get()) t->SetText("Level " + std::to_string(level));
}

void UILevel::SetText(const std::string& setText) {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    Write(setText, ui->isStageSelect ? ui->levelSelected : ui->Level());
}

void UILevel::SetTextCurrent(const std::string& setText, int level) {
    Write(setText, level);
    Currlevel = level;
}
