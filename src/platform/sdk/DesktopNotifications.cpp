/*
 * Keeps the scheduled reminders in memory with a JSON copy on disk, and shows those that are due
 * whenever Poll is called. The constructor loads the file, SendNotification adds a reminder for a
 * registered channel, and Poll moves it from the pending list to the displayed one once the
 * presenter has shown it. Changes to the pending list are written back with Save, while channels,
 * displayed ids and retry times last only for the run. Outside the browser build there is also a
 * presenter that opens libnotify at run time, so the game can start without that library.
 */
#include "platform/sdk/DesktopNotifications.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#ifndef __EMSCRIPTEN__
#include <libnotify/notify.h>
#endif
#include <nlohmann/json.hpp>

#include "platform/io/SafeFile.h"
#include "platform/io/SharedLibraries.h"
#include "platform/log/Log.h"
#include "platform/sdk/WallClock.h"

namespace platform {

#ifndef __EMSCRIPTEN__
namespace {

// Every libnotify, GObject and GLib function the presenter calls, with its library. Each is
// called through a pointer of its own name and type, found when the libraries are first opened;
// the game defines none of these names itself, since GLib is also loaded for other libraries,
// which would then call the game's.
#define SLOWFIRE_LIBNOTIFY_FUNCTIONS(X)         \
    X(kNotify, notify_init)                     \
    X(kNotify, notify_uninit)                   \
    X(kNotify, notify_notification_new)         \
    X(kNotify, notify_notification_set_urgency) \
    X(kNotify, notify_notification_show)        \
    X(kNotify, notify_notification_close)       \
    X(kGObject, g_object_unref)                 \
    X(kGLib, g_error_free)

// The values index kSonames, so both must keep the same order.
enum Library { kNotify, kGObject, kGLib };

// The sonames of the ABI these headers describe, unchanged for over a decade.
constexpr const char* kSonames[] = {"libnotify.so.4", "libgobject-2.0.so.0", "libglib-2.0.so.0"};

// Holds one pointer per listed function, under the function's own name. The headers supply only
// the types through decltype, which creates no link dependency. An empty `error` means that the
// pointers are set; otherwise they stay null and must not be called.
struct Libnotify {
    std::string error;
#define SLOWFIRE_POINTER(lib, name) decltype(&::name) name = nullptr;
    SLOWFIRE_LIBNOTIFY_FUNCTIONS(SLOWFIRE_POINTER)
#undef SLOWFIRE_POINTER
};

// Opened on the first reminder that is due, once for the run; a failure is logged once here,
// and each reminder it keeps from being shown says so in its own line.
const Libnotify& Library() {
    static const Libnotify opened = [] {
        static constexpr SharedFunction kWanted[] = {
#define SLOWFIRE_WANTED(lib, name) {lib, #name},
            SLOWFIRE_LIBNOTIFY_FUNCTIONS(SLOWFIRE_WANTED)
#undef SLOWFIRE_WANTED
        };
        // One slot per entry of kWanted, in the same order. Expanding the same list again below
        // hands them out in turn: found[0] is notify_init and found[6] is g_object_unref.
        std::array<void*, std::size(kWanted)> found{};
        Libnotify l;
        l.error = OpenSharedFunctions(kSonames, kWanted, found);
        if (!l.error.empty()) {
            Log::Error("Notifications: " + l.error + "; reminders cannot be shown");
            return l;
        }
        size_t i = 0;
#define SLOWFIRE_FOUND(lib, name) l.name = reinterpret_cast<decltype(&::name)>(found[i++]);
        SLOWFIRE_LIBNOTIFY_FUNCTIONS(SLOWFIRE_FOUND)
#undef SLOWFIRE_FOUND
        Log::Info(std::string("Notifications: libnotify opened (") + kSonames[kNotify] + ")");
        return l;
    }();
    return opened;
}

// Owns one reference to each notification in shown_, released by Close or by the destructor.
// Libnotify is set up by the first Show that gets that far, not by the constructor.
class LibnotifyPresenter : public NotificationPresenter {
public:
    explicit LibnotifyPresenter(std::string appName) : appName_(std::move(appName)) {}
    ~LibnotifyPresenter() override {
        if (!initialised_) return;  // nothing was shown, so libnotify was never set up
        const Libnotify& l = Library();
        // The references are dropped while libnotify is still set up, so this comes before
        // notify_uninit.
        for (auto& [id, n] : shown_) l.g_object_unref(n);
        l.notify_uninit();
    }

