/*
 * Runs the offer made at the end of a stage: it draws skins the player does not own, turns each
 * slot into a skin or gem offer, and applies the one taken. The panel redraws when OnInGameShop
 * fires. ResetButton leaves its decision in isAds, isGem, buyGun and currValueGem, which Buy and
 * BuyTask read later, so a slot must be reset before it is pressed. Taking an offer, cancelling a
 * video and pressing done all lead to EndOffer.
 */
#include "shop/UIInGameShop.h"

#include <algorithm>

#include "combat/Player.h"
#include "combat/RunState.h"
#include "content/ResourceManager.h"
#include "content/SkinSO.h"
#include "core/CallbackManager.h"
#include "core/log/Vantor.h"
#include "flow/GameManager.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/loop/Engine.h"
#include "platform/render/Texture.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "screens/UIManager.h"
#include "screens/UIVFX.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"
#include "shop/Catalogue.h"

using namespace platform;

namespace {
// Null when there is no controller or when it has no adsManager, as with one that Instance had to
// create.
AdsManager* Ads() {
    SDKController* sdk = SDKController::Instance();
    return sdk ? sdk->adsManager.Get() : nullptr;
}

// Asks the advertising controller; the query also requests a video when none is loaded.
bool VideoReady() {
    AdsManager* ads = Ads();
    return ads && ads->IsRewardedVideoReady();
}

void Show(Ref<Image>& img, bool on) {
    if (Image* i = img.Get()) i->GetSceneObject().SetActive(on);
}

void SetText(Ref<Text>& t, const std::string& s) {
    if (Text* x = t.Get()) x->SetText(s);
}

bool Owned(const UIManager& ui, const std::string& id) {
    const auto& owned = ui.CollectedSkin();
    return std::find(owned.begin(), owned.end(), id) != owned.end();
}

// Finishing the offer: the camera back to the running view, then the stage is won.
void EndOffer() {
    if (UIManager* ui = UIManager::Instance()) ui->SetMain();
    if (GameManager* gm = GameManager::Instance()) gm->FinishGame();
}
}  // namespace

void UIInGameShopButton::Fields(FieldSink& f) {
    f("valueGem", &UIInGameShopButton::valueGem);
    f("text_PriceRT", &UIInGameShopButton::text_PriceRT);
    f("text_Price", &UIInGameShopButton::text_Price);
    f("text_Label", &UIInGameShopButton::text_Label);
    f("shopButton", &UIInGameShopButton::shopButton);
    f("imageButton", &UIInGameShopButton::imageButton);
    f("imageGem", &UIInGameShopButton::imageGem);
    f("imageAds", &UIInGameShopButton::imageAds);
    f("imageIcon", &UIInGameShopButton::imageIcon);
    f("spriteIcon", &UIInGameShopButton::spriteIcon);
    f("buttonSprite", &UIInGameShopButton::buttonSprite);
    f("adsTextPos", &UIInGameShopButton::adsTextPos);
    f("gemTextPos", &UIInGameShopButton::gemTextPos);
}

void UIInGameShopButton::Awake() { Init(); }

// Called from Awake and from the panel's Init, whichever comes first. Without the flag the
// listener would be added twice and one press would buy twice.
void UIInGameShopButton::Init() {
    if (bound_) return;
    bound_ = true;
    if (Button* b = shopButton.Get()) b->onClick.AddListener([this] { Buy(); });
    if (static_cast<int>(valueGem.size()) != GEM_VALUES)
        Vantor::LogWarning("UIInGameShopButton " + GetSceneObject().Name() + ": " + std::to_string(valueGem.size()) +
                           " gem amounts where " + std::to_string(GEM_VALUES) + " are expected");
}

// Sprite 0 is the video look and sprite 1 the gem look. This only turns its own mark on;
// ResetButton has hidden both marks beforehand.
void UIInGameShopButton::VideoLook() {
    if (Image* i = imageButton.Get(); i && !buttonSprite.empty()) i->sprite = buttonSprite[0];
    if (RectTransform* rt = text_PriceRT.Get()) rt->SetAnchoredPosition(adsTextPos);
    Show(imageAds, true);
}

void UIInGameShopButton::GemLook() {
    if (Image* i = imageButton.Get(); i && buttonSprite.size() > 1) i->sprite = buttonSprite[1];
    if (RectTransform* rt = text_PriceRT.Get()) rt->SetAnchoredPosition(gemTextPos);
    Show(imageGem, true);
}

