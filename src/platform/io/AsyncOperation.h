#pragma once
// Something that finishes later (a resource load, an HTTP request). Tasks wait on it with
// `co_await WaitFor(op)`; callers may also poll IsDone() once per physics step.
#include <atomic>

namespace platform {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return done_.load(std::memory_order_acquire); }

protected:
    // May be called from a worker thread; everything written before it is visible to the
    // main thread once IsDone() reads true.
    void MarkDone() { done_.store(true, std::memory_order_release); }

private:
    std::atomic<bool> done_{false};
};

}  // namespace platform
