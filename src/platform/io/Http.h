#pragma once
// HTTP(S) GET on one background thread (up to four transfers at a time); file:// URLs are read
// on the caller's thread, so such a request is already done when Get() returns. Poll IsDone()
// or `co_await WaitFor(request)`, then read Text() or Error(). Only http://, https:// and
// file:// are fetched; at most kMaxRedirects redirects are followed, only to http(s) and
// never from https back to http; TLS certificates are verified and bodies are capped at
// kMaxBodyBytes. Nothing waits on a look-up that hangs: destroying the Http object returns at
// once whatever the network (or its DNS server) does.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/io/AsyncOperation.h"

namespace platform {

class HttpRequest;
void ReadFileUrl(HttpRequest& request);

class HttpRequest : public AsyncOperation {
public:
    const std::string& Url() const { return url_; }
    // The body on success, empty on failure; valid once IsDone().
    const std::string& Text() const { return text_; }
    // Empty on success, otherwise why the request failed ("aborted" when the Http object went
    // away first); valid once IsDone().
    const std::string& Error() const { return error_; }
    // The HTTP status code, or 0 when there was no HTTP response (file://, network error).
    long Status() const { return status_; }

private:
    friend class Http;
    friend void ReadFileUrl(HttpRequest&);
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}
    void Finish(std::string text, std::string error, long status);

    std::string url_;
    std::string text_;
    std::string error_;
    long status_ = 0;
};

class Http {
public:
    // 64 MiB; a longer body fails the request.
    static constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
    // Redirects one request follows; one more fails it.
    static constexpr int kMaxRedirects = 5;

    Http();
    // Aborts what is queued or running (those requests finish with "aborted") and joins the
    // worker thread.
    ~Http();
    Http(const Http&) = delete;
    Http& operator=(const Http&) = delete;

    // Never returns nullptr. A refused URL (bad scheme, control characters) comes back already
    // done with the error set, as does every request while HTTP is unavailable. A file:// URL
    // comes back done too, read or failed.
    std::shared_ptr<HttpRequest> Get(const std::string& url);

    // Applies to transfers that begin after the call, queued requests included. Each must be
    // positive, finite and at most a day; otherwise the call is logged and the old values stay.
    // Defaults: 10 s to connect, 30 s in all. A transfer moving fewer than 64 bytes a second
    // for as long as the connect time-out fails as too slow. file:// reads have no time-out.
    void SetTimeouts(double connectSeconds, double totalSeconds);

    // The certificate authorities (a PEM file) trusted for https instead of the system's, for
    // transfers that begin after the call; "" (the default) goes back to the system's.
    void SetTrustedCertificates(const std::filesystem::path& pemFile);

    // An absolute file:// URL for a local path, percent-encoded ("" for an empty path).
    static std::string FileUrl(const std::filesystem::path& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
