#pragma once
// The reminder texts: a data asset (Resources/Prefabs/Notifications/*.json) holding two
// parallel lists, titles `t` and bodies `b`; title i goes with body i.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/Resource.h"

namespace platform {
class FieldSink;
}

struct PushNotificationProperty {
    std::vector<std::string> t;  // titles
    std::vector<std::string> b;  // bodies

    static void Fields(platform::FieldSink& f);
    const std::vector<std::string>& Title() const { return t; }
    const std::vector<std::string>& Body() const { return b; }
};

class PushNotificationMessages : public platform::Resource {
public:
    PushNotificationProperty pushNotificationProperty;

    // nullptr when the file is missing; logged when it is not such an asset.
    static std::shared_ptr<PushNotificationMessages> LoadResource(const std::filesystem::path& resourcesDir,
                                                                  const std::string& path);
};
