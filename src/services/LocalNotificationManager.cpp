/*
 * Keeps at most one reminder of its own pending: Start clears old notifications and draws a
 * message, each pause or resume clears again, and a pause then schedules the message for a day
 * later. All of this goes through service_, which EnsureService creates on first need unless
 * UseService has supplied one. Update polls the service so that it can do its work while the game
 * runs.
 */
#include "services/LocalNotificationManager.h"

#include "core/log/Vantor.h"
#include "platform/loop/Engine.h"
#include "platform/scene/FieldCodec.h"
#include "platform/sdk/DesktopNotifications.h"
#include "platform/sdk/WallClock.h"
#include "services/PushNotificationMessages.h"

LocalNotificationManager::~LocalNotificationManager() = default;

void LocalNotificationManager::Fields(platform::FieldSink& f) {
    f("title", &LocalNotificationManager::title);
    f("body", &LocalNotificationManager::body);
    f("messages", &LocalNotificationManager::messages);
}

void LocalNotificationManager::UseService(std::unique_ptr<platform::NotificationService> service) {
    service_ = std::move(service);
}

// Needs a current Engine, whose data folder holds the reminders, unless a service is already set;
// a service set earlier is left alone.
void LocalNotificationManager::EnsureService() {
    if (service_) return;
    platform::Engine* engine = platform::Engine::Current();
    service_ = std::make_unique<platform::DesktopNotifications>(engine->Config().dataDir / "notifications.json",
                                                                platform::WallClock::Default(),
                                                                platform::MakeLibnotifyPresenter("Slowfire"));
}

void LocalNotificationManager::Start() {
    // Must come first: ClearNotification does nothing without a service, and reminders from an
    // earlier run would stay.
    EnsureService();
    ClearNotification();
    SetMessages();
}

void LocalNotificationManager::Update() {
    if (service_) service_->Poll();
}

void LocalNotificationManager::OnApplicationPause(bool pause) {
    EnsureService();
    // Cleared on leaving as well as on returning, so two pauses in a row still leave a single
    // reminder.
    ClearNotification();
    if (pause) {
        Vantor::Log("setOneDay Notification");
        SetOneDayNotificaiton();
    } else {
        Vantor::Log("cancel All Notifications");
    }
}

void LocalNotificationManager::SetMessages() {
    if (!messages) {
        Vantor::LogError("LocalNotificationManager: no message asset; no reminder will be scheduled");
        return;
    }
    // The titles set the range of the draw. If the drawn index has no body, GetBodyMessage returns
    // "" and no reminder is scheduled. An empty list leaves the present title and body as they
    // are.
    const int count = static_cast<int>(messages->pushNotificationProperty.t.size());
    if (count == 0) return;
    const int i = platform::Engine::Current()->GetRandom().Range(0, count - 1);
    title = GetitleMessage(i);
    body = GetBodyMessage(i);
}

std::string LocalNotificationManager::GetitleMessage(int i) const {
    if (!messages || i < 0 || i >= static_cast<int>(messages->pushNotificationProperty.t.size())) return "";
    return messages->pushNotificationProperty.t[i];
}

std::string LocalNotificationManager::GetBodyMessage(int i) const {
    if (!messages || i < 0 || i >= static_cast<int>(messages->pushNotificationProperty.b.size())) return "";
    return messages->pushNotificationProperty.b[i];
}

void LocalNotificationManager::SetNotification(const std::string& newTitle, const std::string& newBody) {
    title = newTitle;
    body = newBody;
}

void LocalNotificationManager::SetOneDayNotificaiton() {
    // A reminder needs both texts; with either one empty, nothing is scheduled.
    if (title.empty() || body.empty()) return;
    EnsureService();
    service_->RegisterChannel(
        {channelIdAndroid, "Vantor Channel", platform::NotificationImportance::High, "This channel for Vantor Games"});
    platform::LocalNotification n;
    n.title = title;
    n.text = body;
    // Counted from the moment of leaving: a pause at 18:00 sets the reminder for 86400 seconds
    // later, 18:00 the next day if the clocks do not change.
    n.fireTime = platform::WallClock::Default()->Now() + ONE_DAY_SECONDS;
    service_->SendNotification(n, channelIdAndroid);
}

void LocalNotificationManager::ClearNotification() {
    if (!service_) return;
    service_->CancelAllScheduledNotifications();
    service_->CancelAllDisplayedNotifications();
}
