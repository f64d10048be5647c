// The browser build's notification presenter: the page's Notification API where the user has
// granted it, else nothing (logged). Permission is asked once, on the first notification.
#include <emscripten.h>

#include "platform/log/Log.h"
#include "platform/sdk/DesktopNotifications.h"

namespace platform {

namespace {

// 1 shown, 0 not granted, -1 no Notification API.
EM_JS(int, ShowNotificationJs, (int id, const char* title, const char* text), {
    if (typeof Notification == 'undefined') return -1;
    if (Notification.permission == 'default') Notification.requestPermission();
    if (Notification.permission != 'granted') return 0;
    var n = new Notification(UTF8ToString(title), {body : UTF8ToString(text), tag : 'slowfire-' + id});
    (Module.notifications = Module.notifications || {})[id] = n;
    return 1;
});

EM_JS(void, CloseNotificationJs, (int id), {
    var all = Module.notifications || {};
    if (all[id]) {
        all[id].close();
        delete all[id];
    }
});

class BrowserPresenter : public NotificationPresenter {
public:
    bool Show(int id, const std::string& title, const std::string& text, std::string& error) override {
        const int shown = ShowNotificationJs(id, title.c_str(), text.c_str());
        if (shown == 1) return true;
        error = shown < 0 ? "this browser has no notifications" : "notifications are not granted";
        return false;
    }

    void Close(int id) override { CloseNotificationJs(id); }
};

}  // namespace

std::unique_ptr<NotificationPresenter> MakeLibnotifyPresenter(const std::string&) {
    return std::make_unique<BrowserPresenter>();
}

}  // namespace platform
