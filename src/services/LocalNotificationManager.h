#pragma once
// The one reminder: leaving the game schedules a notification for a day later, returning
// (and starting) cancels every scheduled and shown one, so it appears only after a full day
// away. The message is drawn once per start from the `messages` asset. Talks to the
// platform's notification service; on the desktop, platform/sdk's DesktopNotifications with
// the reminders in "notifications.json" in the data folder.
#include <memory>
#include <string>

#include "core/SceneSingleton.h"
#include "platform/sdk/Notifications.h"

namespace platform {
class FieldSink;
}  // namespace platform

class PushNotificationMessages;

class LocalNotificationManager : public SceneSingleton<LocalNotificationManager> {
public:
    static constexpr const char* channelIdAndroid = "com.ornik.vantor.sdk.ANDROID";
    static constexpr const char* channelIdiOS = "com.ornik.vantor.sdk.IOS";  // not used on the desktop or Android
    static constexpr double ONE_DAY_SECONDS = 24 * 60 * 60;

    std::string title;                                   // the reminder's title; "" until SetMessages
    std::string body;                                    // the reminder's text; "" until SetMessages
    std::shared_ptr<PushNotificationMessages> messages;  // the message asset (resource path in the scene)

    static void Fields(platform::FieldSink& f);
    ~LocalNotificationManager() override;

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;

    void SetMessages();
    std::string GetitleMessage(int i) const;
    std::string GetBodyMessage(int i) const;
    void SetNotification(const std::string& newTitle, const std::string& newBody);
    void SetOneDayNotificaiton();
    void ClearNotification();
    void RequestAuthorization() {}

    // Replaces the platform's service (tests); before the first frame, or the desktop one is made.
    void UseService(std::unique_ptr<platform::NotificationService> service);
    platform::NotificationService* Service() const { return service_.get(); }

private:
    void EnsureService();
    std::unique_ptr<platform::NotificationService> service_;
};
