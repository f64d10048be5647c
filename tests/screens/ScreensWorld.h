#pragma once
// A game world with the screen layer built the way start-up builds it: a UI root holding a
// small loading screen, and Preload run to its end over the repository's screen templates.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "screens/ScreenTable.h"
#include "screens/UIFade.h"
#include "screens/UIGameplay.h"
#include "screens/UILeaveConfirm.h"
#include "screens/UILoading.h"
#include "screens/UILose.h"
#include "screens/UIManager.h"
#include "screens/UIPause.h"
#include "screens/UIWin.h"
#include "support/GameWorld.h"

namespace testing_support {

class ScreensWorld : public GameWorld {
public:
    explicit ScreensWorld(std::filesystem::path assets = {}) : GameWorld(std::move(assets)) {
        canvasObj = FromJson(R"({"name": "Canvas", "components": [
            {"type": "RectTransform"},
            {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1080, 1920]},
            {"type": "Canvas"}],
          "children": [{"name": "UILoading", "components": [
              {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, {"type": "CanvasGroup"},
              {"type": "Animator", "controller": "Prefabs/UI/Animators/Screen", "unscaledTime": true},
              {"type": "UILoading", "anim": "UILoading", "text_Loading": "UILoading/Label", "loading_fill": "UILoading/Fill"}],
            "children": [
              {"name": "Fill", "components": [{"type": "RectTransform"},
                {"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0}]},
              {"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})");
        ui->canvas = platform::Ref<platform::Transform>(&canvasObj->GetTransform());
        ui->UILoading =
            platform::Ref<platform::SceneObject>(&canvasObj->GetTransform().Find("UILoading")->GetSceneObject());
        ui->StartTask(ui->Preload());
        for (int i = 0; i < 2000 && !preloaded(); ++i) Frames(1);
    }

    // Preload has reached its last step.
    bool preloaded() const { return ui->uiLoading && ui->uiLoading->barSteps.size() >= 2; }

    // Wires the buttons as UIInit does, without its stage load and outfit change.
    void InitScreens() {
        for (const ScreenRow& row : ScreenRows())
            if (row.wire) row.wire(*ui);
    }

    // A stage running with the HUD up, at saved level `level`.
    void Playing(int level) {
        InitScreens();
        ui->SetLevel(level);
        ui->SetUIState(UISTATE::MAINMENU);
        run->isPlaying = true;
        ui->SetUIState(UISTATE::GAMEPLAY);
        Frames(1);
    }

    bool Shown(const platform::Ref<platform::SceneObject>& screen) const { return screen && screen->ActiveSelf(); }

    platform::SceneObject* canvasObj = nullptr;
};

}  // namespace testing_support
