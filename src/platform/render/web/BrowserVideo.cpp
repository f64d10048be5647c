/*
 * Plays videos through the page's own video elements and copies their pictures into the program's
 * memory. Each element sits in a table on Module under the number Open returned, and its sf fields
 * carry the error, the loop clock and the last picture taken from call to call. A caller opens an
 * element, asks Query until it gives a time of zero or more, then passes the size it got to Take.
 * Close ends this and makes the number unknown to the other calls.
 */
#include "platform/render/web/BrowserVideo.h"

#include <emscripten.h>

namespace platform::browser_video {

namespace {

// The codes the page's script sets in sfError.
enum Code { kAborted = 1, kNetwork = 2, kDecode = 3, kUnsupported = 4, kRefused = 5, kUnreadable = 6, kTainted = 7 };

}  // namespace

// Numbers count up from 1 and are not reused, so 0 is free to mean that there is no page. A file
// that cannot be read still yields a number; its error comes out through Query.
int Open(const std::string& url, const std::string& filePath, bool loop) {
    return EM_ASM_INT(
        {
            if (typeof document == 'undefined') return 0;
            var v = document.createElement('video');
            v.muted = true;
            v.playsInline = true;
            v.loop = !!$1;
            v.crossOrigin = 'anonymous';
            v.preload = 'auto';
            v.sfError = 0;
            v.sfBase = 0;
            v.sfLast = 0;
            v.sfTaken = -1;
            var src = UTF8ToString($0);
            var file = UTF8ToString($2);
            if (file) {
                try {
                    src = URL.createObjectURL(new Blob([FS.readFile(file)]));
                    // Kept so that Close can revoke it; until then the URL holds the file's bytes
                    // in memory.
                    v.sfBlob = src;
                } catch (e) {
                    v.sfError = 6;
                }
            }
            v.addEventListener(
                'error', function() {
                    // The first error stays. The browser's own codes 1 to 4 match the first four
                    // of Code.
                    if (!v.sfError) v.sfError = v.error ? v.error.code : 2;
                });
            if (!v.sfError) {
                v.src = src;
                var p = v.play();
                if (p && p.catch)
                    p.catch(function(e) {
                        // Only a refusal to play counts here: failed loads reach the error
                        // listener, and Close can itself reject a pending play.
                        if (!v.sfError && e && e.name == 'NotAllowedError') v.sfError = 5;
                    });
            }
            Module.sfVideos = Module.sfVideos || {};
            Module.sfVideoNext = (Module.sfVideoNext || 0) + 1;
            Module.sfVideos[Module.sfVideoNext] = v;
            return Module.sfVideoNext;
        },
        url.c_str(), loop ? 1 : 0, filePath.c_str());
}

void Close(int element) {
    EM_ASM(
        {
            var v = Module.sfVideos && Module.sfVideos[$0];
            if (!v) return;
            delete Module.sfVideos[$0];
            v.pause();
            v.removeAttribute('src');
            v.load();
            if (v.sfBlob) URL.revokeObjectURL(v.sfBlob);
        },
        element);
}

Status Query(int element, int maxEdgePixels) {
    // The script writes here through HEAP32, indexed by the address divided by four; an unknown
    // element leaves the zeros.
    int out[4] = {0, 0, 0, 0};
    double time = EM_ASM_DOUBLE(
        {
            var v = Module.sfVideos && Module.sfVideos[$0];
            var out = $1 >> 2;
            if (!v) return -1;
            HEAP32[out] = v.sfError;
            HEAP32[out + 1] = v.ended ? 1 : 0;
            if (v.sfError || v.readyState < 2 || !v.videoWidth || !v.videoHeight) return -1;
            // A loop starts the element's time again; the picture clock keeps growing.
            var t = v.currentTime;
            if (t + 0.001 < v.sfLast && isFinite(v.duration)) v.sfBase += v.duration;
            v.sfLast = t;
            var time = v.sfBase + t;
            if (time == v.sfTaken) return -1;
            var s = Math.min(1, $2 / Math.max(v.videoWidth, v.videoHeight));
            HEAP32[out + 2] = Math.max(1, Math.round(v.videoWidth * s));
            HEAP32[out + 3] = Math.max(1, Math.round(v.videoHeight * s));
            return time;
        },
        element, out, maxEdgePixels);
    Status s;
    s.error = out[0];
    s.ended = out[1] != 0;
    s.time = time;
    s.width = out[2];
    s.height = out[3];
    return s;
}

int Take(int element, int width, int height, uint8_t* rgba) {
    return EM_ASM_INT(
        {
            var v = Module.sfVideos && Module.sfVideos[$0];
            if (!v) return 1;
            var c = Module.sfVideoCanvas;
            if (!c) c = Module.sfVideoCanvas = document.createElement('canvas');
            if (c.width != $1 || c.height != $2) {
                // Setting a canvas size clears and reallocates it, so this is done only on a
                // change.
                c.width = $1;
                c.height = $2;
            }
            var g = c.getContext('2d', {willReadFrequently : true});
            g.drawImage(v, 0, 0, $1, $2);
            try {
                // Throws when the picture's host does not permit reading; the error is also kept
                // on the element for later queries.
                HEAPU8.set(g.getImageData(0, 0, $1, $2).data, $3);
            } catch (e) {
                v.sfError = 7;
                return 7;
            }
            v.sfTaken = v.sfBase + v.currentTime;
            return 0;
        },
        element, width, height, rgba);
}

std::string ErrorText(int code) {
    switch (code) {
        case kAborted: return "the browser stopped loading it";
        case kNetwork: return "a network error";
        case kDecode: return "the browser cannot decode it";
        case kUnsupported: return "the browser does not play this format or address";
        case kRefused: return "the browser refused to play it";
        case kUnreadable: return "its file cannot be read";
        case kTainted: return "its host does not let the page read its pictures (no CORS)";
        default: return "error " + std::to_string(code);
    }
}

}  // namespace platform::browser_video
