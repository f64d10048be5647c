#include "platform/sdk/DesktopNotifications.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#ifndef __EMSCRIPTEN__
#include <libnotify/notify.h>
#endif
#include <nlohmann/json.hpp>

#include "platform/io/SafeFile.h"
#include "platform/log/Log.h"
#include "platform/sdk/WallClock.h"

namespace platform {

#ifndef __EMSCRIPTEN__
namespace {

class LibnotifyPresenter : public NotificationPresenter {
public:
    explicit LibnotifyPresenter(std::string appName) : appName_(std::move(appName)) {}
    ~LibnotifyPresenter() override {
        for (auto& [id, n] : shown_) g_object_unref(G_OBJECT(n));
        if (initialised_) notify_uninit();
    }

    bool Show(int id, const std::string& title, const std::string& text, std::string& error) override {
        if (!initialised_ && !notify_init(appName_.c_str())) {
            error = "notify_init failed";
            return false;
        }
        initialised_ = true;
        NotifyNotification* n = notify_notification_new(title.c_str(), text.c_str(), nullptr);
        notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
        GError* gerror = nullptr;
        if (!notify_notification_show(n, &gerror)) {
            error = gerror && gerror->message ? gerror->message : "notify_notification_show failed";
            if (gerror) g_error_free(gerror);
            g_object_unref(G_OBJECT(n));
            return false;
        }
        shown_[id] = n;
        return true;
    }

    void Close(int id) override {
        auto it = shown_.find(id);
        if (it == shown_.end()) return;
        notify_notification_close(it->second, nullptr);
        g_object_unref(G_OBJECT(it->second));
        shown_.erase(it);
    }

private:
    std::string appName_;
    bool initialised_ = false;
    std::map<int, NotifyNotification*> shown_;
};

}  // namespace

std::unique_ptr<NotificationPresenter> MakeLibnotifyPresenter(const std::string& appName) {
    return std::make_unique<LibnotifyPresenter>(appName);
}
#endif  // the browser build's presenter is in web/

DesktopNotifications::DesktopNotifications(std::filesystem::path file, std::shared_ptr<WallClock> clock,
                                           std::unique_ptr<NotificationPresenter> presenter)
    : file_(std::move(file)), clock_(std::move(clock)), presenter_(std::move(presenter)) {
    Load();
}

void DesktopNotifications::Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool ok = !j.is_discarded() && j.is_object() && j.value("pending", nlohmann::json::array()).is_array();
    std::vector<Pending> pending;
    if (ok) {
        for (const nlohmann::json& p : j["pending"]) {
            if (!p.is_object() || !p.value("id", nlohmann::json()).is_number_integer() ||
                !p.value("fireTime", nlohmann::json()).is_number() || !p.value("title", nlohmann::json()).is_string() ||
                !p.value("text", nlohmann::json()).is_string() || !std::isfinite(p["fireTime"].get<double>())) {
                ok = false;
                break;
            }
            pending.push_back(
                {p["id"].get<int>(),
                 p.value("channel", ""),
                 {p["title"].get<std::string>(), p["text"].get<std::string>(), p["fireTime"].get<double>()}});
        }
    }
    if (!ok) {
        ReplaceFile(file_.string() + ".corrupt", text, "Notifications");
        Log::Error("Notifications: " + file_.string() + " is not a list of reminders; kept aside as " +
                   file_.filename().string() + ".corrupt, nothing scheduled");
        pending_.clear();
        Save();
        return;
    }
    pending_ = std::move(pending);
    nextId_ = 1;
    for (const Pending& p : pending_) nextId_ = std::max(nextId_, p.id + 1);
    if (j.contains("nextId") && j["nextId"].is_number_integer()) nextId_ = std::max(nextId_, j["nextId"].get<int>());
}

void DesktopNotifications::Save() {
    nlohmann::json list = nlohmann::json::array();
    for (const Pending& p : pending_)
        list.push_back({{"id", p.id},
                        {"channel", p.channel},
                        {"title", p.notification.title},
                        {"text", p.notification.text},
                        {"fireTime", p.notification.fireTime}});
    const nlohmann::json j = {{"nextId", nextId_}, {"pending", list}};
    ReplaceFile(file_, j.dump(2) + '\n', "Notifications");
}

void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) { channels_[channel.id] = channel; }

int DesktopNotifications::SendNotification(const LocalNotification& notification, const std::string& channelId) {
    if (!channels_.count(channelId)) {
        Log::Error("Notifications: no channel " + channelId + "; notification \"" + notification.title + "\" not sent");
        return 0;
    }
    if (!std::isfinite(notification.fireTime)) {
        Log::Error("Notifications: \"" + notification.title + "\" has no valid fire time; not sent");
        return 0;
    }
    const int id = nextId_++;
    pending_.push_back({id, channelId, notification});
    Save();
    return id;
}

void DesktopNotifications::CancelAllScheduledNotifications() {
    const bool had = !pending_.empty();
    pending_.clear();
    retryAt_.clear();
    if (had) Save();
}

void DesktopNotifications::CancelAllDisplayedNotifications() {
    for (int id : displayed_)
        if (presenter_) presenter_->Close(id);
    displayed_.clear();
}

void DesktopNotifications::Poll() {
    if (pending_.empty()) return;
    const double now = clock_->Now();
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->notification.fireTime > now) {
            ++it;
            continue;
        }
        auto retry = retryAt_.find(it->id);
        if (retry != retryAt_.end() && retry->second > now) {
            ++it;
            continue;
        }
        std::string error = presenter_ ? "" : "no notification presenter";
        if (presenter_ && presenter_->Show(it->id, it->notification.title, it->notification.text, error)) {
            displayed_.push_back(it->id);
            retryAt_.erase(it->id);
            it = pending_.erase(it);
            changed = true;
        } else {
            if (retry == retryAt_.end())
                Log::Error("Notifications: could not show \"" + it->notification.title + "\" (" + error +
                           "); kept, tried again every minute");
            retryAt_[it->id] = now + kRetrySeconds;
            ++it;
        }
    }
    if (changed) Save();
}

}  // namespace platform
