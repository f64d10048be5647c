// The shop over the real catalogue and screen template: lock state from the owned list,
// purchases against the gem count, the two equipment slots, and previews undone on leaving.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "combat/Weapons.h"
#include "content/SkinSO.h"
#include "content/SoundManager.h"
#include "core/UserData.h"
#include "flow/OutfitChanger.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/device/Input.h"
#include "platform/device/Screen.h"
#include "platform/device/Vibration.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIScrollSnapping.h"
#include "screens/ScreensWorld.h"
#include "screens/UIVFX.h"
#include "shop/SetPage.h"
#include "shop/UIShop.h"
#include "shop/UISkinButton.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// A screens world with the shop already open over the loaded catalogue. Its helpers find cards by
// id, act on them as a player would, and read back what is worn, heard and shown.
class ShopWorld : public ScreensWorld {
public:
    // The order matters: the cards are built from the catalogue, so the shop state is entered only
    // once the entries have loaded, and one more frame lets the shop build them.
    ShopWorld() {
        GetScene().CreateObject("Outfits")->AddComponent<OutfitChanger>();
        sound->StartTask(sound->Preload());
        resources->StartTask(resources->Preload());
        for (int i = 0; i < 200 && resources->skin.empty(); ++i) Frames(1);
        ui->SetUIState(UISTATE::SHOP);
        Frames(1);  // the shop builds its cards
        // Stays null when the screen is missing, so each test asserts it first.
        shop = ui->UIShop ? ui->UIShop->GetComponent<UIShop>() : nullptr;
    }

    // Needs an id that has a card, as nothing is checked here; Click does check.
    int Price(const std::string& id) const { return shop->Card(shop->IndexOf(id))->price; }
    void Click(const std::string& id) {
        const int i = shop->IndexOf(id);
        // A failed ASSERT leaves only this helper, so the calling test goes on after the failure
        // is recorded.
        ASSERT_GE(i, 0) << id;
        // Only the open tab's cards take clicks; the open tab's own button is hidden.
        if (shop->currSkin != shop->Card(i)->Type()) shop->TabButton(shop->Card(i)->Type())->Press();
        shop->Card(i)->buttonSkin->Press();
    }
    bool Owns(const std::string& id) const {
        const auto& owned = UserData::Load().collectedSkin;
        return std::find(owned.begin(), owned.end(), id) != owned.end();
    }
    // The character in play is a clone of the outfit `id` (a clone may carry a suffix).
    bool Wears(const std::string& id) const {
        OutfitChanger* o = OutfitChanger::Instance();
        // rfind with position 0 looks only at the start of the name, so this is a prefix test: a
        // name of A001 plus any suffix counts as A001.
        return o && o->playerGO && o->playerGO->Name().rfind(id, 0) == 0;
    }

    // The effects played since the last call, by clip.
    std::vector<std::string> Played() {
        Frames(1);
        std::vector<std::string> out;
        for (const AudioEvent& e : AudioSystem::Recorded())
            if (e.kind == AudioEvent::Kind::Play) out.push_back(e.clip);
        AudioSystem::ClearRecord();
        return out;
    }
    // The colour the card shows now, to be compared with one of its own style colours from
    // StyleOf.
    Color Look(const std::string& id) const { return shop->Card(shop->IndexOf(id))->buttonImage->GetColor(); }
    // The member pointer selects which style image to read, so one helper serves the selected,
    // locked and equipped looks of a card.
    Color StyleOf(const std::string& id, Ref<Image> UISkinButton::*style) const {
        return (shop->Card(shop->IndexOf(id))->*style)->GetColor();
    }

    UIShop* shop = nullptr;
};

