#pragma once
// One promoted app of the cross-promotion list, as the server sends it; the field names are
// the JSON keys.
#include <cstdint>
#include <string>

namespace platform {
class FieldSink;
}

struct B_App {
    int32_t Platform = 0;     // the app's platform code; stored, not used
    std::string Package;      // the app's package name; stored, not used
    std::string Title;        // shown on the panel and sent with the click event
    std::string Description;  // stored, not used
    std::string URL;          // the store page opened when the panel is tapped; "" opens nothing
    std::string VideoURL;     // the video streamed on the panel

    static void Fields(platform::FieldSink& f);

    int32_t AppPlatform() const { return Platform; }
    void SetAppPlatform(int32_t v) { Platform = v; }
    const std::string& AppPackage() const { return Package; }
    void SetAppPackage(const std::string& v) { Package = v; }
    const std::string& AppTitle() const { return Title; }
    void SetAppTitle(const std::string& v) { Title = v; }
    const std::string& AppDescription() const { return Description; }
    void SetAppDescription(const std::string& v) { Description = v; }
    const std::string& AppURL() const { return URL; }
    void SetAppURL(const std::string& v) { URL = v; }
};
