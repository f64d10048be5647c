#pragma once
// How a collider's surface behaves in contact. When two surfaces touch, Bullet combines their
// values by product (friction clamped to 10, bounciness to 1): a surface of friction 0 makes
// the pair slide freely, two surfaces of bounciness 1 give an elastic bounce.

namespace platform {

class FieldSink;

struct PhysicsMaterial {
    float friction = 0.5f;    // Coulomb friction coefficient, ≥ 0 (negative or NaN reads as 0)
    float bounciness = 0.0f;  // restitution, 0 (no bounce) .. 1 (elastic); clamped to that range
    bool operator==(const PhysicsMaterial&) const = default;
    static void Fields(FieldSink& f);
};

}  // namespace platform
