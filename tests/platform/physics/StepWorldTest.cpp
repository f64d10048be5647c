// The engine's world against Bullet's own: with objects added, removed and woken between steps,
// the arrays Bullet walks must stay the unparked objects in Bullet's order, and the bodies (which
// fall, pile up, spin and fall asleep) must end up exactly where Bullet alone puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/StepWorld.h"

using platform::physics_detail::CollideRecent;
using platform::physics_detail::FixedProxy;
using platform::physics_detail::StepWorld;

namespace {

// Bullet's world pieces, one set per world.
template <class World>
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    // As the engine runs it: Bullet refreshes only the bounds of what is awake.
    Rig() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
};

enum Kind { STATIC, KINEMATIC, DYNAMIC };

// The same object made once for each world; user index 3 names the pair.
struct Twin {
    Kind kind;
    int id;
    std::unique_ptr<btCollisionObject> object[2];
};

class StepWorldOrder : public ::testing::Test {
protected:
    Rig<btDiscreteDynamicsWorld> plain;
    Rig<StepWorld> parking;
    btBoxShape ground{btVector3(3, 0.5f, 3)};
    btSphereShape ball{0.3f};
    std::vector<std::unique_ptr<Twin>> live;
    int nextId = 0;
    btScalar savedDeactivation = gDeactivationTime;

    // Kinematic bodies fall asleep (and are parked) within a few steps.
    void SetUp() override { gDeactivationTime = 0.05f; }
    void TearDown() override {
        for (auto& t : live) Remove(*t);
        gDeactivationTime = savedDeactivation;
    }

    btDynamicsWorld& WorldOf(int side) {
        return side == 0 ? static_cast<btDynamicsWorld&>(plain.world) : parking.world;
    }

