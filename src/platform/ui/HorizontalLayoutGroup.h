#pragma once
// Lays the active children out in a row at their own sizes: padding, spacing between them
// and the alignment of the whole row inside the own rectangle. Children get top-left anchors.
#include "platform/scene/Component.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/UITypes.h"

namespace platform {

class FieldSink;

class HorizontalLayoutGroup : public Component, public LayoutGroup {
public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    void ApplyLayout() override;
    void Awake() override;

    static void Fields(FieldSink& f);
};

}  // namespace platform