// Checks the real catalogue as data as well as the cards built from it, so an edit to the assets
// that breaks the order or thins out a category fails here.
TEST(Shop, CatalogueLoadsEveryEntryInOrderAndANewRecordOwnsTheDefaults) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    std::vector<std::string> loaded, cards;
    for (const auto& so : w.resources->skin) loaded.push_back(so->skinProperty.Id());
    for (const auto& item : w.shop->uiSkinButton) cards.push_back(item->Id());
    EXPECT_EQ(cards, loaded) << "one card per entry, in catalogue order";
    // Categories in SKIN order, each by rising price; enough of each kind to browse.
    int perKind[UIShop::TAB_COUNT] = {};
    for (size_t i = 0; i < w.shop->uiSkinButton.size(); ++i) {
        const SkinProperty& p = w.shop->Card(static_cast<int>(i))->entry->skinProperty;
        ++perKind[static_cast<int>(p.SkinType())];
        EXPECT_TRUE(p.icon) << p.Id();
        // Each card is compared with the one before it, and the first has none.
        if (i == 0) continue;
        const SkinProperty& prev = w.shop->Card(static_cast<int>(i) - 1)->entry->skinProperty;
        EXPECT_LE(static_cast<int>(prev.SkinType()), static_cast<int>(p.SkinType())) << p.Id();
        if (prev.SkinType() == p.SkinType()) {
            // Strictly less: two entries of one kind with the same price also fail.
            EXPECT_LT(prev.Price(), p.Price()) << p.Id();
        }
    }
    // Index 0 counts the outfits and 1 to 3 the weapon kinds, which are asked for twelve in sum
    // and at least three each.
    EXPECT_GE(perKind[0], 12);
    EXPECT_GE(perKind[1] + perKind[2] + perKind[3], 12);
    for (int k = 1; k < UIShop::TAB_COUNT; ++k) EXPECT_GE(perKind[k], 3) << "weapon kind " << k;
    EXPECT_EQ(w.Price("A001"), 0);
    EXPECT_EQ(w.Price("WG001"), 0);
    for (const auto& item : w.shop->uiSkinButton) {
        const bool isDefault = item->Id() == "A001" || item->Id() == "WG001";
        EXPECT_EQ(item->locked, !isDefault) << item->Id();
    }
    // Slot 0 holds the card index of the equipped outfit and slot 1 that of the weapon.
    EXPECT_EQ(w.shop->equippedButton[0], w.shop->IndexOf("A001"));
    EXPECT_EQ(w.shop->equippedButton[1], w.shop->IndexOf("WG001"));
    // Each card sits on its category's page, five square cells to a row.
    for (const auto& item : w.shop->uiSkinButton)
        EXPECT_EQ(item->GetTransform().Parent(), w.shop->pages[static_cast<int>(item->Type())].Get()) << item->Id();
    EXPECT_EQ(w.shop->pages[0]->GetSceneObject().GetComponent<GridLayoutGroup>()->cellSize, Vec2(176.0f));
}

// Notes the frame in which each card first plays its entrance, then checks that the shown
// category's cards start one by one and the others not at all. The outfit round presses the tab
// that is already open; the melee round changes the page.
TEST(Shop, TheEntranceAnimatesTheShownCategorysCardsOneAfterAnotherInCatalogueOrder) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    for (SKIN kind : {SKIN::Outfit, SKIN::Melee}) {
        SCOPED_TRACE(static_cast<int>(kind));
        w.Frames(30);  // any entrance running has ended
        // All cards are put into a resting state first, so an entrance seen later can only come
        // from the tab press below.
        for (auto& item : w.shop->uiSkinButton) item->anim->Play("Shown");
        w.shop->allPage[static_cast<int>(kind)]->SetButton();       // the tab pressed, or pressed again by the pager
        std::vector<int> entered(w.shop->uiSkinButton.size(), -1);  // the frame each card began "Enter"
        for (int frame = 0; frame < 90; ++frame) {
            w.Frames(1);
            for (size_t i = 0; i < entered.size(); ++i) {
                Animator* a = w.shop->Card(static_cast<int>(i))->anim.Get();
                ASSERT_TRUE(a);
                // Only the first sighting is kept, since a card stays in the state for more than
                // one frame.
                if (entered[i] < 0 && a->IsInState("Enter")) entered[i] = frame;
            }
        }
        // Starting from -1 also makes the first card enter: one that never did still holds -1,
        // which is not greater. Two cards starting in the same frame fail as well.
        int last = -1;
        for (size_t i = 0; i < entered.size(); ++i) {
            const UISkinButton& item = *w.shop->Card(static_cast<int>(i));
            if (item.Type() != kind) continue;
            EXPECT_GT(entered[i], last) << item.Id() << " enters after the card before it";
            last = entered[i];
        }
        for (size_t i = 0; i < entered.size(); ++i)
            if (w.shop->Card(static_cast<int>(i))->Type() != kind) {
                EXPECT_EQ(entered[i], -1) << w.shop->Card(static_cast<int>(i))->Id() << " is on another page";
            }
    }
}

