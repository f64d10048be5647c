#include "shop/UIShop.h"

#include <algorithm>
#include <cmath>

#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "content/SoundManager.h"
#include "core/CallbackManager.h"
#include "core/GameState.h"
#include "core/log/Vantor.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/io/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIScrollSnapping.h"
#include "screens/UICash.h"
#include "screens/UIManager.h"
#include "screens/UIVFX.h"
#include "shop/Catalogue.h"

using namespace platform;

namespace {
// The four looks of a card's background, and the icon tints.
const Color EQUIPPED{1.0f, 0.82f, 0.3f, 1};
const Color OWNED{1, 1, 1, 1};
const Color LOCKED{0.55f, 0.58f, 0.66f, 1};
const Color SELECTED{0.55f, 0.9f, 0.95f, 1};
const Color TAB_ON{0.98f, 0.56f, 0.15f, 1};
const Color TAB_OFF{0.16f, 0.68f, 0.72f, 1};
const Color ICON_LOCKED{0.5f, 0.5f, 0.5f, 1};

void Play(SFX sfx) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx);
}

void SetLook(Ref<Image>& img, const Color& c) {
    if (Image* i = img.Get()) i->SetColor(c);
}

void SetText(Ref<Text>& t, std::string s) {
    if (Text* x = t.Get()) x->SetText(std::move(s));
}

bool Owned(const UIManager& ui, const std::string& id) {
    const auto& owned = ui.CollectedSkin();
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

bool IsWeapon(SKIN kind) { return kind != SKIN::Outfit; }
}  // namespace

const std::string& UIShop::Item::Id() const { return entry->skinProperty.Id(); }
SKIN UIShop::Item::Type() const { return entry->skinProperty.SkinType(); }

void UIShop::Fields(FieldSink& f) {
    f("back", &UIShop::back);
    f("buyButton", &UIShop::buyButton);
    f("buyPrice", &UIShop::buyPrice);
    f("tabs", &UIShop::tabs);
    f("pages", &UIShop::pages);
    f("pager", &UIShop::pager);
    f("itemTemplate", &UIShop::itemTemplate);
    f("damagePower", &UIShop::damagePower);
    f("maxAmmo", &UIShop::maxAmmo);
}

void UIShop::Awake() {
    // The record is checked against the catalogue as soon as both are loaded.
    if (CallbackManager* hub = CallbackManager::Instance())
        hub->OnServicesReady.Subscribe(this, [this] { RepairRecord(); });
}

void UIShop::OnDestroy() {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnServicesReady.Unsubscribe(this);
}

void UIShop::RepairRecord() {
    ResourceManager* rm = ResourceManager::Instance();
    GameState* gs = GameState::Instance();
    if (!rm || !gs) return;
    const std::string wore = gs->userData.equippedOutfit;
    if (!catalogue::RepairEquipped(gs->userData, catalogue::Saleable(rm->skin, false))) return;
    if (gs->userData.equippedOutfit != wore)
        if (OutfitChanger* outfits = OutfitChanger::Instance())
            outfits->ChangeOutfit(gs->userData.equippedOutfit, false);
}

void UIShop::Start() {
    Init();
    SetShop();
}

void UIShop::OnEnable() {
    // The first showing is handled by Start, once the fields are bound.
    if (initialised_) SetShop();
}

