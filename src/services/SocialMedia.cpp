/*
 * Passes a Base64 picture to the SDK class through the Java bridge, and returns false when that
 * class could not be opened. The constructor calls "Init" before anything can be shared; Clicked
 * reads the built-in picture's text from the asset folder and hands it on unchanged.
 */
#include "services/SocialMedia.h"

#include "core/log/Vantor.h"
#include "platform/io/SafeFile.h"
#include "platform/loop/Engine.h"
#include "platform/sdk/JavaBridge.h"

SocialMedia::SocialMedia() {
    platform::Engine* engine = platform::Engine::Current();
    // Without an engine the current directory is used as the data folder.
    sdk_ = platform::JavaClass::Open(SDK_CLASS, engine ? engine->Config().dataDir : std::filesystem::path("."));
    if (sdk_) sdk_->CallStatic("Init", {});
}

SocialMedia::~SocialMedia() = default;

bool SocialMedia::ShareMe(const std::string& base64Img) { return sdk_ && sdk_->CallStatic("ShareMe", {base64Img, ""}); }

bool SocialMedia::Clicked() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return false;
    const std::filesystem::path file = engine->Config().assetRoot / "Resources" / (std::string(SHARE_PICTURE) + ".b64");
    std::optional<std::string> text = platform::ReadRegularFile(file, "SocialMedia");
    if (!text) {
        Vantor::LogError("SocialMedia: no share picture at " + file.string());
        return false;
    }
    return ShareMe(*text);
}
