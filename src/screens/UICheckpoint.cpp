/*
 * Exposes the mark's fill image by name for UIGameplay to switch on.
 */
#include "screens/UICheckpoint.h"

#include "platform/scene/FieldCodec.h"
#include "platform/ui/Image.h"

void UICheckpoint::Fields(platform::FieldSink& f) { f("checkpointFill", &UICheckpoint::checkpointFill); }
