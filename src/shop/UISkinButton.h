#pragma once
// One card of the shop: the catalogue entry it sells (id, price, stats, icon, category), its
// price tag and lock, and the four looks of its background, each the sprite and colour of a
// hidden style image on the card. What a click does (preview, equip) is the shop's.
#include <functional>
#include <memory>
#include <string>

#include "core/Skin.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Image;
class SceneObject;
class Template;
class Text;
class Texture;
}  // namespace platform

class SkinSO;

class UISkinButton : public platform::Component {
public:
    enum class Look { Equipped, Normal, Locked, Selected };

    platform::Ref<platform::Animator> anim;         // plays "Enter" in the shop's entrance
    platform::Ref<platform::Text> priceText;        // the price
    platform::Ref<platform::SceneObject> priceTag;  // the price row, shown while not owned
    platform::Ref<platform::SceneObject> lockIcon;  // shown while not owned; optional
    platform::Ref<platform::Image> imageSkin;       // shows the icon; optional
    platform::Ref<platform::Image> buttonImage;     // the background that shows the look
    platform::Ref<platform::Image> equippedSkin, normalSkin, lockedSkin, selectedSkin;  // hidden style sources
    platform::Ref<platform::Button> buttonSkin;                                         // the clickable part

    // Copied from the catalogue entry by Init.
    std::shared_ptr<SkinSO> entry;
    std::string id;
    int price = 0;       // gems
    int maxAmmo = 0;     // shown in the stats panel
    int damage = 0;      // shown in the stats panel
    bool locked = true;  // not owned
    std::shared_ptr<platform::Texture> icon;
    std::shared_ptr<platform::Template> skinObj;
    SKIN SkinType = SKIN::Outfit;

    static void Fields(platform::FieldSink& f);

    // Takes the entry's values, shows its icon and price, and sends clicks to `onClick`.
    void Init(std::shared_ptr<SkinSO> skin, std::function<void()> onClick);
    // The background takes the sprite and colour of that look's style image.
    void SetLook(Look look);
    // The plain look of the card: owned or not owned.
    void SetPlainLook() { SetLook(locked ? Look::Locked : Look::Normal); }
    // Owned or not: the lock, the price tag and `locked` follow.
    void SetOwned(bool owned);
    const std::string& Id() const { return id; }
    SKIN Type() const { return SkinType; }
};
