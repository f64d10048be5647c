#include "platform/io/Http.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "support/TempDir.h"
#include "support/TlsTestServer.h"

namespace fs = std::filesystem;
using platform::Http;
using platform::HttpRequest;
using platform::LogCapture;
using platform::LogLevel;
using testing_support::TempDir;
using namespace std::chrono_literals;

// A DNS server that never answers, for one name: look-ups of "stuck.invalid" block until the
// test lets them go (or 20 s have passed); every other name resolves as usual. Defined
// here, it stands in for the C library's getaddrinfo for the whole test program, curl's
// resolver threads included.
namespace stuck_dns {
// Guards waiting and released, which resolver threads and the test thread both touch.
std::mutex mutex;
// Signalled in both directions: a look-up announces that it has entered or left, and the test
// announces the release.
std::condition_variable changed;
int waiting = 0;
// Stays true once set, so later look-ups of the stuck name in the same process fail at once
// instead of blocking.
bool released = false;
}  // namespace stuck_dns

// C linkage and the exact signature are what make this definition take the place of the library's
// symbol.
extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // RTLD_NEXT searches the objects loaded after this one and so finds the C library's version; a
    // plain look-up by name could return this very function and recurse without end. The static is
    // initialised once, even when several resolver threads arrive together.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    // The null test comes first because getaddrinfo may be called without a node, and building a
    // string_view from null is undefined.
    if (node && std::string_view(node) == "stuck.invalid") {
        std::unique_lock lock(stuck_dns::mutex);
        ++stuck_dns::waiting;
        stuck_dns::changed.notify_all();
        // The wait gives up the mutex while it sleeps, so the test can take it and set released.
        // The predicate covers spurious wake-ups and a release that came before the wait.
        stuck_dns::changed.wait_for(lock, std::chrono::seconds(20), [] { return stuck_dns::released; });
        --stuck_dns::waiting;
        // Tells the test that the count has dropped; the lock is still held here, so the test sees
        // the new count only once this function has returned.
        stuck_dns::changed.notify_all();
        // A temporary failure leaves res untouched, so the caller has no address list to free.
        return EAI_AGAIN;
    }
    return real(node, service, hints, res);
}

namespace {

// Polls for at most 2000 x 5 ms, about 10 s, so a request that never finishes fails its test
// instead of hanging the program. The last read counts a request that finished during the final
// sleep.
bool WaitDone(const HttpRequest& r) {
    for (int i = 0; i < 2000 && !r.IsDone(); ++i) std::this_thread::sleep_for(5ms);
    return r.IsDone();
}

// A one-thread HTTP/1.1 server on 127.0.0.1 with a fixed set of routes. It serves at most
// maxConnections connections, one at a time, and stops by itself after that, after a quiet
// spell, or when destroyed.
class LoopbackServer {
public:
    // Opens the listening socket on the test thread and starts the serving thread only when that
    // worked. After a failure thread_ stays unjoinable, which the destructor allows for.
    explicit LoopbackServer(int maxConnections) : maxConnections_(maxConnections) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so parallel test runs don't collide;
        // getsockname reads the choice back below.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        // The calls depend on each other from left to right, and the first failure skips the rest.
        // The backlog of 16 holds clients that connect while another one is being served.
        if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listen_, 16) != 0 || getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ADD_FAILURE() << "could not open a loopback socket";
            return;
        }
        port_ = ntohs(addr.sin_port);
        // The socket is already listening and port_ is set, so a client may connect as soon as the
        // constructor returns, even before the thread runs.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // The order matters: the flag ends the polling loops, which look at it about every 20 ms,
        // the join waits for the thread to leave, and only then is the socket closed. Closing
        // first could leave the thread polling a descriptor number that has been reused.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listen_ >= 0) close(listen_);
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int Port() const { return port_; }
    // Counts requests whose header block arrived in full, while ConnectionsAccepted also counts
    // connections that never sent one.
    int RequestsSeen() const { return seen_; }
    int ConnectionsAccepted() const { return accepted_; }
    // Waits up to about 10 s. The count rises before the answer is sent, so this can return while
    // the request is still being served.
    bool WaitForRequests(int n) const {
        for (int i = 0; i < 2000 && seen_ < n; ++i) std::this_thread::sleep_for(5ms);
        return seen_ >= n;
    }

