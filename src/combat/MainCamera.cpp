#include "combat/MainCamera.h"

#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

void MainCamera::Fields(platform::FieldSink& f) { f("target", &MainCamera::target); }

void MainCamera::SetTarget(platform::Transform* t) { target = platform::Ref<platform::Transform>(t); }
