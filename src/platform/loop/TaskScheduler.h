#pragma once
// Runs the tasks of one engine: starts them, keeps what each waits for, resumes them in the
// frame loop's task slot or at the end of a physics step, and ends them with their owners.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/loop/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

namespace platform {

class SceneObject;

struct TaskRecord {
    enum class Wait { None, Frame, Scaled, Real, Fixed, Until, Operation };
    uint64_t id = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    Task::Handle root;
    std::coroutine_handle<> resumeAt;
    std::coroutine_handle<> handOff;  // entered or returned to when the running coroutine suspends
    Wait wait = Wait::None;
    double until = 0;
    uint64_t afterFrame = 0;
    uint64_t afterStep = 0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    bool running = false;
    bool killed = false;
};

class TaskScheduler {
public:
    struct Clock {
        std::function<double()> gameTime;      // scaled seconds
        std::function<double()> realTime;      // real seconds
        std::function<uint64_t()> frame;       // frame counter
        std::function<uint64_t()> fixedSteps;  // physics steps run so far
    };
    explicit TaskScheduler(Clock clock);
    ~TaskScheduler();

    TaskHandle Start(Component& owner, Task task);
    void Stop(TaskHandle handle);
    void StopAllOf(const Component& owner);
    // Ends every task whose owner is inside `object`'s subtree (the object was hidden or is
    // being destroyed).
    void StopAllUnder(const SceneObject& object);
    void StopAll();
    bool IsRunning(TaskHandle handle) const;
    size_t Count() const { return records_.size(); }

    // Frame-loop slots.
    void ResumeFrameWaits();
    void ResumeFixedWaits();

    // The record of the task being run now; the waits register through it.
    static TaskRecord* Current();
    void Register(std::coroutine_handle<> at, TaskRecord::Wait wait, double seconds, std::function<bool()> predicate,
                  std::shared_ptr<AsyncOperation> op);

private:
    void Resume(TaskRecord& r);
    void Finish(TaskRecord& r);
    void Sweep();
    void ResumeById(const std::vector<uint64_t>& ids);
    Clock clock_;
    std::vector<std::unique_ptr<TaskRecord>> records_;
    uint64_t nextId_ = 1;
    bool sweeping_ = false;
};

}  // namespace platform