// Mixes tab presses and swipes in one run, each step starting on the page where the last one
// ended, so the tabs and the pager must keep the same idea of the current page.
TEST(Shop, TabsAndSwipesTurnTheCategoryPagesTogether) {
    ShopWorld w;
    ASSERT_TRUE(w.shop && w.shop->pager);
    UIScrollSnapping& pager = *w.shop->pager;
    RectTransform* view = pager.GetComponent<RectTransform>();
    const Vec2 centre = view->ScreenRect().Center();
    // The drag is spread over ten moves with a frame after each, so the pager sees a movement and
    // not a jump: -400 goes by 40 pixels a frame. The 60 frames after the release let the page
    // come to rest.
    auto swipe = [&](float dx) {
        Input& in = w.GetEngine().GetInput();
        in.PointerDown(centre);
        w.Frames(1);
        for (int i = 1; i <= 10; ++i) {
            in.PointerMove(centre + Vec2(dx * static_cast<float>(i) / 10.0f, 0));
            w.Frames(1);
        }
        in.PointerUp(centre + Vec2(dx, 0));
        w.Frames(60);
    };
    struct Step {
        int tab;      // a tab pressed, or -1
        float swipe;  // else a swipe of this many pixels
        // From Gun, -400 turns to Throwable; -150 is too short and falls back to Throwable; 400
        // returns to Gun.
        SKIN shown;
    } steps[] = {{3, 0, SKIN::Melee},         {1, 0, SKIN::Gun},    {-1, -400, SKIN::Throwable},
                 {-1, -150, SKIN::Throwable}, {-1, 400, SKIN::Gun}, {0, 0, SKIN::Outfit}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.tab) + " " + std::to_string(s.swipe));
        if (s.tab >= 0) {
            w.shop->TabButton(static_cast<SKIN>(s.tab))->Press();
            w.Frames(60);
        } else {
            swipe(s.swipe);
        }
        // The shop's category, the pager's page and the container's real position must agree. The
        // position is compared exactly, so the page has to land on its place and not merely near
        // it.
        EXPECT_EQ(w.shop->currSkin, s.shown);
        EXPECT_EQ(pager.currentPage, static_cast<int>(s.shown));
        EXPECT_EQ(pager.container->AnchoredPosition().x, pager.pagePos[static_cast<int>(s.shown)].x);
    }
}

// Follows one purchase from preview to saved record, once with exactly the price and once with 37
// gems over. The boundary differs from the in-stage offer: here a count equal to the price buys
// the item.
TEST(Shop, BuyingDeductsOnceOwnsEquipsAndSaves) {
    // Buying at exactly the price leaves no gems; more leaves the difference.
    for (int extra : {0, 37}) {
        ShopWorld w;
        ASSERT_TRUE(w.shop);
        const int price = w.Price("WG002");
        w.ui->SetCash(price + extra);
        w.Click("WG002");
        EXPECT_TRUE(w.shop->buyButton->GetSceneObject().ActiveSelf()) << "a locked item offers the buy button";
        EXPECT_EQ(w.ui->EquippedWeapon(), "WG001") << "a preview saves nothing";
        w.shop->buyButton->Press();
        // The first press turned the card into an owned one, so the second must neither charge
        // again nor add a second copy; the cash and the count below would show either.
        w.shop->buyButton->Press();  // a second press has nothing left to buy
        const UserData disk = UserData::Load();
        EXPECT_EQ(disk.cash, extra);
        EXPECT_EQ(std::count(disk.collectedSkin.begin(), disk.collectedSkin.end(), "WG002"), 1);
        EXPECT_EQ(disk.equippedWeapon, "WG002");
        EXPECT_EQ(disk.equippedOutfit, "A001");
        EXPECT_EQ(w.shop->equippedButton[1], w.shop->IndexOf("WG002"));
        EXPECT_FALSE(w.shop->Card(w.shop->IndexOf("WG002"))->locked);
        // With the item owned there is nothing left to offer, so the buy button goes away.
        EXPECT_FALSE(w.shop->buyButton->GetSceneObject().ActiveSelf());
        EXPECT_EQ(w.ui->UseSkin(), SKIN::Gun);
        ASSERT_TRUE(w.ui->uiVFX && w.ui->uiVFX->skinNotification);
        EXPECT_TRUE(w.ui->uiVFX->skinNotification->ActiveSelf()) << "the new-item notice shows";
        // The notice must show the very icon object of the catalogue entry, as the pointers are
        // compared.
        EXPECT_EQ(w.ui->uiVFX->icon->sprite, w.shop->Card(w.shop->IndexOf("WG002"))->entry->skinProperty.icon);
    }
}

