/*
 * Start sets the device options, launches Init as a task and returns without waiting for it. Init
 * awaits the screens, the content and the sounds in turn, then raises two hub events with a
 * physics step between them. The hub is looked up once and used to the end, so it has to outlive
 * the whole sequence.
 */
#include "flow/LoadManager.h"

#include <vector>

#include "content/ResourceManager.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "flow/ScreenOptimizer.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"

using namespace platform;

void LoadManager::Start() {
    Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    Input::SetMultiTouchEnabled(false);
    Screen::SetSleepTimeout(-1);
    StartTask(Init());
}

Task LoadManager::Init() {
    // The services are part of the start scene; a missing one is a broken scene, reported
    // once, and its step is skipped so the rest still comes up.
    CallbackManager* hub = CallbackManager::Instance();
    if (hub && hub->OnPreload.SubscriberCount() > 0) {
        std::vector<Task> screens;
        // Subscribers add their preload tasks to the vector, which is then awaited in the order
        // they were added.
        hub->OnPreload.Raise(screens);
        for (Task& t : screens) co_await std::move(t);
    } else {
        Vantor::LogError("LoadManager: the start scene has no UIManager");
    }
    if (ResourceManager* rm = ResourceManager::Instance())
        co_await rm->Preload();
    else
        Vantor::LogError("LoadManager: the start scene has no ResourceManager");
    if (SoundManager* sm = SoundManager::Instance())
        co_await sm->Preload();
    else
        Vantor::LogError("LoadManager: the start scene has no SoundManager");
    // Raised even if a manager was missing above, so subscribers can't assume that both exist.
    if (hub) hub->OnServicesReady.Raise();
    co_await WaitForFixedUpdate();
    if (hub) hub->OnLoadingComplete.Raise();
    if (GameManager* gm = GameManager::Instance())
        if (ScreenOptimizer* so = gm->screenOptimizer.Get()) so->CheckFPS();
}
