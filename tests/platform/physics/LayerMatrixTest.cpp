/*
 * Tests which layers may touch, using the static Physics calls and the PhysicsWorld methods on the
 * same symmetric matrix. Most tests observe the outcome: a ball rests or falls through, bodies
 * pass each other, a trigger reports or stays silent. The last one reads the mask bits directly.
 * Matrix edits stay in force for the rest of a test, so later steps in it build on earlier ones.
 */
#include <string>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsWorld.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class LayerMatrix : public PhysicsFixture {
protected:
    PhysicsWorld& physics() { return world.GetEngine().GetSystem<PhysicsWorld>(); }

    // A ball dropped from 2 m onto a box whose top is at y = 0: rests near y = 0.5 when the
    // pair collides, falls through otherwise.
    bool BallLandsOn(int ballLayer, int floorLayer, bool kinematicFloor) {
        SceneObject* floor = Make("Floor", Vec3(0, -0.5f, 0));
        floor->SetLayer(floorLayer);
        Box(floor, Vec3(10, 1, 10));
        // Without a body the floor is static; with a kinematic one the same contact goes through a
        // different kind of pair.
        if (kinematicFloor) Body(floor, true, false);
        SceneObject* ball = Make("Ball", Vec3(0, 2, 0));
        ball->SetLayer(ballLayer);
        Sphere(ball, 0.5f);
        Body(ball);
        // 2 s of free fall covers almost 20 m, so a ball that passes through ends far below the
        // 0.3 threshold, while a resting one stays near 0.5.
        world.PhysicsSteps(100);
        const float y = ball->GetTransform().Position().y;
        // The next call builds a floor and ball in the same place, so these must be gone first.
        Destroy(floor);
        Destroy(ball);
        world.Frames(1);
        return y > 0.3f;
    }
};

TEST_F(LayerMatrix, ContactsFollowTheMatrixForEveryKindOfPair) {
    Physics::IgnoreLayerCollision(Layers::BULLET, Layers::BULLET);
    Physics::IgnoreLayerCollision(Layers::PLAYER, Layers::ENEMY);
    struct Case {
        int ball, floor;
        bool kinematicFloor, lands;
    };
    const Case cases[] = {
        {Layers::DEFAULT, Layers::DEFAULT, false, true},
        {Layers::BULLET, Layers::BULLET, false, false},
        {Layers::BULLET, Layers::BULLET, true, false},
        {Layers::PLAYER, Layers::ENEMY, false, false},
        {Layers::ENEMY, Layers::PLAYER, true, false},  // the matrix is symmetric
        {Layers::PLAYER, Layers::ENVIRONMENT, false, true},
        {Layers::BULLET, Layers::ENEMY, true, true},
        {40, Layers::BULLET, false, true},  // outside 0..31: collides with everything
    };
    for (const Case& c : cases)
        EXPECT_EQ(BallLandsOn(c.ball, c.floor, c.kinematicFloor), c.lands)
            << "ball on " << c.ball << ", floor on " << c.floor << (c.kinematicFloor ? " (kinematic)" : "");
    // Asked with the layers the other way round from the call that set them.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::ENEMY, Layers::PLAYER));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::ENEMY, Layers::BULLET));
}

TEST_F(LayerMatrix, TwoDynamicBodiesOnIgnoredLayersPassThroughEachOther) {
    Physics::IgnoreLayerCollision(Layers::BULLET, Layers::BULLET);
    SceneObject* a = Make("A", Vec3(-2, 0, 0));
    a->SetLayer(Layers::BULLET);
    Sphere(a, 0.3f);
    Body(a, false, false)->SetVelocity(Vec3(5, 0, 0));
    SceneObject* b = Make("B", Vec3(2, 0, 0));
    b->SetLayer(Layers::BULLET);
    Sphere(b, 0.3f);
    Body(b, false, false)->SetVelocity(Vec3(-5, 0, 0));
    Record(a, "a");
    // 60 steps of 0.1 take A from x = -2 to about 4 and B from 2 to about -4. Had they blocked
    // each other near the middle, neither would reach the far side.
    world.PhysicsSteps(60);
    EXPECT_TRUE(events.empty());
    EXPECT_GT(a->GetTransform().Position().x, 2.0f);
    EXPECT_LT(b->GetTransform().Position().x, -2.0f);
}