    void Add(Kind kind, const btVector3& at) {
        auto t = std::make_unique<Twin>();
        t->kind = kind;
        t->id = nextId++;
        for (int side = 0; side < 2; ++side) {
            btTransform pose(btQuaternion::getIdentity(), at);
            if (kind == STATIC) {
                auto o = std::make_unique<btCollisionObject>();
                o->setCollisionShape(&ground);
                o->setWorldTransform(pose);
                o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
                o->forceActivationState(ISLAND_SLEEPING);
                o->setUserIndex3(t->id);
                WorldOf(side).addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                                                 btBroadphaseProxy::DefaultFilter);
                t->object[side] = std::move(o);
            } else {
                const btScalar mass = kind == DYNAMIC ? 1.0f : 0.0f;
                btVector3 inertia(0, 0, 0);
                if (mass > 0) ball.calculateLocalInertia(mass, inertia);
                auto rb = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, &ball, inertia));
                rb->setWorldTransform(pose);
                rb->setInterpolationWorldTransform(pose);
                // Massless bodies come out static; a kinematic one is not (as the engine makes them).
                if (kind == KINEMATIC)
                    rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                          btCollisionObject::CF_KINEMATIC_OBJECT);
                rb->setUserIndex3(t->id);
                // Some balls are damped (some only in turning), most are not.
                if (kind == DYNAMIC && t->id % 3 == 0) rb->setDamping(0.2f, 0.4f);
                if (kind == DYNAMIC && t->id % 3 == 1) rb->setDamping(0.0f, 0.6f);
                if (kind == KINEMATIC)
                    WorldOf(side).addRigidBody(rb.get(), btBroadphaseProxy::KinematicFilter,
                                               btBroadphaseProxy::DefaultFilter);
                else
                    WorldOf(side).addRigidBody(rb.get());
                t->object[side] = std::move(rb);
            }
        }
        live.push_back(std::move(t));
    }

    void Remove(Twin& t) {
        for (int side = 0; side < 2; ++side) WorldOf(side).removeCollisionObject(t.object[side].get());
    }

    void RemoveAt(size_t index) {
        Remove(*live[index]);
        live.erase(live.begin() + static_cast<long>(index));
    }

    // Moves a kinematic body by a little, which wakes it.
    void Nudge(Twin& t) {
        for (int side = 0; side < 2; ++side) {
            auto* rb = btRigidBody::upcast(t.object[side].get());
            btTransform pose = rb->getWorldTransform();
            pose.getOrigin() += btVector3(0.01f, 0, 0);
            rb->setWorldTransform(pose);
            if (side == 1)
                parking.world.Wake(*rb);
            else
                rb->activate(true);
        }
    }

    void Step() {
        plain.world.stepSimulation(1.0f / 60.0f, 0);
        parking.world.Filter();
        parking.world.stepSimulation(1.0f / 60.0f, 0);
        parking.world.NoteSleepers();
    }

    static bool Parked(const btCollisionObject& o) {
        return o.isStaticObject() || (o.isKinematicObject() && o.getActivationState() == ISLAND_SLEEPING);
    }

    // The parking world's arrays, once filtered, are the plain world's without the parked ones.
    void ExpectSameOrder(const char* when) {
        parking.world.Filter();
        std::vector<int> expectObjects, gotObjects, expectBodies, gotBodies;
        const auto& all = plain.world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i)
            if (!Parked(*all[i])) expectObjects.push_back(all[i]->getUserIndex3());
        const auto& stepped = parking.world.getCollisionObjectArray();
        for (int i = 0; i < stepped.size(); ++i) {
            gotObjects.push_back(stepped[i]->getUserIndex3());
            EXPECT_EQ(stepped[i]->getWorldArrayIndex(), i) << when;
        }
        const auto& plainBodies = plain.world.getNonStaticRigidBodies();
        for (int i = 0; i < plainBodies.size(); ++i)
            if (!Parked(*plainBodies[i])) expectBodies.push_back(plainBodies[i]->getUserIndex3());
        const auto& parkingBodies = parking.world.getNonStaticRigidBodies();
        for (int i = 0; i < parkingBodies.size(); ++i) gotBodies.push_back(parkingBodies[i]->getUserIndex3());
        ASSERT_EQ(gotObjects, expectObjects) << when;
        ASSERT_EQ(gotBodies, expectBodies) << when;
    }

    void ExpectSamePlaces(const char* when) {
        for (const auto& t : live) {
            if (t->kind != DYNAMIC) continue;
            const btTransform& a = t->object[0]->getWorldTransform();
            const btTransform& b = t->object[1]->getWorldTransform();
            ASSERT_TRUE(a == b) << when << ": body " << t->id << " at y " << a.getOrigin().y() << " against "
                                << b.getOrigin().y();
        }
    }
};

TEST_F(StepWorldOrder, AddsRemovesAndWakesBetweenStepsKeepBulletsOrderAndResults) {
    for (int i = 0; i < 6; ++i) Add(STATIC, btVector3(6.0f * i, -0.5f, 0));
    for (int i = 0; i < 8; ++i) Add(KINEMATIC, btVector3(3.0f * i, 0.6f, 1.0f));
    std::mt19937 rng(11);
    const auto draw = [&rng](int n) { return static_cast<float>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 400; ++round) {
        const int roll = static_cast<int>(rng() % 10);
        if (roll < 3) {
            // A ball dropped onto the floor near the others, so that they touch and pile up.
            const float x = draw(30), y = 1.0f + draw(3), z = 0.2f * draw(5);
            Add(DYNAMIC, btVector3(x, y, z));
        } else if (roll < 5 && !live.empty()) {
            RemoveAt(rng() % live.size());
        } else if (roll < 6) {
            const Kind kind = rng() % 2 ? STATIC : KINEMATIC;
            Add(kind, btVector3(draw(30), 0.6f, -1.0f));
        } else if (roll < 7) {
            for (auto& t : live)
                if (t->kind == KINEMATIC && rng() % 4 == 0) Nudge(*t);
        }
        ExpectSameOrder("after a change");
        for (int s = 0; s < 3; ++s) Step();
        ExpectSameOrder("after steps");
        ExpectSamePlaces(("after steps, round " + std::to_string(round) + " roll " + std::to_string(roll)).c_str());
    }
}

