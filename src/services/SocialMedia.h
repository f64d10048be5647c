#pragma once
// Hands a picture to the maker's SDK for sharing ("com.ornik.vantor.sdk.Vantor_SDK" through
// the Java bridge); on the desktop the picture is written to "Shared/" in the data folder.
// Nothing in the game creates one yet.
#include <memory>
#include <string>

namespace platform {
class JavaClass;
}

class SocialMedia {
public:
    static constexpr const char* SDK_CLASS = "com.ornik.vantor.sdk.Vantor_SDK";
    static constexpr const char* SHARE_PICTURE = "Share/SharePicture";  // Resources/<path>.b64, Base64 JPEG

    // Opens the SDK class and calls its "Init"; needs a current engine (for the data folder).
    SocialMedia();
    ~SocialMedia();

    // "ShareMe"(base64Img, "") on the SDK class; false (logged) when it could not share.
    bool ShareMe(const std::string& base64Img);
    // Shares the built-in picture.
    bool Clicked();

private:
    std::unique_ptr<platform::JavaClass> sdk_;
};
