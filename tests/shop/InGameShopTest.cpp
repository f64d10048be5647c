// The in-stage offer over the real screen template and catalogue: how each slot is set up from
// the gems and the video's readiness, the draw from the entries not owned, and the grants, each
// of which ends the stage as a win.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "combat/Player.h"
#include "combat/Weapons.h"
#include "content/SkinSO.h"
#include "core/UserData.h"
#include "flow/OutfitChanger.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"
#include "platform/sdk/HouseAds.h"
#include "platform/sdk/WallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/ScreensWorld.h"
#include "services/AdsManager.h"
#include "services/SDKController.h"
#include "shop/UIInGameShop.h"

using namespace platform;
using testing_support::ScreensWorld;

namespace {

// A screens world with an advertising controller added, whose video supply a test sets through one
// number. It counts the stage wins and leaves the closing of a video to the test.
class OfferWorld : public ScreensWorld {
public:
    // The latency and the fill are set before any frame runs with the new controller, so that its
    // first load already uses them. A fill of 1 gives a ready video and a fill of 0 gives none.
    explicit OfferWorld(float videoFill = 1.0f) {
        WallClock::SetDefault(clock);
        GetScene().CreateObject("Outfits")->AddComponent<OutfitChanger>();
        SceneObject* sdkObject = GetScene().CreateObject("SDKController");
        sdk = sdkObject->AddComponent<SDKController>();
        ads = sdkObject->AddComponent<AdsManager>();
        sdk->adsManager = Ref<AdsManager>(ads);
        ads->houseLoadLatencySeconds = 0;
        ads->houseFill = videoFill;
        hub->OnGameWon.Subscribe(this, [this] { ++wins; });
        // Stands for the house ad screen: the video is up until the test closes it.
        hub->OnHouseAdShow.Subscribe(this, [](HouseAdKind) {});
        resources->StartTask(resources->Preload());
        for (int i = 0; i < 200 && resources->skin.empty(); ++i) Frames(1);
        // The house provider loads on its own thread; with a full fill a video is soon ready.
        for (int i = 0; i < 50; ++i) {
            // Settle waits for the SDK thread, and the frame after it lets the main thread take up
            // the result.
            Settle();
            Frames(1);
            // With less than a full fill a video may never come, so one pass is enough.
            if (videoFill < 1.0f || ads->IsRewardedVideoReady()) break;
        }
        // The offer stays null if the screen is missing, which is why each test asserts it before
        // use.
        offer = ui->UIInGameShop ? ui->UIInGameShop->GetComponent<UIInGameShop>() : nullptr;
        if (offer) offer->GetSceneObject().SetActive(true);  // as when the crate has landed
    }
    // The handlers are keyed by this object and one of them captures it, so they are removed
    // before its members go. Resetting the clock keeps later tests off this world's time.
    ~OfferWorld() {
        hub->OnGameWon.Unsubscribe(this);
        hub->OnHouseAdShow.Unsubscribe(this);
        WallClock::SetDefault(nullptr);
    }
    void Settle() {
        if (ads->HouseAds()) ads->HouseAds()->WaitIdle();
    }
    // Returns null for an id that is not in the catalogue.
    std::shared_ptr<SkinSO> Entry(const std::string& id) const {
        for (const auto& so : resources->skin)
            if (so->skinProperty.Id() == id) return so;
        return nullptr;
    }
    // An entry of the given price, standing for any catalogue item.
    static std::shared_ptr<SkinSO> Priced(std::shared_ptr<SkinSO> from, int price) {
        // The entry is copied because the catalogue shares the original, whose price must stay as
        // it is.
        auto so = std::make_shared<SkinSO>(*from);
        so->skinProperty.price = price;
        return so;
    }
    UIInGameShopButton& Slot(int i) { return *offer->button[i]; }
    static std::string PriceText(UIInGameShopButton& b) { return b.text_Price->GetText(); }
    static std::string LabelText(UIInGameShopButton& b) { return b.text_Label->GetText(); }

