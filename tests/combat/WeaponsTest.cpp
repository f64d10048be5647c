/*
 * Checks weapon sets: how they count their pieces, hand them out in turn, and keep ammo and
 * magazine size within range. Sets come either from the game's prefabs, through a helper that
 * spawns them by id, or from small JSON objects for unusual content. A set counts its pieces and
 * takes its id just before its first frame, so tests run a frame before reading those values. The
 * magazine limit is the exception, as it applies as soon as the set is created.
 */
#include <gtest/gtest.h>

#include "BulletFixture.h"
#include "combat/Weapon.h"
#include "combat/Weapons.h"
#include "platform/log/Log.h"
#include "platform/loop/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

using namespace platform;
using combat_test::BulletFixture;

namespace {

class WeaponsTest : public BulletFixture {
protected:
    // Spawns a new instance of the prefab on each call, so sets from earlier calls in a test stay
    // in the world. The result is null if the prefab or its component is missing.
    Weapons* Set(const std::string& id) {
        SceneObject* o = Spawn("Prefabs/Weapons/" + id, Vec3(0.0f));
        Weapons* w = o ? o->GetComponent<Weapons>() : nullptr;
        world.Frames(1);  // before-first-frame: pieces counted, id taken
        return w;
    }
};

// Setammo raises negative values to 0, so -3 is stored as 0, while 0, 4 and 6 are kept as given.
TEST_F(WeaponsTest, AmmoNeverGoesNegative) {
    struct Case {
        int set, stored;
    } cases[] = {{-3, 0}, {-1, 0}, {0, 0}, {4, 4}, {6, 6}};
    Weapons* w = Set("WG001");
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        w->Setammo(c.set);
        EXPECT_EQ(w->ammo(), c.stored);
    }
}

TEST_F(WeaponsTest, ShippedSetsDescribeTheirPieces) {
    struct Case {
        const char* id;
        int pieces;
        Weapon::TYPE type;
        Weapon::PLACEMENT first;
    } cases[] = {
        {"WG001", 1, Weapon::TYPE::GUN, Weapon::PLACEMENT::RIGHT_GUNPOINT},
        {"WG002", 2, Weapon::TYPE::GUN, Weapon::PLACEMENT::RIGHT_GUNPOINT},
        {"WT001", 1, Weapon::TYPE::THROWABLE, Weapon::PLACEMENT::RIGHT_THROWABLEPOINT},
        {"WM001", 1, Weapon::TYPE::MELEE, Weapon::PLACEMENT::RIGHT_MELEEPOINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Weapons* w = Set(c.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->totalWeapons, c.pieces);
        // -1 means that no piece has been handed out yet. The first request moves the counter to
        // 0, the first piece.
        EXPECT_EQ(w->counter, -1);
        EXPECT_GT(w->MAX_AMMO, 0);
        ASSERT_EQ(w->weapons.size(), static_cast<size_t>(c.pieces));
        Weapon* p = w->weapons[0].Get();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, c.type);
        EXPECT_EQ(p->placement, c.first);
        EXPECT_TRUE(p->firePoint);
        // The template and its root are both tested first, since the next line reads through them.
        ASSERT_TRUE(p->bullet && p->bullet->Root());
        EXPECT_NE(p->bullet->Root()->GetComponent<Bullet>(), nullptr);
    }
    Weapons* single = Set("WG001");
    EXPECT_EQ(single->MAX_AMMO, 6);
    EXPECT_EQ(single->ammo(), 6);
}

TEST_F(WeaponsTest, ReloadFillsTheMagazineWithTheEmptyAmmoSound) {
    Weapons* w = Set("WG001");
    ASSERT_NE(w, nullptr);
    // A full magazine is included on purpose: reloading at 6 of 6 still plays the sound and leaves
    // 6.
    for (int before : {0, 3, 6}) {
        SCOPED_TRACE(before);
        // Earlier passes have played the same clip, so the record is emptied to make a count of 1
        // belong to this reload.
        AudioSystem::ClearRecord();
        w->Setammo(before);
        w->Reload();
        world.Frames(1);
        EXPECT_EQ(w->ammo(), 6);
        EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::EMPTYAMMO)), 1);
        EXPECT_EQ(SFXPlays(SoundManager::ClipPath(SFX::RELOAD)), 0);
    }
    // The number of rounds on screen is read after physics steps have passed, not straight after
    // the reload.
    world.PhysicsSteps(2);
    EXPECT_EQ(world.ui->roundsShown, 6);
    // A negative magazine size reloads to nothing.
    w->MAX_AMMO = -2;
    w->Reload();
    EXPECT_EQ(w->ammo(), 0);
}

