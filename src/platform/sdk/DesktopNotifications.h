#pragma once
// Desktop local notifications: the scheduled ones are kept in a JSON file in the data folder
// with their fire times, so a reminder survives a restart, and each is shown through the
// desktop's notification service once it is due while the game runs. A reminder that cannot be
// shown is logged and kept, and tried again a minute later.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdk/Notifications.h"

namespace platform {

class WallClock;

// Puts a notification on the desktop; the libnotify one by default, a recorder in tests.
class NotificationPresenter {
public:
    virtual ~NotificationPresenter() = default;
    // False with `error` set when it could not be shown.
    virtual bool Show(int id, const std::string& title, const std::string& text, std::string& error) = 0;
    virtual void Close(int id) = 0;
};

// Through libnotify (the desktop's org.freedesktop.Notifications service).
std::unique_ptr<NotificationPresenter> MakeLibnotifyPresenter(const std::string& appName);

class DesktopNotifications : public NotificationService {
public:
    // Reads `file` when it exists; one that does not parse is logged and copied aside to
    // "<file>.corrupt", and the service starts with nothing scheduled.
    DesktopNotifications(std::filesystem::path file, std::shared_ptr<WallClock> clock,
                         std::unique_ptr<NotificationPresenter> presenter);

    void RegisterChannel(const NotificationChannel& channel) override;
    int SendNotification(const LocalNotification& notification, const std::string& channelId) override;
    void CancelAllScheduledNotifications() override;
    void CancelAllDisplayedNotifications() override;
    void Poll() override;

    struct Pending {
        int id = 0;
        std::string channel;
        LocalNotification notification;
    };
    const std::vector<Pending>& Scheduled() const { return pending_; }
    const std::vector<int>& Displayed() const { return displayed_; }
    static constexpr double kRetrySeconds = 60;

private:
    void Load();
    void Save();

    std::filesystem::path file_;
    std::shared_ptr<WallClock> clock_;
    std::unique_ptr<NotificationPresenter> presenter_;
    std::map<std::string, NotificationChannel> channels_;
    std::vector<Pending> pending_;
    std::vector<int> displayed_;
    std::map<int, double> retryAt_;  // failed shows: id -> wall-clock seconds of the next try
    int nextId_ = 1;
};

}  // namespace platform
