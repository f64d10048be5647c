/*
 * Handles one entry of the stage select from its press to its highlight. Start wires the press to
 * SelectStage, which clears the entry selected before, highlights this one and stores its number
 * in the shared ScreenFlow. EnableStageButton writes the resting look instead: normal colour,
 * status and no highlight.
 */
#include "screens/StageButton.h"

#include "combat/RunState.h"
#include "content/SoundManager.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "screens/ScreenFlow.h"

using namespace platform;

void StageButton::Fields(FieldSink& f) {
    f("level", &StageButton::level);
    f("levelText", &StageButton::levelText);
    f("stageText", &StageButton::stageText);
    f("statusText", &StageButton::statusText);
    f("unlocked", &StageButton::unlocked);
    f("colorChange", &StageButton::colorChange);
    f("selectPanel", &StageButton::selectPanel);
    f("locked", &StageButton::locked);
}

void StageButton::Start() {
    if (Button* b = unlocked.Get()) b->onClick.AddListener([this] { SelectStage(); });
}

void StageButton::Tint(size_t i, const StageButton* from) {
    // `from` only lends its palette; the texts coloured are still this button's own.
    const StageButton* palette = from ? from : this;
    if (i >= palette->colorChange.size()) return;
    const Color c = palette->colorChange[i];
    if (Text* t = levelText.Get()) t->SetColor(c);
    if (Text* t = stageText.Get()) t->SetColor(c);
}

void StageButton::EnableStageButton() {
    ScreenFlow* ui = ScreenFlow::Current();
    Button* b = unlocked.Get();
    // A locked stage keeps its colours and status as they are. With the saved level at 4, button 4
    // reads "Uncleared" and button 3 "Cleared".
    if (b && b->Interactable()) {
        Tint(0);
        if (Text* t = statusText.Get()) t->SetText(ui && level == ui->Level() ? "Uncleared" : "Cleared");
    }
    if (SceneObject* p = selectPanel.Get()) p->SetActive(false);
}

void StageButton::SelectStage() {
    ScreenFlow* ui = ScreenFlow::Current();
    if (!ui) return;
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(SFX::ACCEPT);
    RunState::Vibrate(50);
    // Stage numbers start at 1 and slots at 0, so stage 3 is slot 2; a stored 0 gives -1 and
    // clears nothing.
    const int previous = ui->levelSelected - 1;
    if (previous >= 0 && previous < static_cast<int>(ui->stageBtn.size()))
        if (StageButton* old = ui->stageBtn[previous].Get()) {
            if (SceneObject* p = old->selectPanel.Get()) p->SetActive(false);
            old->Tint(0, this);
        }
    // This must follow the clearing above: pressing the stage already selected clears this same
    // button first, then highlights it again.
    Tint(1);
    if (SceneObject* p = selectPanel.Get()) p->SetActive(true);
    ui->levelSelected = level;
}