private:
    // Loops because send may accept only part of the data; false means the client has gone or the
    // connection failed.
    static bool SendAll(int fd, const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE and end the whole test program.
            ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

    // Each entry in headers must bring its own CRLF, since the blank line that ends the header
    // block follows directly. The result of the send is dropped: a client that has left needs no
    // answer.
    static void Reply(int fd, const std::string& status, const std::string& body, const std::string& headers = "") {
        SendAll(fd, "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\n" + headers + "\r\n" + body);
    }

    // Streams `total` bytes with no declared length; the body ends when the connection closes.
    static void Stream(int fd, size_t total) {
        if (!SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
        const std::string chunk(64 * 1024, 'z');
        for (size_t sent = 0; sent < total;) {
            // Trims the last piece so that exactly total bytes go out; one byte too many would
            // turn the at-limit case into the over-limit one.
            size_t n = std::min(chunk.size(), total - sent);
            if (!SendAll(fd, chunk.substr(0, n))) return;
            sent += n;
        }
    }

    // Waits up to `limit` for the client to hang up; true if it did.
    bool ClientHungUp(int fd, std::chrono::milliseconds limit) {
        // A closed connection makes the descriptor readable and recv then returns 0; a reset
        // returns a negative value and counts too. Bytes that do arrive are read and dropped.
        auto until = std::chrono::steady_clock::now() + limit;
        while (!stop_ && std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[256];
                if (recv(fd, buf, sizeof buf, 0) <= 0) return true;
            }
        }
        // Stopping the server counts as a hang-up, so the caller skips its reply; when only the
        // limit ran out this is false.
        return stop_;
    }

    // Reads one request up to its blank line, takes the path from the request line and sends one
    // answer. Serve closes the descriptor afterwards, so an early return here simply drops the
    // connection.
    void Handle(int fd) {
        std::string request;
        auto until = std::chrono::steady_clock::now() + 5s;
        while (request.find("\r\n\r\n") == std::string::npos) {
            // A client that sends nothing, or never ends its header, costs at most about 5 s or a
            // little over 64 KiB.
            if (stop_ || std::chrono::steady_clock::now() > until || request.size() > 65536) return;
            pollfd p{fd, POLLIN, 0};
            // A poll time-out goes back to the loop's checks, so a stop request is noticed even
            // when no bytes come in.
            if (poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, static_cast<size_t>(n));
        }
        ++seen_;
        // For "GET /hello HTTP/1.1" a is 3 and b is 10, so the path is the 6 characters from index
        // 4. If a space is missing the path is empty and the request gets the 404.
        size_t a = request.find(' ');
        size_t b = request.find(' ', a + 1);
        const std::string path =
            a == std::string::npos || b == std::string::npos ? "" : request.substr(a + 1, b - a - 1);

        if (path == "/hello") {
            Reply(fd, "200 OK", "hello from loopback");
        } else if (path == "/created") {
            Reply(fd, "201 Created", "made");
        } else if (path == "/empty") {
            // Sent by hand because Reply would add a Content-Length, which a 204 must not carry.
            SendAll(fd, "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        } else if (path == "/broken") {
            Reply(fd, "500 Internal Server Error", "oops");
        } else if (path == "/redirect") {
            Reply(fd, "302 Found", "", "Location: /hello\r\n");
        } else if (path == "/redirect-ftp") {
            Reply(fd, "302 Found", "", "Location: ftp://127.0.0.1:" + std::to_string(port_) + "/x\r\n");
        } else if (path == "/redirect-file") {
            Reply(fd, "302 Found", "", "Location: file:///etc/passwd\r\n");
        } else if (path.rfind("/hops/", 0) == 0) {
            // /hops/N sends the client on N more times, then answers.
            const int n = std::atoi(path.c_str() + 6);
            // /hops/2 leads to /hops/1, then /hops/0, then the text: N redirects cost N + 1
            // requests.
            if (n > 0)
                Reply(fd, "302 Found", "", "Location: /hops/" + std::to_string(n - 1) + "\r\n");
            else
                Reply(fd, "200 OK", "arrived");
        } else if (path.rfind("/go?to=", 0) == 0) {
            // The target is whatever follows the 7 characters of "/go?to=", taken raw without
            // decoding. A nested target therefore loses one layer at each hop, which lets a test
            // chain servers.
            Reply(fd, "302 Found", "", "Location: " + path.substr(7) + "\r\n");
        } else if (path == "/slow") {
            // Stays silent for up to 5 s, so a client with a shorter limit has to give up by
            // itself.
            if (!ClientHungUp(fd, 5s)) Reply(fd, "200 OK", "late");
        } else if (path == "/declared-huge") {
            // Announces one byte more than the cap but sends only five, so the request has to be
            // judged by the declared length.
            SendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " +
                            std::to_string(Http::kMaxBodyBytes + 1) + "\r\n\r\nstart");
        } else if (path == "/stream-over-limit") {
            Stream(fd, Http::kMaxBodyBytes + 1);
        } else if (path == "/stream-at-limit") {
            Stream(fd, Http::kMaxBodyBytes);
        } else if (path == "/trickle") {
            // One byte every half second of a body that never ends before the client gives up.
            if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
            // ClientHungUp also sets the pace: it returns false after 500 ms of silence, and the
            // next byte goes out.
            while (!stop_ && SendAll(fd, "x") && !ClientHungUp(fd, 500ms)) {}
        } else if (path == "/huge-header") {
            SendAll(fd,
                    "HTTP/1.1 200 OK\r\nX-Big: " + std::string(300 * 1024, 'a') + "\r\nContent-Length: 2\r\n\r\nok");
        } else {
            Reply(fd, "404 Not Found", "no such page");
        }
    }

    void Serve() {
        int served = 0;
        // The quiet limit starts again after each connection, so it bounds idle time and not the
        // server's whole life.
        auto quietUntil = std::chrono::steady_clock::now() + 20s;
        while (!stop_ && served < maxConnections_ && std::chrono::steady_clock::now() < quietUntil) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            ++accepted_;
            // Served on this same thread, so a slow route holds back the clients behind it, which
            // wait in the backlog.
            Handle(fd);
            close(fd);
            // A connection counts even when no request came over it; a failed accept does not.
            ++served;
            quietUntil = std::chrono::steady_clock::now() + 20s;
        }
    }

    int maxConnections_;
    int listen_ = -1;
    int port_ = 0;
    // These three are atomic because the test thread and the serving thread use them without a
    // lock.
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_{0};
    std::atomic<int> accepted_{0};
    std::thread thread_;
};

