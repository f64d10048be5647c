/*
 * Opens FFmpeg's shared libraries at run time and defines the FFmpeg functions in the table as
 * calls through the pointers found there. The table macro is expanded three times: into an enum of
 * indices, into the list of names to look up, and into the extern "C" definitions. Open() and the
 * forwarding functions meet in Libraries(), whose static result is filled once and then just read.
 * Open() has to return an empty string before a forwarder is called, because a null pointer there
 * ends the program. In the browser build Open() is the whole code and gives a fixed refusal.
 */
#include "platform/render/FfmpegLibraries.h"

#ifdef __EMSCRIPTEN__

namespace platform {
// Not empty, so a caller handles it just like a failed open on the other platforms.
std::string FfmpegLibraries::Open() { return "videos do not play in the browser build"; }
}  // namespace platform

#else

#include <array>
#include <cstdlib>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/io/SharedLibraries.h"
#include "platform/log/Log.h"

// Every FFmpeg function the decoder calls: its library, result, name, parameters and the
// arguments passed on. The executable defines each one as a call through the pointer found
// when the libraries were opened, so the decoder is written against FFmpeg's own API and the
// linker names any function missing here.
#define SLOWFIRE_FFMPEG_FUNCTIONS(X)                                                                                \
    X(kUtil, void, av_dict_free, (AVDictionary * *m), (m))                                                          \
    X(kUtil, int, av_dict_set, (AVDictionary * *pm, const char* key, const char* value, int flags),                 \
      (pm, key, value, flags))                                                                                      \
    X(kUtil, AVFrame*, av_frame_alloc, (void), ())                                                                  \
    X(kUtil, void, av_frame_free, (AVFrame * *frame), (frame))                                                      \
    X(kUtil, void, av_frame_unref, (AVFrame * frame), (frame))                                                      \
    X(kUtil, void, av_log_set_level, (int level), (level))                                                          \
    X(kUtil, int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))       \
    X(kCodec, AVPacket*, av_packet_alloc, (void), ())                                                               \
    X(kCodec, void, av_packet_free, (AVPacket * *pkt), (pkt))                                                       \
    X(kCodec, void, av_packet_unref, (AVPacket * pkt), (pkt))                                                       \
    X(kCodec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))                             \
    X(kCodec, void, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))                                       \
    X(kCodec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx))                                       \
    X(kCodec, const char*, avcodec_get_name, (enum AVCodecID id), (id))                                             \
    X(kCodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),           \
      (avctx, codec, options))                                                                                      \
    X(kCodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),           \
      (codec, par))                                                                                                 \
    X(kCodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame * frame), (avctx, frame))                \
    X(kCodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))            \
    X(kFormat, int, av_find_best_stream,                                                                            \
      (AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,                       \
       const AVCodec** decoder_ret, int flags),                                                                     \
      (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))                                             \
    X(kFormat, int, av_read_frame, (AVFormatContext * s, AVPacket * pkt), (s, pkt))                                 \
    X(kFormat, int, av_seek_frame, (AVFormatContext * s, int stream_index, int64_t timestamp, int flags),           \
      (s, stream_index, timestamp, flags))                                                                          \
    X(kFormat, AVFormatContext*, avformat_alloc_context, (void), ())                                                \
    X(kFormat, void, avformat_close_input, (AVFormatContext * *s), (s))                                             \
    X(kFormat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary * *options), (ic, options))      \
    X(kFormat, int, avformat_open_input,                                                                            \
      (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),                   \
      (ps, url, fmt, options))                                                                                      \
    X(kFormat, int, avio_feof, (AVIOContext * s), (s))                                                              \
    X(kScale, void, sws_freeContext, (struct SwsContext * swsContext), (swsContext))                                \
    X(kScale, struct SwsContext*, sws_getCachedContext,                                                             \
      (struct SwsContext * context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH,           \
       enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param),   \
      (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))                  \
    X(kScale, int, sws_scale,                                                                                       \
      (struct SwsContext * c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, \
       uint8_t* const dst[], const int dstStride[]),                                                                \
      (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

// Turns its argument into text without expanding it, so it has to be reached through
// SLOWFIRE_SONAME, which expands the version macro first. Used directly on
// LIBAVCODEC_VERSION_MAJOR it would give that name instead of the number.
#define SLOWFIRE_TEXT(x) #x
// Adjacent literals join at compile time, so the result can go into a constexpr array. With a
// major version of 61, "avcodec" becomes "libavcodec.so.61".
#define SLOWFIRE_SONAME(lib, major) "lib" lib ".so." SLOWFIRE_TEXT(major)

namespace platform {
namespace {

// The values index kSonames, so both must keep the same order. kLibraryCount stays last because it
// gives the array its size.
enum Library { kFormat, kCodec, kScale, kUtil, kLibraryCount };

// The sonames of the versions whose headers the game was built with.
constexpr std::array<const char*, kLibraryCount> kSonames = {
    SLOWFIRE_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), SLOWFIRE_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    SLOWFIRE_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR), SLOWFIRE_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR)};

// Gives each table row its position: k_av_dict_free is 0, k_av_dict_set is 1, and kFunctionCount
// after the last row is the number of rows.
enum Function {
#define SLOWFIRE_ENUM(lib, ret, name, params, args) k_##name,
    SLOWFIRE_FFMPEG_FUNCTIONS(SLOWFIRE_ENUM)
#undef SLOWFIRE_ENUM
        kFunctionCount
};

// The outcome of the one attempt to open the libraries. An empty error means success. The braces
// set the pointers to null, which is what FfmpegFunction tests for.
struct Opened {
    std::string error;
    std::array<void*, kFunctionCount> functions{};
};

// Hands the sonames and the wanted names to OpenSharedFunctions, which reports a failure as text
// and not as an exception or a code.
Opened OpenAll() {
    // Comes from the same table as the Function enum, so entry i here belongs to the enum value i
    // and to functions[i]. A row added to the table lands in both at once.
    static constexpr SharedFunction kWanted[] = {
#define SLOWFIRE_WANTED(lib, ret, name, params, args) {lib, #name},
        SLOWFIRE_FFMPEG_FUNCTIONS(SLOWFIRE_WANTED)
#undef SLOWFIRE_WANTED
    };
    Opened out;
    const std::string why = OpenSharedFunctions(kSonames, kWanted, out.functions);
    // The reason is a sentence fragment that continues "FFmpeg's", so its wording has to fit after
    // that.
    if (!why.empty()) out.error = "FFmpeg's " + why;
    return out;
}

// The static local is initialized by the first caller, and C++ makes other threads wait until that
// is done. A failure is kept as well: the libraries are not tried again until the program
// restarts, and the log line appears once.
const Opened& Libraries() {
    static const Opened opened = [] {
        Opened o = OpenAll();
        if (o.error.empty())
            Log::Info(std::string("video: FFmpeg opened (") + kSonames[kFormat] + ", " + kSonames[kCodec] + ", " +
                      kSonames[kScale] + ", " + kSonames[kUtil] + ")");
        else
            Log::Error("video: " + o.error + "; videos cannot play and their panels show the title only");
        return o;
    }();
    return opened;
}

// F is the exact pointer type of the FFmpeg function. After the first call the cost is a check of
// the static, an array read and a null test.
template <class F>
F FfmpegFunction(int index, const char* name) {
    // Goes through Libraries(), so a forwarder that runs before Open() would itself open the
    // libraries here.
    void* f = Libraries().functions[static_cast<size_t>(index)];
    if (!f) {
        // Only the decoder calls these, and only once Open() has said yes.
        Log::Error(std::string("video: ") + name + " called while FFmpeg is not open");
        // The forwarders return void, integers and pointers, so no single error value could be
        // handed back to the caller.
        std::abort();
    }
    // The lookup yields void*, and POSIX systems allow turning that into a function pointer. The
    // type must match the real function, which the decltype in SLOWFIRE_FORWARD takes care of.
    return reinterpret_cast<F>(f);
}

}  // namespace

std::string FfmpegLibraries::Open() { return Libraries().error; }

}  // namespace platform

extern "C" {
// The args column brings its own parentheses, so it forms the call by itself: the first row
// becomes a function that ends in FfmpegFunction<...>(platform::k_av_dict_free, "av_dict_free")
// (m). Returning the result also works for the void functions. A row whose signature differs from
// FFmpeg's header does not compile, since the header already declares the name.
#define SLOWFIRE_FORWARD(lib, ret, name, params, args) \
    ret name params { return platform::FfmpegFunction<decltype(&name)>(platform::k_##name, #name) args; }
// Expanded inside extern "C" so that the definitions carry the unmangled names that the headers
// declare.
SLOWFIRE_FFMPEG_FUNCTIONS(SLOWFIRE_FORWARD)
#undef SLOWFIRE_FORWARD
}

#endif
