#include "platform/sdk/HouseAds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "platform/log/Log.h"

namespace platform {

namespace {
constexpr std::array<const char*, static_cast<size_t>(HouseAdKind::COUNT)> kKindNames = {"Interstitial", "Rewarded"};
static_assert(kKindNames.size() == static_cast<size_t>(HouseAdKind::COUNT));
}  // namespace

// A value outside the enum gives "?"; a negative one becomes a huge index in the cast and fails
// the same test.
const char* HouseAdKindName(HouseAdKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < kKindNames.size() ? kKindNames[i] : "?";
}

// The worker: callbacks in due order (ties in the order they were queued).
struct HouseAdsSdk::Core {
    explicit Core(HouseAdsSettings s) : settings(s), rng(s.seed) {
#ifndef __EMSCRIPTEN__
        worker = std::thread([this] { Run(); });  // the browser build runs the callbacks in Advance()
#endif
    }

    void Post(double delaySeconds, std::function<void()> job) {
        if (!job) return;
        std::lock_guard lock(mutex);
        PostLocked(now + (delaySeconds > 0 ? delaySeconds : 0), std::move(job));
    }

    // A due time already past runs at the next advance, after the jobs already due.
    void PostLocked(double due, std::function<void()> job) {
        if (stopping) return;
        due = std::max(due, now);
        auto it = queue.begin();
        while (it != queue.end() && it->due <= due) ++it;
        queue.insert(it, Job{due, std::move(job)});
        wake.notify_all();
    }

    // A callback already running is allowed to finish and the join waits for it, so this must not
    // be called from a callback. A second call finds nothing to join.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
            queue.clear();
            wake.notify_all();
        }
        if (worker.joinable()) worker.join();
    }

    // Call with the mutex held. The front job is the earliest, so it alone decides.
    bool Due() const { return !queue.empty() && queue.front().due <= now; }

    // The worker runs callbacks only while the owner waits here, so what they report lands
    // between two of the owner's frames and never in the middle of one.
    void Advance(double seconds) {
        std::unique_lock lock(mutex);
        if (seconds > now) now = seconds;
#ifdef __EMSCRIPTEN__
        // No threads in the page: the due callbacks run here, in the same order and at the
        // same point between frames as the worker runs them.
        while (!stopping && Due()) {
            std::function<void()> job = std::move(queue.front().run);
            queue.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
        return;
#endif
        // Nothing due: waking the worker would only cost a switch of threads every frame.
        if (!Due() && !running) return;
        released = true;
        wake.notify_all();
        idle.wait(lock, [this] { return stopping || (!Due() && !running); });
        released = false;
    }

    bool DrawFillLocked() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng) < settings.fill; }

    // The next rewarded video starts loading when one is shown, as a phone SDK preloads it, so
    // the video asked for when this one closes is ready by then (or fails) after one latency
    // counted from the show, not from the close.
    struct Preload {
        bool filled;
        double due;  // on the SDK clock
    };
    void PreloadRewarded() {
        std::lock_guard lock(mutex);
        if (!nextRewarded) nextRewarded = Preload{DrawFillLocked(), now + settings.loadLatencySeconds};
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            // Without the owner's release even a due job stays queued. The owner is notified
            // before sleeping in case it is waiting for just this state.
            if (!released || !Due()) {
                idle.notify_all();
                wake.wait(lock);
                continue;
            }
            std::function<void()> job = std::move(queue.front().run);
            queue.pop_front();
            running = true;
            // The job runs unlocked, so a callback may itself load an ad or read the mute flag,
            // both of which take this mutex. `running` tells Advance that work is still going on
            // although the job has left the queue.
            lock.unlock();
            job();
            lock.lock();
            running = false;
            if (!Due()) idle.notify_all();
        }
        idle.notify_all();
    }

    struct Job {
        double due;  // on the SDK clock
        std::function<void()> run;
    };
    HouseAdsSettings settings;
    std::mt19937 rng;
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<Job> queue;
    bool stopping = false;
    bool running = false;
    double now = 0;         // the SDK clock: seconds, moved on by AdvanceClock
    bool released = false;  // the owner waits in AdvanceClock: the worker may run callbacks
    bool muted = false;
    std::atomic<int> loadsStarted{0};
    std::optional<Preload> nextRewarded;  // taken by the next rewarded handle's load
    std::thread worker;

    // Main-thread state: the presenter and the ad that is up.
    std::function<bool(HouseAdKind)> presenter;
    std::shared_ptr<class HouseFullScreenAd> shown;
};

namespace {

// Loads through the worker: the loaded or failed callback after the latency, by the fill draw.
// A rewarded handle takes the preload started by the last show instead, when there is one.
template <class Handle>
void ScheduleLoad(const std::shared_ptr<HouseAdsSdk::Core>& core, const std::shared_ptr<Handle>& self,
                  bool rewarded = false) {
    core->loadsStarted.fetch_add(1);
    std::lock_guard lock(core->mutex);
    bool filled = false;
    double due = core->now + core->settings.loadLatencySeconds;
    if (rewarded && core->nextRewarded) {
        filled = core->nextRewarded->filled;
        due = core->nextRewarded->due;
        core->nextRewarded.reset();
    } else {
        filled = core->DrawFillLocked();
    }
    std::weak_ptr<Handle> weak = self;
    core->PostLocked(due, [weak, filled] {
        std::shared_ptr<Handle> h = weak.lock();
        if (!h) return;
        if (filled) {
            h->loaded = true;
            if (h->events.onAdLoaded) h->events.onAdLoaded();
        } else if (h->events.onAdFailedToLoad) {
            h->events.onAdFailedToLoad("No fill");
        }
    });
}

// Show and loading may come in either order: the wish to be visible is remembered, and the banner
// counts as visible once both flags are set. Both are atomic because loading finishes on the
// worker.
class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
public:
    explicit HouseBanner(std::shared_ptr<HouseAdsSdk::Core> core) : core_(std::move(core)) {}
    void LoadAd(const AdRequest&) override { ScheduleLoad(core_, shared_from_this()); }
    void Show() override { visible_ = true; }
    void Hide() override { visible_ = false; }
    bool IsVisible() const override { return visible_ && loaded; }
    std::atomic<bool> loaded{false};

private:
    std::shared_ptr<HouseAdsSdk::Core> core_;
    std::atomic<bool> visible_{false};
};

}  // namespace