TEST(Http, StatusCodesDecideSuccess) {
    const struct {
        const char* path;
        long status;
        const char* text;  // nullptr: must fail, with the status in the error
    } cases[] = {
        {"/hello", 200, "hello from loopback"},    {"/created", 201, "made"},  {"/empty", 204, ""},
        {"/redirect", 200, "hello from loopback"}, {"/nowhere", 404, nullptr}, {"/broken", 500, nullptr},
    };
    // Six requests plus one followed redirect make seven connections, as each reply closes its
    // own; eight leaves one to spare.
    LoopbackServer server(8);
    // Declared after the server and so destroyed before it: requests still running end while their
    // server exists.
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = http.Get(server.Url(c.path));
        ASSERT_NE(req, nullptr);
        // Url keeps the address that was asked for, even for /redirect, whose text comes from
        // /hello.
        EXPECT_EQ(req->Url(), server.Url(c.path));
        ASSERT_TRUE(WaitDone(*req));
        EXPECT_EQ(req->Status(), c.status);
        if (c.text) {
            EXPECT_EQ(req->Error(), "");
            EXPECT_EQ(req->Text(), c.text);
        } else {
            EXPECT_NE(req->Error().find(std::to_string(c.status)), std::string::npos) << req->Error();
            EXPECT_EQ(req->Text(), "");
        }
    }
}

