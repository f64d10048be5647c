/*
 * Emits, moves and retires world-space particles. Play only arms the state; the particles are made
 * by Simulate, which first ages and moves those alive, then hands a pending burst and the steady
 * rate to Emit. Emit applies the cap and draws each particle's random values. Stop ends emission,
 * yet Simulate must still be called for the remaining particles to age and disappear.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {

void ParticleSystem::Fields(FieldSink& f) {
    f("duration", &ParticleSystem::duration);
    f("looping", &ParticleSystem::looping);
    f("playOnAwake", &ParticleSystem::playOnAwake);
    f("startLifetime", &ParticleSystem::startLifetime);
    f("startSpeed", &ParticleSystem::startSpeed);
    f("startSize", &ParticleSystem::startSize);
    f("endSize", &ParticleSystem::endSize);
    f("startColor", &ParticleSystem::startColor);
    f("endColor", &ParticleSystem::endColor);
    f("gravityModifier", &ParticleSystem::gravityModifier);
    f("emissionRate", &ParticleSystem::emissionRate);
    f("burstCount", &ParticleSystem::burstCount);
    f("spreadAngle", &ParticleSystem::spreadAngle);
    f("shapeRadius", &ParticleSystem::shapeRadius);
    f("maxParticles", &ParticleSystem::maxParticles);
    f("useUnscaledTime", &ParticleSystem::useUnscaledTime);
    f("randomSeed", &ParticleSystem::randomSeed);
    f("speedRandomness", &ParticleSystem::speedRandomness);
    f("sizeRandomness", &ParticleSystem::sizeRandomness);
    f("lifetimeRandomness", &ParticleSystem::lifetimeRandomness);
    f("drag", &ParticleSystem::drag);
}

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : GetSceneObject().GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // A system whose emission has ended but whose particles are still fading counts as
        // playing, so Play leaves it alone until they are gone; Restart does not wait.
        if (ps.playing_) return;
        ps.playing_ = ps.emitting_ = true;
        ps.burstPending_ = true;
        ps.time_ = 0;
        ps.emitDebt_ = 0;
    });
}

void ParticleSystem::Stop(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.playing_ = ps.emitting_ = ps.burstPending_ = false; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Restart(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        const bool wasPlaying = ps.playing_;
        ps.particles_.clear();
        // Play returns early while playing_ is set, so it must be cleared first. The outer walk
        // already reaches the children, hence Play(false).
        ps.playing_ = false;
        if (wasPlaying || ps.playOnAwake) ps.Play(false);
    });
}

void ParticleSystem::OnEnable() {
    if (playOnAwake && !playing_) Play(false);
}

void ParticleSystem::Emit(int count) {
    // Seeded once, at the first emission: a later change of randomSeed has no effect, and Restart
    // continues the sequence instead of repeating it.
    if (!seeded_) {
        rng_.seed(randomSeed ? randomSeed : 1);
        seeded_ = true;
    }
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    const Quat rotation = t.Rotation();
    // The cosine is the lower limit for cosTheta below: 0 degrees gives 1 (straight ahead), 60
    // gives 0.5, 180 gives -1 (the whole sphere).
    const float cosSpread = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * math::DEG2RAD);
    if (!capWarned_ && (maxParticles > MAX_PARTICLES || burstCount > MAX_PARTICLES)) {
        capWarned_ = true;
        Log::Warning("ParticleSystem on " + GetSceneObject().Path() + ": maxParticles " + std::to_string(maxParticles) +
                     ", burstCount " + std::to_string(burstCount) + " capped at " + std::to_string(MAX_PARTICLES));
    }
    // With maxParticles 1000 and 990 alive, a request for 25 makes 10; the rest are dropped, not
    // postponed. A negative limit leaves no room.
    const int room = std::max(0, std::min(maxParticles, MAX_PARTICLES) - ParticleCount());
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around +Z.
        const float cosTheta = 1 - unit(rng_) * (1 - cosSpread);
        // Rounding can push the difference slightly below zero, and the square root would then be
        // NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        const float phi = 2 * math::PI * unit(rng_);
        const Vec3 dir = rotation * Vec3(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Vec3 offset(0.0f);
        if (shapeRadius > 0) {
            const Vec3 r(unit(rng_) * 2 - 1, unit(rng_) * 2 - 1, unit(rng_) * 2 - 1);
            offset = r * shapeRadius;
        }
        // Draws only for the fields in use, so systems without variety keep their sequence.
        auto vary = [&](float randomness) {
            return randomness > 0 ? 1 - std::min(randomness, 1.0f) * unit(rng_) : 1.0f;
        };
        const float speed = startSpeed * vary(speedRandomness);
        const float life = std::max(startLifetime * vary(lifetimeRandomness), 1e-3f);
        // Size takes the last draw, after speed and lifetime; reordering the draws changes the
        // look of every seeded effect that varies them.
        particles_.push_back({origin + offset, dir * speed, 0.0f, life, vary(sizeRandomness)});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    const Vec3 gravity(0.0f, -9.81f * gravityModifier, 0.0f);
    const float keep = drag > 0 ? std::exp(-drag * dt) : 1.0f;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity is updated before position, so the new speed already counts in this step: from
        // rest with gravityModifier 1 and dt 0.1, velocity becomes -0.981 and the particle drops
        // 0.0981.
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
        particles_.end());

    if (!playing_) return;
    if (emitting_) {
        // Runs after the ageing loop, so new particles keep age 0 and their starting position
        // until the next call.
        if (burstPending_) {
            burstPending_ = false;
            Emit(burstCount);
        }
        time_ += dt;
        // The minimum keeps the fmod divisor above zero when duration is 0 or negative.
        const float cycle = std::max(duration, 1e-3f);
        // Steady emission stops at the end of a non-looping cycle.
        const float emitSpan = looping ? dt : std::max(0.0f, dt - std::max(0.0f, time_ - cycle));
        emitDebt_ += std::max(emissionRate, 0.0f) * emitSpan;
        // A huge rate must not overflow the count below; NaN fails the first test.
        if (!(emitDebt_ >= 0.0f)) emitDebt_ = 0;
        emitDebt_ = std::min(emitDebt_, static_cast<float>(MAX_PARTICLES));
        // The epsilon keeps float sums such as 30 x (1/30 s) from losing a whole particle.
        const int n = static_cast<int>(emitDebt_ + 1e-4f);
        // The fraction carries over: at 10 per second, steps of 0.25 give 2.5, so 2 are emitted
        // and 0.5 stays; the next step reaches 3.
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        if (time_ >= cycle) {
            if (looping) {
                // The overshoot is kept (5.02 becomes 0.02) so cycles do not drift. The new burst
                // fires on the next call, and a step spanning several cycles still yields one.
                time_ = std::fmod(time_, cycle);
                burstPending_ = true;
            } else {
                emitting_ = false;
            }
        }
    }
    // A finished one-shot stays playing until its last particle dies; a looping system keeps
    // emitting_ set and runs until stopped.
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace platform
