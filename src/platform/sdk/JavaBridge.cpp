#include "platform/sdk/JavaBridge.h"

#include <chrono>
#include <fstream>

#include "platform/log/Log.h"

namespace platform {

// Collects six bits per character and emits a byte whenever eight are ready: "TWFu" gives the
// three bytes "Man", and "TQ==" gives "M" with four bits left over. On failure `bytes` may hold
// the part decoded so far, so go by the return value.
bool DecodeBase64(const std::string& text, std::string& bytes) {
    bytes.clear();
    unsigned buffer = 0;
    int bits = 0, padding = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        else
            return false;
        if (padding > 0) return false;  // data after padding
        // Older bits simply shift out at the top; unsigned overflow is well defined, and only the
        // low bits are still needed.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // Six bits left over mean a lone character in the last group, which cannot make up a byte. Two
    // or four left over are the normal ends of an unpadded text.
    return padding <= 2 && bits < 6;
}

namespace {

class DesktopVantorSdk : public JavaClass {
public:
    explicit DesktopVantorSdk(std::filesystem::path dataDir) : dir_(std::move(dataDir) / "Shared") {}

    bool CallStatic(const std::string& method, const std::vector<std::string>& args) override {
        if (method == "Init" && args.empty()) return true;
        if (method == "ShareMe" && args.size() == 2) return Share(args[0], args[1]);
        Log::Error("Vantor_SDK: no static method " + method + " taking " + std::to_string(args.size()) + " string(s)");
        return false;
    }

private:
    bool Share(const std::string& base64, const std::string& caption) {
        std::string bytes;
        // Text of only whitespace or padding decodes successfully to no bytes, so the result is
        // checked for emptiness too.
        if (base64.empty() || !DecodeBase64(base64, bytes) || bytes.empty()) {
            Log::Error("Vantor_SDK.ShareMe: the picture is not Base64 text; nothing shared");
            return false;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir_, ec);
        // JPEG data begins with the bytes FF D8. The casts matter because a signed char would hold
        // FF as -1 and never match.
        const bool jpeg = bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                          static_cast<unsigned char>(bytes[1]) == 0xD8;
        const auto stamp =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        // The counter separates two shares within one millisecond, the time stamp separates runs,
        // since the counter restarts at 0.
        std::filesystem::path file =
            dir_ / ("share-" + std::to_string(stamp) + "-" + std::to_string(++count_) + (jpeg ? ".jpg" : ".bin"));
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closed before the check, so an error while flushing the last bytes is noticed as well.
        out.close();
        if (!out) {
            Log::Error("Vantor_SDK.ShareMe: cannot write " + file.string());
            return false;
        }
        // The caption's name adds to the full picture name, as in "share-…-1.jpg.txt", so the pair
        // sorts together.
        if (!caption.empty()) std::ofstream(file.string() + ".txt") << caption;
        Log::Info("Vantor_SDK.ShareMe: picture written to " + file.string());
        return true;
    }

    std::filesystem::path dir_;
    int count_ = 0;
};

}  // namespace

std::unique_ptr<JavaClass> JavaClass::Open(const std::string& className, const std::filesystem::path& dataDir) {
    if (className == "com.ornik.vantor.sdk.Vantor_SDK") return std::make_unique<DesktopVantorSdk>(dataDir);
    Log::Error("Java bridge: no class " + className + " on this platform");
    return nullptr;
}

}  // namespace platform
