/*
 * Places the car template under a stage root and checks its hidden start, the ride and the
 * dismount. A CAR command makes the character leap to the seat, which becomes its parent, and the
 * car then drives to its end point, where the character jumps off and runs again. Two tests skip
 * the ride by seating the character by hand and calling StopCar, once for a run in progress and
 * once for a lost one. The run's isPlaying flag decides between the two outcomes, so each test
 * sets it, directly or through a hit, before the car stops.
 */
#include <gtest/gtest.h>

#include "ZoneWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/scene/Transform.h"
#include "scripting/Commanders.h"
#include "scripting/VehicleCar.h"

using namespace platform;
using testing_support::ZoneWorld;

namespace {

// The car template inside a stage root, as a stage places it.
VehicleCar* PlaceCar(ZoneWorld& w, Vec3 at) {
    SceneObject* root = w.FromJson(R"({"name": "Stage", "components": [{"type": "Commanders"}],
        "children": [{"template": "Prefabs/Vehicles/Car"}]})");
    EXPECT_TRUE(root);
    // The root is moved after the car was created under it, so the seat, landing and end markers
    // below it shift along. Tests should read their positions only after this call.
    root->GetTransform().SetPosition(at);
    return root ? root->GetComponentInChildren<VehicleCar>() : nullptr;
}

TEST(VehicleCar, MeshesShowOneSecondAfterTheFirstFrameThoughTheStageRootHidThem) {
    ZoneWorld w;
    VehicleCar* car = PlaceCar(w, Vec3(0));
    ASSERT_TRUE(car);
    // Every mesh of the car is listed, and the stage root hides them all first.
    ASSERT_EQ(car->r.size(), car->GetSceneObject().GetComponentsInChildren<Renderer>().size());
    ASSERT_FALSE(car->r.empty());
    ASSERT_EQ(car->wheel.size(), 4u);
    w.Frames(1);
    for (auto& m : car->r) EXPECT_FALSE(m->Enabled());
    // The two waits bracket the one-second delay: still hidden after 0.9 s, shown after 1.1 s.
    w.GameSeconds(0.9);
    for (auto& m : car->r) EXPECT_FALSE(m->Enabled());
    w.GameSeconds(0.2);
    for (auto& m : car->r) EXPECT_TRUE(m->Enabled());
}

// A shot that hits the character during the ride loses the run; the car's arrival must not
// start it again behind the lose screen.
TEST(VehicleCar, ALostRunStaysLostWhenTheCarArrives) {
    ZoneWorld w;
    VehicleCar* car = PlaceCar(w, Vec3(0));
    ASSERT_TRUE(car);
    w.Frames(1);
    Transform& root = w.hero->rb->GetTransform();
    root.SetParent(car->playerHolder.Get(), false);
    // The run has to be started first, so that the hit ends a run in progress and isPlaying turns
    // false because of it.
    w.ui->StartGame();
    w.hero->SetSTATE(CHARACTER_STATE::IDLE);  // riding
    w.game->PlayerHit(w.hero, nullptr);
    ASSERT_EQ(w.ui->currState, UISTATE::LOSE);
    ASSERT_FALSE(w.run->isPlaying);

    car->StopCar();
    // Twice as long as a dismount takes, about one second in the next test, so a jump or a restart
    // begun by mistake would have shown itself.
    w.GameSeconds(2);
    EXPECT_FALSE(w.run->isPlaying);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::IDLE);
    EXPECT_FALSE(w.hero->animator->GetBool("IsBackflip"));
    EXPECT_EQ(root.Parent(), car->playerHolder.Get()) << "no dismount jump";
    EXPECT_EQ(w.ui->currState, UISTATE::LOSE);
}

