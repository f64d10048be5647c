#pragma once
// The fade screen: a full-screen veil drawn in front of every other screen, with the
// animation states "Enter" (to opaque) and "Exit" (to clear).
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {
class Animator;
class FieldSink;
}  // namespace platform

class UIFade : public platform::Component {
public:
    platform::Ref<platform::Animator> fade;  // none: the veil only shows and hides

    static void Fields(platform::FieldSink& f);
    void PlayFade(const std::string& s);
    void ActiveObj();
    void InactiveObj();
};
