#pragma once
// The video player's worker: opens a video by URL with FFmpeg's libraries (http://, https://,
// file:// or a plain path), decodes its first video stream on its own thread and hands
// RGBA frames over through a short queue. The worker waits while the queue is full; the main
// thread takes frames without ever waiting for the worker, so a slow network or decoder costs
// frames, never a stalled game. Only MP4/QuickTime and Matroska/WebM containers and the usual
// web codecs (H.264, HEVC, VP8, VP9, AV1) are accepted; https peers must hold a certificate the
// system trusts.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct VideoFrame {
    double time = 0;  // seconds from the start of playback; keeps growing across loops
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows top first, width * height * 4 bytes
};

class VideoDecoder {
public:
    static constexpr size_t kQueueFrames = 3;
    static constexpr int kMaxEdgePixels = 640;            // larger videos are scaled down to fit
    static constexpr double kNetworkTimeoutSeconds = 10;  // a silent server fails the video

    // Starts the worker at once.
    VideoDecoder(std::string url, bool loop);
    // Asks the worker to stop and joins it; FFmpeg's I/O checks the request, so this returns
    // within a fraction of a second even while a server hangs, but not while the worker waits
    // on a host-name look-up (FFmpeg's are not interruptible): see Abandon.
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Asks the worker to stop without waiting for it.
    void RequestStop();
    // The worker has returned (stopped, failed or played to the end without looping).
    bool Finished() const { return finished_.load(); }
    // Stops `decoder` and keeps it, unjoined, until its worker has returned (it is freed at a
    // later call): nobody waits for a look-up that hangs, not even the end of the process.
    static void Abandon(std::unique_ptr<VideoDecoder> decoder);

    // Moves out every queued frame with time <= `upTo`, keeping only the newest of them;
    // `dropped` gets how many older ones were skipped. False when none was due.
    bool TakeDue(double upTo, VideoFrame& out, int& dropped);
    // The time of the oldest queued frame, or a negative number when the queue is empty.
    double NextTime() const;
    // Why the video cannot play ("" while all is well); set once, then the worker ends.
    std::string Error() const;
    // The worker played the video to its end (not looping) and every frame was taken.
    bool Drained() const;

    // The playback time the player is at; decoded pictures already a frame behind it are
    // skipped before conversion, so a decoder that falls behind catches up.
    void SetPlaybackTime(double seconds) { playback_.store(seconds); }
    // Pictures skipped that way since the last call.
    int TakeSkipped() { return skipped_.exchange(0); }
    // The browser build has no worker: the player calls this once a frame, and the browser's
    // <video> element hands over its newest picture. Nothing on the desktop.
    void Poll();

    // A local path for a file:// URL ("" when `url` is not one or is not a local file URL).
    static std::string FilePath(const std::string& url);

private:
    struct Decoding;  // FFmpeg's state and the picture clock of one Run
    void Run();
    // Converts and queues every picture the decoder has ready; false when the worker is to end.
    bool DeliverPictures(Decoding& d);
    void Fail(std::string why);
    bool Push(VideoFrame frame);

    std::string url_;
    bool loop_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<double> playback_{-1e300};  // nothing is late before the player starts its clock
    std::atomic<int> skipped_{0};
    mutable std::mutex mutex_;
    std::condition_variable space_;
    std::deque<VideoFrame> queue_;
    std::string error_;
    bool ended_ = false;
    std::thread thread_;
    int element_ = 0;  // the browser build's <video> element (render/web/BrowserVideo.h); 0: none
};

}  // namespace platform