TEST_F(WeaponsTest, PiecesTakeTurns) {
    Weapons* pair = Set("WG002");
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->weapons.size(), 2u);
    Weapon* first = pair->weapons[0].Get();
    Weapon* second = pair->weapons[1].Get();
    EXPECT_EQ(first->placement, Weapon::PLACEMENT::RIGHT_GUNPOINT);
    EXPECT_EQ(second->placement, Weapon::PLACEMENT::LEFT_GUNPOINT);
    // With two pieces the counter goes from -1 through 0, 1, 0, 1, 0, wrapping at the number of
    // pieces.
    for (Weapon* expected : {first, second, first, second, first}) EXPECT_EQ(pair->GetAvailableWeapon(), expected);

    Weapons* single = Set("WG001");
    // With a single piece the wrap happens on each further call, so the counter stays at 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(single->GetAvailableWeapon(), single->weapons[0].Get());
    EXPECT_EQ(single->counter, 0);

    // A counter from content out of range starts again at the first piece.
    for (int stored : {-7, -2, 2, 99}) {
        SCOPED_TRACE(stored);
        pair->counter = stored;
        EXPECT_EQ(pair->GetAvailableWeapon(), first);
    }
}

TEST_F(WeaponsTest, TemplateListOverridesTheHierarchy) {
    // Only the listed piece counts, though the hierarchy holds two.
    SceneObject* o = world.FromJson(R"({"name": "Odd", "components": [{"type": "Weapons", "weapons": ["B"]}],
        "children": [{"name": "A", "components": [{"type": "Weapon"}]},
                     {"name": "B", "components": [{"type": "Weapon", "weaponType": "THROWABLE"}]}]})");
    auto* w = o->GetComponent<Weapons>();
    world.Frames(1);
    EXPECT_EQ(w->totalWeapons, 1);
    // The id comes from the name of the scene object.
    EXPECT_EQ(w->id, "Odd");
    Weapon* p = w->GetAvailableWeapon();
    ASSERT_NE(p, nullptr);
    // B alone is given this type in the JSON, so it tells which of the two pieces was returned.
    EXPECT_EQ(p->type, Weapon::TYPE::THROWABLE);
}

TEST_F(WeaponsTest, ASetWithoutPiecesWarnsAndGivesNothing) {
    // The negative stored ammo is raised to 0 while the set starts up, without a call to Setammo
    // by the test.
    SceneObject* o = world.FromJson(R"({"name": "Empty", "components": [{"type": "Weapons", "_ammo": -3}]})");
    auto* w = o->GetComponent<Weapons>();
    world.Frames(1);
    EXPECT_EQ(w->ammo(), 0);
    LogCapture log;
    EXPECT_EQ(w->GetAvailableWeapon(), nullptr);
    // A request that finds nothing must leave the counter where it was.
    EXPECT_EQ(w->counter, -1);
    EXPECT_TRUE(log.Contains("No Available Weapon"));
}

// Values from 0 up to the limit are kept silently. 100000 is cut to the limit and -5 is raised to
// 0, and both log an error that names the stored value. The limit itself is in the table to show
// that the upper end is inclusive.
TEST_F(WeaponsTest, AStoredMagazineOutsideItsRangeIsClampedWhenTheSetIsCreated) {
    struct Case {
        long long stored;
        int kept;
        bool logged;
    } cases[] = {{14, 14, false},
                 {Weapons::MAX_AMMO_LIMIT, Weapons::MAX_AMMO_LIMIT, false},
                 {100000, Weapons::MAX_AMMO_LIMIT, true},
                 {2147483647, Weapons::MAX_AMMO_LIMIT, true},
                 {-5, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto tpl = Template::FromJson(
            R"({"name": "Big", "components": [{"type": "Weapons", "MAX_AMMO": )" + std::to_string(c.stored) + "}]}",
            "Prefabs/Weapons/Big");
        ASSERT_TRUE(tpl);
        // Capturing starts after the template is parsed, so the error has to come from creating
        // the instance.
        LogCapture log;
        SceneObject* o = Engine::Current()->GetScene().Instantiate(tpl);
        Weapons* w = o ? o->GetComponent<Weapons>() : nullptr;
        ASSERT_NE(w, nullptr);
        // No frame has run yet, so the clamping must already have happened during Instantiate.
        EXPECT_EQ(w->MAX_AMMO, c.kept);
        EXPECT_EQ(log.Contains(LogLevel::Error, "MAX_AMMO " + std::to_string(c.stored) + " is outside 0..999"),
                  c.logged);
        // Reload fills up to the clamped size, so an oversized value in content can't reach the
        // ammo count.
        w->Reload();
        EXPECT_EQ(w->ammo(), c.kept);
    }
}

}  // namespace
