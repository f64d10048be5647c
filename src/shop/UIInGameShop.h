#pragma once
// The in-stage offer over the airdrop: three slots drawn from the catalogue entries the player
// does not own, each either an item (paid in gems, or free for a rewarded video when the gems do
// not cover it) or a bundle of gems for a rewarded video. Taking a slot, declining its video or
// pressing done ends the stage as a win.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Image;
class RectTransform;
class Text;
class Texture;
}  // namespace platform

class SkinSO;

// One slot of the offer.
class UIInGameShopButton : public platform::Component {
public:
    static constexpr int GEM_VALUES = 5;
    std::vector<int> valueGem;                            // gem amounts a gem offer grants (GEM_VALUES, template)
    platform::Ref<platform::RectTransform> text_PriceRT;  // the price text's rectangle
    platform::Ref<platform::Text> text_Price;             // price, "FREE", a gem amount, or empty
    platform::Ref<platform::Text> text_Label;             // "Weapon" or "Gem"
    platform::Ref<platform::Button> shopButton;
    platform::Ref<platform::Image> imageButton;                    // the slot's background
    platform::Ref<platform::Image> imageGem;                       // gem symbol beside a gem price
    platform::Ref<platform::Image> imageAds;                       // video symbol of a video offer
    platform::Ref<platform::Image> imageIcon;                      // the offered picture
    std::shared_ptr<platform::Texture> spriteIcon;                 // the picture of a gem offer
    std::vector<std::shared_ptr<platform::Texture>> buttonSprite;  // [0] video look, [1] gem-price and disabled look
    platform::Vec2 adsTextPos{10.0f, 1.9f};  // price text position on a video offer (anchored units)
    platform::Vec2 gemTextPos{20.3f, 3.1f};  // price text position on a gem-price offer (anchored units)

    std::shared_ptr<SkinSO> skin;  // the entry drawn for this slot; none for a gem-only slot
    int currValueGem = 0;          // gems this offer moves: the price, 0 when free, or the gems granted
    bool isAds = false;            // taking it needs a rewarded video
    bool isGem = false;            // it grants gems
    bool buyGun = false;           // it gives the drawn item

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void Init();
    // An item offer for `skinSo` when `isGun` (and there is an entry), a gem offer otherwise.
    void ResetButton(bool isGun, std::shared_ptr<SkinSO> skinSo);
    void Buy();
    void BuyTask();  // the grant
    void CancelBuy();

private:
    void VideoLook();
    void GemLook();
    void Disable();
    bool bound_ = false;
};

class UIInGameShop : public platform::Component {
public:
    static constexpr int SLOTS = 3;
    platform::Ref<platform::Animator> anim;
    std::vector<platform::Ref<UIInGameShopButton>> button;  // the SLOTS offer slots
    platform::Ref<platform::Button> done;
    std::vector<std::shared_ptr<SkinSO>> skin;          // working pool: entries not owned
    std::array<std::shared_ptr<SkinSO>, SLOTS> skinSo;  // the drawn entries, one per slot

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void OnDestroy() override;
    void Init();
    // Draws a new offer; runs when the airdrop ending begins.
    void ResetInGameShop();
    void Done();

private:
    bool bound_ = false;
};
