/*
 * Fetches URLs into HttpRequest objects that finish later. Http::Get refuses bad addresses, reads
 * file URLs on the spot and, outside the browser build, queues web URLs for a single worker
 * thread. That thread, in Impl::Run, drives several curl transfers at once: Start sets one up,
 * OnBody collects its bytes, and Complete either sends it on to a redirect's target or ends it.
 * Results are published through HttpRequest::Finish, and a mutex guards the queue that Get and the
 * worker share.
 */
#include "platform/io/Http.h"

#include <cctype>
#include <fstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <set>
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/log/Log.h"

namespace platform {
namespace {

// Transfers run side by side so one slow server does not hold up the rest of the queue.
constexpr size_t kMaxParallel = 4;
// Slower than this for the connect time-out, a transfer is dropped.
constexpr long kMinBytesPerSecond = 64;

// Only `s` is folded to lower case, so `prefix` must be given in lower case or it will not match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsFileUrl(std::string_view url) { return StartsWithNoCase(url, "file://"); }

bool IsWebUrl(std::string_view url) { return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://"); }

bool IsAllowedUrl(std::string_view url) { return IsWebUrl(url) || IsFileUrl(url); }

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as control
// characters, and UTF-8 text would be refused.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A short, printable form of a URL for messages.
std::string Shown(const std::string& url) {
    constexpr size_t kMax = 80;
    std::string s = url.substr(0, kMax);
    std::replace_if(s.begin(), s.end(), IsControl, '?');
    return url.size() > kMax ? s + "..." : s;
}

std::string EnvOrEmpty(const char* name) {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* v = std::getenv(name);
    return v ? v : "";
}

#ifndef __EMSCRIPTEN__
// curl's global set-up runs once per process. Its result is kept, so after a failure later
// requests fail too instead of trying again.
std::once_flag gInitOnce;
CURLcode gInitResult = CURLE_FAILED_INIT;
#endif

std::string BodyLimitText() { return "response body exceeds " + std::to_string(Http::kMaxBodyBytes >> 20) + " MiB"; }

long ToMillis(double seconds) { return static_cast<long>(std::lround(seconds * 1000.0)); }

}  // namespace

// file://[localhost]/path with percent escapes; anything else is an error.
void ReadFileUrl(HttpRequest& request) {
    std::string rest = request.Url().substr(7);
    if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/') {
        request.Finish({}, "unsupported file URL: " + Shown(request.Url()), 0);
        return;
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%20" becomes one space and the index skips its two digits. An escape that is cut short
        // or not hexadecimal is kept as plain text, and an unescaped ? or # ends the path.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    // A decoded %00 would end the name early at the system call, so the file opened would not be
    // the one named.
    if (path.find('\0') != std::string::npos) {
        request.Finish({}, "unsupported file URL: " + Shown(request.Url()), 0);
        return;
    }
    std::error_code ec;
    // Directories, devices and pipes are turned away here, as they have no plain size to read up
    // to.
    if (!std::filesystem::is_regular_file(path, ec)) {
        request.Finish({}, "Couldn't open file " + path, 0);
        return;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > Http::kMaxBodyBytes) {
        request.Finish({}, ec ? "Couldn't read file " + path : BodyLimitText(), 0);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::string body(static_cast<size_t>(size), '\0');
    // Also fails when the file could not be opened or has become shorter since its size was taken,
    // so a partial body is never handed out.
    if (!in.read(body.data(), static_cast<std::streamsize>(size))) {
        request.Finish({}, "Couldn't read file " + path, 0);
        return;
    }
    request.Finish(std::move(body), {}, 0);
}

// MarkDone must stay last: its release store is what makes the three fields visible to a thread
// that sees IsDone() true. Nothing may write to them afterwards.
void HttpRequest::Finish(std::string text, std::string error, long status) {
    text_ = std::move(text);
    error_ = std::move(error);
    status_ = status;
    MarkDone();
}

#ifndef __EMSCRIPTEN__
// The worker owns the transfers and does all work on `multi`; other threads only call
// curl_multi_wakeup on it, which curl allows at any time. The time-outs are atomics and the
// certificate path has its own mutex, because they may be set while the worker is starting a
// transfer.
struct Http::Impl {
    // One request on its way through curl. curl keeps raw pointers to this object and to
    // errorBuffer, so it must not move while the handle lives; Run holds it by unique_ptr, and
    // growing the vector moves only the pointers.
    struct Transfer {
        std::shared_ptr<HttpRequest> request;
        CURL* easy = nullptr;
        const std::atomic<bool>* stopping = nullptr;
        std::string body;
        bool tooBig = false;
        std::string url;  // the address of this hop (the request's, or where it was sent on to)
        int redirects = 0;
        std::chrono::steady_clock::time_point deadline;  // the total time-out, across every hop
        char errorBuffer[CURL_ERROR_SIZE] = {};
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<HttpRequest>> queue;
    std::atomic<bool> stopping{false};
    std::atomic<long> connectMs{10'000};
    std::atomic<long> totalMs{30'000};
    std::mutex trustMutex;
    std::string trustedCertificates;  // a PEM file; "" trusts the system's certificates
    CURLM* multi = nullptr;
    std::thread worker;

    ~Impl() {
        {
            // The flag is set under the mutex so that the worker cannot test it, find it false and
            // fall asleep just after the notification has gone by.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // The worker sleeps either on the condition variable or in curl_multi_poll, so both are
        // woken. It must be joined before the cleanup, because until then it still uses `multi`.
        if (multi) curl_multi_wakeup(multi);
        if (worker.joinable()) worker.join();
        if (multi) curl_multi_cleanup(multi);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t bytes = size * count;
        // The body never exceeds the cap, so this subtraction cannot wrap around, which adding
        // first and comparing afterwards would not rule out.
        if (bytes > kMaxBodyBytes - t->body.size()) {
            t->tooBig = true;
            return 0;  // makes curl fail the transfer with a write error
        }
        if (t->body.empty()) {
            // The announced length is only a hint for the first allocation. It is -1 when unknown,
            // and it may be wrong, so the checks on the bytes received still decide.
            curl_off_t expected = -1;
            if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK && expected > 0)
                t->body.reserve(std::min<size_t>(static_cast<size_t>(expected), kMaxBodyBytes));
        }
        // Grows by doubling but never past the cap: a body of unknown length must not end up
        // holding up to twice the cap. (reserve() on the string itself may double past it.)
        const size_t needed = t->body.size() + bytes;
        // With a capacity of 100, a size of 90 and 20 new bytes, 110 are needed and 200 are
        // reserved. Close to the cap the reservation stops at the cap, which the check above has
        // shown to be enough.
        if (needed > t->body.capacity()) {
            std::string bigger;
            bigger.reserve(std::min(std::max(needed, t->body.capacity() * 2), kMaxBodyBytes));
            bigger.append(t->body);
            t->body.swap(bigger);
        }
        t->body.append(data, bytes);
        return bytes;
    }

    // curl calls this regularly during a transfer, and a non-zero result aborts it, so shutting
    // down does not wait for a running download.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->stopping->load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Null (with the request finished) when the handle cannot be set up safely.
    std::unique_ptr<Transfer> Start(std::shared_ptr<HttpRequest> request) {
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        t->stopping = &stopping;
        t->easy = curl_easy_init();
        if (!t->easy) {
            t->request->Finish({}, "could not create a transfer", 0);
            return nullptr;
        }
        CURL* e = t->easy;
        t->url = t->request->Url();
        // Fixed once per request; each redirect gets only what is left of it.
        t->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs.load());
        bool ok = true;
        // Remembers whether any option failed while still letting the rest run. One failure is
        // enough to give up the transfer below, so it never runs with a protection curl did not
        // accept.
        auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
        set(curl_easy_setopt(e, CURLOPT_URL, t->url.c_str()));
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file"));
        // Redirects are followed here, hop by hop (FollowRedirect), so each hop can be judged.
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
        {
            // curl copies the string, so the lock is needed only for this call, and a later change
            // affects only transfers not yet started.
            std::lock_guard lock(trustMutex);
            if (!trustedCertificates.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, trustedCertificates.c_str()));
        }
        // Look-ups run on curl's resolver threads; signals stay out of it, and a look-up that
        // hangs (a DNS server that never answers) is left behind instead of waited for when
        // the transfer ends, so quitting never waits on the network.
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
        set(curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L));
        set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs.load()));
        set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, totalMs.load()));
        // A server that trickles bytes is dropped after the connect time-out, not the total one.
        set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, kMinBytesPerSecond));
        set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, (connectMs.load() + 999) / 1000)));
        set(curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L));
        set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes)));
        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody));
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get()));
        set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress));
        set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get()));
        set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer));
        // Loopback never goes through a proxy from the environment; the rest of no_proxy stays.
        std::string noProxy = EnvOrEmpty("no_proxy");
        if (noProxy.empty()) noProxy = EnvOrEmpty("NO_PROXY");
        if (noProxy != "*") noProxy += std::string(noProxy.empty() ? "" : ",") + "localhost,127.0.0.1,::1";
        set(curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str()));
        // Optional comforts; their failure does not make the transfer unsafe.
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "Slowfire");
        // In both cases the handle is not part of `multi`, so cleaning it up is all that is needed
        // before the request is finished.
        if (!ok || curl_multi_add_handle(multi, e) != CURLM_OK) {
            curl_easy_cleanup(e);
            t->request->Finish({}, "could not set up the transfer (libcurl too old?)", 0);
            return nullptr;
        }
        return t;
    }

    // Sends `t` on to the Location of its redirect answer: "" when it went, else why not.
    std::string FollowRedirect(Transfer& t) {
        char* location = nullptr;
        if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
            return "redirect without a location";
        // Copied at once, because curl owns the text behind `location` and may free it when the
        // handle is used again.
        const std::string next = location;
        if (t.redirects >= kMaxRedirects) return "more than " + std::to_string(kMaxRedirects) + " redirects";
        if (!IsWebUrl(next)) return "redirect to a refused address: " + Shown(next);
        // Moving from http up to https is allowed. The test uses the current hop and not the first
        // address, so a chain that has reached https cannot drop back.
        if (StartsWithNoCase(t.url, "https://") && !StartsWithNoCase(next, "https://"))
            return "redirect from https to http refused: " + Shown(next);
        // With a total of 30000 ms and 12000 already spent, the next hop is given 18000. Zero or
        // less must stop here, since curl reads a time-out of 0 as no limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "timed out";
        // A finished handle has to leave the set before it can be added again, which is what
        // starts the next hop. The body is emptied so that the redirect page does not end up in
        // front of the real answer.
        curl_multi_remove_handle(multi, t.easy);
        t.url = next;
        t.body.clear();
        ++t.redirects;
        if (curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str()) != CURLE_OK ||
            curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count())) != CURLE_OK ||
            curl_multi_add_handle(multi, t.easy) != CURLM_OK)
            return "could not follow the redirect";
        return "";
    }

    // Ends `t` with its outcome; false when it was sent on to a redirect's target instead.
    bool Complete(Transfer& t, CURLcode rc) {
        // Stays 0 when no response arrived, for instance after a failed connection, and is then
        // passed on as the status.
        long code = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
        const bool http = !IsFileUrl(t.request->Url());
        std::string error;
        // Statuses from 400 up do not come this way, as CURLOPT_FAILONERROR turns them into an
        // error code. 304 is not a redirect: it falls to the next branch and ends as "HTTP status
        // 304".
        if (rc == CURLE_OK && http && code >= 300 && code <= 399 && code != 304) {
            error = FollowRedirect(t);
            if (error.empty()) return false;
        } else if (rc == CURLE_OK) {
            if (http && (code < 200 || code > 299)) error = "HTTP status " + std::to_string(code);
        } else if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
            error = BodyLimitText();
        } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
            error = "aborted";
        } else if (rc == CURLE_OUT_OF_MEMORY && t.body.empty()) {
            // curl refuses a header line past its own limit with this code.
            error = "response header too large or malformed";
        } else if (rc == CURLE_HTTP_RETURNED_ERROR) {
            error = "HTTP status " + std::to_string(code);
        } else {
            error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(rc);
        }
        // curl must let go of the handle before it is freed, and both must happen before Finish,
        // after which the caller may already be using the result.
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
        if (!error.empty()) t.body.clear();
        t.request->Finish(std::move(t.body), std::move(error), code);
        return true;
    }

    // The worker's loop: take new requests, let curl work, deal with what has ended, then sleep
    // until something happens. `active` is local to this thread and needs no lock.
    void Run() {
        std::vector<std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<std::shared_ptr<HttpRequest>> starting;
            {
                std::unique_lock lock(mutex);
                // Waits here only when idle. With transfers under way it just looks into the queue
                // and goes on, since they need curl to be called.
                if (active.empty()) wake.wait(lock, [&] { return stopping.load() || !queue.empty(); });
                if (stopping) break;
                // Transfers being started count as well: with three active and five queued, one is
                // taken and four wait for a free place.
                while (!queue.empty() && active.size() + starting.size() < kMaxParallel) {
                    starting.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            // Done outside the lock, so that Get is not held up while handles are being set up.
            for (auto& r : starting)
                if (auto t = Start(std::move(r))) active.push_back(std::move(t));
            // Every start failed and those requests are finished, so there is nothing to drive; go
            // back and wait.
            if (active.empty()) continue;

            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(active.begin(), active.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == active.end()) continue;
                // A redirected transfer returns false and stays in `active` for its next hop.
                // `msg` must not be read after this call, because removing the handle invalidates
                // it; the result is passed by value.
                if (Complete(**it, msg->data.result)) active.erase(it);
            }
            // Sleeps until there is network activity, a curl timer is due, one second has passed
            // or curl_multi_wakeup is called. A wake-up sent before the call is not lost: it makes
            // the poll return at once.
            if (!active.empty()) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }

        // Requests in flight and still queued are finished as aborted, so nobody is left waiting
        // for a result that cannot come. Removing the handles here also lets the destructor clean
        // up `multi` after the join.
        for (auto& t : active) {
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->request->Finish({}, "aborted", 0);
        }
        std::deque<std::shared_ptr<HttpRequest>> left;
        {
            std::lock_guard lock(mutex);
            left.swap(queue);
        }
        for (auto& r : left) r->Finish({}, "aborted", 0);
    }
};

