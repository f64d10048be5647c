#include "platform/render/VideoPlayerDecoder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#ifdef __EMSCRIPTEN__
#include "platform/render/web/BrowserVideo.h"
#else
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/render/FfmpegLibraries.h"
#endif

namespace platform {

namespace {

#ifndef __EMSCRIPTEN__
std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// Row alignment and padding of the scaler's output: a 64-byte block covers its widest stores.
constexpr size_t kRowAlign = 64;

// FFmpeg polls this during blocking input and output; a result of 1 makes the call give up, so a
// stop needn't wait for a slow server.
int Interrupted(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

bool AcceptedCodec(AVCodecID id) {
    static constexpr std::array kCodecs = {AV_CODEC_ID_H264, AV_CODEC_ID_HEVC, AV_CODEC_ID_VP8, AV_CODEC_ID_VP9,
                                           AV_CODEC_ID_AV1};
    return std::find(kCodecs.begin(), kCodecs.end(), id) != kCodecs.end();
}

#endif

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

#ifndef __EMSCRIPTEN__
// Everything FFmpeg hands out, freed in one place whichever way Run() leaves.
struct AvState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    AVDictionary* options = nullptr;
    ~AvState() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        av_dict_free(&options);
    }
};

// Points the input at `target` with the worker's stop flag and the allowed protocols and
// formats, and opens it; FFmpeg's result.
int OpenInput(AvState& av, const std::string& target, std::atomic<bool>& stop) {
    av.format->interrupt_callback.callback = Interrupted;
    av.format->interrupt_callback.opaque = &stop;
    // Only plain media over the web or from disk: no playlists, no other protocols a file
    // could point FFmpeg at.
    av_dict_set(&av.options, "protocol_whitelist", "file,http,https,tcp,tls", 0);
    av_dict_set(&av.options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm", 0);
    // FFmpeg trusts any TLS peer unless told otherwise; the system's certificates decide here.
    av_dict_set(&av.options, "tls_verify", "1", 0);
    av_dict_set(&av.options, "rw_timeout",
                std::to_string(static_cast<long long>(VideoDecoder::kNetworkTimeoutSeconds * 1e6)).c_str(), 0);
    return avformat_open_input(&av.format, target.c_str(), nullptr, &av.options);
}

// Opens the decoder of the best video stream and allocates the packet and frame; why not,
// or "" with `index` set to the stream.
std::string OpenDecoder(AvState& av, int& index) {
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return "no video stream";
    const AVStream* stream = av.format->streams[index];
    if (!AcceptedCodec(stream->codecpar->codec_id))
        return std::string("unsupported codec ") + avcodec_get_name(stream->codecpar->codec_id);
    av.codec = avcodec_alloc_context3(codec);
    if (!av.codec || avcodec_parameters_to_context(av.codec, stream->codecpar) < 0) return "codec set-up failed";
    av.codec->thread_count = 2;
    if (const int r = avcodec_open2(av.codec, codec, nullptr); r < 0) return "cannot open the decoder: " + AvError(r);
    av.packet = av_packet_alloc();
    av.frame = av_frame_alloc();
    if (!av.packet || !av.frame) return "out of memory";
    return "";
}

// Scales the decoded picture to fit kMaxEdgePixels into `out` as tight RGBA rows; why not, or "".
std::string ConvertPicture(AvState& av, std::vector<uint8_t>& scratch, VideoFrame& out) {
    const int w = av.frame->width, h = av.frame->height;
    const double fit = std::min(1.0, static_cast<double>(VideoDecoder::kMaxEdgePixels) / std::max(w, h));
    out.width = std::max(1, static_cast<int>(std::lround(w * fit)));
    out.height = std::max(1, static_cast<int>(std::lround(h * fit)));
    av.scaler = sws_getCachedContext(av.scaler, w, h, static_cast<AVPixelFormat>(av.frame->format), out.width,
                                     out.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!av.scaler) return "cannot convert the picture format";
    // swscale's vector code writes whole blocks past the end of a row (up to 56 bytes for a
    // picture 2 pixels wide), so it gets aligned rows padded to the block, and the picture is
    // then packed tight.
    const size_t row = static_cast<size_t>(out.width) * 4;
    const size_t stride = (row + kRowAlign - 1) / kRowAlign * kRowAlign;
    scratch.resize(stride * static_cast<size_t>(out.height) + 2 * kRowAlign);
    uint8_t* base = scratch.data();
    base += (kRowAlign - reinterpret_cast<uintptr_t>(base) % kRowAlign) % kRowAlign;
    uint8_t* planes[4] = {base, nullptr, nullptr, nullptr};
    const int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(av.scaler, av.frame->data, av.frame->linesize, 0, h, planes, strides) != out.height)
        return "cannot convert the picture";
    out.rgba.resize(row * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + row * static_cast<size_t>(y), base + stride * static_cast<size_t>(y), row);
    return "";
}

// Playback times of the decoded pictures: from their timestamps, counted on across loops and
// always moving forward.
struct FrameClock {
    double frameSeconds = 1.0 / 30.0;
    double timeBase = 0;
    int64_t startPts = 0;
    double loopOffset = 0, lastTime = -1;
    int framesThisPass = 0, framesTotal = 0;

