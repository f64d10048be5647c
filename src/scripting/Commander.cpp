#include "scripting/Commander.h"

#include "platform/scene/FieldCodec.h"
#include "combat/MetaTarget.h"
#include "scripting/VehicleCar.h"

void Command::Fields(platform::FieldSink& f) {
    f("anim", &Command::anim);
    f("destination", &Command::destination);
    f("fValue", &Command::fValue);
    f("fTime", &Command::fTime);
    f("strValue", &Command::strValue);
    f("vehicleCar", &Command::vehicleCar);
    f("carScript", &Command::carScript);
    f("setObject", &Command::setObject);
}

void Commander::Fields(platform::FieldSink& f) {
    f("interpolateEnter", &Commander::interpolateEnter);
    f("interpolateExit", &Commander::interpolateExit);
    f("timeSlowDown", &Commander::timeSlowDown);
    f("commands", &Commander::commands);
    f("isFlip", &Commander::isFlip);
    f("isWantFlip", &Commander::isWantFlip);
    f("metaTarget", &Commander::metaTarget);
    f("executeOnExit", &Commander::executeOnExit);
}
