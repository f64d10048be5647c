#pragma once
// An ordered list of subscribers, called in subscription order when the event is raised.
// Subscribing and unsubscribing swap in a new list atomically, so a raise works on the list
// it read at its start and subscription is safe from any thread. The list pointer is a plain
// shared_ptr used through the atomic free functions: libc++ (emscripten's, Android's) has no
// std::atomic<std::shared_ptr>. A subscriber bound to a
// scene object's component is skipped once that component is gone.
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/scene/Object.h"

template <class... Args>
class Event {
public:
    Event() : list_(std::make_shared<const List>()) {}

    // The same callback may be added more than once; it is then called once per addition.
    template <class C>
    void Subscribe(C* object, void (C::*method)(Args...)) {
        Subscriber s;
        s.object = object;
        s.method = MethodKey(method);
        if constexpr (std::is_base_of_v<platform::Object, C>) {
            platform::Ref<C> alive(object);
            s.call = [alive, method](Args... args) {
                if (C* o = alive.Get()) (o->*method)(args...);
            };
        } else {
            s.call = [object, method](Args... args) { (object->*method)(args...); };
        }
        Update([&](List& l) { l.push_back(std::move(s)); });
    }
    // Removes the last addition of an equal callback; nothing when there is none.
    template <class C>
    void Unsubscribe(C* object, void (C::*method)(Args...)) {
        const std::string key = MethodKey(method);
        Update([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if (it->object == object && it->method == key) {
                    l.erase(std::next(it).base());
                    return;
                }
        });
    }
    // A free callback identified by `owner` (for Unsubscribe(owner)).
    void Subscribe(const void* owner, std::function<void(Args...)> call) {
        Subscriber s{owner, "", std::move(call)};
        Update([&](List& l) { l.push_back(std::move(s)); });
    }
    void Unsubscribe(const void* owner) {
        Update([&](List& l) {
            for (auto it = l.rbegin(); it != l.rend(); ++it)
                if (it->object == owner && it->method.empty()) {
                    l.erase(std::next(it).base());
                    return;
                }
        });
    }

    // Calls every subscriber synchronously; a subscriber that throws ends the raise and the
    // exception reaches the caller.
    void Raise(Args... args) const {
        std::shared_ptr<const List> l = std::atomic_load(&list_);
        for (const Subscriber& s : *l) s.call(args...);
    }
    size_t SubscriberCount() const { return std::atomic_load(&list_)->size(); }

private:
    struct Subscriber {
        const void* object = nullptr;
        std::string method;
        std::function<void(Args...)> call;
    };
    using List = std::vector<Subscriber>;

    template <class M>
    static std::string MethodKey(M method) {
        std::string key(sizeof(M), '\0');
        std::memcpy(key.data(), &method, sizeof(M));
        return key;
    }
    template <class F>
    void Update(F&& change) {
        std::shared_ptr<const List> old = std::atomic_load(&list_);
        for (;;) {
            auto next = std::make_shared<List>(*old);
            change(*next);
            std::shared_ptr<const List> fresh = std::move(next);
            if (std::atomic_compare_exchange_weak(&list_, &old, fresh)) return;
        }
    }

    std::shared_ptr<const List> list_;
};
