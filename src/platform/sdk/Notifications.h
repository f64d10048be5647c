#pragma once
// The platform's local notifications, in the shape of the Android service: channels, then
// notifications scheduled on a channel for a fire time; cancel everything scheduled, cancel
// everything shown. DesktopNotifications is the desktop back end.
#include <array>
#include <string>

namespace platform {

enum class NotificationImportance : int { Low, Default, High, COUNT };

struct NotificationChannel {
    std::string id;
    std::string name;
    NotificationImportance importance = NotificationImportance::Default;
    std::string description;
};

struct LocalNotification {
    std::string title;
    std::string text;
    double fireTime = 0;  // wall-clock seconds since the Unix epoch
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Registering an id again replaces the channel.
    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // The id the service gave the notification; 0 (logged) when the channel is unknown.
    virtual int SendNotification(const LocalNotification& notification, const std::string& channelId) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void CancelAllDisplayedNotifications() = 0;
    // Main thread, once a frame: shows what has come due.
    virtual void Poll() = 0;
};

}  // namespace platform
