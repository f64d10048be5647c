#pragma once
// A list of runtime listeners, like a button's click event. Listeners added from code are
// not stored fields: a clone starts with none.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace platform {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) {
        if (listener) listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int ListenerCount() const { return static_cast<int>(listeners_.size()); }

    // Calls a copy of the list, so a listener may add or remove listeners safely. A listener
    // that throws is logged and the rest still run.
    void Invoke(Args... args) const {
        const std::vector<Listener> copy = listeners_;
        for (const Listener& l : copy) {
            try {
                l(args...);
            } catch (const std::exception& e) {
                Log::Error(std::string("UI listener failed: ") + e.what());
            } catch (...) {
                Log::Error("UI listener failed");
            }
        }
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace platform