    bool Show(int id, const std::string& title, const std::string& text, std::string& error) override {
        const Libnotify& l = Library();
        if (!l.error.empty()) {
            error = l.error;
            return false;
        }
        // Runs until it succeeds once; after a failure the next Show tries it again.
        if (!initialised_ && !l.notify_init(appName_.c_str())) {
            error = "notify_init failed";
            return false;
        }
        initialised_ = true;
        NotifyNotification* n = l.notify_notification_new(title.c_str(), text.c_str(), nullptr);
        l.notify_notification_set_urgency(n, NOTIFY_URGENCY_NORMAL);
        GError* gerror = nullptr;
        if (!l.notify_notification_show(n, &gerror)) {
            // The message is copied before the GError that owns it is freed. A failed notification
            // never enters shown_, so its reference is released here too.
            error = gerror && gerror->message ? gerror->message : "notify_notification_show failed";
            if (gerror) l.g_error_free(gerror);
            l.g_object_unref(n);
            return false;
        }
        // Keeps the reference from notify_notification_new so that Close can find the notification
        // by id.
        shown_[id] = n;
        return true;
    }

    void Close(int id) override {
        auto it = shown_.find(id);
        if (it == shown_.end()) return;
        const Libnotify& l = Library();
        // The null argument means a failure to close is not reported; the entry is dropped either
        // way.
        l.notify_notification_close(it->second, nullptr);
        l.g_object_unref(it->second);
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

// Builds the list in a local vector and takes it over only when every entry is valid, so one bad
// entry never leaves half a list scheduled. No file means a first start with nothing to do.
void DesktopNotifications::Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
    // tests first. The object test must also precede value(), which throws on other types.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    bool ok = !j.is_discarded() && j.is_object() && j.value("pending", nlohmann::json::array()).is_array();
    std::vector<Pending> pending;
    if (ok) {
        // A missing "pending" becomes null here, which iterates as an empty list.
        for (const nlohmann::json& p : j["pending"]) {
            // A missing field reads as null and fails its type test. The finite test comes last
            // because get<double>() needs a number.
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
        // The text is set aside before Save below overwrites the file with an empty list, which
        // the next start can read.
        ReplaceFile(file_.string() + ".corrupt", text, "Notifications");
        Log::Error("Notifications: " + file_.string() + " is not a list of reminders; kept aside as " +
                   file_.filename().string() + ".corrupt, nothing scheduled");
        pending_.clear();
        Save();
        return;
    }
    pending_ = std::move(pending);
    // The counter ends above every loaded id, and the stored value can only raise it. With ids 3
    // and 7 and a stored 5 it becomes 8; with a stored 12 it becomes 12, so ids of reminders
    // already shown are not handed out again.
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
    // Channels are not saved, so they must be registered in each run before sending. The 0
    // returned for a refusal is never a real id, since the counter starts at 1.
    if (!channels_.count(channelId)) {
        Log::Error("Notifications: no channel " + channelId + "; notification \"" + notification.title + "\" not sent");
        return 0;
    }
    // A NaN time would compare as due at once in Poll. JSON also writes non-finite numbers as
    // null, which would make Load reject the whole file.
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
    // Retry times belong to pending ids, so they go with them.
    retryAt_.clear();
    if (had) Save();
}

// Covers only what this run has shown; the pending reminders stay scheduled.
void DesktopNotifications::CancelAllDisplayedNotifications() {
    for (int id : displayed_)
        if (presenter_) presenter_->Close(id);
    displayed_.clear();
}

// Reminders that fell due while the game was not running are shown by the first call after the
// start.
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
        // A show that failed at 1000 may be tried again from 1060: a poll at 1030 skips it, and
        // one at exactly 1060 tries it.
        if (retry != retryAt_.end() && retry->second > now) {
            ++it;
            continue;
        }
        std::string error = presenter_ ? "" : "no notification presenter";
        if (presenter_ && presenter_->Show(it->id, it->notification.title, it->notification.text, error)) {
            // The id is read for both containers before erase makes `it` point to the next
            // reminder.
            displayed_.push_back(it->id);
            retryAt_.erase(it->id);
            it = pending_.erase(it);
            changed = true;
        } else {
            // A retry entry means an earlier failure was already logged, so later ones stay quiet.
            if (retry == retryAt_.end())
                Log::Error("Notifications: could not show \"" + it->notification.title + "\" (" + error +
                           "); kept, tried again every minute");
            retryAt_[it->id] = now + kRetrySeconds;
            ++it;
        }
    }
    // One write covers all reminders shown in this pass. Failures alone change nothing on disk, so
    // a restart tries them again without waiting.
    if (changed) Save();
}

}  // namespace platform