    std::shared_ptr<ManualWallClock> clock = std::make_shared<ManualWallClock>(1.8e9);
    SDKController* sdk = nullptr;
    AdsManager* ads = nullptr;
    UIInGameShop* offer = nullptr;
    // Raised by each OnGameWon, so a stage won twice shows as 2.
    int wins = 0;
};

// Holds the gems at 100 and varies the price, the video and the kind of slot. At 60 the item is
// sold for gems even with a video ready; at 100 or 150 it is free for a video, so holding exactly
// the price does not count as affordable here.
TEST(InGameShop, SlotFollowsGemsPriceAndVideo) {
    struct Case {
        bool video;
        int price;
        bool isGun;
        const char* label;
        const char* text;  // "*" any of the gem amounts
        bool interactable, isAds, isGem, buyGun;
        int value;  // -1: one of the gem amounts
    } cases[] = {
        {true, 100, true, "Weapon", "FREE", true, true, false, true, 0},  // gems equal the price: free for a video
        {true, 150, true, "Weapon", "FREE", true, true, false, true, 0},
        {true, 60, true, "Weapon", "60", true, false, false, true, 60},  // affordable: sold for gems
        {false, 60, true, "Weapon", "60", true, false, false, true, 60},
        {false, 150, true, "Gem", "", false, false, true, false, 0},  // neither: a disabled gem slot
        {true, 60, false, "Gem", "*", true, true, true, false, -1},   // a gem bundle for a video
        {false, 60, false, "Gem", "", false, false, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.video) + " " + std::to_string(c.price) + " " + std::to_string(c.isGun));
        // Each case needs a world of its own, because the fill has to be set before the first
        // load.
        OfferWorld w(c.video ? 1.0f : 0.0f);
        ASSERT_TRUE(w.offer);
        ASSERT_EQ(w.offer->button.size(), 3u);
        ASSERT_EQ(w.ads->IsRewardedVideoReady(), c.video);
        // The gems are set before ResetButton, which decides the slot from them.
        w.ui->SetCash(100);
        UIInGameShopButton& b = w.Slot(0);
        ASSERT_TRUE(b.text_Price && b.text_Label && b.shopButton && b.imageAds && b.imageGem && b.imageIcon);
        b.ResetButton(c.isGun, OfferWorld::Priced(w.Entry("WG002"), c.price));
        EXPECT_EQ(OfferWorld::LabelText(b), c.label);
        EXPECT_EQ(b.shopButton->Interactable(), c.interactable);
        EXPECT_EQ(b.isAds, c.isAds);
        EXPECT_EQ(b.isGem, c.isGem);
        EXPECT_EQ(b.buyGun, c.buyGun);
        // At most one of the two badges shows, and neither on a disabled slot. The gem badge
        // follows the means of payment, not isGem: a gem bundle paid for with a video shows the
        // ads badge.
        EXPECT_EQ(b.imageAds->GetSceneObject().ActiveSelf(), c.isAds && c.interactable);
        EXPECT_EQ(b.imageGem->GetSceneObject().ActiveSelf(), !c.isAds && c.interactable);
        // A bundle's amount is picked from valueGem, so the test checks that it is one of those
        // and that the label shows the same number.
        if (c.value < 0) {
            EXPECT_NE(std::find(b.valueGem.begin(), b.valueGem.end(), b.currValueGem), b.valueGem.end());
            EXPECT_EQ(OfferWorld::PriceText(b), std::to_string(b.currValueGem));
        } else {
            EXPECT_EQ(b.currValueGem, c.value);
            EXPECT_EQ(OfferWorld::PriceText(b), c.text);
        }
    }
}

// Draws five times from a nearly full pool, then once from a pool of one entry.
TEST(InGameShop, DrawsDistinctEntriesNotOwnedAndGemOffersWhenTooFewAreLeft) {
    OfferWorld w;
    ASSERT_TRUE(w.offer);
    for (int round = 0; round < 5; ++round) {
        // Raising the event makes the offer draw again, so the pool must be rebuilt from the
        // catalogue each round.
        w.hub->OnInGameShop.Raise();  // the airdrop ending begins: a fresh draw
        std::set<std::string> ids;
        for (const auto& so : w.offer->skinSo) {
            ASSERT_TRUE(so);
            EXPECT_NE(so->skinProperty.Id(), "A001");
            EXPECT_NE(so->skinProperty.Id(), "WG001");
            ids.insert(so->skinProperty.Id());
        }
        // A set drops repeats, so three ids mean three different entries.
        EXPECT_EQ(ids.size(), 3u);
        // The 2 are the owned defaults, A001 and WG001, and the 3 are the entries just drawn.
        EXPECT_EQ(w.offer->skin.size(), w.resources->skin.size() - 2 - 3) << "drawn entries leave the pool";
    }
    // All but one owned: one entry to draw, the other slots offer gems; nothing breaks.
    std::vector<std::string> owned;
    for (const auto& so : w.resources->skin)
        if (so->skinProperty.Id() != "WT001") owned.push_back(so->skinProperty.Id());
    w.ui->SetCollectedSkin(owned);
    // The reset is called directly here, after the owned list has changed, so that the draw sees
    // the new list.
    w.offer->ResetInGameShop();
    EXPECT_EQ(w.offer->skinSo[0]->skinProperty.Id(), "WT001");
    // A slot with nothing to draw holds a null entry, so code that reads skinSo has to check it.
    EXPECT_FALSE(w.offer->skinSo[1]);
    EXPECT_FALSE(w.offer->skinSo[2]);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(w.Slot(i).isGem);
        EXPECT_FALSE(w.Slot(i).buyGun);
    }
}