class HouseFullScreenAd : public FullScreenAd, public std::enable_shared_from_this<HouseFullScreenAd> {
public:
    HouseFullScreenAd(std::shared_ptr<HouseAdsSdk::Core> core, HouseAdKind kind)
        : core_(std::move(core)), kind_(kind) {}
    void LoadAd(const AdRequest&) override {
        loaded = false;
        ScheduleLoad(core_, shared_from_this(), kind_ == HouseAdKind::Rewarded);
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override {
        if (!loaded || used_) {
            Log::Warning(std::string("House ads: Show on a ") + HouseAdKindName(kind_) + " ad that is not loaded");
            return;
        }
        used_ = true;
        loaded = false;
        auto self = shared_from_this();
        // Up before the presenter runs: the screen may answer from inside it.
        core_->shown = self;
        if (kind_ == HouseAdKind::Rewarded) core_->PreloadRewarded();
        Post([self] { self->Raise(self->events.onAdOpening); });
        const bool presented = core_->presenter && core_->presenter(kind_);
        if (!presented) {
            Log::Warning(std::string("House ads: no screen shows the ") + HouseAdKindName(kind_) + " ad");
            if (core_->shown == self) core_->shown.reset();
            Fail("No ad screen");
            return;
        }
        if (core_->shown == self && kind_ == HouseAdKind::Rewarded && core_->settings.failToShow) {
            core_->shown.reset();
            Post([self] { self->Raise(self->events.onAdFailedToShow, "The video stopped"); });
        }
    }
    void Close(bool watchedToEnd) {
        auto self = shared_from_this();
        if (kind_ == HouseAdKind::Rewarded && watchedToEnd)
            Post([self] { self->Raise(self->events.onUserEarnedReward); });
        Post([self] { self->Raise(self->events.onAdClosed); });
    }
    void Fail(const std::string& why) {
        auto self = shared_from_this();
        if (kind_ == HouseAdKind::Rewarded)
            Post([self, why] { self->Raise(self->events.onAdFailedToShow, why); });
        else
            Post([self] { self->Raise(self->events.onAdClosed); });
    }
    std::atomic<bool> loaded{false};

private:
    void Post(std::function<void()> job) { core_->Post(0, std::move(job)); }
    static void Raise(const std::function<void()>& f) {
        if (f) f();
    }
    static void Raise(const std::function<void(const std::string&)>& f, const std::string& message) {
        if (f) f(message);
    }
    std::shared_ptr<HouseAdsSdk::Core> core_;
    HouseAdKind kind_;
    bool used_ = false;
};

HouseAdsSdk::HouseAdsSdk(HouseAdsSettings settings) : core_(std::make_shared<Core>(settings)) {}

HouseAdsSdk::~HouseAdsSdk() { Shutdown(); }

void HouseAdsSdk::Shutdown() {
    core_->Stop();
    // The ad on screen and the Core hold each other, so this reset is needed for either to be
    // freed.
    core_->shown.reset();
}

void HouseAdsSdk::SetPresenter(std::function<bool(HouseAdKind)> presenter) { core_->presenter = std::move(presenter); }

void HouseAdsSdk::Initialize(const std::string& appId, std::function<void()> onInitialized) {
    Log::Info("House ads: initialised for " + (appId.empty() ? std::string("(no app id)") : appId));
    // The callback waits for the next clock advance, even though nothing has to be loaded.
    core_->Post(0, std::move(onInitialized));
}

void HouseAdsSdk::SetApplicationMuted(bool muted) {
    std::lock_guard lock(core_->mutex);
    core_->muted = muted;
}

bool HouseAdsSdk::ApplicationMuted() const {
    std::lock_guard lock(core_->mutex);
    return core_->muted;
}

std::shared_ptr<BannerView> HouseAdsSdk::CreateBanner(const std::string&, AdSize, AdPosition) {
    return std::make_shared<HouseBanner>(core_);
}

std::shared_ptr<FullScreenAd> HouseAdsSdk::CreateInterstitial(const std::string&) {
    return std::make_shared<HouseFullScreenAd>(core_, HouseAdKind::Interstitial);
}

std::shared_ptr<FullScreenAd> HouseAdsSdk::CreateRewarded(const std::string&) {
    return std::make_shared<HouseFullScreenAd>(core_, HouseAdKind::Rewarded);
}

void HouseAdsSdk::CloseShownAd(bool watchedToEnd) {
    // Moving the pointer out empties `shown` first, so a second report for the same ad finds
    // nothing.
    if (auto ad = std::move(core_->shown)) ad->Close(watchedToEnd);
}

void HouseAdsSdk::FailShownAd(const std::string& why) {
    if (auto ad = std::move(core_->shown)) ad->Fail(why);
}

bool HouseAdsSdk::AdShowing() const { return core_->shown != nullptr; }

int HouseAdsSdk::LoadsStarted() const { return core_->loadsStarted.load(); }

void HouseAdsSdk::WaitIdle() { core_->Advance(0); }

void HouseAdsSdk::AdvanceClock(double seconds) { core_->Advance(seconds); }

}  // namespace platform