TEST(Http, SchemeIsCaseInsensitive) {
    LoopbackServer server(1);
    Http http;
    auto req = http.Get("HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/hello");
    ASSERT_TRUE(WaitDone(*req));
    EXPECT_EQ(req->Error(), "");
    EXPECT_EQ(req->Text(), "hello from loopback");
}

TEST(Http, ManyRequestsAllComplete) {
    constexpr int kCount = 10;
    LoopbackServer server(kCount);
    Http http;
    std::vector<std::shared_ptr<HttpRequest>> reqs;
    // All ten are asked for before the first wait, while the server takes one at a time, so most
    // of them have to queue and still complete.
    for (int i = 0; i < kCount; ++i) reqs.push_back(http.Get(server.Url("/hello")));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(WaitDone(*reqs[i]));
        EXPECT_EQ(reqs[i]->Error(), "");
        EXPECT_EQ(reqs[i]->Text(), "hello from loopback");
    }
}

TEST(Http, RedirectsLeaveOnlyForHttp) {
    LoopbackServer server(2);
    Http http;
    for (const char* path : {"/redirect-ftp", "/redirect-file"}) {
        SCOPED_TRACE(path);
        // Taken before each request, so the check below counts only this request's connections.
        const int before = server.ConnectionsAccepted();
        auto req = http.Get(server.Url(path));
        ASSERT_TRUE(WaitDone(*req));
        EXPECT_NE(req->Error(), "");
        EXPECT_EQ(req->Text(), "");
        // The ftp target is this same server, so following it would show as a second connection.
        EXPECT_EQ(server.ConnectionsAccepted(), before + 1);
    }
}

TEST(Http, AtMostFiveRedirectsAreFollowed) {
    // Five hops take 6 requests. Six hops take 6 as well when the last redirect is refused, and
    // would take 7 if it were followed; 13 leaves room for that seventh to be served and counted.
    LoopbackServer server(13);
    Http http;
    for (int hops : {5, 6}) {
        SCOPED_TRACE(hops);
        auto req = http.Get(server.Url("/hops/" + std::to_string(hops)));
        ASSERT_TRUE(WaitDone(*req));
        if (hops <= Http::kMaxRedirects) {
            EXPECT_EQ(req->Error(), "");
            EXPECT_EQ(req->Text(), "arrived");
        } else {
            EXPECT_EQ(req->Error(), "more than 5 redirects");
            EXPECT_EQ(req->Text(), "");
        }
    }
    EXPECT_EQ(server.RequestsSeen(), 6 + 6);  // the sixth redirect is not followed
}

