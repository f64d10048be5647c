#pragma once
// Base of assets loaded by resource path (templates, clips, sprites, controllers).
#include <string>

namespace platform {

class Resource {
public:
    virtual ~Resource() = default;
    const std::string& ResourcePath() const { return resourcePath_; }
    void SetResourcePath(std::string path) { resourcePath_ = std::move(path); }

private:
    std::string resourcePath_;
};

}  // namespace platform
