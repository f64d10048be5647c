#pragma once
// The shop screen: one card per catalogue entry on four category pages of a pager (a tab turns
// to its page, a swipe to another page presses its tab), the selected item's
// stats, a buy button for the item being previewed, and a back button. A card of an item not
// owned previews it on the character; a card of an owned item equips it. Leaving puts the saved
// outfit and weapon back on the character and turns the camera back to the menu.
#include <memory>
#include <string>
#include <vector>

#include "core/Skin.h"

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class Button;
class FieldSink;
class Image;
class SceneObject;
class Text;
class Transform;
class UIScrollSnapping;
}  // namespace platform

class SkinSO;
enum class UISTATE;

class UIShop : public platform::Component {
public:
    static constexpr int TAB_COUNT = 4;                 // one per SKIN value, in its order
    static constexpr int GRID_COLUMNS = 5;              // cards per row of the grid
    static constexpr float ENTER_STEP_SECONDS = 0.03f;  // between two cards' entrances, scaled time

    // One card of the shop, in catalogue order.
    struct Item {
        std::shared_ptr<SkinSO> entry;               // the catalogue entry shown
        platform::Ref<platform::SceneObject> card;   // the clone of itemTemplate under items
        platform::Ref<platform::Button> button;      // the card itself
        platform::Ref<platform::Image> background;   // the card's look: equipped, owned, locked, selected
        platform::Ref<platform::Image> icon;         // "Icon": the entry's icon, grey while locked
        platform::Ref<platform::SceneObject> lock;   // "Lock": shown while not owned
        platform::Ref<platform::SceneObject> price;  // "Price": shown while not owned
        platform::Ref<platform::Animator> anim;      // plays "Enter" when its page comes in
        bool locked = true;                          // not owned
        const std::string& Id() const;
        SKIN Type() const;
    };

    platform::Ref<platform::Button> back;
    platform::Ref<platform::Button> buyButton;              // shown while a locked item is previewed
    platform::Ref<platform::Text> buyPrice;                 // the buy button's caption
    std::vector<platform::Ref<platform::Button>> tabs;      // TAB_COUNT tabs, in SKIN order
    std::vector<platform::Ref<platform::Transform>> pages;  // TAB_COUNT grids the cards are cloned under, in SKIN order
    platform::Ref<platform::UIScrollSnapping> pager;        // turns the pages
    platform::Ref<platform::SceneObject> itemTemplate;      // the hidden card cloned per entry
    platform::Ref<platform::Text> damagePower, maxAmmo;     // the selected item's stats

    std::vector<Item> uiSkinButton;    // every card, in catalogue order (filled by Init)
    int equippedButton[2] = {-1, -1};  // indices into uiSkinButton: [0] the outfit, [1] the weapon; -1 none
    int selectedButton = -1;           // the card last clicked, -1 none
    SKIN currSkin = SKIN::Outfit;      // the tab shown

    static void Fields(platform::FieldSink& f);
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    // Puts the default outfit or weapon back in the record where the equipped one is not in the
    // catalogue (the next save stores it) and dresses the character again when the outfit changed.
    void RepairRecord();

    // Builds the cards from the catalogue; the first call only (later calls do nothing).
    void Init();
    // Turns the character and the camera to the shop view and refreshes every card.
    void SetShop();
    // Presses the tab of one category and turns the pager to its page.
    void SetTab(SKIN kind);
    void RefreshShop();
    // The entrance: after the next physics step, each card of the shown category plays "Enter",
    // ENTER_STEP_SECONDS apart, in catalogue order. A new entrance replaces a running one.
    void SetButton();
    // A card was clicked: preview a locked item, equip an owned one.
    void ButtonSkin(int index);
    void BuyButton();
    // The back button: the menu. Leaving the shop state by any way puts the saved outfit and
    // weapon back and turns the camera to the menu.
    void Back();
    bool Previewing() const { return previewOutfit_ || previewWeapon_; }
    // The index of the card of `id`, -1 when the catalogue has none.
    int IndexOf(const std::string& id) const;

private:
    void OnStateEntered(UISTATE state);
    platform::Task SetButtonTask();
    platform::TaskHandle entrance_;
    void Leave();
    bool open_ = false;  // SetShop ran and Leave has not
    void Trial(Item& item);
    void Equip(int index);
    bool Unlock(int index);
    void ShowStats(const Item& item);
    void SetBuyShown(bool shown);
    bool initialised_ = false;
    bool previewOutfit_ = false;  // the character wears an outfit not saved
    bool previewWeapon_ = false;  // the character holds a weapon not saved
};
