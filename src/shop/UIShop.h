#pragma once
// The shop screen: one card per catalogue entry on four category pages of a pager (a tab turns
// to its page, a swipe to another page presses its tab), the selected weapon's stats in a panel
// that comes in on the weapon pages, a buy button for the item being previewed, and a back
// button. A card of an item not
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

class SetPage;
class SkinSO;
class UISkinButton;
enum class UISTATE;

class UIShop : public platform::Component {
public:
    static constexpr int TAB_COUNT = 4;                 // one per SKIN value, in its order
    static constexpr int GRID_COLUMNS = 5;              // cards per row of the grid
    static constexpr float ENTER_STEP_SECONDS = 0.03f;  // between two cards' entrances, scaled time

    platform::Ref<platform::Button> back;
    platform::Ref<platform::Button> buyButton;  // shown while a locked item is previewed
    // Sells the selected item for its gems like the buy button, without sound or vibration; no
    // screen shows it unless a template gives one (optional).
    platform::Ref<platform::Button> adsButton;
    platform::Ref<platform::Text> buyPrice;                 // the buy button's caption
    std::vector<platform::Ref<SetPage>> allPage;            // TAB_COUNT tabs, in SKIN order
    std::vector<platform::Ref<platform::Transform>> pages;  // TAB_COUNT grids the cards are cloned under, in SKIN order
    platform::Ref<platform::UIScrollSnapping> pager;        // turns the pages
    platform::Ref<platform::SceneObject> itemTemplate;      // the hidden card (a UISkinButton) cloned per entry
    platform::Ref<platform::Text> damagePower, maxAmmo;     // the selected item's stats
    // The stats panel: "IdleData" (nothing shown), "EnterData" (a weapon page's stats come in),
    // "ExitData" (they go, on the outfit page); damageHolder and ammoHolder are its two rows.
    platform::Ref<platform::Animator> animData;
    platform::Ref<platform::SceneObject> damageHolder, ammoHolder;

    std::vector<platform::Ref<UISkinButton>> uiSkinButton;  // every card, in catalogue order (filled by Init)
    int equippedButton[2] = {-1, -1};  // indices into uiSkinButton: [0] the outfit, [1] the weapon; -1 none
    int selectedButton = -1;           // the card last clicked, -1 none
    SKIN currSkin = SKIN::Outfit;      // the tab shown
    int currTab = -1;                  // index into allPage of the pressed tab, -1 none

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
    // Presses the tab of one category (its look), turns the pager to its page and brings the
    // stats panel in (a weapon) or out (an outfit). The tab's own click sound is SetPage's.
    void SetTab(SKIN kind);
    // Back to the first tab and page, the stats panel idle.
    void SetShopUI();
    void RefreshShop();
    // The entrance: after the next physics step, each card of the shown category plays "Enter",
    // ENTER_STEP_SECONDS apart, in catalogue order. A new entrance replaces a running one.
    void SetButton();
    // A card was clicked: preview a locked item, equip an owned one.
    void ButtonSkin(int index);
    void BuyButton();
    void AdsButton();
    // The back button and the back key: the menu. Leaving the shop state by any way puts the
    // saved outfit and weapon back and turns the camera to the menu.
    void Back();
    bool Previewing() const { return previewOutfit_ || previewWeapon_; }
    // The index of the card of `id`, -1 when the catalogue has none.
    int IndexOf(const std::string& id) const;
    // The card at `index`, nullptr when out of range.
    UISkinButton* Card(int index) const;
    // The button of the tab of `kind`, nullptr when the screen has none.
    platform::Button* TabButton(SKIN kind) const;

private:
    void OnStateEntered(UISTATE state);
    platform::Task SetButtonTask();
    platform::TaskHandle entrance_;
    void Leave();
    bool open_ = false;  // SetShop ran and Leave has not
    void Trial(UISkinButton& item);
    void Equip(int index);
    bool Unlock(int index);
    void ShowStats(const UISkinButton& item);
    void SetBuyShown(bool shown);
    void PlayData(const char* state);
    bool initialised_ = false;
    bool statsIn_ = false;        // the stats panel was last brought in
    bool previewOutfit_ = false;  // the character wears an outfit not saved
    bool previewWeapon_ = false;  // the character holds a weapon not saved
};
