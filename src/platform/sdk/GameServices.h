#pragma once
// The platform's game services as the game calls them: the local user's authentication, the
// achievement list and progress reports. PrefsGameServices is the desktop back end: the local
// user is always signed in and unlocked achievements live in the preferences store under
// "achievements" (an object of id -> progress in percent).
#include <functional>
#include <string>
#include <vector>

namespace platform {

class Prefs;

struct Achievement {
    std::string id;
    double percentCompleted = 0;  // 0 to 100
    bool completed = false;       // reached 100
};

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual bool IsAuthenticated() const = 0;
    // The callbacks run on the main thread, possibly before the call returns.
    virtual void Authenticate(std::function<void(bool success)> done) = 0;
    virtual void LoadAchievements(std::function<void(const std::vector<Achievement>&)> done) = 0;
    // Progress in percent, 0 to 100; a report never lowers stored progress.
    virtual void ReportProgress(const std::string& id, double percent, std::function<void(bool success)> done) = 0;
};

class PrefsGameServices : public GameServices {
public:
    // `prefs` must outlive this.
    explicit PrefsGameServices(Prefs& prefs) : prefs_(prefs) {}
    bool IsAuthenticated() const override { return authenticated_; }
    void Authenticate(std::function<void(bool)> done) override;
    void LoadAchievements(std::function<void(const std::vector<Achievement>&)> done) override;
    // Fails (false) before authentication, for a NaN or empty id, or when the store cannot be saved.
    void ReportProgress(const std::string& id, double percent, std::function<void(bool)> done) override;

    static constexpr const char* kPrefsKey = "achievements";

private:
    Prefs& prefs_;
    bool authenticated_ = false;
};

}  // namespace platform