TEST(VehicleCar, StopCarKeepsTheCharacterOnTheSeatUntilTheJumpLands) {
    ZoneWorld w;
    VehicleCar* car = PlaceCar(w, Vec3(0));
    ASSERT_TRUE(car);
    w.Frames(1);
    Transform& root = w.hero->rb->GetTransform();
    root.SetParent(car->playerHolder.Get(), false);
    w.run->isPlaying = true;
    // Emptied so that finding entries after StopCar can only mean they were filled in again.
    w.hero->characterParams.clear();
    const Vec3 lands = car->playerLands->GetTransform().Position();

    car->StopCar();
    EXPECT_TRUE(w.run->isPlaying);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::ANIMATION);
    EXPECT_TRUE(w.hero->animator->GetBool("IsBackflip"));
    EXPECT_FALSE(w.hero->characterParams.empty()) << "StartGame of the character ran";
    // The landing is pinned between 0.9 s and 1.05 s. Until then the seat must stay the parent,
    // and only the landing detaches the character and sets it running.
    w.GameSeconds(0.9);
    EXPECT_EQ(root.Parent(), car->playerHolder.Get()) << "still on the seat in flight";
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::ANIMATION);
    w.GameSeconds(0.15);
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::RUNNING);
    EXPECT_FALSE(w.hero->animator->GetBool("IsBackflip"));
    EXPECT_TRUE(w.hero->animator->IsInState("RUN"));
    EXPECT_LT(std::abs(root.Position().x - lands.x), 1.0f);  // it may have run on a little since
}

TEST(VehicleCar, TheCarCommandLeapsInRidesToTheEndAndDismounts) {
    ZoneWorld w;
    VehicleCar* car = PlaceCar(w, Vec3(3, 0, 0));
    ASSERT_TRUE(car);
    w.Frames(1);
    Command c;
    c.anim = ANIM_COMMAND::CAR;
    // The leap aims at the seat itself, with a height of 2 and a flight of 0.5 s. The car is given
    // twice, as an object and as its script, because the command holds a reference to each.
    c.destination = Ref<SceneObject>(&car->playerHolder->GetSceneObject());
    c.fValue = 2;
    c.fTime = 0.5f;
    c.strValue = "IsCar";
    c.vehicleCar = Ref<SceneObject>(&car->GetSceneObject());
    c.carScript = Ref<VehicleCar>(car);
    Commander* zone = w.Zone({c}, 1.0f);
    const Vec3 end = car->endDestination->GetTransform().Position();
    Transform& root = w.hero->rb->GetTransform();
    w.run->isPlaying = true;

    w.Enter(zone);
    EXPECT_TRUE(w.hero->animator->GetBool("IsCar"));
    // Just past the 0.5 s flight: the character is seated and counts as IDLE while it rides, with
    // the leap's flag already cleared and the wheels turning.
    w.GameSeconds(0.6);
    EXPECT_EQ(root.Parent(), car->playerHolder.Get());
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::IDLE);
    EXPECT_TRUE(w.hero->animator->IsInState("CAR_SHOOT"));
    EXPECT_FALSE(w.hero->animator->GetBool("IsCar"));
    EXPECT_TRUE(car->anim->IsInState("Wheel"));
    w.GameSeconds(7.5);
    const float mid = car->GetTransform().Position().x;
    EXPECT_GT(mid, 3.0f);
    EXPECT_LT(mid, end.x);
    // The car's position cancels out on both sides, so this compares the character's x with the
    // seat's.
    EXPECT_NEAR(root.Position().x - mid, car->playerHolder->Position().x - mid, 1e-3f) << "riding on the seat";
    // About 15.6 s after the entry. The car must have arrived, yet so recently that the jump of
    // about one second is still in the air; a change to the ride's length or speed would upset
    // this timing.
    w.GameSeconds(7.5);
    EXPECT_NEAR(car->GetTransform().Position().x, end.x, 1e-3f);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::ANIMATION) << "the dismount jump is under way";
    w.GameSeconds(1.1);
    EXPECT_EQ(root.Parent(), nullptr);
    EXPECT_EQ(w.hero->STATE(), CHARACTER_STATE::RUNNING);
}

}  // namespace