// Runs the five ways out of the offer, each in a fresh world, and compares the saved record with
// what was taken.
TEST(InGameShop, EveryEndingWinsTheStageAndGrantsOnlyWhatWasTaken) {
    enum class Take { FreeItemVideo, ItemForGems, GemsVideo, DeclinedVideo, Done };
    for (Take take : {Take::FreeItemVideo, Take::ItemForGems, Take::GemsVideo, Take::DeclinedVideo, Take::Done}) {
        SCOPED_TRACE(static_cast<int>(take));
        OfferWorld w;
        ASSERT_TRUE(w.offer);
        const int price = w.Entry("WT001")->skinProperty.Price();
        const bool rich = take == Take::ItemForGems;
        // Gems equal to the price make the item free for a video; ten more make it a sale for
        // gems. One entry thus reaches both paths.
        w.ui->SetCash(rich ? price + 10 : price);
        UIInGameShopButton& b = w.Slot(1);
        b.ResetButton(take != Take::GemsVideo, w.Entry("WT001"));
        if (take == Take::Done)
            w.offer->done->Press();
        else
            b.shopButton->Press();
        // A video slot grants nothing on the press; its outcome comes through CloseHouseAd, where
        // false stands for a declined video.
        if (b.isAds && take != Take::Done) {
            EXPECT_EQ(w.wins, 0) << "nothing happens before the video closes";
            w.ads->CloseHouseAd(take != Take::DeclinedVideo);
            // The result travels through the SDK thread, so the test waits for that thread and
            // then runs frames to deliver it before it looks at the win count.
            w.Settle();
            w.Frames(2);
        }
        EXPECT_EQ(w.wins, 1);
        const UserData disk = UserData::Load();
        const bool item = take == Take::FreeItemVideo || take == Take::ItemForGems;
        // Counting, rather than finding, also catches an item stored twice.
        EXPECT_EQ(std::count(disk.collectedSkin.begin(), disk.collectedSkin.end(), "WT001"), item ? 1 : 0);
        EXPECT_EQ(disk.equippedWeapon, item ? "WT001" : "WG001");
        EXPECT_EQ(disk.equippedOutfit, "A001");
        // Only the sale for gems lowers the count: price + 10 less the price leaves 10. A gem
        // bundle adds its amount to the untouched price, and the other endings leave the gems
        // alone.
        switch (take) {
            case Take::FreeItemVideo: EXPECT_EQ(disk.cash, price); break;
            case Take::ItemForGems: EXPECT_EQ(disk.cash, 10); break;
            case Take::GemsVideo:
                EXPECT_EQ(disk.cash, price + b.currValueGem);
                EXPECT_GT(b.currValueGem, 0);
                break;
            default: EXPECT_EQ(disk.cash, price);
        }
        if (item) {
            EXPECT_EQ(w.ui->UseSkin(), SKIN::Throwable);
        }
    }
}

// Without a video and with one gem above the price, the outfit is bought for gems at once, so no
// advert has to be closed.
TEST(InGameShop, AnOutfitTakenReplacesTheCharacterWhereItStood) {
    OfferWorld w(0.0f);
    ASSERT_TRUE(w.offer);
    OutfitChanger* outfits = OutfitChanger::Instance();
    outfits->ChangeOutfit("A001", true);
    w.Frames(2);
    Player* before = w.run->player.Get();
    ASSERT_TRUE(before);
    const Vec3 at(3.5f, 0.25f, 41.0f);
    // The place is away from the origin on all three axes, so a replacement put at a default
    // position would fail.
    before->GetTransform().SetPosition(at);
    const int price = w.Entry("A003")->skinProperty.Price();
    w.ui->SetCash(price + 1);
    UIInGameShopButton& b = w.Slot(2);
    b.ResetButton(true, w.Entry("A003"));
    b.shopButton->Press();
    EXPECT_EQ(w.wins, 1);
    Player* after = w.run->player.Get();
    ASSERT_TRUE(after);
    // The old pointer is only compared here, not read, since its character has been replaced.
    EXPECT_NE(after, before);
    EXPECT_EQ(UserData::Load().equippedOutfit, "A003");
    EXPECT_EQ(UserData::Load().cash, 1);
    const Vec3 now = after->GetTransform().Position();
    EXPECT_NEAR(now.x, at.x, 1e-4f);
    EXPECT_NEAR(now.y, at.y, 1e-4f);
    EXPECT_NEAR(now.z, at.z, 1e-4f);
}

}  // namespace
