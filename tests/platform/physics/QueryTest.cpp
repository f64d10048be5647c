/*
 * These tests check ray casts, sphere overlaps and closest-point queries against boxes, spheres
 * and capsules whose expected distances can be worked out by hand. Each test builds objects
 * through the fixture, runs a table of cases through the query and compares names, distances or
 * points. Most queries run without a physics step after the set-up, so newly made or moved shapes
 * must be visible to them at once. Where a loop builds one shape per case, it destroys that shape
 * and runs a frame, because the next case uses the same place.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include "PhysicsFixture.h"

using namespace platform;
using physics_test::PhysicsFixture;

namespace {

class Queries : public PhysicsFixture {};

// Reduces a cast to the name of the object hit, or "none", so that a table can hold plain strings.
// The distance is written only on a hit; after a miss the caller's value is unchanged.
std::string HitName(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, bool triggers,
                    float* distance = nullptr) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, hit, maxDistance, mask, triggers)) return "none";
    if (distance) *distance = hit.distance;
    return hit.collider->GetSceneObject().Name();
}

TEST_F(Queries, RaycastHonoursLayerMaskDistanceAndTriggers) {
    SceneObject* a = Make("A", Vec3(2, 0, 0));
    Box(a, Vec3(1, 1, 1));
    a->SetLayer(Layers::IGNORE_RAYCAST);
    SceneObject* b = Make("B", Vec3(4, 0, 0));
    Box(b, Vec3(1, 1, 1));
    b->SetLayer(Layers::ENEMY);
    SceneObject* c = Make("C", Vec3(6, 0, 0));
    Box(c, Vec3(1, 1, 1));
    c->SetLayer(Layers::ENVIRONMENT);
    // The thin trigger stands in front of C and shares its layer: its near face is at 5 - 0.1 =
    // 4.9, C's at 6 - 0.5 = 5.5. The same mask therefore gives C without triggers and T with them.
    SceneObject* t = Make("T", Vec3(5, 0, 0));
    Box(t, Vec3(0.2f, 3, 3), true);
    t->SetLayer(Layers::ENVIRONMENT);

    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        uint32_t mask;
        float maxDistance;
        bool triggers;
        const char* expected;
        float distance;
    };
    const Case cases[] = {
        {"default mask skips ignore-raycast", Layers::DEFAULT_RAYCAST, inf, false, "B", 3.5f},
        {"all layers", Layers::ALL, inf, false, "A", 1.5f},
        {"one layer", 1u << Layers::ENVIRONMENT, inf, false, "C", 5.5f},
        {"two layers, nearest wins", (1u << Layers::ENVIRONMENT) | (1u << Layers::ENEMY), inf, false, "B", 3.5f},
        {"triggers when asked", 1u << Layers::ENVIRONMENT, inf, true, "T", 4.9f},
        {"no layer matches", 1u << Layers::PLAYER, inf, true, "none", 0},
        {"too short", Layers::ALL, 1.4f, false, "none", 0},
        {"just long enough", Layers::ALL, 1.5f, false, "A", 1.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float d = -1;
        // The direction has length 2 on purpose to the result: distances and the maximum must
        // still count in world units, so A's face at 2 - 0.5 = 1.5 is missed at 1.4 and hit at
        // exactly 1.5.
        EXPECT_EQ(HitName(Vec3(0.0f), Vec3(2, 0, 0), k.maxDistance, k.mask, k.triggers, &d), k.expected);
        // Rows that expect "none" carry 0, which skips the distance check, since d is still -1
        // there.
        if (k.distance > 0) {
            EXPECT_NEAR(d, k.distance, 1e-4f);
        }
    }
}

TEST_F(Queries, RayHitsTheRealSurface) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*)> build;
        float distance;  // from (0, 5, 0) straight down
        Vec3 normal;
    };
    // The ray passes through the box's centre, and the tilted top face lies 0.5 from it along the
    // normal. Measured vertically that is 0.5 / cos 30 = 0.577, so the hit comes at about 4.423.
    const float c30 = std::cos(30 * math::DEG2RAD);
    const Case cases[] = {
        {"box turned 30 degrees",
         [&](SceneObject* o) {
             o->GetTransform().SetEulerAngles(Vec3(0, 0, 30));
             Box(o, Vec3(1, 1, 1));
         },
         5.0f - 0.5f / c30, Vec3(-0.5f, c30, 0)},
        {"scaled sphere",
         [&](SceneObject* o) {
             // The scale multiplies the radius: 0.5 * 3 = 1.5, so the top is 3.5 below the ray's
             // origin.
             o->GetTransform().SetLocalScale(Vec3(3.0f));
             Sphere(o, 0.5f);
         },
         3.5f, Vec3(0, 1, 0)},
        {"capsule lying along X, off centre",
         [&](SceneObject* o) { Capsule(o, 0.5f, 4.0f, 0)->SetCenter(Vec3(1, 0, 0)); }, 4.5f, Vec3(0, 1, 0)},
        {"capsule end cap", [&](SceneObject* o) { Capsule(o, 1.0f, 4.0f, 1); }, 3.0f, Vec3(0, 1, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* o = Make("Shape", Vec3(0.0f));
        k.build(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
        EXPECT_NEAR(hit.distance, k.distance, 1e-4f);
        EXPECT_NEAR(hit.point.y, 5.0f - k.distance, 1e-4f);
        // Both normals have unit length, so a dot product of 1 means the same direction; a flipped
        // normal would give -1.
        EXPECT_NEAR(glm::dot(hit.normal, k.normal), 1.0f, 1e-4f);
        EXPECT_EQ(hit.transform, &o->GetTransform());
        scene().Destroy(o);
        world.Frames(1);
    }
}

TEST_F(Queries, RayStartingInsideAColliderIgnoresIt) {
    struct Case {
        const char* name;
        std::function<void(SceneObject*)> build;
    };
    const Case cases[] = {
        {"box", [&](SceneObject* o) { Box(o, Vec3(1, 1, 1)); }},
        {"sphere", [&](SceneObject* o) { Sphere(o, 0.6f); }},
        {"capsule of a body",
         [&](SceneObject* o) {
             Body(o, true);
             Capsule(o, 0.4f, 2.0f, 1);
         }},
        {"origin on the surface", [&](SceneObject* o) { Box(o, Vec3(1, 1, 1))->SetCenter(Vec3(0, 0.5f, 0)); }},
    };
    // Made once and kept for all cases; its top at y = 0 is 1 below the ray's origin.
    Floor();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* o = Make("Self", Vec3(0, 1, 0));
        k.build(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3(0, 1, 0), Vec3(0, -1, 0), hit, 3.0f, Layers::ALL));
        // The name matters as well as the distance: the capsule's lower end is also at y = 0, so
        // its far side would give the same 1.0.
        EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Floor");
        EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-5f);
        // From outside the same collider is in the way.
        ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
        EXPECT_EQ(hit.collider->GetSceneObject().Name(), "Self");
        scene().Destroy(o);
        world.Frames(1);
    }
}

TEST_F(Queries, OverlapSphereFindsExactlyTheShapesInRange) {
    // Surface distances from the origin: 2.5, 3, 4, 4.5, 5, 6.
    Sphere(Make("Sphere", Vec3(3, 0, 0)), 0.5f);
    Box(Make("Box", Vec3(0, 3.5f, 0)), Vec3(1, 1, 1));
    SceneObject* cap = Make("Capsule", Vec3(0, 0, 5.5f));
    // Turned this way, the capsule reaches 1.5 towards the origin, giving 5.5 - 1.5 = 4. Unturned,
    // only its radius would count and the distance would be 5.
    cap->GetTransform().SetEulerAngles(Vec3(0, 90, 0));  // its X axis now runs along world Z
    Capsule(cap, 0.5f, 3.0f, 0);
    Sphere(Make("Trigger", Vec3(-5, 0, 0)), 0.5f, true);
    SceneObject* enemy = Make("Enemy", Vec3(0, -5.5f, 0));
    Box(enemy, Vec3(1, 1, 1));
    enemy->SetLayer(Layers::ENEMY);
    // The body has no collider of its own, and its child sits at z = -8 + 1.5 = -6.5, so the
    // nearest surface is at 6. Results must name the child that owns the collider. Without gravity
    // the body stays put during the step below.
    SceneObject* body = Make("Body", Vec3(0, 0, -8));
    Body(body, false, false);
    Sphere(Make("BodyPart", Vec3(0, 0, 1.5f), &body->GetTransform()), 0.5f);
    world.PhysicsSteps(1);

    struct Case {
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {2.49f, Layers::ALL, true, {}},
        {2.51f, Layers::ALL, true, {"Sphere"}},
        {3.01f, Layers::ALL, true, {"Box", "Sphere"}},
        {4.01f, Layers::ALL, true, {"Box", "Capsule", "Sphere"}},
        {4.51f, Layers::ALL, true, {"Box", "Capsule", "Sphere", "Trigger"}},
        {4.51f, Layers::ALL, false, {"Box", "Capsule", "Sphere"}},
        {5.01f, 1u << Layers::ENEMY, true, {"Enemy"}},
        {6.01f, Layers::ALL, true, {"BodyPart", "Box", "Capsule", "Enemy", "Sphere", "Trigger"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << k.radius << " triggers " << k.triggers);
        std::vector<std::string> names;
        for (Collider* c : Physics::OverlapSphere(Vec3(0.0f), k.radius, k.mask, k.triggers))
            names.push_back(c->GetSceneObject().Name());
        // Sorting makes the comparison independent of the order in which the query returns
        // colliders; the expected lists are alphabetical.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, k.expected);
    }
}

TEST_F(Queries, ClosestPointOnBoundsClampsToTheWorldBox) {
    SceneObject* o = Make("Turned", Vec3(1, 0, 0));
    o->GetTransform().SetEulerAngles(Vec3(0, 45, 0));
    BoxCollider* box = Box(o, Vec3(2, 2, 2));
    // Turned 45 degrees about Y, a box with half size 1 has bounds reaching cos 45 + sin 45 =
    // 1.414 along X and Z, and still 1 along Y. With the centre at x = 1, X runs from -0.414 to
    // 2.414, so a query at x = 0 keeps its x.
    const float e = std::sqrt(2.0f);
    struct Case {
        const char* name;
        Vec3 query;
        Vec3 expected;
    };
    const Case cases[] = {
        {"inside is unchanged", Vec3(1.2f, 0.5f, 0.3f), Vec3(1.2f, 0.5f, 0.3f)},
        {"outside on all axes", Vec3(10, 5, -10), Vec3(1 + e, 1, -e)},
        {"outside on one axis", Vec3(0, 0.5f, 5), Vec3(0, 0.5f, e)},
        {"a corner of the bounds, not of the box", Vec3(1 + e, 1, e), Vec3(1 + e, 1, e)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Vec3 p = box->ClosestPointOnBounds(k.query);
        EXPECT_NEAR(glm::length(p - k.expected), 0.0f, 1e-4f);
    }
    // The bounds follow the transform at once.
    o->GetTransform().SetPosition(Vec3(-4, 0, 0));
    EXPECT_NEAR(box->GetBounds().center.x, -4.0f, 1e-5f);
}

}  // namespace