Http::Http() : impl_(std::make_unique<Impl>()) {}

Http::~Http() = default;

std::shared_ptr<HttpRequest> Http::Get(const std::string& url) {
    std::shared_ptr<HttpRequest> request(new HttpRequest(url));
    // A refused address still yields a request, already done and carrying its error, so callers
    // handle it like any other failure.
    auto refuse = [&](std::string error) {
        Log::Warning("Http: " + error);
        request->Finish({}, std::move(error), 0);
        return request;
    };
    if (std::any_of(url.begin(), url.end(), IsControl)) return refuse("control character in URL: " + Shown(url));
    if (!IsAllowedUrl(url)) return refuse("unsupported URL scheme: " + Shown(url));

    // Local files are read at once on the caller's thread, so a headless run that loads its
    // stages from disk is deterministic (the request is done when Get returns).
    if (IsFileUrl(url)) {
        ReadFileUrl(*request);
        return request;
    }

    std::call_once(gInitOnce, [] { gInitResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (gInitResult != CURLE_OK) {
        Log::Error(std::string("Http: libcurl did not initialise: ") + curl_easy_strerror(gInitResult));
        request->Finish({}, "HTTP is unavailable", 0);
        return request;
    }

    {
        std::lock_guard lock(impl_->mutex);
        // Created on first use and before the thread starts, so the worker finds it ready without
        // taking the lock.
        if (!impl_->multi) {
            impl_->multi = curl_multi_init();
            if (!impl_->multi) {
                Log::Error("Http: could not create the transfer set");
                request->Finish({}, "HTTP is unavailable", 0);
                return request;
            }
        }
        // If the thread cannot start, nothing has been queued yet and `multi` is kept, so the next
        // Get tries again.
        if (!impl_->worker.joinable()) {
            try {
                impl_->worker = std::thread([impl = impl_.get()] { impl->Run(); });
            } catch (const std::system_error& e) {
                Log::Error(std::string("Http: could not start the worker thread: ") + e.what());
                request->Finish({}, "HTTP is unavailable", 0);
                return request;
            }
        }
        impl_->queue.push_back(request);
    }
    // One call for each place the worker may be sleeping in; whichever does not apply does no
    // harm.
    impl_->wake.notify_one();
    curl_multi_wakeup(impl_->multi);
    return request;
}

// Takes effect for transfers that start afterwards; one under way keeps its limits. A length such
// as 0.0004 s is refused too, because it rounds to 0 ms. The upper bound of a day is tested before
// the conversion, so ToMillis only gets values that fit, at most 86400000.
void Http::SetTimeouts(double connectSeconds, double totalSeconds) {
    // Zero means "no limit" to curl, so it is refused along with negatives and NaN.
    auto valid = [](double s) { return std::isfinite(s) && s > 0 && s <= 24 * 3600.0 && ToMillis(s) > 0; };
    if (!valid(connectSeconds) || !valid(totalSeconds)) {
        Log::Warning("Http: time-outs must be positive and finite (got connect " + std::to_string(connectSeconds) +
                     " s, total " + std::to_string(totalSeconds) + " s); keeping the old ones");
        return;
    }
    impl_->connectMs = ToMillis(connectSeconds);
    impl_->totalMs = ToMillis(totalSeconds);
}

void Http::SetTrustedCertificates(const std::filesystem::path& pemFile) {
    std::lock_guard lock(impl_->trustMutex);
    impl_->trustedCertificates = pemFile.string();
}

#else
#include "platform/io/web/HttpFetch.inc"
#endif

std::string Http::FileUrl(const std::filesystem::path& path) {
    if (path.empty()) {
        Log::Warning("Http: FileUrl of an empty path");
        return {};
    }
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    if (ec) abs = path;
    // UTF-8 on every platform, so a letter such as é is written as its two bytes, %C3%A9.
    std::u8string p = abs.generic_u8string();
    // A Windows drive path ("C:/x") needs the extra slash and keeps its colon.
    const bool drive =
        p.size() >= 2 && p[1] == u8':' && ((p[0] >= u8'A' && p[0] <= u8'Z') || (p[0] >= u8'a' && p[0] <= u8'z'));
    std::string out = "file://";
    if (p.empty() || p[0] != u8'/') out += '/';
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < p.size(); ++i) {
        // Unsigned, so that the shift below gives 0 to 15 for bytes from 0x80 up and not a
        // negative index into kHex.
        auto c = static_cast<unsigned char>(p[i]);
        // Characters such as ?, # and % are escaped because ReadFileUrl would otherwise end the
        // path there or decode something that was meant literally.
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~' || c == '/' || (drive && i == 1);
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace platform
