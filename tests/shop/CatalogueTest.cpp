// Catalogue entries unfit for sale are logged with their asset and left out of the shop and the
// offer; a record whose equipment is not in the catalogue gets the defaults back, stored by the
// next save.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/SkinSO.h"
#include "core/UserData.h"
#include "flow/OutfitChanger.h"
#include "platform/log/Log.h"
#include "screens/ScreensWorld.h"
#include "shop/Catalogue.h"
#include "shop/UIShop.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// Builds a catalogue entry in memory, so that a test can give it any fault. The resource path
// matters as much as the fields, because the log lines are matched on it.
std::shared_ptr<SkinSO> Entry(const std::string& asset, const std::string& id, int price, SKIN kind) {
    auto so = std::make_shared<SkinSO>();
    so->SetResourcePath(asset);
    so->skinProperty.id = id;
    so->skinProperty.price = price;
    so->skinProperty.skinType = kind;
    return so;
}

// Passes eight entries through the filter and expects two back, in list order. WG003 appears
// twice: the first holder of the id stays and the later one is dropped, so the order of the list
// is part of the case.
TEST(Catalogue, BadEntriesAreLoggedWithTheirAssetAndLeftOut) {
    ScreensWorld w;
    const std::vector<std::shared_ptr<SkinSO>> skin{
        Entry("Prefabs/UI/SkinProperty/a", "A002", 10, SKIN::Outfit),
        Entry("Prefabs/UI/SkinProperty/b", "A999", 10, SKIN::Outfit),  // no such outfit template
        Entry("Prefabs/UI/SkinProperty/c", "WG002", -5, SKIN::Gun),    // negative price
        Entry("Prefabs/UI/SkinProperty/d", "WG003", 30, SKIN::Gun),
        Entry("Prefabs/UI/SkinProperty/e", "WG003", 40, SKIN::Gun),       // the id again
        Entry("Prefabs/UI/SkinProperty/f", "", 10, SKIN::Melee),          // no id
        Entry("Prefabs/UI/SkinProperty/g", "A003", 10, SKIN::Throwable),  // an outfit's id as a weapon
        nullptr,
    };
    LogCapture log;
    const auto kept = catalogue::Saleable(skin, true);
    std::vector<std::string> ids;
    for (const auto& so : kept) ids.push_back(so->skinProperty.Id());
    EXPECT_EQ(ids, (std::vector<std::string>{"A002", "WG003"}));
    const struct {
        const char* asset;
        const char* why;
    } logged[] = {{"SkinProperty/b", "no template Prefabs/Player/A999"},
                  {"SkinProperty/c", "negative price"},
                  {"SkinProperty/e", "repeats an id"},
                  {"SkinProperty/f", "has no id"},
                  {"SkinProperty/g", "no template Prefabs/Weapons/A003"}};
    // One Error line must carry both the asset and the reason, so two lines that hold half each do
    // not count. The null entry is in the list but not in this table: only its absence from the
    // result is checked.
    for (const auto& l : logged) {
        const bool found = std::any_of(log.Lines().begin(), log.Lines().end(), [&](const LogCapture::Line& line) {
            return line.level == LogLevel::Error && line.text.find(l.asset) != std::string::npos &&
                   line.text.find(l.why) != std::string::npos;
        });
        EXPECT_TRUE(found) << l.asset << ": " << l.why;
    }
    // With the flag false the same filter runs without logging: still two entries, and no lines.
    LogCapture quiet;
    EXPECT_EQ(catalogue::Saleable(skin, false).size(), 2u);
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST(Catalogue, EquipmentNotInTheCatalogueFallsBackToTheDefaultsAndTheNextSaveStoresIt) {
    ScreensWorld w;
    w.GetScene().CreateObject("Outfits")->AddComponent<OutfitChanger>();
    w.resources->StartTask(w.resources->Preload());
    // Preloading spreads over frames, so the wait is bounded at 200 and a catalogue that never
    // loads fails the test instead of hanging it.
    for (int i = 0; i < 200 && w.resources->skin.empty(); ++i) w.Frames(1);
    ASSERT_TRUE(w.ui->UIShop);
    UIShop* shop = w.ui->UIShop->GetComponent<UIShop>();
    struct Case {
        const char* outfit;
        const char* weapon;
        const char* wantOutfit;
        const char* wantWeapon;
    } cases[] = {{"A404", "WG002", "A001", "WG002"},  // an outfit removed from the catalogue
                 {"A002", "A003", "A002", "WG001"},   // an outfit's id in the weapon slot
                 {"", "W???", "A001", "WG001"}};
    // Each slot is repaired on its own: A404 with WG002 becomes A001 with WG002, while A002 with
    // A003 keeps the outfit and gets WG001.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.outfit) + "/" + c.weapon);
        UserData bad;
        bad.equippedOutfit = c.outfit;
        bad.equippedWeapon = c.weapon;
        // The defaults are left out of the owned list on purpose, so finding A001 or WG001 there
        // later shows that the repair added them.
        bad.collectedSkin = {"A002", "WG002"};
        bad.Save();
        // The bad record goes through the disk, as it would at a normal start, before it is
        // repaired.
        w.state->userData = UserData::Load();
        shop->RepairRecord();
        EXPECT_EQ(w.ui->EquippedOutfit(), c.wantOutfit);
        EXPECT_EQ(w.ui->EquippedWeapon(), c.wantWeapon);
        const auto& owned = w.ui->CollectedSkin();
        EXPECT_NE(std::find(owned.begin(), owned.end(), c.wantOutfit), owned.end());
        EXPECT_NE(std::find(owned.begin(), owned.end(), c.wantWeapon), owned.end());
        EXPECT_EQ(UserData::Load().equippedOutfit, c.outfit) << "nothing is written until the next save";
        // A change of one gem is enough to trigger a save, and that save writes the whole record,
        // the repaired equipment included.
        w.ui->SetCash(w.ui->Cash() + 1);
        EXPECT_EQ(UserData::Load().equippedOutfit, c.wantOutfit);
        EXPECT_EQ(UserData::Load().equippedWeapon, c.wantWeapon);
    }
}

}  // namespace
