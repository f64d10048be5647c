/*
 * Checks stage components that act on the hierarchy around them or on what touches them. Two tests
 * build a tree from JSON, run one frame so that the components can set themselves up, and read
 * which renderers were switched off or which transforms were gathered. The last one calls a
 * trigger handler directly and reads the animator's state a frame later. Each test has a world of
 * its own.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Transform.h"
#include "scripting/Commanders.h"
#include "scripting/SceneryComponents.h"
#include "support/GameWorld.h"

using namespace platform;
using testing_support::GameWorld;

namespace {

// Sparing goes by an object's own name and is not passed down: Car keeps its renderer while its
// child Wheel loses it.
TEST(Commanders, HidesPlainRenderersButSparesSkinnedAndNamedOnes) {
    GameWorld world(std::filesystem::path{}, false);
    SceneObject* o = world.FromJson(R"({"name": "Root", "components": [{"type": "Commanders"}], "children": [
        {"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "Line", "components": [{"type": "LineRenderer"}]},
        {"name": "Body", "components": [{"type": "SkinnedMeshRenderer"}]},
        {"name": "EnemyGun", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "Box"}], "children": [
            {"name": "Wheel", "components": [{"type": "MeshRenderer", "mesh": "Cylinder"}]}]},
        {"name": "Sleeping", "active": false, "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
        {"name": "Boss", "components": [{"type": "Enemy", "isBoss": true, "healthBar": "Boss/Bar/Fill"}], "children": [
            {"name": "Armour", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
            {"name": "Bar", "children": [
                {"name": "Back", "components": [{"type": "MeshRenderer", "mesh": "Box"}]},
                {"name": "Fill", "children": [{"name": "Red", "components": [{"type": "MeshRenderer", "mesh": "Box"}]}]}]}]}
    ]})");
    ASSERT_TRUE(o);
    world.Frames(1);
    // Reports the first component derived from Renderer on the object at the path, and false if it
    // has none. The path must name an existing object, since the result of Find is used unchecked.
    auto enabled = [&](const char* path) {
        for (const auto& c : o->GetTransform().Find(path)->GetSceneObject().Components())
            if (auto* r = dynamic_cast<Renderer*>(c.get())) return r->Enabled();
        return false;
    };
    EXPECT_FALSE(enabled("Box"));
    EXPECT_FALSE(enabled("Line"));
    EXPECT_TRUE(enabled("Body"));
    EXPECT_TRUE(enabled("EnemyGun"));
    EXPECT_TRUE(enabled("Car"));
    EXPECT_FALSE(enabled("Car/Wheel"));
    EXPECT_TRUE(enabled("Sleeping"));
    // A boss's health bar, back and fill, stays on screen; the rest of the enemy follows the rules.
    EXPECT_TRUE(enabled("Boss/Bar/Back"));
    // healthBar names only Fill, yet its sibling Back and its child Red are both spared.
    EXPECT_TRUE(enabled("Boss/Bar/Fill/Red"));
    EXPECT_FALSE(enabled("Boss/Armour"));
    // The tree declares ten renderers and the list holds nine, which fits the inactive Sleeping
    // being passed over; its renderer stays enabled as well.
    EXPECT_EQ(o->GetComponent<Commanders>()->renderers.size(), 9u);
}

// The holder and its child share the name Spawn, and both are left out. Of five transforms three
// remain, a parent before its child.
TEST(SpawnPoints, CollectsDifferentlyNamedTransformsOfItsHierarchy) {
    GameWorld world(std::filesystem::path{}, false);
    SceneObject* o = world.FromJson(R"({"name": "Spawn", "components": [{"type": "E_SpawnPoints"}],
        "children": [{"name": "A"}, {"name": "Spawn"}, {"name": "B", "children": [{"name": "C"}]}]})");
    world.Frames(1);
    auto& pts = o->GetComponent<E_SpawnPoints>()->points;
    // Asserted, because the lines below index up to 2.
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[0]->GetSceneObject().Name(), "A");
    EXPECT_EQ(pts[1]->GetSceneObject().Name(), "B");
    EXPECT_EQ(pts[2]->GetSceneObject().Name(), "C");
}

TEST(EnvironmentCollide, PlaysOnlyForThePlayer) {
    GameWorld world(std::filesystem::path{}, false);
    SceneObject* o = world.FromJson(R"({"name": "Sign", "components": [
        {"type": "Animator", "controller": "Animators/Scenery"}, {"type": "EnvironmentCollide", "anim": ""}]})");
    auto* collide = o->GetComponent<EnvironmentCollide>();
    // The state checks below go through this reference, so it has to be resolved first.
    ASSERT_TRUE(collide->anim);
    SceneObject* bullet = world.Create("Bullet");
    bullet->SetTag("Bullet");
    auto* bc = bullet->AddComponent<BoxCollider>();
    SceneObject* hero = world.Create("Hero");
    hero->SetTag("Player");
    auto* hc = hero->AddComponent<BoxCollider>();
    // The bullet comes first: after the player's contact the animator could already be in
    // OnCollide, and a wrong reaction to the bullet would not show.
    collide->OnTriggerEnter(*bc);
    world.Frames(1);
    EXPECT_FALSE(collide->anim->IsInState("OnCollide"));
    collide->OnTriggerEnter(*hc);
    world.Frames(1);
    EXPECT_TRUE(collide->anim->IsInState("OnCollide"));
}

}  // namespace