void UIShop::Init() {
    if (initialised_) return;
    initialised_ = true;
    if (Button* b = back.Get()) b->onClick.AddListener([this] { Back(); });
    if (UIManager* ui = UIManager::Instance()) ui->OnStateEntered.Subscribe(this, &UIShop::OnStateEntered);
    if (Button* b = buyButton.Get()) b->onClick.AddListener([this] { BuyButton(); });
    for (int i = 0; i < static_cast<int>(tabs.size()) && i < TAB_COUNT; ++i)
        if (Button* b = tabs[i].Get())
            b->onClick.AddListener([this, i] {
                Play(SFX::ACCEPT);
                SetTab(static_cast<SKIN>(i));
            });

    // A swipe that settles on another page presses that page's tab.
    if (UIScrollSnapping* p = pager.Get())
        p->onPageChosen.AddListener([this](int page) {
            Play(SFX::ACCEPT);
            SetTab(static_cast<SKIN>(std::clamp(page, 0, TAB_COUNT - 1)));
        });
    ResourceManager* rm = ResourceManager::Instance();
    SceneObject* proto = itemTemplate.Get();
    bool gridsOk = static_cast<int>(pages.size()) == TAB_COUNT;
    for (Ref<Transform>& page : pages) gridsOk = gridsOk && page;
    if (!rm || !proto || !gridsOk) {
        Vantor::LogError("UIShop: no catalogue, card template or category pages; the shop is empty");
        return;
    }
    for (const std::shared_ptr<SkinSO>& so : catalogue::Saleable(rm->skin, true)) {
        const SkinProperty& p = so->skinProperty;
        SceneObject* card = Instantiate(*proto, pages[static_cast<int>(p.SkinType())].Get());
        if (!card) continue;
        card->SetName(p.Id());
        card->SetActive(true);
        Item item;
        item.entry = so;
        item.card = Ref<SceneObject>(card);
        item.button = Ref<Button>(card->GetComponent<Button>());
        item.background = Ref<Image>(card->GetComponent<Image>());
        Transform& t = card->GetTransform();
        if (Transform* x = t.Find("Icon")) {
            item.icon = Ref<Image>(x->GetSceneObject().GetComponent<Image>());
            if (Image* i = item.icon.Get(); i && p.icon) i->sprite = p.icon;
        }
        if (Transform* x = t.Find("Lock")) item.lock = Ref<SceneObject>(&x->GetSceneObject());
        item.anim = Ref<Animator>(card->GetComponent<Animator>());
        if (Transform* x = t.Find("Price")) {
            item.price = Ref<SceneObject>(&x->GetSceneObject());
            if (Transform* v = x->Find("Value"))
                if (Text* text = v->GetSceneObject().GetComponent<Text>()) text->SetText(std::to_string(p.Price()));
        }
        const int index = static_cast<int>(uiSkinButton.size());
        if (Button* b = item.button.Get()) b->onClick.AddListener([this, index] { ButtonSkin(index); });
        uiSkinButton.push_back(std::move(item));
    }
    // Square cells, GRID_COLUMNS to a row: the side is the grid's width over that, rounded.
    for (Ref<Transform>& page : pages)
        if (GridLayoutGroup* layout = page->GetSceneObject().GetComponent<GridLayoutGroup>())
            if (RectTransform* r = page->GetSceneObject().GetComponent<RectTransform>())
                layout->cellSize = Vec2(std::round(r->GetRect().width / static_cast<float>(GRID_COLUMNS)));
    SetTab(currSkin);
    RefreshShop();
}

int UIShop::IndexOf(const std::string& id) const {
    for (int i = 0; i < static_cast<int>(uiSkinButton.size()); ++i)
        if (uiSkinButton[i].Id() == id) return i;
    return -1;
}

void UIShop::SetShop() {
    open_ = true;
    SetBuyShown(false);
    if (UIManager* ui = UIManager::Instance()) ui->SetShop();
    RefreshShop();
    SetButton();
}

void UIShop::SetTab(SKIN kind) {
    currSkin = kind;
    for (int i = 0; i < static_cast<int>(tabs.size()); ++i)
        if (Button* b = tabs[i].Get())
            if (Image* img = b->GetSceneObject().GetComponent<Image>())
                img->SetColor(i == static_cast<int>(kind) ? TAB_ON : TAB_OFF);
    if (UIScrollSnapping* p = pager.Get()) {
        p->LerpToPage(static_cast<int>(kind));
        p->SetCurrentPage();
    }
    SetButton();
}

void UIShop::SetButton() {
    StopTask(entrance_);
    if (GetSceneObject().ActiveInHierarchy()) entrance_ = StartTask(SetButtonTask());
}

Task UIShop::SetButtonTask() {
    co_await WaitForFixedUpdate();
    for (Item& item : uiSkinButton) {
        if (item.Type() != currSkin) continue;
        if (Animator* a = item.anim.Get()) a->Play("Enter");
        co_await WaitForSeconds(ENTER_STEP_SECONDS);
    }
}

void UIShop::RefreshShop() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    equippedButton[0] = IndexOf(ui->EquippedOutfit());
    equippedButton[1] = IndexOf(ui->EquippedWeapon());
    for (int i = 0; i < static_cast<int>(uiSkinButton.size()); ++i) {
        Item& item = uiSkinButton[i];
        item.locked = !Owned(*ui, item.Id());
        if (SceneObject* lock = item.lock.Get()) lock->SetActive(item.locked);
        if (SceneObject* price = item.price.Get()) price->SetActive(item.locked);
        SetLook(item.icon, item.locked ? ICON_LOCKED : OWNED);
        const bool equipped = i == equippedButton[0] || i == equippedButton[1];
        SetLook(item.background, equipped ? EQUIPPED : item.locked ? LOCKED : OWNED);
    }
    if (selectedButton >= 0 && uiSkinButton[selectedButton].locked && (previewOutfit_ || previewWeapon_))
        SetLook(uiSkinButton[selectedButton].background, SELECTED);
    if (equippedButton[1] >= 0) {
        const Item& weapon = uiSkinButton[equippedButton[1]];
        ui->SetUseSkin(weapon.Type());
        ShowStats(weapon);
    }
}

