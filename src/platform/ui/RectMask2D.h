#pragma once
// Clips everything drawn in its subtree to its own rectangle (screen-space bounds) and
// keeps pointer rays outside it from hitting that subtree. The usual viewport of a scroll view.
#include "platform/scene/Component.h"

namespace platform {

class RectMask2D : public Component {
public:
    void Awake() override;
};

}  // namespace platform
