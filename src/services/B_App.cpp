/*
 * Maps a promoted app's JSON keys to its members; the strings must match the server's keys.
 */
#include "services/B_App.h"

#include "platform/scene/FieldCodec.h"

void B_App::Fields(platform::FieldSink& f) {
    f("Platform", &B_App::Platform);
    f("Package", &B_App::Package);
    f("Title", &B_App::Title);
    f("Description", &B_App::Description);
    f("URL", &B_App::URL);
    f("VideoURL", &B_App::VideoURL);
}
