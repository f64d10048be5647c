#pragma once
// The global table of properties that animation curves may drive, keyed by (component type
// name, property name). Each entry reads and writes a fixed number of floats on a component.
// Built in: Transform "localPosition" (3), "localRotation" (3, Euler degrees), "localScale"
// (3) and SceneObject "active" (1; > 0.5 is active). Other modules add theirs at start-up;
// the table exists before any animator does.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class Component;
class SceneObject;

// How values of a property interpolate between keys and blend between states and layers.
enum class AnimatedValueKind {
    Linear,       // per component
    Step,         // holds the previous key; blends switch at the halfway point
    EulerAngles,  // keys interpolate per component (so 0 -> 360 spins); blends take the short way
};

struct AnimatedProperty {
    std::string componentType;
    std::string property;
    int valueCount = 0;  // 1..4
    AnimatedValueKind kind = AnimatedValueKind::Linear;
    std::function<void(Component&, const float* values)> set;
    std::function<void(Component&, float* out)> get;
};

class AnimatedProperties {
public:
    static constexpr int MAX_VALUES = 4;

    // componentTypeName is the name the type is registered under in ComponentRegistry;
    // "Transform" and "SceneObject" address the object's transform. Registering the same pair
    // again replaces the entry. A bad value count is logged and ignored.
    static void Register(const std::string& componentTypeName, const std::string& propertyName, int valueCount,
                         std::function<void(Component&, const float* values)> set,
                         std::function<void(Component&, float* out)> get,
                         AnimatedValueKind kind = AnimatedValueKind::Linear);

    // nullptr when nothing is registered under that pair. The pointer stays valid for the
    // life of the program.
    static const AnimatedProperty* Find(std::string_view componentTypeName, std::string_view propertyName);

    // The component of `object` that a curve naming componentTypeName drives, or nullptr.
    static Component* FindTarget(SceneObject& object, std::string_view componentTypeName);
};

}  // namespace platform
