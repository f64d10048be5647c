/*
 * Runs coroutine tasks from the engine's loop. Start wraps a coroutine in a record and runs it at
 * once up to its first wait, whose await_suspend stores in that record what to resume and under
 * which condition. ResumeFrameWaits and ResumeFixedWaits gather the ids of records that are due
 * and pass them to Resume, where the coroutines run. Finish ends a task by destroying its root
 * frame, and Sweep then drops the record.
 */
#include "platform/loop/TaskScheduler.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Transform.h"

namespace platform {
namespace {
// Set by Resume for as long as a coroutine runs, so that a wait, which receives just a coroutine
// handle, can find its record and scheduler.
thread_local TaskRecord* tCurrent = nullptr;
thread_local TaskScheduler* tScheduler = nullptr;
}  // namespace

Task& Task::operator=(Task&& other) noexcept {
    // Without this check a self-move would destroy the frame and keep a dangling handle.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Task::~Task() {
    // A Task owns its frame until Release empties the handle, so a frame handed to a record's root
    // is not destroyed twice.
    if (handle_) handle_.destroy();
}

TaskScheduler::TaskScheduler(Clock clock) : clock_(std::move(clock)) {}

TaskScheduler::~TaskScheduler() { StopAll(); }

TaskRecord* TaskScheduler::Current() { return tCurrent; }

static void RegisterWait(std::coroutine_handle<> h, TaskRecord::Wait wait, double seconds,
                         std::function<bool()> predicate = {}, std::shared_ptr<AsyncOperation> op = {}) {
    if (!tScheduler || !tCurrent) {
        // Awaited outside a started task: nothing would ever resume it.
        Log::Error("a task wait was reached outside a running task; the task stays suspended");
        return;
    }
    tScheduler->Register(h, wait, seconds, std::move(predicate), std::move(op));
}

void TaskHandOff(std::coroutine_handle<> next) noexcept {
    if (!tCurrent) {
        Log::Error("a nested task was awaited outside a running task; it stays suspended");
        return;
    }
    tCurrent->handOff = next;
}

void Task::await_suspend(std::coroutine_handle<> parent) noexcept {
    // The final awaiter reads this continuation to hand control back to the parent. The handle is
    // set here, because await_ready already returned true for an empty or finished task.
    handle_.promise().continuation = parent;
    TaskHandOff(handle_);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<> h) { RegisterWait(h, TaskRecord::Wait::Scaled, seconds); }
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<> h) {
    RegisterWait(h, TaskRecord::Wait::Real, seconds);
}
void WaitForFixedUpdate::await_suspend(std::coroutine_handle<> h) { RegisterWait(h, TaskRecord::Wait::Fixed, 0); }
void NextFrame::await_suspend(std::coroutine_handle<> h) { RegisterWait(h, TaskRecord::Wait::Frame, 0); }
void WaitUntil::await_suspend(std::coroutine_handle<> h) { RegisterWait(h, TaskRecord::Wait::Until, 0, predicate); }
void WaitFor::await_suspend(std::coroutine_handle<> h) {
    RegisterWait(h, TaskRecord::Wait::Operation, 0, {}, operation);
}

void TaskScheduler::Register(std::coroutine_handle<> at, TaskRecord::Wait wait, double seconds,
                             std::function<bool()> predicate, std::shared_ptr<AsyncOperation> op) {
    // One record serves the whole chain of nested tasks: resumeAt is the innermost coroutine,
    // while root stays the outermost.
    TaskRecord& r = *tCurrent;
    r.resumeAt = at;
    r.wait = wait;
    // Remembering the frame makes even WaitForSeconds(0) last until a later one: registered in
    // frame 10, it resumes in frame 11 at the earliest.
    r.afterFrame = clock_.frame();
    r.afterStep = clock_.fixedSteps();
    r.predicate = std::move(predicate);
    r.operation = std::move(op);
    // A 0.5 s wait begun at game time 2.0 is due at 2.5.
    if (wait == TaskRecord::Wait::Scaled) r.until = clock_.gameTime() + seconds;
    if (wait == TaskRecord::Wait::Real) r.until = clock_.realTime() + seconds;
}

TaskHandle TaskScheduler::Start(Component& owner, Task task) {
    // On either early return the parameter's destructor destroys the coroutine before any of its
    // body has run.
    if (!task.Valid()) return {};
    if (!owner.GetSceneObject().ActiveInHierarchy() || owner.GetSceneObject().IsDestroyRequested()) {
        Log::Warning("StartTask: " + owner.GetSceneObject().Path() + " is inactive; the task does not start");
        return {};
    }
    auto rec = std::make_unique<TaskRecord>();
    rec->id = nextId_++;
    rec->owner = Ref<Component>(&owner);
    rec->ownerRaw = &owner;
    rec->root = task.Release();
    rec->resumeAt = rec->root;
    TaskRecord* raw = rec.get();
    records_.push_back(std::move(rec));
    // Copied before Resume, which may run the task to its end and delete the record; raw must not
    // be used after that call.
    TaskHandle handle{raw->id};
    Resume(*raw);
    return handle;
}

