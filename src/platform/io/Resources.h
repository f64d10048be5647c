#pragma once
// Assets by resource path under the asset root's "Resources" folder ("Prefabs/VFX/Dust" for
// Resources/Prefabs/VFX/Dust.json). Each asset type T supplies
//     static std::shared_ptr<T> LoadResource(const std::filesystem::path& resourcesDir,
//                                            const std::string& path);
// returning nullptr when there is no such asset. Loaded assets are cached by (type, path).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/io/AsyncOperation.h"
#include "platform/io/Resource.h"

namespace platform {

class ResourceRequestBase : public AsyncOperation {
private:
    friend class Resources;
    void Finish() { MarkDone(); }
};

template <class T>
class ResourceRequest : public ResourceRequestBase {
public:
    // The loaded asset, or nullptr; valid once IsDone().
    std::shared_ptr<T> asset;
};

class Resources {
public:
    explicit Resources(std::filesystem::path assetRoot);

    const std::filesystem::path& AssetRoot() const { return assetRoot_; }
    std::filesystem::path ResourcesDir() const { return assetRoot_ / "Resources"; }
    std::filesystem::path StreamingAssetsPath() const { return assetRoot_ / "StreamingAssets"; }

    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        std::string key = Normalise(path);
        auto id = std::make_pair(std::type_index(typeid(T)), key);
        if (auto it = cache_.find(id); it != cache_.end()) return std::static_pointer_cast<T>(it->second);
        std::shared_ptr<T> loaded;
        if (IsSafe(key)) loaded = T::LoadResource(ResourcesDir(), key);
        if (loaded) {
            loaded->SetResourcePath(key);
            cache_[id] = loaded;
        }
        return loaded;
    }

    // When a request reads as done. Assets are read on the spot either way; `NextFrame` keeps
    // a streamed load's pace (the stage's loads are paced by it), `WhenRead` is done as soon as
    // it is asked, so a caller that polls sees it done at its first poll.
    enum class Completion { NextFrame, WhenRead };

    template <class T>
    std::shared_ptr<ResourceRequest<T>> LoadAsync(const std::string& path,
                                                  Completion completion = Completion::NextFrame) {
        auto req = std::make_shared<ResourceRequest<T>>();
        req->asset = Load<T>(path);
        if (completion == Completion::WhenRead) {
            req->Finish();
            return req;
        }
        pendingAsync_.push_back(req);
        readyAfter_.push_back(currentFrame_);
        return req;
    }

    // Every asset of type T directly or indirectly under `folder`, in path order.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
        std::vector<std::shared_ptr<T>> out;
        for (const std::string& p : ListUnder(folder))
            if (auto a = Load<T>(p)) out.push_back(a);
        return out;
    }

    // Resource paths (without extension) of the files under a folder, sorted.
    std::vector<std::string> ListUnder(const std::string& folder) const;
    void ClearCache() { cache_.clear(); }
    // Drops the cached assets only the cache still holds (those of a stage just left, say), so
    // the cache does not grow with every asset ever loaded; they load again when asked for.
    // Returns how many went.
    size_t ReleaseUnused();

    // Engine: called at the start of every frame.
    void BeginFrame(uint64_t frame);

    static std::string Normalise(const std::string& path);
    // Refuses absolute paths and ".." so a resource path cannot leave the asset root.
    static bool IsSafe(const std::string& normalisedPath);

private:
    std::filesystem::path assetRoot_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Resource>> cache_;
    std::vector<std::shared_ptr<ResourceRequestBase>> pendingAsync_;
    std::vector<uint64_t> readyAfter_;
    uint64_t currentFrame_ = 0;
};

}  // namespace platform