// One gem short is the nearest case that must fail. The preview stays up, but the saved record
// keeps its gems, items and outfit.
TEST(Shop, TooFewGemsChangeNothing) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    const int price = w.Price("A003");
    w.ui->SetCash(price - 1);
    // Read after the gems are set, so any difference found later comes from the refused purchase.
    const UserData before = UserData::Load();
    w.Click("A003");
    w.shop->buyButton->Press();
    const UserData after = UserData::Load();
    EXPECT_EQ(after.cash, price - 1);
    EXPECT_EQ(after.collectedSkin, before.collectedSkin);
    EXPECT_EQ(after.equippedOutfit, "A001");
    EXPECT_TRUE(w.shop->Card(w.shop->IndexOf("A003"))->locked);
    EXPECT_TRUE(w.shop->buyButton->GetSceneObject().ActiveSelf()) << "the offer stays up";
}

// Buys four items in a row and checks both slots after each. A weapon of any kind replaces the
// last weapon and leaves the outfit alone.
TEST(Shop, OutfitAndWeaponSlotsAreSeparateAndTheThreeWeaponKindsShareOne) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    w.ui->SetCash(100000);
    struct Step {
        const char* buy;
        const char* outfit;
        const char* weapon;
        SKIN useSkin;
    } steps[] = {{"A002", "A002", "WG001", SKIN::Gun},
                 {"WT001", "A002", "WT001", SKIN::Throwable},
                 {"WM001", "A002", "WM001", SKIN::Melee},
                 {"A004", "A004", "WM001", SKIN::Melee}};
    for (const Step& s : steps) {
        w.Click(s.buy);
        w.shop->buyButton->Press();
        EXPECT_EQ(UserData::Load().equippedOutfit, s.outfit) << s.buy;
        EXPECT_EQ(UserData::Load().equippedWeapon, s.weapon) << s.buy;
        EXPECT_EQ(w.ui->UseSkin(), s.useSkin) << s.buy;
        // The shop's own slot indices must move along with the saved ids.
        EXPECT_EQ(w.shop->equippedButton[0], w.shop->IndexOf(s.outfit));
        EXPECT_EQ(w.shop->equippedButton[1], w.shop->IndexOf(s.weapon));
    }
    EXPECT_TRUE(w.Wears("A004"));
    // Owned items equip by a click, without a purchase.
    const int cash = w.ui->Cash();
    // WG001 has been owned from the start, so the click alone equips and saves it, and the gems
    // stay as they were.
    w.Click("WG001");
    w.Click("A001");
    EXPECT_EQ(UserData::Load().equippedWeapon, "WG001");
    EXPECT_EQ(UserData::Load().equippedOutfit, "A001");
    EXPECT_EQ(w.ui->Cash(), cash);
    EXPECT_FALSE(w.shop->buyButton->GetSceneObject().ActiveSelf());
}

