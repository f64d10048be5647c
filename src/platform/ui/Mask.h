#pragma once
// Clips its subtree to its own rectangle like RectMask2D (the shape of its image is not
// used), and can hide the graphic on its own object while still clipping and taking rays.
#include "platform/scene/Component.h"

namespace platform {

class FieldSink;

class Mask : public Component {
public:
    bool showMaskGraphic = true;

    void Awake() override;

    static void Fields(FieldSink& f);
};

}  // namespace platform
