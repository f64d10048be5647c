#pragma once
// Base of everything a Ref<T> can point at: scene objects and components. Each object owns a
// life token; a Ref holds a weak view of it and reads empty once the object is gone.
#include <memory>

namespace platform {

class Object {
public:
    Object() : token_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::weak_ptr<char> LifeToken() const { return token_; }

private:
    friend class Scene;
    // Refs read empty from here on, though the memory lives until the scene frees it.
    void EndLife() { token_.reset(); }

    std::shared_ptr<char> token_;
};

// A weak handle. Copyable, cheap; Get() returns nullptr once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) token_ = static_cast<const Object*>(target)->LifeToken();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() {
        ptr_ = nullptr;
        token_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace platform