// Figures of balls linked by cone-twist joints, standing kinematic (their joints out of the
// solver) or falling dynamic, some made dynamic later, some removed: the bodies must end up
// exactly where they do with every joint in the solver, as Bullet keeps them. Bullet's sort of
// the constraints by island is not stable, so where the unsolved ones sit decides the order in
// which the solver meets the others.
class StepWorldJoints : public ::testing::Test {
protected:
    struct Figure {
        std::vector<std::unique_ptr<btRigidBody>> bodies[2];
        std::vector<std::unique_ptr<btConeTwistConstraint>> joints[2];
        bool dynamic = false;
    };
    Rig<StepWorld> every;  // every joint solved
    Rig<StepWorld> engine;
    btBoxShape ground{btVector3(40, 0.5f, 40)};
    btCollisionObject floor[2];
    btSphereShape ball{0.2f};
    std::vector<std::unique_ptr<Figure>> figures;

    void SetUp() override {
        for (int side = 0; side < 2; ++side) {
            floor[side].setCollisionShape(&ground);
            floor[side].setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
            floor[side].setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            World(side).addCollisionObject(&floor[side], btBroadphaseProxy::StaticFilter,
                                           btBroadphaseProxy::DefaultFilter);
        }
    }
    void TearDown() override {
        while (!figures.empty()) Remove(0);
        for (int side = 0; side < 2; ++side) World(side).removeCollisionObject(&floor[side]);
    }
    StepWorld& World(int side) { return side == 0 ? every.world : engine.world; }

    static void MakeDynamic(btRigidBody& rb, bool dynamic) {
        btVector3 inertia(0, 0, 0);
        if (dynamic) rb.getCollisionShape()->calculateLocalInertia(1.0f, inertia);
        rb.setMassProps(dynamic ? 1.0f : 0.0f, inertia);
        const int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
        rb.setCollisionFlags(dynamic ? flags & ~btCollisionObject::CF_KINEMATIC_OBJECT
                                     : flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.updateInertiaTensor();
    }

    // Five balls stacked up at x, each linked to the one below; the joints are added in a
    // shuffled order so that their places in the list interleave across figures.
    void Add(float x, bool dynamic, std::mt19937& rng) {
        auto f = std::make_unique<Figure>();
        f->dynamic = dynamic;
        std::vector<int> order{1, 2, 3, 4};
        std::shuffle(order.begin(), order.end(), rng);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 5; ++i) {
                auto rb = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &ball, btVector3(0, 0, 0)));
                const btTransform pose(btQuaternion(btVector3(0, 0, 1), 0.3f * i),
                                       btVector3(x + 0.1f * i, 1 + 0.4f * i, 0));
                rb->setWorldTransform(pose);
                rb->setInterpolationWorldTransform(pose);
                MakeDynamic(*rb, dynamic);
                rb->setActivationState(DISABLE_DEACTIVATION);
                World(side).addRigidBody(rb.get());
                f->bodies[side].push_back(std::move(rb));
            }
            for (int i : order) {
                btRigidBody& a = *f->bodies[side][i];
                btRigidBody& b = *f->bodies[side][i - 1];
                const btTransform at(btQuaternion::getIdentity(), btVector3(0, -0.2f, 0));
                const btTransform bt = b.getWorldTransform().inverse() * a.getWorldTransform() * at;
                auto c = std::make_unique<btConeTwistConstraint>(a, b, at, bt);
                c->setLimit(0.5f, 0.5f, 0.3f);
                World(side).AddJoint(*c, true, side == 0 || dynamic);
                f->joints[side].push_back(std::move(c));
            }
        }
        figures.push_back(std::move(f));
    }

    void Fall(Figure& f) {
        f.dynamic = true;
        for (int side = 0; side < 2; ++side) {
            for (auto& rb : f.bodies[side]) {
                World(side).removeRigidBody(rb.get());
                MakeDynamic(*rb, true);
                World(side).addRigidBody(rb.get());
            }
            if (side == 1)
                for (auto& c : f.joints[1]) engine.world.SetSolved(*c, true);
        }
    }

    void Remove(size_t index) {
        Figure& f = *figures[index];
        for (int side = 0; side < 2; ++side) {
            for (auto& c : f.joints[side]) World(side).RemoveJoint(*c);
            for (auto& rb : f.bodies[side]) World(side).removeRigidBody(rb.get());
        }
        figures.erase(figures.begin() + static_cast<long>(index));
    }

    void Step() {
        for (int side = 0; side < 2; ++side) {
            World(side).Filter();
            World(side).stepSimulation(1.0f / 60.0f, 0);
            World(side).NoteSleepers();
        }
    }
};