// Previews an outfit and a weapon, buys neither and leaves. The character, the saved record and
// the weapon in hand must all be back at the defaults.
TEST(Shop, PreviewThenLeavingPutsTheSavedItemsBack) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    w.Click("A003");
    EXPECT_TRUE(w.Wears("A003")) << "the outfit shows on the character";
    w.Click("WT001");
    EXPECT_TRUE(w.shop->Previewing());
    w.shop->back->Press();
    EXPECT_TRUE(w.Wears("A001"));
    EXPECT_FALSE(w.shop->Previewing());
    EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
    const UserData disk = UserData::Load();
    EXPECT_EQ(disk.equippedOutfit, "A001");
    EXPECT_EQ(disk.equippedWeapon, "WG001");
    // Two items are the defaults of a new record, so no previewed item was added.
    EXPECT_EQ(disk.collectedSkin.size(), 2u);
    // The character has just been rebuilt, and its weapon arrives only after some frames; checking
    // at once could find none.
    w.Frames(5);  // the rebuilt character asks for the saved weapon
    Player* p = w.run->player.Get();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->weapons);
    EXPECT_EQ(p->weapons->id, "WG001");
}

// A new preview takes the selected look away from the one before it, even across the two slots:
// previewing the weapon WG002 puts the outfit A004 back to its locked look and A001 to its
// equipped one.
TEST(Shop, OnlyTheLastPreviewedCardLooksSelected) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    w.Click("A003");
    EXPECT_EQ(w.Look("A003"), w.StyleOf("A003", &UISkinButton::selectedSkin));
    w.Click("A004");
    EXPECT_EQ(w.Look("A004"), w.StyleOf("A004", &UISkinButton::selectedSkin));
    EXPECT_EQ(w.Look("A003"), w.StyleOf("A003", &UISkinButton::lockedSkin)) << "the earlier preview lets go";
    w.Click("WG002");
    EXPECT_EQ(w.Look("A004"), w.StyleOf("A004", &UISkinButton::lockedSkin));
    EXPECT_EQ(w.Look("A001"), w.StyleOf("A001", &UISkinButton::equippedSkin));
    // Each card is held against its own selected colour, so a stale highlight anywhere in the shop
    // raises the count above 1.
    int selected = 0;
    for (const auto& card : w.shop->uiSkinButton)
        selected += card->buttonImage->GetColor() == card->selectedSkin->GetColor();
    EXPECT_EQ(selected, 1);
}

// Leaves a preview once by each route and expects the same screen, sound, vibration and outfit, so
// a change to one route must be made to the other.
TEST(Shop, TheBackKeyLeavesAsTheBackButtonDoes) {
    for (bool key : {false, true}) {
        SCOPED_TRACE(key ? "back key" : "back button");
        ShopWorld w;
        ASSERT_TRUE(w.shop);
        w.Click("A003");
        // The click on the card has its own feedback, so the sounds and vibrations are cleared
        // before the exit is measured.
        w.Played();
        Vibration::ClearRecord();
        if (key) {
            // The key is handled during a frame, whereas Press acts at once.
            w.Back();
            w.Frames(1);
        } else {
            w.shop->back->Press();
        }
        EXPECT_EQ(w.ui->currState, UISTATE::MAINMENU);
        // The whole list is compared, so a second sound or vibration fails too.
        EXPECT_EQ(w.Played(), std::vector<std::string>{SoundManager::ClipPath(SFX::ACCEPT)});
        EXPECT_EQ(Vibration::Recorded(), std::vector<int>{50});
        EXPECT_TRUE(w.Wears("A001"));
    }
}

