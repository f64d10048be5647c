#pragma once
// A headless world with the hub and the services as the start scene holds them: the SDK
// controller with its advertising controller (house ads loading at once) and the reminder
// manager, and a stand-in for the house ad screens that records what it was asked to show.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/RegisterComponents.h"
#include "core/CallbackManager.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/sdk/HouseAds.h"
#include "platform/sdk/WallClock.h"
#include "services/AdsManager.h"
#include "services/RegisterServices.h"
#include "services/SDKController.h"
#include "support/TestWorld.h"

namespace testing_support {

class ServicesWorld : public TestWorld {
public:
    // `configure` runs on the advertising controller before its first frame.
    template <class Configure>
    explicit ServicesWorld(Configure configure) {
        RegisterAllComponents();
        RegisterServicesComponents();
        platform::WallClock::SetDefault(clock);
        platform::SceneObject* services = GetScene().CreateObject("Services");
        hub = services->AddComponent<CallbackManager>();
        platform::SceneObject* sdkObject = GetScene().CreateObject("SDKController");
        sdk = sdkObject->AddComponent<SDKController>();
        ads = sdkObject->AddComponent<AdsManager>();
        sdk->adsManager = platform::Ref<AdsManager>(ads);
        // The cross-promotion fetch goes to a closed loopback port, never off the machine.
        sdk->urlAds = "http://127.0.0.1:9/crosspromotion/serve_ads_video.php";
        ads->houseLoadLatencySeconds = 0;
        configure(*ads);
        hub->OnHouseAdShow.Subscribe(this, [this](platform::HouseAdKind k) { shown.push_back(k); });
        hub->OnHouseAdHide.Subscribe(this, [this](platform::HouseAdKind k) { hidden.push_back(k); });
        Frames(1);
        // Loads that take real time are left running.
        if (ads->houseLoadLatencySeconds == 0) Settle();
    }
    ServicesWorld() : ServicesWorld([](AdsManager&) {}) {}
    ~ServicesWorld() {
        hub->OnHouseAdShow.Unsubscribe(this);
        hub->OnHouseAdHide.Unsubscribe(this);
        platform::WallClock::SetDefault(nullptr);
    }

    // Until the SDK thread has delivered every callback queued so far.
    void Settle() {
        if (ads->HouseAds()) ads->HouseAds()->WaitIdle();
    }

    // The analytics log's events of one service, in order.
    std::vector<nlohmann::json> Logged(const std::string& service) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(DataDir() / "analytics.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            nlohmann::json j = nlohmann::json::parse(line);
            if (j["service"] == service) out.push_back(j);
        }
        return out;
    }

    std::shared_ptr<platform::ManualWallClock> clock = std::make_shared<platform::ManualWallClock>(1.8e9);
    CallbackManager* hub = nullptr;
    SDKController* sdk = nullptr;
    AdsManager* ads = nullptr;
    std::vector<platform::HouseAdKind> shown, hidden;
};

}  // namespace testing_support