TEST_F(StepWorldJoints, JointsOutOfTheSolverLeaveTheOthersTheirOrderAndResults) {
    std::mt19937 rng(5);
    for (int i = 0; i < 8; ++i) Add(3.0f * i, i % 3 == 0, rng);
    for (int round = 0; round < 60; ++round) {
        const int roll = static_cast<int>(rng() % 6);
        if (roll == 0) {
            for (auto& f : figures)
                if (!f->dynamic) {
                    Fall(*f);
                    break;
                }
        } else if (roll == 1 && figures.size() > 3) {
            Remove(rng() % figures.size());
        } else if (roll == 2) {
            Add(3.0f * static_cast<float>(rng() % 10), rng() % 2 == 0, rng);
        }
        int solved = 0;
        for (auto& f : figures) solved += f->dynamic ? 4 : 0;
        ASSERT_EQ(engine.world.getNumConstraints(), solved) << "round " << round;
        for (int s = 0; s < 5; ++s) Step();
        for (size_t k = 0; k < figures.size(); ++k)
            for (size_t i = 0; i < 5; ++i) {
                const btTransform& a = figures[k]->bodies[0][i]->getWorldTransform();
                const btTransform& b = figures[k]->bodies[1][i]->getWorldTransform();
                ASSERT_TRUE(a == b) << "round " << round << ", figure " << k << ", ball " << i << ": y "
                                    << a.getOrigin().y() << " against " << b.getOrigin().y();
            }
    }
}

// The resting-trigger shortcut reads which of the tree broad phase's sets holds an object: the
// fixed set once nothing has set its bounds for two steps, the dynamic set again when they are set.
TEST(BroadphaseSets, AnObjectIsFixedTwoStepsAfterItsBoundsLastChanged) {
    Rig<StepWorld> rig;
    btSphereShape shape(0.5f);
    btCollisionObject still;
    still.setCollisionShape(&shape);
    still.setWorldTransform(btTransform::getIdentity());
    // As the engine's own static objects: asleep, so Bullet does not set its bounds every step.
    still.forceActivationState(ISLAND_SLEEPING);
    rig.world.addCollisionObject(&still, btBroadphaseProxy::StaticFilter, btBroadphaseProxy::DefaultFilter);
    struct Count : btDbvt::ICollide {
        int leaves = 0;
        void Process(const btDbvtNode*) override { ++leaves; }
    };
    const auto recentHere = [&] {
        Count c;
        CollideRecent(rig.broadphase, *static_cast<btDbvtProxy*>(still.getBroadphaseHandle()), c);
        return c.leaves;
    };
    struct Case {
        bool moveFirst;
        int steps;
        bool fixed;
    } cases[] = {{false, 0, false}, {false, 1, false}, {false, 1, true}, {false, 3, true},
                 {true, 0, false},  {true, 1, false},  {false, 1, true}};
    for (const Case& c : cases) {
        if (c.moveFirst) {
            still.getWorldTransform().getOrigin() += btVector3(0.1f, 0, 0);
            rig.world.updateSingleAabb(&still);
        }
        for (int i = 0; i < c.steps; ++i) rig.world.stepSimulation(1.0f / 50, 0);
        SCOPED_TRACE(std::to_string(c.moveFirst) + " then " + std::to_string(c.steps) + " step(s)");
        EXPECT_EQ(FixedProxy(&still) != nullptr, c.fixed);
        EXPECT_EQ(recentHere(), c.fixed ? 0 : 1);
    }
    rig.world.removeCollisionObject(&still);
}

}  // namespace