// Runs both handlers one gem short and then with exactly the price. They buy alike and differ only
// in feedback: the buy button vibrates on each press, even a refused one, while the ads handler
// does not.
TEST(Shop, APurchaseTheGemsDoNotCoverDoesNothingByEitherButton) {
    struct Case {
        const char* name;
        bool ads;
        std::vector<int> vibrations;
    } cases[] = {{"buy button", false, {50}}, {"ads handler", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopWorld w;
        ASSERT_TRUE(w.shop);
        const int price = w.Price("WG002");
        w.ui->SetCash(price - 1);
        w.Click("WG002");
        w.Played();
        Vibration::ClearRecord();
        if (c.ads)
            w.shop->AdsButton();
        else
            w.shop->buyButton->Press();
        EXPECT_TRUE(w.Played().empty()) << "no sound";
        EXPECT_EQ(Vibration::Recorded(), c.vibrations);
        EXPECT_EQ(UserData::Load().cash, price - 1);
        EXPECT_TRUE(w.shop->Card(w.shop->IndexOf("WG002"))->locked);
        // With the gems, the same handler sells it.
        w.ui->SetCash(price);
        // Cleared again so that the last check counts only the second press.
        Vibration::ClearRecord();
        if (c.ads)
            w.shop->AdsButton();
        else
            w.shop->buyButton->Press();
        EXPECT_EQ(UserData::Load().cash, 0);
        EXPECT_EQ(UserData::Load().equippedWeapon, "WG002");
        EXPECT_EQ(Vibration::Recorded(), c.vibrations);
    }
}

// Walks through the tabs and checks the pressed look, the sound and the stats panel at each step.
// The panel comes in on weapon pages and goes out on the outfit page; from Gun to Melee it stays
// in its entered state.
TEST(Shop, TabsShowOnePressedLookAndTheStatsPanelComesInOnWeaponPages) {
    ShopWorld w;
    ASSERT_TRUE(w.shop && w.shop->animData && w.shop->damageHolder && w.shop->ammoHolder);
    ASSERT_EQ(w.shop->allPage.size(), 4u);
    EXPECT_TRUE(w.shop->animData->IsInState("IdleData"));
    EXPECT_FALSE(w.shop->damageHolder->ActiveInHierarchy());
    struct Step {
        SKIN tab;
        const char* panel;
        bool statsShown;
    } steps[] = {{SKIN::Gun, "EnterData", true},
                 {SKIN::Melee, "EnterData", true},
                 {SKIN::Outfit, "ExitData", false},
                 {SKIN::Throwable, "EnterData", true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.tab));
        // Drops the sounds of the step before, so that the press alone is measured.
        w.Played();
        w.shop->TabButton(s.tab)->Press();
        EXPECT_EQ(w.Played(), std::vector<std::string>{SoundManager::ClipPath(SFX::ACCEPT)});
        // Checked straight after the press: the panel's state changes at once, while its contents
        // follow later.
        EXPECT_TRUE(w.shop->animData->IsInState(s.panel));
        for (int i = 0; i < 4; ++i) {
            SetPage* tab = w.shop->allPage[i].Get();
            const bool current = i == static_cast<int>(s.tab);
            // The open tab hides its own button and shows tabPress in its place, so at any time
            // one tab has the pressed look.
            EXPECT_EQ(tab->GetSceneObject().ActiveSelf(), !current) << i;
            EXPECT_EQ(tab->tabPress->ActiveSelf(), current) << i;
        }
        // The holders appear and disappear in the course of the panel's animation, so half a
        // second passes before they are checked.
        w.RealSeconds(0.5);
        EXPECT_EQ(w.shop->damageHolder->ActiveInHierarchy(), s.statsShown);
        EXPECT_EQ(w.shop->ammoHolder->ActiveInHierarchy(), s.statsShown);
        EXPECT_EQ(w.shop->pager->currentPage, static_cast<int>(s.tab));
    }
    // Leaving resets the shop: it opens again on its first tab with the panel idle.
    w.shop->back->Press();
    // The last tab was Throwable, so coming back on Outfit shows that leaving or opening reset the
    // shop.
    w.ui->SetUIState(UISTATE::SHOP);
    w.RealSeconds(0.5);
    EXPECT_EQ(w.shop->currSkin, SKIN::Outfit);
    EXPECT_TRUE(w.shop->animData->IsInState("IdleData"));
    EXPECT_FALSE(w.shop->damageHolder->ActiveInHierarchy());
}

