/*
 * Builds one card per catalogue entry and drives previewing, equipping and buying on them. A click
 * goes through ButtonSkin, which either tries a locked item on the character or equips an owned
 * one; buying goes through Unlock, which pays, records the item and then equips it the same way.
 * Cards are addressed by their index in uiSkinButton, and RefreshShop recomputes their looks from
 * the record. SetShop opens a visit, and entering any state other than SHOP closes it through
 * Leave, which undoes previews. Init must run before the cards are used, so Start calls it ahead
 * of SetShop.
 */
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
#include "shop/SetPage.h"
#include "shop/UISkinButton.h"

using namespace platform;

namespace {
// The icon tints: grey while not owned.
const Color OWNED{1, 1, 1, 1};
const Color ICON_LOCKED{0.5f, 0.5f, 0.5f, 1};
using Look = UISkinButton::Look;

void Play(SFX sfx) {
    if (SoundManager* sm = SoundManager::Instance()) sm->PlaySFX(sfx);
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

// Only references to scene objects are listed. The cards, the selection, the equipped indices and
// the preview flags are run-time state that Init and the clicks fill in.
void UIShop::Fields(FieldSink& f) {
    f("back", &UIShop::back);
    f("buyButton", &UIShop::buyButton);
    f("adsButton", &UIShop::adsButton);
    f("buyPrice", &UIShop::buyPrice);
    f("allPage", &UIShop::allPage);
    f("pages", &UIShop::pages);
    f("pager", &UIShop::pager);
    f("itemTemplate", &UIShop::itemTemplate);
    f("damagePower", &UIShop::damagePower);
    f("maxAmmo", &UIShop::maxAmmo);
    f("animData", &UIShop::animData);
    f("damageHolder", &UIShop::damageHolder);
    f("ammoHolder", &UIShop::ammoHolder);
}

void UIShop::Awake() {
    // The record is checked against the catalogue as soon as both are loaded.
    if (CallbackManager* hub = CallbackManager::Instance())
        hub->OnServicesReady.Subscribe(this, [this] { RepairRecord(); });
}

// The subscriptions are keyed by this object and their callbacks use it, so they must go before it
// does.
void UIShop::OnDestroy() {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnServicesReady.Unsubscribe(this);
    if (UIManager* ui = UIManager::Instance()) {
        ui->OnStateEntered.Unsubscribe(this);
        ui->OnShopBackKey.Unsubscribe(this);
    }
}

void UIShop::RepairRecord() {
    ResourceManager* rm = ResourceManager::Instance();
    GameState* gs = GameState::Instance();
    if (!rm || !gs) return;
    // Copied by value because the repair below may overwrite the id in the record. Comparing the
    // two afterwards avoids rebuilding the character when only the weapon was replaced.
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
    // Set before anything can fail, so the listeners below are added once even if the catalogue
    // turns out to be missing. A build that fails is therefore not retried.
    initialised_ = true;
    if (Button* b = back.Get()) b->onClick.AddListener([this] { Back(); });
    if (UIManager* ui = UIManager::Instance()) {
        ui->OnStateEntered.Subscribe(this, &UIShop::OnStateEntered);
        ui->OnShopBackKey.Subscribe(this, [this] { Back(); });
    }
    if (Button* b = buyButton.Get()) b->onClick.AddListener([this] { BuyButton(); });
    if (Button* b = adsButton.Get()) b->onClick.AddListener([this] { AdsButton(); });
    for (Ref<SetPage>& tab : allPage)
        if (SetPage* t = tab.Get()) t->shop = Ref<UIShop>(this);

    // A swipe that settles on a page presses that page's tab, with its click.
    if (UIScrollSnapping* p = pager.Get())
        p->onPageChosen.AddListener([this](int page) {
            // Keeps the page within the tabs, 0 to 3, so the cast to SKIN below is valid: page 5
            // becomes 3 and -1 becomes 0.
            const int i = std::clamp(page, 0, TAB_COUNT - 1);
            if (i < static_cast<int>(allPage.size()))
                if (SetPage* t = allPage[i].Get()) return t->SetButton();
            // Reached only when that page has no tab to press; the click sound and the page change
            // are then done directly.
            Play(SFX::ACCEPT);
            SetTab(static_cast<SKIN>(i));
        });
    // From here on only the cards are at stake. The back button and the tabs are already
    // connected, so a shop without a catalogue can still be left.
    ResourceManager* rm = ResourceManager::Instance();
    SceneObject* proto = itemTemplate.Get();
    // Every category needs its grid, because the loop below indexes pages by SkinType without a
    // further check.
    bool gridsOk = static_cast<int>(pages.size()) == TAB_COUNT;
    for (Ref<Transform>& page : pages) gridsOk = gridsOk && page;
    if (!rm || !proto || !gridsOk) {
        Vantor::LogError("UIShop: no catalogue, card template or category pages; the shop is empty");
        return;
    }
    for (const std::shared_ptr<SkinSO>& so : catalogue::Saleable(rm->skin, true)) {
        const SkinProperty& p = so->skinProperty;
        SceneObject* card = Instantiate(*proto, pages[static_cast<int>(p.SkinType())].Get());
        UISkinButton* button = card ? card->GetComponent<UISkinButton>() : nullptr;
        if (!button) {
            Vantor::LogError("UIShop: the card template has no UISkinButton; " + p.Id() + " is left out");
            if (card) Destroy(card);
            continue;
        }
        card->SetName(p.Id());
        card->SetActive(true);
        // Taken just before the push, so it equals the card's final position. An entry skipped
        // above uses up no index: if the second of three entries fails, the third gets index 1.
        // The click callback keeps this number, so uiSkinButton must not be reordered or have
        // cards removed later.
        const int index = static_cast<int>(uiSkinButton.size());
        button->Init(so, [this, index] { ButtonSkin(index); });
        uiSkinButton.push_back(Ref<UISkinButton>(button));
    }
    // Square cells, GRID_COLUMNS to a row: the side is the grid's width over that, rounded.
    for (Ref<Transform>& page : pages)
        if (GridLayoutGroup* layout = page->GetSceneObject().GetComponent<GridLayoutGroup>())
            if (RectTransform* r = page->GetSceneObject().GetComponent<RectTransform>())
                layout->cellSize = Vec2(std::round(r->GetRect().width / static_cast<float>(GRID_COLUMNS)));
    // Runs after the cards exist, since it starts the entrance that walks them.
    SetTab(currSkin);
    RefreshShop();
    PlayData("IdleData");
}

// A linear search by id; if two cards shared an id, the first would win.
int UIShop::IndexOf(const std::string& id) const {
    for (int i = 0; i < static_cast<int>(uiSkinButton.size()); ++i)
        if (UISkinButton* b = uiSkinButton[i].Get(); b && b->Id() == id) return i;
    return -1;
}

UISkinButton* UIShop::Card(int index) const {
    if (index < 0 || index >= static_cast<int>(uiSkinButton.size())) return nullptr;
    return uiSkinButton[index].Get();
}

Button* UIShop::TabButton(SKIN kind) const {
    const int i = static_cast<int>(kind);
    SetPage* t = i >= 0 && i < static_cast<int>(allPage.size()) ? allPage[i].Get() : nullptr;
    return t ? t->TabButton() : nullptr;
}

// The explicit time 0 starts the state from its beginning, even if it is already the one playing.
void UIShop::PlayData(const char* state) {
    if (Animator* a = animData.Get()) a->Play(state, -1, 0);
}

// Marks the visit as open, which is what allows Leave to restore the character later. The buy
// button starts hidden because no card has been previewed yet in this visit.
void UIShop::SetShop() {
    open_ = true;
    SetBuyShown(false);
    if (UIManager* ui = UIManager::Instance()) ui->SetShop();
    RefreshShop();
    SetButton();
}

void UIShop::SetTab(SKIN kind) {
    currSkin = kind;
    currTab = static_cast<int>(kind);
    for (int i = 0; i < static_cast<int>(allPage.size()); ++i)
        if (SetPage* t = allPage[i].Get()) t->ShowPressed(i == currTab);
    // Every category turns the pager to its own page, the melee one included.
    if (UIScrollSnapping* p = pager.Get()) {
        // SetTab is also the end of a swipe's path: the pager reports the page, the tab is
        // pressed, and the pager is then told the page it has settled on.
        p->LerpToPage(static_cast<int>(kind));
        p->SetCurrentPage();
    }
    // The stats come in on the way to a weapon page and go on the way to the outfit page; moving
    // between two weapon pages leaves them up.
    if (const bool weapon = IsWeapon(kind); weapon != statsIn_) {
        PlayData(weapon ? "EnterData" : "ExitData");
        statsIn_ = weapon;
    }
    SetButton();
}

// SetTab comes first because it may start "ExitData" when a weapon page was up; "IdleData" then
// replaces it, and clearing statsIn_ makes the next weapon page bring the panel in again.
void UIShop::SetShopUI() {
    SetTab(SKIN::Outfit);
    if (UIScrollSnapping* p = pager.Get()) p->ShowPage(0);
    for (Ref<SceneObject>* row : {&damageHolder, &ammoHolder})
        if (SceneObject* o = row->Get()) o->SetActive(false);
    PlayData("IdleData");
    statsIn_ = false;
}

// The running entrance is stopped even when the screen is inactive, so none carries on for a
// category no longer shown. A new one starts only on an active object.
void UIShop::SetButton() {
    StopTask(entrance_);
    if (GetSceneObject().ActiveInHierarchy()) entrance_ = StartTask(SetButtonTask());
}

Task UIShop::SetButtonTask() {
    // Waits one physics step before the first card plays.
    co_await WaitForFixedUpdate();
    for (Ref<UISkinButton>& card : uiSkinButton) {
        UISkinButton* item = card.Get();
        // Cards of other categories are passed over without a wait, so the delay counts shown
        // cards only: the third one plays about 0.06 scaled seconds after the first, wherever it
        // sits in the list.
        if (!item || item->Type() != currSkin) continue;
        if (Animator* a = item->anim.Get()) a->Play("Enter");
        co_await WaitForSeconds(ENTER_STEP_SECONDS);
    }
}

// Rebuilds every card's look from the record, so call it after the record has changed. Indices are
// looked up again each time; an equipped id without a card gives -1, which matches no card.
void UIShop::RefreshShop() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    equippedButton[0] = IndexOf(ui->EquippedOutfit());
    equippedButton[1] = IndexOf(ui->EquippedWeapon());
    for (int i = 0; i < static_cast<int>(uiSkinButton.size()); ++i) {
        UISkinButton* item = uiSkinButton[i].Get();
        if (!item) continue;
        item->SetOwned(Owned(*ui, item->Id()));
        if (Image* icon = item->imageSkin.Get()) icon->SetColor(item->locked ? ICON_LOCKED : OWNED);
        const bool equipped = i == equippedButton[0] || i == equippedButton[1];
        if (equipped)
            item->SetLook(Look::Equipped);
        else
            item->SetPlainLook();
    }
    // Must follow the loop, which has just given every card its equipped or plain look. Only a
    // locked card under preview gets the selected look back; an owned one keeps what the loop
    // chose.
    if (UISkinButton* selected = Card(selectedButton); selected && selected->locked && Previewing())
        selected->SetLook(Look::Selected);
    // The panel falls back to the equipped weapon's stats, even if another card was clicked last.
    if (UISkinButton* weapon = Card(equippedButton[1])) {
        ui->SetUseSkin(weapon->Type());
        ShowStats(*weapon);
    }
}

void UIShop::ShowStats(const UISkinButton& item) {
    if (IsWeapon(item.Type())) {
        SetText(damagePower, "DAMAGE " + std::to_string(item.damage));
        SetText(maxAmmo, "AMMO " + std::to_string(item.maxAmmo));
    } else {
        SetText(damagePower, "");
        SetText(maxAmmo, "");
    }
}

void UIShop::SetBuyShown(bool shown) {
    if (Button* b = buyButton.Get()) b->GetSceneObject().SetActive(shown);
}

void UIShop::ButtonSkin(int index) {
    UISkinButton* item = Card(index);
    if (!item) return;
    RunState::Vibrate(50);
    // The card selected before gets its plain look back: one card looks selected at a time.
    if (UISkinButton* before = Card(selectedButton); before && selectedButton != index) {
        const bool equipped = selectedButton == equippedButton[0] || selectedButton == equippedButton[1];
        if (equipped)
            before->SetLook(Look::Equipped);
        else
            before->SetPlainLook();
    }
    // Changed only after the previous card is restored, as that step needs the old index. Clicking
    // the same card again skips the restoration and goes through the preview or equip once more.
    selectedButton = index;
    // These stats last only for a locked item. On the owned path RefreshShop, called below, puts
    // the equipped weapon's stats in their place.
    ShowStats(*item);
    if (item->locked) {
        Trial(*item);
        SetBuyShown(true);
        SetText(buyPrice, "BUY " + std::to_string(item->price));
        return;
    }
    Play(SFX::EQUIPOBJECT);
    Equip(index);
    SetBuyShown(false);
    if (Button* b = adsButton.Get()) b->GetSceneObject().SetActive(false);
    RefreshShop();
}

// Changes the character but not the record; the flags tell Leave what to undo. A weapon tried
// after an outfit leaves previewOutfit_ set, so both can be previewed together, while trying an
// outfit drops any weapon preview.
void UIShop::Trial(UISkinButton& item) {
    item.SetLook(Look::Selected);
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

// Writes the record before touching the character, since a rebuilt character takes its weapon from
// there. Equipping a weapon leaves an outfit preview running, so previewOutfit_ is cleared only in
// the outfit branch.
void UIShop::Equip(int index) {
    UIManager* ui = UIManager::Instance();
    UISkinButton* item = Card(index);
    if (!ui || !item) return;
    if (IsWeapon(item->Type())) {
        ui->SetEquippedWeapon(item->Id());
        equippedButton[1] = index;
        ui->SetUseSkin(item->Type());
        ui->ChangeWeapon(item->Id());
    } else {
        ui->SetEquippedOutfit(item->Id());
        equippedButton[0] = index;
        // The new character takes up the saved weapon, which also ends a weapon preview.
        if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(item->Id(), false, true);
        previewOutfit_ = false;
    }
    previewWeapon_ = false;
    item->SetLook(Look::Equipped);
}

// Pays for a locked card and equips it, returning true only if the purchase went through. With 500
// gems and a price of 300, 200 remain; exactly 300 gems also suffice and leave 0. No selection
// (-1) finds no card and returns false, and a second press finds the card already unlocked, so it
// is not charged twice.
bool UIShop::Unlock(int index) {
    UIManager* ui = UIManager::Instance();
    UISkinButton* item = Card(index);
    if (!ui || !item || !item->locked) return false;
    // Too few gems: nothing happens at all, and the offer stays up.
    if (ui->Cash() < item->price) return false;
    // Price is never negative (Init leaves such entries out) and at most Cash here, so the
    // difference stays within 0..Cash.
    ui->SetCash(ui->Cash() - item->price);
    // Works on a copy that is handed back whole; the search keeps an id from being listed twice.
    std::vector<std::string> owned = ui->CollectedSkin();
    if (std::find(owned.begin(), owned.end(), item->Id()) == owned.end()) owned.push_back(item->Id());
    ui->SetCollectedSkin(std::move(owned));
    if (UICash* cash = ui->uiCash.Get()) cash->SetCashText();
    if (UIVFX* vfx = ui->uiVFX.Get()) vfx->CallNotification(item->entry.get());
    Play(SFX::BUY);
    // Unlocks the card at once; RefreshShop below arrives at the same result from the updated
    // list.
    item->SetOwned(true);
    Equip(index);
    SetBuyShown(false);
    RefreshShop();
    return true;
}

void UIShop::BuyButton() {
    RunState::Vibrate(50);
    Unlock(selectedButton);
}

void UIShop::AdsButton() { Unlock(selectedButton); }

void UIShop::Back() {
    Play(SFX::ACCEPT);
    RunState::Vibrate(50);
    // Leaving the state (here or by the device's back key) restores the character: see Leave.
    if (UIManager* ui = UIManager::Instance()) ui->SetUIState(UISTATE::MAINMENU);
}

// Called for every state entered, whether through the back button or another route, so the
// restoring lives here and not in Back.
void UIShop::OnStateEntered(UISTATE state) {
    if (state != UISTATE::SHOP) Leave();
}

void UIShop::Leave() {
    UIManager* ui = UIManager::Instance();
    // A visit is closed once: later state changes find open_ false and do nothing. Without a
    // UIManager open_ stays true, so a later call can still restore.
    if (!open_ || !ui) return;
    open_ = false;
    // The outfit is checked first because rebuilding it covers both cases: with an outfit and a
    // weapon under preview, this one call restores the two.
    if (previewOutfit_) {
        // Rebuilding the saved outfit also brings back the saved weapon.
        if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(ui->EquippedOutfit(), false);
    } else if (previewWeapon_) {
        ui->ChangeWeapon(ui->EquippedWeapon());
    }
    // The flags and the selection are cleared before RefreshShop, which would otherwise give the
    // previewed card its selected look again.
    previewOutfit_ = previewWeapon_ = false;
    selectedButton = -1;
    SetBuyShown(false);
    RefreshShop();
    ui->SetMain();
    SetShopUI();
}