// Once a request has gone over https it never goes on over plain http, however it started.
TEST(Http, RedirectsNeverLeaveHttpsForHttp) {
    TempDir dir;
    std::ofstream(dir.Path() / "page.txt") << "over tls";
    testing_support::TlsTestServer tls(dir.Path(), dir.Path().string());
    // Port 0 means the TLS server did not start, so the test is skipped instead of failing.
    if (tls.Port() == 0) GTEST_SKIP() << "openssl or python3 missing";
    LoopbackServer plain(8);
    Http http;
    // Comes before the first request, since the cases that go through the TLS server need its
    // certificate accepted.
    http.SetTrustedCertificates(tls.Certificate());
    const std::string toPlain = plain.Url("/hello");
    // The last case goes from plain to TLS and back to plain: the plain server sees the opening
    // /go request, the TLS server sends the second redirect, and that one is refused, so the plain
    // count stays at 1.
    const struct {
        std::string url;
        const char* text;  // nullptr: refused before the plain server is asked
        int plainRequests;
    } cases[] = {
        {tls.Url("/page.txt"), "over tls", 0},
        {plain.Url("/go?to=" + tls.Url("/page.txt")), "over tls", 1},
        {tls.Url("/go?to=" + tls.Url("/page.txt")), "over tls", 0},
        {tls.Url("/go?to=" + toPlain), nullptr, 0},
        {plain.Url("/go?to=" + tls.Url("/go?to=" + toPlain)), nullptr, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const int before = plain.RequestsSeen();
        auto req = http.Get(c.url);
        ASSERT_TRUE(WaitDone(*req));
        if (c.text) {
            EXPECT_EQ(req->Error(), "");
            EXPECT_EQ(req->Text(), c.text);
        } else {
            EXPECT_NE(req->Error().find("redirect from https to http refused"), std::string::npos) << req->Error();
            EXPECT_EQ(req->Text(), "");
        }
        EXPECT_EQ(plain.RequestsSeen() - before, c.plainRequests);
    }
}

// Quitting never waits on the network: with a look-up stuck for good, the Http object goes at
// once and its request ends as aborted while the look-up is still out.
TEST(Http, DestroyingHttpDoesNotWaitForALookUpThatHangs) {
    std::shared_ptr<HttpRequest> req;
    {
        // The inner scope ends the Http object while req lives on, so the outcome can be read
        // afterwards.
        Http http;
        req = http.Get("http://stuck.invalid/list");
        // Declared after http, so it is unlocked before http is destroyed. The wait makes sure the
        // look-up has really started; otherwise the test could destroy an Http that had nothing
        // stuck.
        std::unique_lock lock(stuck_dns::mutex);
        ASSERT_TRUE(stuck_dns::changed.wait_for(lock, 10s, [] { return stuck_dns::waiting > 0; }));
    }
    std::unique_lock lock(stuck_dns::mutex);
    // Sampled before the release. Had the destructor waited, the look-up would have run out its 20
    // s and the count would be 0 by now.
    const bool lookUpStillOut = stuck_dns::waiting > 0;
    stuck_dns::released = true;
    stuck_dns::changed.notify_all();
    // The look-up left behind returns now and cleans up after itself.
    EXPECT_TRUE(stuck_dns::changed.wait_for(lock, 10s, [] { return stuck_dns::waiting == 0; }));
    // Checked only after the look-up has been let go, so a failure here leaves no resolver thread
    // blocked.
    EXPECT_TRUE(lookUpStillOut) << "the Http object waited for the look-up";
    EXPECT_TRUE(req->IsDone());
    EXPECT_EQ(req->Error(), "aborted");
}

TEST(Http, SlowServerTimesOut) {
    LoopbackServer server(1);
    Http http;
    // Connecting may take 5 s, but the whole request only 0.3 s, far less than the 5 s for which
    // /slow stays silent.
    http.SetTimeouts(5, 0.3);
    {
        // Refused values must not clear the short limit set above.
        LogCapture log;
        http.SetTimeouts(0, 0);
        // One bad value refuses the pair: if the 10 were taken over, the answer "late" would
        // arrive after 5 s and the request would succeed.
        http.SetTimeouts(-1, 10);
        // NaN compares false with everything, so a bare test for "zero or less" would let it
        // through.
        http.SetTimeouts(5, NAN);
        http.SetTimeouts(INFINITY, 5);
        EXPECT_EQ(log.Count(LogLevel::Warning), 4);
    }
    auto req = http.Get(server.Url("/slow"));
    ASSERT_TRUE(WaitDone(*req));
    EXPECT_NE(req->Error().find("timed out"), std::string::npos) << req->Error();
    EXPECT_EQ(req->Text(), "");
}

// A server that answers byte by byte is dropped as too slow after the connect time-out, long
// before the total one; a header line past curl's limit is reported as what it is.
TEST(Http, TricklingServersAndHugeHeadersFailClearly) {
    LoopbackServer server(2);
    Http http;
    // With 120 s in total, WaitDone would give up after 10 s; the request passes only if the
    // slow-speed limit ends it first.
    http.SetTimeouts(1, 120);
    // One after the other: the server answers one connection at a time.
    auto trickle = http.Get(server.Url("/trickle"));
    ASSERT_TRUE(WaitDone(*trickle));
    auto header = http.Get(server.Url("/huge-header"));
    ASSERT_TRUE(WaitDone(*header));
    EXPECT_NE(trickle->Error().find("too slow"), std::string::npos) << trickle->Error();
    EXPECT_EQ(trickle->Text(), "");
    EXPECT_EQ(header->Error(), "response header too large or malformed");
}

TEST(Http, ConnectionRefusedIsAnError) {
    // A port that was just free; nothing listens on it.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Bound but never put into listening, so once the socket is closed a connection to this port
    // is refused.
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    close(s);

    Http http;
    auto req = http.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    ASSERT_TRUE(WaitDone(*req));
    EXPECT_NE(req->Error(), "");
    // No response arrived, so there is no status to report.
    EXPECT_EQ(req->Status(), 0);
}

TEST(Http, BodiesAreCappedAtTheLimit) {
    const struct {
        const char* path;
        bool ok;
    } cases[] = {
        {"/declared-huge", false},
        {"/stream-over-limit", false},
        {"/stream-at-limit", true},
    };
    LoopbackServer server(3);
    Http http;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto req = http.Get(server.Url(c.path));
        ASSERT_TRUE(WaitDone(*req));
        if (c.ok) {
            EXPECT_EQ(req->Error(), "");
            // The cap is inclusive: exactly kMaxBodyBytes is accepted, one byte more is not.
            EXPECT_EQ(req->Text().size(), Http::kMaxBodyBytes);
            // A string left to grow by doubling could reserve well beyond the cap while its size
            // still looked right.
            EXPECT_LE(req->Text().capacity(), Http::kMaxBodyBytes)
                << "a body of unknown length holds no more than the cap";
        } else {
            EXPECT_NE(req->Error().find("MiB"), std::string::npos) << req->Error();
            EXPECT_EQ(req->Text(), "");
        }
    }
}

