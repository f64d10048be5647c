/*
 * A pure marker: it has no fields to register.
 */
#include "combat/AimTarget.h"

#include "platform/scene/FieldCodec.h"

void AimTarget::Fields(platform::FieldSink&) {}
