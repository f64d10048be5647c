#pragma once
// The engine's one random source: a seeded generator, so a run can be replayed exactly from
// its seed. Everything in the game that draws at random draws from the current engine's.
#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed) {
        seed_ = seed;
        engine_.seed(seed);
    }
    uint64_t SeedValue() const { return seed_; }

    // A whole number in [low, high], both included; low when high < low.
    int Range(int low, int high) {
        if (high <= low) return low;
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    // A number in [low, high).
    float Range(float low, float high) {
        if (!(high > low)) return low;
        return std::uniform_real_distribution<float>(low, high)(engine_);
    }

private:
    uint64_t seed_ = 1;
    std::mt19937_64 engine_;
};

}  // namespace platform