TEST(Http, DestroyingHttpAbortsRunningAndQueuedRequests) {
    LoopbackServer server(16);
    auto http = std::make_unique<Http>();
    std::vector<std::shared_ptr<HttpRequest>> reqs;
    for (int i = 0; i < 8; ++i) reqs.push_back(http->Get(server.Url("/slow")));
    // Makes sure at least one request is in the server's hands, so the reset meets running work as
    // well as waiting work.
    ASSERT_TRUE(server.WaitForRequests(1));
    // Every request must be finished when this returns, which is why the loop below reads IsDone
    // directly and doesn't wait.
    http.reset();
    for (size_t i = 0; i < reqs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(reqs[i]->IsDone());
        EXPECT_EQ(reqs[i]->Error(), "aborted");
        EXPECT_EQ(reqs[i]->Text(), "");
    }
}

TEST(Http, RefusedUrlsFinishAtOnceWithoutTheNetwork) {
    // Covers near misses too: one slash instead of two, a leading space, no scheme at all, and
    // "httpx", which merely begins like an accepted scheme.
    const std::string refused[] = {
        "ftp://127.0.0.1/file",   "javascript:alert(1)", "",
        "example.com/index.html", "file:/etc/passwd",    "http:/one-slash",
        "gopher://127.0.0.1/",    "data:text/plain,hi",  " http://leading-space",
        "httpx://127.0.0.1/",
    };
    Http http;
    for (const auto& url : refused) {
        SCOPED_TRACE(url);
        // A new capture for each URL, so a warning logged for an earlier one can't satisfy this
        // check.
        LogCapture log;
        auto req = http.Get(url);
        ASSERT_NE(req, nullptr);
        EXPECT_TRUE(req->IsDone());
        EXPECT_EQ(req->Error().rfind("unsupported URL scheme: ", 0), 0u) << req->Error();
        EXPECT_EQ(req->Text(), "");
        EXPECT_EQ(req->Url(), url);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "unsupported URL scheme"));
    }
    // A line break inside a URL could add a header line to the request. The second string needs
    // its explicit length of 20, or it would end at the NUL and lose the part under test.
    for (const std::string& url :
         {std::string("http://127.0.0.1/\r\nX-Injected: 1"), std::string("http://127.0.0.1/a\0b", 20)}) {
        SCOPED_TRACE(url);
        LogCapture log;
        auto req = http.Get(url);
        EXPECT_TRUE(req->IsDone());
        EXPECT_NE(req->Error().find("control character"), std::string::npos) << req->Error();
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    }
}