void TaskScheduler::Resume(TaskRecord& r) {
    // Saved and restored because a running task may start another, which nests a second Resume
    // inside this one.
    TaskRecord* prevRec = tCurrent;
    TaskScheduler* prevSched = tScheduler;
    tCurrent = &r;
    tScheduler = this;
    r.running = true;
    // Cleared so that None after the run shows that no wait was registered.
    r.wait = TaskRecord::Wait::None;
    std::coroutine_handle<> at = r.resumeAt;
    r.resumeAt = {};
    // Each hand-off is resumed from this loop, so chained tasks don't deepen the stack. A parent
    // awaiting a child suspends with handOff set to the child; when the child finishes, handOff is
    // the parent. A registered wait leaves handOff empty and ends the loop.
    for (;;) {
        at.resume();
        if (!r.handOff) break;
        at = r.handOff;
        r.handOff = {};
    }
    r.running = false;
    tCurrent = prevRec;
    tScheduler = prevSched;
    if (r.root.done()) {
        // A nested task's exception is rethrown in its parent by await_resume, so what arrives
        // here escaped the root as well.
        if (auto e = r.root.promise().error) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Log::Error(std::string("task failed: ") + ex.what());
            } catch (...) {
                Log::Error("task failed with an unknown exception");
            }
        }
        r.killed = true;
    } else if (r.wait == TaskRecord::Wait::None && !r.killed) {
        // Suspended on something that is not one of our waits; nothing will resume it.
        Log::Error("a task suspended on an unknown awaitable and is ended");
        r.killed = true;
    }
    // Also catches a task that was stopped during its own run. Finish may delete r, so nothing may
    // touch it afterwards.
    if (r.killed) Finish(r);
}

void TaskScheduler::Finish(TaskRecord& r) {
    // A coroutine may be destroyed only while suspended, so a task that stops itself is just
    // marked, and Resume calls Finish again.
    if (r.running) return;  // ends when it next suspends
    if (r.root) {
        Task::Handle h = r.root;
        r.root = {};
        h.destroy();  // destroys nested task frames with it
    }
    r.killed = true;
    if (!sweeping_) Sweep();
}

void TaskScheduler::Sweep() {
    // A running record is kept because Resume still holds a reference to it. The others keep their
    // addresses, as the vector moves just the owning pointers.
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const auto& r) { return r->killed && !r->running && !r->root; }),
                   records_.end());
}

void TaskScheduler::Stop(TaskHandle handle) {
    for (auto& r : records_)
        if (r->id == handle.id && !r->killed) {
            r->killed = true;
            Finish(*r);
            // Finish may have erased from records_, so the loop must not continue.
            return;
        }
}

void TaskScheduler::StopAllOf(const Component& owner) {
    // Collected first because Finish can erase from records_ during the walk. ownerRaw is merely
    // compared, never dereferenced.
    std::vector<TaskRecord*> hit;
    for (auto& r : records_)
        if (r->ownerRaw == &owner && !r->killed) hit.push_back(r.get());
    for (TaskRecord* r : hit) {
        r->killed = true;
        Finish(*r);
    }
}

void TaskScheduler::StopAllUnder(const SceneObject& object) {
    std::vector<TaskRecord*> hit;
    for (auto& r : records_) {
        if (r->killed) continue;
        Component* c = r->owner.Get();
        // A task whose owner no longer resolves is ended too, whatever object was passed.
        if (!c) {
            hit.push_back(r.get());
            continue;
        }
        if (c->GetTransform().IsChildOf(object.GetTransform())) hit.push_back(r.get());
    }
    for (TaskRecord* r : hit) {
        r->killed = true;
        Finish(*r);
    }
}

void TaskScheduler::StopAll() {
    // Holds back the erasing in Finish while records_ is being walked; one Sweep follows at the
    // end.
    sweeping_ = true;
    for (auto& r : records_) {
        r->killed = true;
        if (r->running) continue;
        Finish(*r);
    }
    sweeping_ = false;
    Sweep();
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
    // A task that was stopped but is still running up to its next suspension already counts as
    // ended.
    for (const auto& r : records_)
        if (r->id == handle.id) return !r->killed;
    return false;
}

void TaskScheduler::ResumeFrameWaits() {
    const uint64_t frame = clock_.frame();
    const double game = clock_.gameTime();
    const double real = clock_.realTime();
    // Resuming can start or end tasks and so change records_, hence the two passes. Waits
    // registered during the second pass are not looked at until the next call.
    std::vector<uint64_t> due;
    for (const auto& r : records_) {
        if (r->killed || r->running || !r->resumeAt) continue;
        bool ready = false;
        switch (r->wait) {
            case TaskRecord::Wait::Frame: ready = frame > r->afterFrame; break;
            // The 1e-9 absorbs rounding in the summed clock, which could otherwise delay a wait by
            // a frame.
            case TaskRecord::Wait::Scaled: ready = frame > r->afterFrame && game + 1e-9 >= r->until; break;
            case TaskRecord::Wait::Real: ready = frame > r->afterFrame && real + 1e-9 >= r->until; break;
            // Predicates and operations have no frame check, so they can resume in the frame that
            // registered them.
            case TaskRecord::Wait::Until: ready = r->predicate && r->predicate(); break;
            case TaskRecord::Wait::Operation: ready = !r->operation || r->operation->IsDone(); break;
            default: break;
        }
        if (ready) due.push_back(r->id);
    }
    ResumeById(due);
}

void TaskScheduler::ResumeFixedWaits() {
    const uint64_t step = clock_.fixedSteps();
    std::vector<uint64_t> due;
    // A wait registered at step count 7 needs a count of at least 8.
    for (const auto& r : records_)
        if (!r->killed && !r->running && r->resumeAt && r->wait == TaskRecord::Wait::Fixed && step > r->afterStep)
            due.push_back(r->id);
    ResumeById(due);
}

void TaskScheduler::ResumeById(const std::vector<uint64_t>& ids) {
    // Records may be added or removed while resuming; look each one up again.
    for (uint64_t id : ids) {
        TaskRecord* r = nullptr;
        for (auto& rec : records_)
            if (rec->id == id) r = rec.get();
        // An earlier task in this batch may have stopped this one.
        if (!r || r->killed || !r->resumeAt) continue;
        if (!r->owner) {
            r->killed = true;
            Finish(*r);
            continue;
        }
        Resume(*r);
    }
}

}  // namespace platform