// The shop's preview shows the runner whole: with the start scene's shop view, in the desktop
// window, the turned character (feet to head) stands between the title and the item panel.
TEST(Shop, ThePreviewShowsTheRunnerWhole) {
    ScreensWorld w;
    Screen::SetSize(540, 960);
    // The camera values come from the scene asset itself, so moving the shop view there is what
    // this test guards.
    std::ifstream in(std::filesystem::path(SLOWFIRE_SOURCE_ASSETS) / "Scenes" / "Start.json");
    // Parsing with exceptions off gives a discarded value for bad JSON, which the assertion below
    // turns into a plain failure.
    const nlohmann::json start = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(start.is_discarded());
    nlohmann::json settings, lens;
    // Only the scene's top-level objects are searched, so the two components must stay there; if a
    // type occurs more than once, the last one is used.
    for (const auto& o : start.at("children"))
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c.value("type", "") == "UIManager") settings = c;
            if (c.value("type", "") == "Camera") lens = c;
        }
    ASSERT_TRUE(settings.contains("shopCameraOffset") && settings.contains("shopCameraAngles"));
    const auto vec = [](const nlohmann::json& v) {
        return Vec3(v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>());
    };
    // The view is set before the shop opens, because that is when the camera is to use it.
    w.ui->shopCameraOffset = vec(settings["shopCameraOffset"]);
    w.ui->shopCameraAngles = vec(settings["shopCameraAngles"]);
    Camera* cam = Camera::Main();
    ASSERT_TRUE(cam && w.player);
    cam->fieldOfView = lens.value("fieldOfView", 60.0f);
    // The corners tested below are world positions around the origin, so the runner has to stand
    // there.
    w.player->GetTransform().SetPosition({0, 0, 0});
    w.ui->SetUIState(UISTATE::MAINMENU);
    w.Frames(1);
    w.ui->SetUIState(UISTATE::SHOP);
    // Gives the camera time to reach the shop view before anything is projected.
    w.RealSeconds(1);
    float lo = 1e9f, hi = -1e9f;
    // The eight corners of a box 0.6 wide, 0.6 deep and 1.9 high stand for the runner; their
    // lowest and highest screen heights are the feet and the head.
    for (float x : {-0.3f, 0.3f})
        for (float y : {0.0f, 1.9f})
            for (float z : {-0.3f, 0.3f}) {
                const Vec3 p = cam->WorldToScreenPoint({x, y, z});
                // A point behind the camera would give a meaningless screen position, so the depth
                // must be positive.
                ASSERT_GT(p.z, 0);
                lo = std::min(lo, p.y);
                hi = std::max(hi, p.y);
            }
    Transform* panel = w.ui->UIShop->GetTransform().Find("Panel");
    Transform* title = w.ui->UIShop->GetTransform().Find("Title");
    ASSERT_TRUE(panel && title);
    const Rect p = panel->GetSceneObject().GetComponent<RectTransform>()->ScreenRect();
    const Rect t = title->GetSceneObject().GetComponent<RectTransform>()->ScreenRect();
    // Screen heights grow upwards: the panel's YMax is its top edge and the title's y its bottom
    // edge.
    EXPECT_GE(lo, p.YMax()) << "the feet stand above the item panel";
    EXPECT_LE(hi, t.y) << "the head stays under the title";
}