TEST(Http, ReadsLocalFiles) {
    TempDir dir;
    // The length of 24 keeps the embedded NUL: 11 characters for the first line, 7 up to the NUL,
    // the NUL itself, then 5 more.
    const std::string contents = std::string("first line\nsecond \0 line", 24);
    const fs::path file = dir.Path() / "a b#c%d \xC3\xA9.txt";
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is read.
    std::ofstream(file, std::ios::binary).write(contents.data(), static_cast<std::streamsize>(contents.size()));
    const fs::path emptyFile = dir.Path() / "empty.txt";
    std::ofstream(emptyFile).close();

    Http http;
    const std::string url = Http::FileUrl(file);
    const struct {
        const char* name;
        std::string url;
        bool ok;
        std::string text;
    } cases[] = {
        {"existing", url, true, contents},
        {"upper-case scheme", "FILE" + url.substr(4), true, contents},
        {"empty", Http::FileUrl(emptyFile), true, ""},
        {"missing", Http::FileUrl(dir.Path() / "missing.txt"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto req = http.Get(c.url);
        // Local files are read at once, which keeps headless runs deterministic.
        ASSERT_TRUE(req->IsDone());
        // Local files have no HTTP status, so it is 0 for success and failure alike; only Error
        // tells them apart.
        EXPECT_EQ(req->Status(), 0);
        EXPECT_EQ(req->Text(), c.text);
        if (c.ok) {
            EXPECT_EQ(req->Error(), "");
        } else
            EXPECT_NE(req->Error(), "");
    }
}

TEST(Http, LocalFilesAreCappedAtTheLimit) {
    TempDir dir;
    const fs::path big = dir.Path() / "big.bin";
    std::ofstream(big).close();
    fs::resize_file(big, Http::kMaxBodyBytes + 1);  // sparse, so cheap on disk
    Http http;
    auto req = http.Get(Http::FileUrl(big));
    ASSERT_TRUE(WaitDone(*req));
    EXPECT_NE(req->Error().find("MiB"), std::string::npos) << req->Error();
    EXPECT_EQ(req->Text(), "");
}

TEST(HttpFileUrl, PercentEncodesWhatAUrlPathCannotHold) {
    // Encoding works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9. Slashes stay as
    // separators, and a literal % becomes %25 so that it can't be read as an escape.
    const struct {
        fs::path path;
        const char* url;
    } cases[] = {
        {"/tmp/plain.txt", "file:///tmp/plain.txt"},
        {"/tmp/a b.txt", "file:///tmp/a%20b.txt"},
        {"/d/#?%&+;=:@", "file:///d/%23%3F%25%26%2B%3B%3D%3A%40"},
        {"/d/-._~", "file:///d/-._~"},
        {"/d/\xC3\xA9", "file:///d/%C3%A9"},
        {"/d/quote\"<>", "file:///d/quote%22%3C%3E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        EXPECT_EQ(Http::FileUrl(c.path), c.url);
    }
}

TEST(HttpFileUrl, RelativePathsBecomeAbsoluteAndEmptyIsRefused) {
    const std::string url = Http::FileUrl("rel dir/x.txt");
    EXPECT_EQ(url, Http::FileUrl(fs::absolute("rel dir/x.txt")));
    // Three slashes: two introduce an empty host and the third begins the absolute path.
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_NE(url.find("/rel%20dir/x.txt"), std::string::npos) << url;

    LogCapture log;
    EXPECT_EQ(Http::FileUrl(""), "");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
