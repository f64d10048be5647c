/*
 * Turns by rate times scaled frame time: 45 degrees per second over a 0.02 s frame gives 0.9
 * degrees.
 */
#include "app/Spinner.h"

#include "platform/loop/Time.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/Transform.h"

void Spinner::Fields(platform::FieldSink& f) { f("degreesPerSecond", &Spinner::degreesPerSecond); }

void Spinner::Update() { GetTransform().Rotate(degreesPerSecond * platform::Time::DeltaTime()); }