    FrameClock() = default;
    explicit FrameClock(const AVStream& stream) {
        const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
        frameSeconds = rate.num > 0 && rate.den > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30.0;
        timeBase = av_q2d(stream.time_base);
        startPts = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    }

    // The time of the next picture, which carries `pts`.
    double Stamp(int64_t pts) {
        double t =
            pts != AV_NOPTS_VALUE ? static_cast<double>(pts - startPts) * timeBase : framesThisPass * frameSeconds;
        t = std::max(0.0, t) + loopOffset;
        if (t <= lastTime) t = lastTime + frameSeconds;  // keep time moving forward
        lastTime = t;
        ++framesThisPass;
        ++framesTotal;
        return t;
    }
};

#endif

}  // namespace

VideoDecoder::VideoDecoder(std::string url, bool loop) : url_(std::move(url)), loop_(loop) {
#ifdef __EMSCRIPTEN__
    // FFmpeg has no browser build and the page has no threads: the browser's own decoder plays
    // it, and Poll takes its pictures on the main loop.
    const std::string path = FilePath(url_);
    if (url_.compare(0, 7, "file://") == 0 && path.empty())
        Fail("not a local file URL");
    else if (!(element_ = browser_video::Open(url_, path, loop_)))
        Fail("no browser to play it");
    if (!element_) {
        ended_ = true;
        finished_.store(true);
    }
#else
    thread_ = std::thread([this] {
        Run();
        finished_.store(true);
    });
#endif
}

// The thread uses this object's members, so it has to end before they are destroyed.
VideoDecoder::~VideoDecoder() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
}

void VideoDecoder::Poll() {
#ifdef __EMSCRIPTEN__
    if (!element_) return;
    const browser_video::Status s = browser_video::Query(element_, kMaxEdgePixels);
    if (s.error) Fail(browser_video::ErrorText(s.error));
    if (!s.error && s.time >= 0) {
        bool room = false;
        {
            std::lock_guard lock(mutex_);
            room = queue_.size() < kQueueFrames;
        }
        if (!room) {
            ++skipped_;  // the player is behind; the element does not wait
        } else {
            VideoFrame frame;
            frame.time = s.time;
            frame.width = s.width;
            frame.height = s.height;
            frame.rgba.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
            if (const int error = browser_video::Take(element_, s.width, s.height, frame.rgba.data())) {
                Fail(browser_video::ErrorText(error));
            } else {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(frame));
            }
        }
    }
    if (s.error || s.ended || !Error().empty()) {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        browser_video::Close(element_);
        element_ = 0;
        finished_.store(true);
    }
#endif
}

void VideoDecoder::Abandon(std::unique_ptr<VideoDecoder> decoder) {
    // Never destroyed: a worker still stuck when the process ends goes with it.
    static auto* kept = new std::vector<std::unique_ptr<VideoDecoder>>();
    static std::mutex mutex;
    std::vector<std::unique_ptr<VideoDecoder>> done;
    std::lock_guard lock(mutex);
    for (auto& d : *kept)
        if (d->Finished()) done.push_back(std::move(d));
    std::erase(*kept, nullptr);
    if (decoder) {
        decoder->RequestStop();
        if (decoder->Finished())
            done.push_back(std::move(decoder));
        else
            kept->push_back(std::move(decoder));
    }
}

void VideoDecoder::RequestStop() {
    stop_.store(true);
    space_.notify_all();
#ifdef __EMSCRIPTEN__
    if (element_) browser_video::Close(element_);
    element_ = 0;
    finished_.store(true);
#endif
}

std::string VideoDecoder::FilePath(const std::string& url) {
    static const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0) return "";
    std::string rest = url.substr(scheme.size());
    if (rest.compare(0, 9, "localhost") == 0) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') return "";  // a file on another host
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            const char c = static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            // A zero byte would cut the path short once it is passed on as a C string.
            if (c == '\0') return "";
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

void VideoDecoder::Fail(std::string why) {
    std::lock_guard lock(mutex_);
    // The first reason is kept; later ones are ignored.
    if (error_.empty()) error_ = std::move(why);
}

std::string VideoDecoder::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool VideoDecoder::Drained() const {
    std::lock_guard lock(mutex_);
    return ended_ && queue_.empty();
}

double VideoDecoder::NextTime() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? -1.0 : queue_.front().time;
}

