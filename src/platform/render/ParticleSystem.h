#pragma once
// An emitter of coloured, camera-facing particles: a burst at the start of each cycle plus a
// steady rate, shot along the object's forward axis within a cone, pulled by scaled gravity,
// growing or shrinking and changing colour over their life. Particles live in world space and
// are simulated in scaled time once per frame after LateUpdate, while the object is active;
// the enabled flag only hides them (they keep simulating), like any renderer.
#include <cstdint>
#include <random>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

namespace platform {

class FieldSink;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;       // seconds
    float lifetime;  // seconds
    float size = 1;  // times the system's size over life
};

class ParticleSystem : public Renderer {
public:
    // Most particles one system holds, whatever maxParticles and burstCount say: content
    // values above it are capped (one warning per system), so a typo cannot allocate gigabytes.
    static constexpr int MAX_PARTICLES = 10000;

    float duration = 5;  // seconds per cycle
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;  // seconds
    float startSpeed = 5;     // units per second
    float startSize = 1;      // world units
    float endSize = 1;
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 1};
    float gravityModifier = 0;  // times 9.81 downwards
    float emissionRate = 10;    // particles per second while emitting
    int burstCount = 0;         // at the start of each cycle; at most MAX_PARTICLES
    float spreadAngle = 25;     // half-angle of the emission cone, degrees
    float shapeRadius = 0;      // particles start within this distance of the object
    int maxParticles = 1000;    // alive at once; at most MAX_PARTICLES
    bool useUnscaledTime = false;
    // Per-particle variety, each a fraction 0..1 drawn once at emission: speed, size and
    // lifetime are scaled by (1 - randomness x u), u uniform in [0, 1). 0 keeps them equal.
    float speedRandomness = 0;
    float sizeRandomness = 0;
    float lifetimeRandomness = 0;
    float drag = 0;  // per second: velocity shrinks by exp(-drag x dt), so bursts slow and hang
    uint32_t randomSeed = 1;

    static void Fields(FieldSink& f);

    // Starts emitting (from the start of a cycle) unless already playing; with children also
    // every particle system below this object.
    void Play(bool withChildren = true);
    // Stops emitting; particles already out live their lives.
    void Stop(bool withChildren = true);
    // Removes every particle.
    void Clear(bool withChildren = true);
    // Clears and plays from the start of a cycle: an effect moved into place after it was
    // created emits there, not where it first appeared.
    void Restart(bool withChildren = true);
    bool IsPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Seconds into the current cycle.
    float CycleTime() const { return time_; }

    // RenderSystem: one frame of simulation.
    void Simulate(float deltaSeconds);

    void OnEnable() override;

private:
    void Emit(int count);
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool burstPending_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    std::minstd_rand rng_;
    bool seeded_ = false;
    bool capWarned_ = false;
};

}  // namespace platform
