#include "core/LoadManager.h"

#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/GameManager.h"
#include "core/ScreenOptimizer.h"
#include "core/log/Vantor.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "screens/UIManager.h"

using namespace platform;

void LoadManager::Start() {
    Application::SetTargetFrameRate(30);
    Input::SetMultiTouchEnabled(false);
    Screen::SetSleepTimeout(-1);
    StartTask(Init());
}

Task LoadManager::Init() {
    // The services are part of the start scene; a missing one is a broken scene, reported
    // once, and its step is skipped so the rest still comes up.
    if (UIManager* ui = UIManager::Instance)
        co_await ui->Preload();
    else
        Vantor::LogError("LoadManager: the start scene has no UIManager");
    if (ResourceManager* rm = ResourceManager::Instance)
        co_await rm->Preload();
    else
        Vantor::LogError("LoadManager: the start scene has no ResourceManager");
    if (SoundManager* sm = SoundManager::Instance)
        co_await sm->Preload();
    else
        Vantor::LogError("LoadManager: the start scene has no SoundManager");
    if (UIManager* ui = UIManager::Instance) ui->UIInit();
    co_await WaitForFixedUpdate();
    if (UIManager* ui = UIManager::Instance) ui->LoadingComplete();
    if (GameManager* gm = GameManager::Instance())
        if (ScreenOptimizer* so = gm->screenOptimizer.Get()) so->CheckFPS();
}