// Uses the gem sprite but leaves both marks hidden and the price blank, so nothing suggests the
// slot can be taken.
void UIInGameShopButton::Disable() {
    if (Image* i = imageButton.Get(); i && buttonSprite.size() > 1) i->sprite = buttonSprite[1];
    SetText(text_Price, "");
    if (Button* b = shopButton.Get()) b->SetInteractable(false);
}

// Settles what the slot offers. A skin is offered when isGun is set and one was drawn; otherwise
// the slot offers gems for a video. Old marks and amounts are cleared first because the same
// button serves every offer.
void UIInGameShopButton::ResetButton(bool isGun, std::shared_ptr<SkinSO> skinSo) {
    Show(imageAds, false);
    Show(imageGem, false);
    skin = std::move(skinSo);
    buyGun = false;
    currValueGem = 0;
    const bool ready = VideoReady();
    UIManager* ui = UIManager::Instance();
    const int gems = ui ? ui->Cash() : 0;
    Button* button = shopButton.Get();

    if (isGun && skin) {
        const SkinProperty& p = skin->skinProperty;
        // A video is offered only when the gems do not exceed the price. At price 100, a player
        // with 60 gems gets a video if one is ready and a disabled slot if not; with 150 the skin
        // costs gems even if a video is ready; with exactly 100 the video comes first.
        isAds = ready && p.Price() >= gems;
        isGem = false;
        buyGun = true;
        SetText(text_Label, "Weapon");
        if (Image* i = imageIcon.Get()) i->sprite = p.icon;
        if (isAds) {
            VideoLook();
            SetText(text_Price, "FREE");
            if (button) button->SetInteractable(true);
            return;
        }
        if (gems >= p.Price()) {
            GemLook();
            SetText(text_Price, std::to_string(p.Price()));
            // Set only for a gem purchase. The free offer above leaves it at 0, so BuyTask takes
            // nothing off.
            currValueGem = p.Price();
            if (button) button->SetInteractable(true);
            return;
        }
        // Neither affordable nor free: the slot shows as a gem offer that cannot be taken.
        VideoReady();
        isAds = false;
        buyGun = false;
        isGem = true;
        SetText(text_Label, "Gem");
        if (Image* i = imageIcon.Get()) i->sprite = spriteIcon;
        Disable();
        return;
    }

    isAds = ready;
    // With isGem set and buyGun false, BuyTask adds gems and ignores `skin`, which may still hold
    // the drawn entry.
    isGem = true;
    SetText(text_Label, "Gem");
    if (Image* i = imageIcon.Get()) i->sprite = spriteIcon;
    if (isAds && !valueGem.empty()) {
        VideoLook();
        const int k = Engine::Current()->GetRandom().Range(0, static_cast<int>(valueGem.size()) - 1);
        // A negative configured amount becomes 0, so a reward cannot take gems away.
        currValueGem = std::max(0, valueGem[k]);
        SetText(text_Price, std::to_string(currValueGem));
        if (button) button->SetInteractable(true);
        return;
    }
    isAds = false;
    Disable();
}

// A gem purchase applies at once. A video offer waits for the advertising controller to call back,
// and the first callback grants the offer while the second only ends it.
void UIInGameShopButton::Buy() {
    if (!isAds) {
        BuyTask();
        return;
    }
    // Without a video to show nothing happens; another slot or done still works.
    if (AdsManager* ads = Ads()) ads->ShowRewardedVideo([this] { BuyTask(); }, [this] { CancelBuy(); });
}

