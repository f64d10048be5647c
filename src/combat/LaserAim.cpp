/*
 * Casts a ray from this object along the gun's aim and uses it to draw the laser, mark what a shot
 * would meet and answer questions about the aim. Sight builds the line and EndOf picks its visible
 * end; drawing, AimPoint and the two target queries all go through Sight, so they share one
 * geometry. SetAim only sets a flag, which Update and the target queries read. Start has to run
 * before the first Update, because it records the idle look that ShowTarget goes back to.
 */
#include "combat/LaserAim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/Enemy.h"
#include "combat/Explosion.h"
#include "combat/Player.h"
#include "combat/RunState.h"
#include "core/CallbackManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

void LaserAim::Fields(FieldSink& f) {
    f("line", &LaserAim::line);
    f("isRendering", &LaserAim::isRendering);
    f("laserDistance", &LaserAim::laserDistance);
    f("bounceLayer", &LaserAim::bounceLayer);
    f("stopLayer", &LaserAim::stopLayer);
    f("maxBounce", &LaserAim::maxBounce);
    f("bounceUsed", &LaserAim::bounceUsed);
    f("hitpoint", &LaserAim::hitpoint);
    f("lookAtDirection", &LaserAim::lookAtDirection);
    f("layer", &LaserAim::layer);
    f("onTargetColor", &LaserAim::onTargetColor);
    f("onTargetWidth", &LaserAim::onTargetWidth);
    f("onTargetHaloWidth", &LaserAim::onTargetHaloWidth);
    f("mark", &LaserAim::mark);
    f("markRadius", &LaserAim::markRadius);
}

void LaserAim::Start() {
    line = Ref<LineRenderer>(GetComponent<LineRenderer>());
    // The idle look is read here, before ShowTarget writes to the same renderer; read later, it
    // could pick up the on-target look instead.
    if (LineRenderer* l = line.Get()) {
        idleColor_ = l->color;
        idleWidth_ = l->width;
        idleHaloWidth_ = l->haloWidth;
    }
    if (!mark)
        if (Transform* t = GetTransform().Find("LaserMark"))
            mark = Ref<LineRenderer>(t->GetSceneObject().GetComponent<LineRenderer>());
    if (LineRenderer* m = mark.Get()) m->SetEnabled(false);
}

void LaserAim::SetAim(bool isActive) { isRendering = isActive; }

// The Player above this object in the hierarchy comes first, then the one the run plays with. With
// neither the result is null and Sight fails.
Player* LaserAim::Owner() const {
    if (Player* p = GetSceneObject().GetComponentInParent<Player>()) return p;
    RunState* run = RunState::Instance();
    return run ? run->player.Get() : nullptr;
}

void LaserAim::Update() {
    LineRenderer* l = line.Get();
    if (!l) return;
    if (!isRendering) {
        l->SetEnabled(false);
        // Hiding the line is not enough: this also clears onTarget_ and the ring, which would
        // otherwise stay as the last drawn frame left them.
        ShowTarget(false, Vec3(0.0f), 0);
        return;
    }
    DrawLaser();
}

