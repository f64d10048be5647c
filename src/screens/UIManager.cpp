/*
 * Ties the screens to the saved record and the start-up. Awake registers the manager, Start loads
 * the record, and Preload has the director create the screens. UIInit then wires them, applies the
 * saved settings and outfit and fills the loading bar, after which LoadingComplete leaves for the
 * main menu. Later changes of screen pass through SetUIState, which also tells its listeners.
 */
#include "screens/UIManager.h"

#include "combat/MainCamera.h"
#include "content/SoundManager.h"
#include "core/log/Vantor.h"
#include "flow/OutfitChanger.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "screens/UILoading.h"

using namespace platform;

void UIManager::Fields(FieldSink& f) {
    f("canvas", &UIManager::canvas);
    f("UILoading", &UIManager::UILoading);
    f("isTesting", &UIManager::isTesting);
    f("stageTesting", &UIManager::stageTesting);
    f("shopCameraOffset", &UIManager::shopCameraOffset);
    f("shopCameraAngles", &UIManager::shopCameraAngles);
}

void UIManager::Awake() {
    EngineService<UIManager>::Set(this);
    Announce(this, this);
    isTutorial = true;
    // Creates one empty slot per stage up front, so stage N can be looked up at N - 1; readers
    // must expect a slot without a button.
    stageBtn.assign(TOTAL_STAGE, {});
    stateLog.push_back({currState, Time::RealTime()});
}

void UIManager::Start() {
    if (Camera* cam = Camera::Main()) mainCamera = Ref<MainCamera>(cam->GetComponent<MainCamera>());
    // Loading replaces the whole record, so it has to come before the repair of its ids, whose
    // changes it would otherwise overwrite.
    Data() = UserData::Load();
    RepairSavedIds();
    Subscribe();
}

void UIManager::OnDestroy() { EngineService<UIManager>::Clear(this); }

::UICash* UIManager::CashDisplay() const { return uiCash.Get(); }
::UILevel* UIManager::LevelLabel() const { return uiLevel.Get(); }

void UIManager::ShowInputBlocker() { Show(UIRaycast.Get(), true); }

bool UIManager::OfferOpen() const {
    SceneObject* offer = UIInGameShop.Get();
    // An offer that is absent, or whose parent is hidden, counts as closed.
    return offer && offer->ActiveInHierarchy();
}

void UIManager::SetUIState(UISTATE nextState) {
    // The director enters the state while currState still holds the previous one; listeners are
    // told last and therefore see the new value.
    director_.Enter(nextState);
    currState = nextState;
    // The shop and the settings (a layer above) refresh themselves on this.
    OnStateEntered.Raise(nextState);
}

Task UIManager::Preload() { return director_.CreateScreens(); }

// Reads a screen template and passes the new object to `act`, or null after logging when there is
// no template, so `act` runs once either way. The path is taken by value because the task may
// outlive the caller's string.
Task UIManager::Load(std::string path, std::function<void(SceneObject*)> act, Transform* parentIn) {
    // The parent could be destroyed during the wait, so it is held as a Ref and looked up again
    // when the screen is created.
    Ref<Transform> parent(parentIn);
    // A screen template is a small file read on the spot: done at the first poll, so each
    // screen costs one step of the start-up rather than several.
    auto request = Engine::Current()->GetResources().LoadAsync<Template>(path, Resources::Completion::WhenRead);
    while (!request->IsDone()) co_await WaitForFixedUpdate();
    if (!request->asset) {
        Vantor::LogError("UIManager: no screen template " + path);
        act(nullptr);
        co_return;
    }
    act(Engine::Current()->GetScene().Instantiate(request->asset, parent.Get()));
}

void UIManager::OnPreload(std::vector<Task>& steps) { steps.push_back(Preload()); }

void UIManager::UIInit() {
    // The main menu, settings and shop wire their own buttons (they live a layer above).
    director_.WireScreens();
    if (SoundManager* sm = SoundManager::Instance()) {
        // The saved sound and music settings are applied before the music starts, so it begins
        // under them.
        sm->MuteSound(Data().sound);
        sm->MuteBGM(Data().music);
        sm->PlayBGM(BGM::BGM);
    }
    // The leading :: is needed because the member UILoading hides the class of the same name here.
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(0.8f);
    LoadGame();
    // Read after LoadGame, so the outfit change is told the shop's state as it stands then.
    const bool shopOpen = UIShop && UIShop->ActiveInHierarchy();
    if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(EquippedOutfit(), false, shopOpen);
    if (::UILoading* l = uiLoading.Get()) l->SetLoadingValue(1.0f);
}

void UIManager::LoadingComplete() {
    // The menu is hidden first, so it does not show behind the loading screen while that plays its
    // exit.
    Show(UIMainMenu.Get(), false);
    if (::UILoading* l = uiLoading.Get())
        l->ExitTransition();
    else
        SetUIState(UISTATE::MAINMENU);
}