void UIShop::ShowStats(const Item& item) {
    const SkinProperty& p = item.entry->skinProperty;
    if (IsWeapon(p.SkinType())) {
        SetText(damagePower, "DAMAGE " + std::to_string(p.Damage()));
        SetText(maxAmmo, "AMMO " + std::to_string(p.MaxAmmo()));
    } else {
        SetText(damagePower, "");
        SetText(maxAmmo, "");
    }
}

void UIShop::SetBuyShown(bool shown) {
    if (Button* b = buyButton.Get()) b->GetSceneObject().SetActive(shown);
}

void UIShop::ButtonSkin(int index) {
    if (index < 0 || index >= static_cast<int>(uiSkinButton.size())) return;
    RunState::Vibrate(50);
    selectedButton = index;
    Item& item = uiSkinButton[index];
    ShowStats(item);
    if (item.locked) {
        Trial(item);
        SetBuyShown(true);
        SetText(buyPrice, "BUY " + std::to_string(item.entry->skinProperty.Price()));
        return;
    }
    Play(SFX::EQUIPOBJECT);
    Equip(index);
    SetBuyShown(false);
    RefreshShop();
}

void UIShop::Trial(Item& item) {
    SetLook(item.background, SELECTED);
    if (IsWeapon(item.Type())) {
        Play(SFX::CHANGEWEAPON);
        previewWeapon_ = true;
        if (UIManager* ui = UIManager::Instance()) ui->ChangeWeapon(item.Id());
    } else {
        Play(SFX::CHANGESUIT);
        // The new character takes up the saved weapon by itself.
        previewOutfit_ = true;
        previewWeapon_ = false;
        if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(item.Id(), false, true);
    }
}

void UIShop::Equip(int index) {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    Item& item = uiSkinButton[index];
    if (IsWeapon(item.Type())) {
        ui->SetEquippedWeapon(item.Id());
        equippedButton[1] = index;
        ui->SetUseSkin(item.Type());
        ui->ChangeWeapon(item.Id());
    } else {
        ui->SetEquippedOutfit(item.Id());
        equippedButton[0] = index;
        // The new character takes up the saved weapon, which also ends a weapon preview.
        if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(item.Id(), false, true);
        previewOutfit_ = false;
    }
    previewWeapon_ = false;
    SetLook(item.background, EQUIPPED);
}

bool UIShop::Unlock(int index) {
    UIManager* ui = UIManager::Instance();
    if (!ui || index < 0 || index >= static_cast<int>(uiSkinButton.size())) return false;
    Item& item = uiSkinButton[index];
    if (!item.locked) return false;
    const int price = item.entry->skinProperty.Price();
    if (ui->Cash() < price) {
        Play(SFX::DECLINE);
        return false;
    }
    // Price is never negative (Init leaves such entries out) and at most Cash here, so the
    // difference stays within 0..Cash.
    ui->SetCash(ui->Cash() - price);
    std::vector<std::string> owned = ui->CollectedSkin();
    if (std::find(owned.begin(), owned.end(), item.Id()) == owned.end()) owned.push_back(item.Id());
    ui->SetCollectedSkin(std::move(owned));
    if (UICash* cash = ui->uiCash.Get()) cash->SetCashText();
    if (UIVFX* vfx = ui->uiVFX.Get()) vfx->CallNotification(item.entry.get());
    Play(SFX::BUY);
    item.locked = false;
    Equip(index);
    SetBuyShown(false);
    RefreshShop();
    return true;
}

void UIShop::BuyButton() {
    RunState::Vibrate(50);
    Unlock(selectedButton);
}

void UIShop::Back() {
    Play(SFX::ACCEPT);
    RunState::Vibrate(50);
    // Leaving the state (here or by the device's back key) restores the character: see Leave.
    if (UIManager* ui = UIManager::Instance()) ui->SetUIState(UISTATE::MAINMENU);
}

void UIShop::OnStateEntered(UISTATE state) {
    if (state != UISTATE::SHOP) Leave();
}

void UIShop::Leave() {
    UIManager* ui = UIManager::Instance();
    if (!open_ || !ui) return;
    open_ = false;
    if (previewOutfit_) {
        // Rebuilding the saved outfit also brings back the saved weapon.
        if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(ui->EquippedOutfit(), false);
    } else if (previewWeapon_) {
        ui->ChangeWeapon(ui->EquippedWeapon());
    }
    previewOutfit_ = previewWeapon_ = false;
    selectedButton = -1;
    SetBuyShown(false);
    RefreshShop();
    ui->SetMain();
    SetTab(SKIN::Outfit);
    if (UIScrollSnapping* p = pager.Get()) p->ShowPage(0);
}