TEST_F(LayerMatrix, TriggersReportOnlyTheLayersTheyCollideWith) {
    constexpr int kZone = 13;
    // Rewrites the zone's whole row, leaving Player as the one layer it collides with.
    for (int l = 0; l < 32; ++l) physics().SetLayersCollide(kZone, l, l == Layers::PLAYER);
    SceneObject* zone = Make("Zone", Vec3(0, 0, 0));
    zone->SetLayer(kZone);
    Box(zone, Vec3(2, 2, 2), true);
    Record(zone, "zone");
    for (int layer : {Layers::PLAYER, Layers::ENEMY}) {
        // The object is named after its layer, so the expected line shows which of the two was
        // reported. Both sit at the zone's centre, so only the matrix can tell them apart.
        SceneObject* o = Make(std::string(Layers::LayerToName(layer)), Vec3(0, 0, 0));
        o->SetLayer(layer);
        Sphere(o, 0.3f);
        Body(o, true);
    }
    world.PhysicsSteps(2);
    EXPECT_EQ(events, std::vector<std::string>{"zone enter Player"});
}

TEST_F(LayerMatrix, ChangesToTheMatrixOrToALayerApplyToObjectsAlreadyTouching) {
    Floor()->SetLayer(Layers::ENVIRONMENT);
    SceneObject* ball = Make("Ball", Vec3(0, 0.5f, 0));
    ball->SetLayer(Layers::PLAYER);
    Sphere(ball, 0.5f);
    Body(ball);
    world.PhysicsSteps(20);
    // Confirms that the floor holds the ball first; otherwise the later fall would prove nothing.
    ASSERT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.05f);

    // A new layer for the resting ball: it now belongs to a pair that does not collide.
    Physics::IgnoreLayerCollision(Layers::RAGDOLL, Layers::ENVIRONMENT);
    ball->SetLayer(Layers::RAGDOLL);
    // 0.4 s of falling is about 0.78 m, enough to bring the centre from 0.5 to below zero.
    world.PhysicsSteps(20);
    EXPECT_LT(ball->GetTransform().Position().y, 0.0f);

    // A matrix edit while the pair is touching: the second ball stops being held up.
    SceneObject* other = Make("Other", Vec3(3, 0.5f, 0));
    other->SetLayer(Layers::PLAYER);
    Sphere(other, 0.5f);
    Body(other);
    world.PhysicsSteps(20);
    ASSERT_NEAR(other->GetTransform().Position().y, 0.5f, 0.05f);
    // Nothing on the ball itself changes here, so the edit alone has to release a contact that
    // already exists.
    Physics::IgnoreLayerCollision(Layers::PLAYER, Layers::ENVIRONMENT);
    world.PhysicsSteps(20);
    EXPECT_LT(other->GetTransform().Position().y, 0.0f);
}

TEST_F(LayerMatrix, MaskRowsAreSymmetricAndBadLayersAreIgnored) {
    PhysicsWorld& w = physics();
    EXPECT_EQ(w.LayerCollisionMask(Layers::ENEMY), ~0u);
    // Replaces the whole row: Enemy now collides with Bullet only. The same change appears in the
    // other layers' rows, so Player loses its Enemy bit without being named.
    w.SetLayerCollisionMask(Layers::ENEMY, 1u << Layers::BULLET);
    EXPECT_EQ(w.LayerCollisionMask(Layers::ENEMY), 1u << Layers::BULLET);
    EXPECT_TRUE(w.LayersCollide(Layers::BULLET, Layers::ENEMY));
    EXPECT_FALSE(w.LayersCollide(Layers::PLAYER, Layers::ENEMY));
    EXPECT_FALSE(w.LayersCollide(Layers::ENEMY, Layers::ENEMY));
    EXPECT_EQ(w.LayerCollisionMask(Layers::PLAYER) & (1u << Layers::ENEMY), 0u);
    // -1 and 32 are just outside the valid range of 0 to 31. Row 3 must lose nothing from these
    // calls; its one cleared bit comes from the Enemy mask set above.
    w.SetLayersCollide(-1, 3, false);
    w.SetLayersCollide(3, 32, false);
    EXPECT_TRUE(w.LayersCollide(3, 3));
    EXPECT_EQ(w.LayerCollisionMask(3), ~0u & ~(1u << Layers::ENEMY));
}

}  // namespace
