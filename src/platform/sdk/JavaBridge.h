#pragma once
// The platform's bridge to Java classes, through which the maker's Android SDK is called by
// class and static method name with string arguments. On the desktop the one class the game
// calls, "com.ornik.vantor.sdk.Vantor_SDK", is answered here: "Init" does nothing and
// "ShareMe"(base64 picture, caption) writes the picture to "Shared/" in the data folder.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class JavaClass {
public:
    virtual ~JavaClass() = default;
    // False (logged) for an unknown method or wrong arguments.
    virtual bool CallStatic(const std::string& method, const std::vector<std::string>& args) = 0;

    // nullptr (logged) for a class the platform does not have. `dataDir` is where the desktop
    // back end writes.
    static std::unique_ptr<JavaClass> Open(const std::string& className, const std::filesystem::path& dataDir);
};

// Standard Base64 (RFC 4648, padding optional, whitespace ignored); false for anything else.
bool DecodeBase64(const std::string& text, std::string& bytes);

}  // namespace platform