// Relative luminance of an 8-bit sRGB pixel.
double Luminance(const uint8_t* p) {
    const auto ch = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(p[0]) + 0.7152 * ch(p[1]) + 0.0722 * ch(p[2]);
}
// The lighter value always goes on top, so the order of the arguments does not matter: black and
// white give 1.05 / 0.05 = 21, and equal values give 1.
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// Every weapon's card reads on its tile: the icon's own light card contrasts with the navy tile
// by 3 : 1 or more, the weapon's rim (its outline) with that card likewise, and no weapon is a hairline
// (its silhouette is at least 8 of the icon's 128 pixels thick somewhere).
TEST(Shop, WeaponIconsReadOnTheirTiles) {
    ShopWorld w;
    ASSERT_TRUE(w.shop);
    int checked = 0;
    // Card returns null past the last card, which ends the loop.
    for (int i = 0; UISkinButton* card = w.shop->Card(i); ++i) {
        if (card->Type() == SKIN::Outfit) continue;
        SCOPED_TRACE(card->GetSceneObject().Name() + " " + std::to_string(i));
        ASSERT_TRUE(card->imageSkin && card->imageSkin->sprite && card->buttonImage && card->buttonImage->sprite);
        const Texture& icon = *card->imageSkin->sprite;
        const Texture& tileSprite = *card->buttonImage->sprite;
        const int w0 = icon.Width(), h0 = icon.Height();
        // The sample points lie 14 pixels in from each side, so a tiny icon would not fit them.
        ASSERT_GE(w0, 64);
        // Four bytes per pixel, row by row. There is no bounds check, so callers must keep x and y
        // inside the texture.
        const auto px = [&](const Texture& t, int x, int y) {
            return t.Pixels().data() +
                   (static_cast<size_t>(y) * static_cast<size_t>(t.Width()) + static_cast<size_t>(x)) * 4;
        };
        const uint8_t* tileCentre = px(tileSprite, tileSprite.Width() / 2, tileSprite.Height() / 2);
        const Color tint = card->buttonImage->GetColor();
        // The tile is drawn as its sprite times the button's tint, so the product is what the eye
        // sees behind the icon.
        const uint8_t tile[3] = {static_cast<uint8_t>(tileCentre[0] * tint.r),
                                 static_cast<uint8_t>(tileCentre[1] * tint.g),
                                 static_cast<uint8_t>(tileCentre[2] * tint.b)};
        // The icon's card: the lightest of the points just inside its four (rounded) corners.
        const uint8_t* back = px(icon, 14, 14);
        // For a 128-pixel icon w0 - 15 is 113, as far from the right edge as 14 is from the left.
        // Taking the lightest point passes over a corner that a darker part of the weapon covers.
        for (const auto& [x, y] : {std::pair{w0 - 15, 14}, std::pair{14, h0 - 15}, std::pair{w0 - 15, h0 - 15}})
            if (Luminance(px(icon, x, y)) > Luminance(back)) back = px(icon, x, y);
        ASSERT_EQ(back[3], 255) << "the weapon sits on a card of its own";
        EXPECT_GE(Contrast(Luminance(back), Luminance(tile)), 3.0) << "its card against the tile";
        // The sum of the three channel differences, from 0 for the same colour to 765.
        const auto differs = [&](const uint8_t* p) {
            return std::abs(p[0] - back[0]) + std::abs(p[1] - back[1]) + std::abs(p[2] - back[2]);
        };
        // Points outside the icon count as not card, which lets the search around an edge pixel
        // step over the border without reading outside the texture.
        const auto isCard = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= w0 || y >= h0) return false;
            const uint8_t* p = px(icon, x, y);
            return p[3] >= 250 && differs(p) < 12;
        };
        // The weapon's rim: its pixels within two of the card.
        std::vector<double> rim;
        std::vector<int> rows(static_cast<size_t>(h0)), cols(static_cast<size_t>(w0));
        for (int y = 0; y < h0; ++y)
            for (int x = 0; x < w0; ++x) {
                const uint8_t* p = px(icon, x, y);
                // Weapon pixels differ from the card by 40 or more and card pixels by less than
                // 12. What lies between, such as a blended edge, counts as neither, and
                // see-through pixels are skipped.
                if (p[3] < 250 || differs(p) < 40) continue;
                ++rows[static_cast<size_t>(y)];
                ++cols[static_cast<size_t>(x)];
                bool nearCard = false;
                // Looks through the 5 by 5 square around the pixel and stops at the first card
                // pixel found.
                for (int dy = -2; dy <= 2 && !nearCard; ++dy)
                    for (int dx = -2; dx <= 2 && !nearCard; ++dx) nearCard = isCard(x + dx, y + dy);
                if (nearCard) rim.push_back(Luminance(p));
            }
        // Too few rim pixels would make the median below say nothing.
        ASSERT_GT(rim.size(), 20u);
        std::sort(rim.begin(), rim.end());
        // The median is used so that a few bright or dark spots on the outline do not decide the
        // result.
        EXPECT_GE(Contrast(rim[rim.size() / 2], Luminance(back)), 3.0) << "the weapon's outline against its card";
        // Takes the fullest row and the fullest column and keeps the smaller count. A level bar of
        // 100 by 6 pixels has 100 in a row but 6 in a column, so it gives 6 and fails.
        const int thick =
            std::min(*std::max_element(rows.begin(), rows.end()), *std::max_element(cols.begin(), cols.end()));
        EXPECT_GE(thick, 8) << "the weapon is thick enough to read";
        ++checked;
    }
    // Guards against a pass in which hardly any weapon was looked at.
    EXPECT_GE(checked, 10);
}

}  // namespace