// The line changes its look even when there is no mark to draw. centre and radius are read only
// when shown is true.
void LaserAim::ShowTarget(bool shown, const Vec3& centre, float radius) {
    onTarget_ = shown;
    if (LineRenderer* l = line.Get()) {
        l->color = shown ? onTargetColor : idleColor_;
        l->width = shown ? onTargetWidth : idleWidth_;
        l->haloWidth = shown ? onTargetHaloWidth : idleHaloWidth_;
    }
    LineRenderer* m = mark.Get();
    if (!m) return;
    m->SetEnabled(shown);
    if (!shown) return;
    // A ring square to the camera's view, so that it reads as a circle from any follow angle.
    Vec3 right(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    if (Camera* cam = Camera::Main()) {
        right = cam->GetTransform().Right();
        up = cam->GetTransform().Up();
    }
    constexpr int SIDES = 16;
    m->useWorldSpace = true;
    // One point more than there are sides: the last, at a full turn, falls on the first and closes
    // the ring. Point 4 of 16 is a quarter turn, straight up from the centre by radius.
    m->SetPositionCount(SIDES + 1);
    for (int i = 0; i <= SIDES; ++i) {
        const float a = glm::two_pi<float>() * static_cast<float>(i) / SIDES;
        m->SetPosition(i, centre + (right * std::cos(a) + up * std::sin(a)) * radius);
    }
}

namespace {
// The sight passes through the character's own body and projectiles in flight.
constexpr uint32_t SIGHT_MASK =
    Layers::DEFAULT_RAYCAST & ~(1u << Layers::PLAYER) & ~(1u << Layers::RAGDOLL) & ~(1u << Layers::BULLET);
}  // namespace

bool LaserAim::Sight(SightLine& line) const {
    Player* p = Owner();
    SceneObject* target = p ? p->aimTarget.Get() : nullptr;
    if (!target) return false;
    // Along the gun's aim (its muzzle towards the aim target in front of it), from the sight's
    // own point on the hand; the drawn line, the bot's and the tutorial's test and the shots
    // all use this one line, cast once.
    const Transform& tt = target->GetTransform();
    line.origin = GetTransform().Position();
    // EquipWeapon hangs the aim target under the muzzle, so its parent gives the gun's own
    // direction. The ray starts at this object instead, so it runs parallel to the gun's aim.
    const Vec3 from = tt.Parent() ? tt.Parent()->Position() : line.origin;
    Vec3 dir = tt.Position() - from;
    // Two points in the same place give no direction, and normalising a zero vector would give
    // NaN. The sight's own position is tried as the second choice before giving up.
    if (glm::length(dir) < 1e-6f) dir = tt.Position() - line.origin;
    if (glm::length(dir) < 1e-6f) return false;
    line.along = glm::normalize(dir);
    // met also requires a collider, so callers may use hit.collider without a check once met is
    // true.
    line.met = Physics::Raycast(line.origin, line.along, line.hit, LASER_RANGE, SIGHT_MASK) && line.hit.collider;
    return true;
}

Vec3 LaserAim::EndOf(const SightLine& line) {
    if (line.met && line.hit.collider->GetSceneObject().Layer() == Layers::ENVIRONMENT) return line.hit.point;
    return line.origin + line.along * OPEN_SIGHT_LENGTH;
}

Vec3 LaserAim::AimPoint() const {
    SightLine line;
    // Without a usable sight the answer is a point straight ahead of this object, so callers get a
    // point in either case.
    if (!Sight(line)) return GetTransform().Position() + GetTransform().Forward() * OPEN_SIGHT_LENGTH;
    return EndOf(line);
}

// Relies on Update having checked that line is set.
void LaserAim::DrawLaser() {
    LineRenderer* l = line.Get();
    l->SetEnabled(true);
    l->SetPositionCount(2);
    Transform& self = GetTransform();
    l->SetPosition(0, self.LocalPosition());
    SightLine sight;
    if (!Sight(sight)) {
        // No weapon placed yet: nothing to aim through, so only the muzzle point shows.
        l->SetPosition(1, self.LocalPosition());
        return;
    }
    l->SetPosition(1, self.InverseTransformPoint(EndOf(sight)));
    // Goes by the layer of the collider, so it is raised on each drawn frame that the ray meets
    // the enemy layer, whether or not that enemy is alive.
    if (sight.met && sight.hit.collider->GetSceneObject().Layer() == Layers::ENEMY)
        if (CallbackManager* hub = CallbackManager::Instance()) hub->OnLaserOnEnemy.Raise();
    // The cue: a living enemy first, else a live explosive in the line.
    Enemy* enemy = sight.met ? sight.hit.collider->GetSceneObject().GetComponentInParent<Enemy>() : nullptr;
    if (enemy && !enemy->IsDead()) {
        ShowTarget(true, enemy->GetTransform().Position() + Vec3(0.0f, 0.9f, 0.0f), markRadius);
        return;
    }
    if (Explosion* x = ExplosiveInSight(); x && !x->Blown()) {
        // No null check is needed: ExplosiveInSight returns only explosives that have an enabled
        // collider.
        const Collider* c = x->GetComponent<Collider>();
        const Bounds box = c->GetBounds();
        // Extents of (1, 2, 2) have length 3 and give a ring of radius 3; a very small box still
        // gets 0.5.
        ShowTarget(true, box.center, std::max(0.5f, glm::length(box.extents)));
        return;
    }
    ShowTarget(false, Vec3(0.0f), 0);
}

bool LaserAim::OnLivingEnemy() const {
    if (!isRendering) return false;
    SightLine sight;
    if (!Sight(sight) || !sight.met) return false;
    // A fallen enemy still lies in the way; shooting it again only wastes the magazine.
    Enemy* enemy = sight.hit.collider->GetSceneObject().GetComponentInParent<Enemy>();
    return enemy && !enemy->IsDead();
}

namespace {
// Distance along the unit ray to where it enters the box, or a negative value when it misses.
float RayEntersBox(const Vec3& origin, const Vec3& along, const Bounds& box) {
    // Narrows the stretch of ray inside the box one axis at a time. Starting at 0 makes an origin
    // inside the box return 0 and a box behind the ray miss. Looking along +x from x = 0, a box
    // from 2 to 4 gives 2; looking along -x it gives -4 to -2, and tFar falls below 0.
    float tNear = 0, tFar = std::numeric_limits<float>::infinity();
    const Vec3 lo = box.Min(), hi = box.Max();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them, and dividing would give
        // infinity or NaN. It can only hit if it already starts between them.
        if (std::abs(along[axis]) < 1e-8f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return -1;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / along[axis];
        float t1 = (hi[axis] - origin[axis]) / along[axis];
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return -1;
    }
    return tNear;
}
}  // namespace

Explosion* LaserAim::ExplosiveInSight() const {
    if (!isRendering) return nullptr;
    SightLine sight;
    if (!Sight(sight)) return nullptr;
    const float solid = sight.met ? sight.hit.distance : LASER_RANGE;
    Scene* scene = GetSceneObject().GetScene();
    if (!scene) return nullptr;
    Explosion* nearest = nullptr;
    // Starting from the solid hit's distance rules out what lies behind it: with a wall at 10 m, a
    // box entered at 12 m is rejected and one at 8 m becomes the new limit.
    float nearestAt = solid;
    for (Explosion* x : Explosion::All()) {
        const SceneObject& o = x->GetSceneObject();
        // All() covers every scene, so those in other scenes, destroyed or inactive are passed
        // over here.
        if (x->Destroyed() || o.GetScene() != scene || !o.ActiveInHierarchy()) continue;
        Collider* c = x->GetComponent<Collider>();
        if (!c || !c->Enabled()) continue;
        const float at = RayEntersBox(sight.origin, sight.along, c->GetBounds());
        if (at >= 0 && at <= nearestAt) {
            nearest = x;
            nearestAt = at;
        }
    }
    return nearest;
}