// Pays or charges first, then equips, then ends the offer. Without a UIManager there is nowhere to
// store the result, so nothing happens.
void UIInGameShopButton::BuyTask() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return;
    if (isGem) {
        ui->SetCash(SaturatingAdd(ui->Cash(), currValueGem));
    } else if (skin) {
        // Price and gems were compared when the offer opened; the gems never go below zero.
        ui->SetCash(std::max(0, ui->Cash() - currValueGem));
        // The check keeps an id from being listed twice; the list is copied, extended and handed
        // back through the setter.
        if (!Owned(*ui, skin->skinProperty.Id())) {
            std::vector<std::string> owned = ui->CollectedSkin();
            owned.push_back(skin->skinProperty.Id());
            ui->SetCollectedSkin(std::move(owned));
        }
    }
    if (buyGun && skin) {
        const SkinProperty& p = skin->skinProperty;
        if (p.SkinType() != SKIN::Outfit) {
            // Stores the choice in the record and also changes the weapon in hand, so both agree.
            ui->SetEquippedWeapon(p.Id());
            ui->ChangeWeapon(p.Id());
            ui->SetUseSkin(p.SkinType());
        } else {
            ui->SetEquippedOutfit(p.Id());
            RunState* run = RunState::Instance();
            Player* before = run ? run->player.Get() : nullptr;
            // The position is read before the change because ChangeOutfit may put another Player
            // in the run. The player is then looked up again and moved there; `before` serves only
            // as a null test by then.
            const Vec3 at = before ? before->GetTransform().Position() : Vec3(0.0f);
            if (OutfitChanger* outfits = OutfitChanger::Instance()) outfits->ChangeOutfit(p.Id(), true);
            if (Player* after = run ? run->player.Get() : nullptr; after && before)
                after->GetTransform().SetPosition(at);
        }
        if (UIVFX* vfx = ui->uiVFX.Get()) vfx->CallNotification(skin.get());
    }
    EndOffer();
    // Comes after EndOffer has switched the view, so the cash display is on in the end.
    if (SceneObject* cash = ui->UICash.Get()) cash->SetActive(true);
}

void UIInGameShopButton::CancelBuy() { EndOffer(); }

void UIInGameShop::Fields(FieldSink& f) {
    f("anim", &UIInGameShop::anim);
    f("button", &UIInGameShop::button);
    f("done", &UIInGameShop::done);
}

void UIInGameShop::Awake() { Init(); }

// The subscribed callback captures `this`, so it must be removed before the panel goes away.
void UIInGameShop::OnDestroy() {
    if (CallbackManager* hub = CallbackManager::Instance()) hub->OnInGameShop.Unsubscribe(this);
}

// Binds the slots too, so they are ready before the first draw even if their own Awake has not
// run. A wrong number of slots is only logged, since the draw checks its bounds.
void UIInGameShop::Init() {
    if (bound_) return;
    bound_ = true;
    for (Ref<UIInGameShopButton>& slot : button)
        if (UIInGameShopButton* b = slot.Get()) b->Init();
    if (static_cast<int>(button.size()) != SLOTS)
        Vantor::LogWarning("UIInGameShop: " + std::to_string(button.size()) + " offer slots where " +
                           std::to_string(SLOTS) + " are expected");
    if (Button* b = done.Get()) b->onClick.AddListener([this] { Done(); });
    // The airdrop ending begins: draw the offer now, it shows when the crate has landed.
    if (CallbackManager* hub = CallbackManager::Instance())
        hub->OnInGameShop.Subscribe(this, [this] { ResetInGameShop(); });
}

void UIInGameShop::ResetInGameShop() {
    skin.clear();
    UIManager* ui = UIManager::Instance();
    // Asks for the saleable entries without logging, so a bad entry is not reported again at every
    // draw. With no UIManager, ownership cannot be checked and all of them are candidates.
    if (ResourceManager* rm = ResourceManager::Instance())
        for (const std::shared_ptr<SkinSO>& so : catalogue::Saleable(rm->skin, false))
            if (so && (!ui || !Owned(*ui, so->skinProperty.Id()))) skin.push_back(so);
    Random& random = Engine::Current()->GetRandom();
    // With fewer entries left than slots, the slots without one become gem offers.
    for (auto& drawn : skinSo) {
        drawn.reset();
        if (skin.empty()) continue;
        const int k = random.Range(0, static_cast<int>(skin.size()) - 1);
        drawn = skin[k];
        // Removing the drawn entry keeps two slots from offering the same skin. With one candidate
        // left, the first slot gets it and the rest get none.
        skin.erase(skin.begin() + k);
    }
    for (size_t i = 0; i < button.size() && i < skinSo.size(); ++i) {
        // An even chance between a skin and gems, drawn separately for each slot. A slot that
        // comes up as gems leaves its drawn skin unoffered this time.
        const bool isGun = random.Range(0, 1) == 0;
        if (UIInGameShopButton* b = button[i].Get()) b->ResetButton(isGun, skinSo[i]);
    }
}

void UIInGameShop::Done() { EndOffer(); }