// With pictures at 1.00, 1.04 and 1.08 and upTo at 1.05, the first is taken and then replaced by
// the second: out holds 1.04, dropped is 1, and 1.08 stays queued.
bool VideoDecoder::TakeDue(double upTo, VideoFrame& out, int& dropped) {
    dropped = 0;
    bool any = false;
    {
        std::lock_guard lock(mutex_);
        while (!queue_.empty() && queue_.front().time <= upTo) {
            if (any) ++dropped;
            out = std::move(queue_.front());
            queue_.pop_front();
            any = true;
        }
    }
    // Notifying after the lock is released lets the worker take the mutex as soon as it wakes.
    if (any) space_.notify_all();
    return any;
}

bool VideoDecoder::Push(VideoFrame frame) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [this] { return stop_.load() || queue_.size() < kQueueFrames; });
    if (stop_.load()) return false;
    queue_.push_back(std::move(frame));
    return true;
}

#ifndef __EMSCRIPTEN__
struct VideoDecoder::Decoding {
    AvState av;
    FrameClock clock;
    std::vector<uint8_t> scratch;  // the scaler's padded rows, kept from picture to picture
};

void VideoDecoder::Run() {
    // Opened here, on the worker, so the first video costs the game no frame.
    if (std::string why = FfmpegLibraries::Open(); !why.empty()) return Fail(std::move(why));
    // The player logs its own failures; FFmpeg's console chatter only repeats them.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    const std::string path = FilePath(url_);
    const bool isFile = url_.compare(0, 7, "file://") == 0;
    if (isFile && path.empty()) return Fail("not a local file URL");
    const std::string target = isFile ? "file:" + path : url_;

    Decoding d;
    AvState& av = d.av;
    av.format = avformat_alloc_context();
    if (!av.format) return Fail("out of memory");
    int r = OpenInput(av, target, stop_);
    if (r < 0) {
        av.format = nullptr;  // freed by the failed open
        if (stop_.load()) return;
        return Fail(r == AVERROR_INVALIDDATA ? "not a video (" + AvError(r) + ")" : AvError(r));
    }
    if ((r = avformat_find_stream_info(av.format, nullptr)) < 0) return Fail(stop_.load() ? "" : AvError(r));
    int index = -1;
    if (std::string why = OpenDecoder(av, index); !why.empty()) return Fail(std::move(why));
    d.clock = FrameClock(*av.format->streams[index]);
    FrameClock& clock = d.clock;
    int badPackets = 0;

    while (!stop_.load()) {
        r = av_read_frame(av.format, av.packet);
        if (r == AVERROR_EOF || (r < 0 && av.format->pb && avio_feof(av.format->pb))) {
            avcodec_send_packet(av.codec, nullptr);  // drain what the decoder holds
            if (!DeliverPictures(d)) return;
            if (clock.framesTotal == 0) return Fail("no video frames");
            if (!loop_ || clock.framesThisPass == 0) break;
            if ((r = av_seek_frame(av.format, index, clock.startPts, AVSEEK_FLAG_BACKWARD)) < 0)
                return Fail("cannot loop: " + AvError(r));
            avcodec_flush_buffers(av.codec);
            clock.loopOffset = clock.lastTime + clock.frameSeconds;
            clock.framesThisPass = 0;
            continue;
        }
        if (r < 0) {
            if (!stop_.load()) Fail(AvError(r));
            return;
        }
        if (av.packet->stream_index == index) {
            r = avcodec_send_packet(av.codec, av.packet);
            // A damaged packet costs its picture; a stream of nothing else is not a video.
            if (r < 0 && r != AVERROR(EAGAIN) && ++badPackets > 50 && clock.framesTotal == 0) {
                av_packet_unref(av.packet);
                return Fail("undecodable video: " + AvError(r));
            }
        }
        av_packet_unref(av.packet);
        if (!DeliverPictures(d)) return;
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
}

bool VideoDecoder::DeliverPictures(Decoding& d) {
    AvState& av = d.av;
    while (true) {
        const int r = avcodec_receive_frame(av.codec, av.frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
        if (r < 0) {
            Fail("decoding failed: " + AvError(r));
            return false;
        }
        const int w = av.frame->width, h = av.frame->height;
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
            av_frame_unref(av.frame);
            Fail("bad frame size " + std::to_string(w) + "x" + std::to_string(h));
            return false;
        }
        const double t = d.clock.Stamp(av.frame->best_effort_timestamp);
        if (t + d.clock.frameSeconds <= playback_.load()) {
            // Late already: the next picture replaces it before it could be seen.
            av_frame_unref(av.frame);
            skipped_.fetch_add(1);
            continue;
        }
        VideoFrame out;
        std::string why = ConvertPicture(av, d.scratch, out);
        av_frame_unref(av.frame);
        if (!why.empty()) {
            Fail(std::move(why));
            return false;
        }
        out.time = t;
        if (!Push(std::move(out))) return false;
    }
}

#endif

}  // namespace platform
