/*
 * Builds the services' part of a scene from JSON, applies two command-line settings to the tree,
 * then runs one frame and checks what the components took up. The order matters: types are
 * registered before the JSON names them, and settings go in before the first frame, when the
 * analytics log gets its collector address.
 */
#include <gtest/gtest.h>

#include "ServicesWorld.h"
#include "platform/app/SceneOverride.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdk/AnalyticsLog.h"
#include "services/LocalNotificationManager.h"
#include "services/PushNotificationMessages.h"

using testing_support::TestWorld;

namespace {

// The services' entries as the start scene holds them, with a setting given on the command line.
TEST(StartScene, TheServicesEntriesBindTheirReferencesAndTakeCommandLineSettings) {
    TestWorld w;
    RegisterAllComponents();
    RegisterServicesComponents();
    platform::SceneObject* root = w.FromJson(R"({
      "name": "Start",
      "children": [
        {"name": "Services", "components": [{"type": "CallbackManager"}]},
        {"name": "SDKController", "components": [
          {"type": "SDKController", "adsManager": "SDKController", "collectorUrl": ""},
          {"type": "AdsManager", "houseFill": 1, "houseLoadLatencySeconds": 0.5}
        ]},
        {"name": "LocalNotificationManager", "components": [
          {"type": "LocalNotificationManager", "messages": "Prefabs/Notifications/PushNotificationMessages"}
        ]}
      ]
    })");
    ASSERT_NE(root, nullptr);
    std::string error;
    auto fill = platform::ParseSceneOverride("AdsManager.houseFill=0.25", error);
    // Only the first equals sign and the dot before it can matter here, since the value is an
    // address with dots, colons and slashes of its own and must arrive whole.
    auto url = platform::ParseSceneOverride("SDKController.collectorUrl=http://127.0.0.1:9/collect", error);
    ASSERT_TRUE(fill && url) << error;
    // The tree holds one component of each named type, so each setting is expected to apply once.
    EXPECT_EQ(platform::ApplySceneOverride(*root, *fill), 1);
    EXPECT_EQ(platform::ApplySceneOverride(*root, *url), 1);

    auto* sdk = root->GetComponentInChildren<SDKController>();
    auto* ads = root->GetComponentInChildren<AdsManager>();
    auto* reminders = root->GetComponentInChildren<LocalNotificationManager>();
    ASSERT_TRUE(sdk && ads && reminders);
    // The entry names a scene object, and binding must find the component of the right type on it,
    // here on the controller's own object.
    EXPECT_EQ(sdk->adsManager.Get(), ads);
    EXPECT_FLOAT_EQ(ads->houseFill, 0.25f);
    ASSERT_NE(reminders->messages, nullptr);
    w.Frames(1);
    EXPECT_EQ(sdk->Analytics()->Collector(), "http://127.0.0.1:9/collect");
    // The text is drawn from the loaded messages during the first frame, so it can be checked only
    // after that.
    EXPECT_FALSE(reminders->title.empty());
    EXPECT_FALSE(reminders->body.empty());
}

}  // namespace
