// HTTP response handling: each input is the raw bytes a loopback server sends back to a GET
// (status line, headers, body, then it closes). The request always finishes, either with an
// error text or with a 2xx status and a body within the cap, never both.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.h"
#include "platform/io/Http.h"

using namespace platform;

namespace {

// Answers every connection with the current reply, after reading the request's headers.
class Server {
public:
    Server() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        FUZZ_CHECK(listen_ >= 0 && bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                   listen(listen_, 16) == 0 && getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) == 0);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Server() {
        stop_ = true;
        thread_.join();
        close(listen_);
    }
    int Port() const { return port_; }
    void SetReply(std::string reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd r{fd, POLLIN, 0};
                if (poll(&r, 1, 1000) <= 0) break;
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                reply = reply_;
            }
            size_t sent = 0;
            while (sent < reply.size()) {
                const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            shutdown(fd, SHUT_WR);
            close(fd);
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string reply_;
    std::thread thread_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::QuietLog(), true);
    (void)quiet;
    static Server server;
    static Http http;
    static const bool timeouts = (http.SetTimeouts(2, 4), true);
    (void)timeouts;
    server.SetReply(std::string(reinterpret_cast<const char*>(data), size));
    std::shared_ptr<HttpRequest> request = http.Get("http://127.0.0.1:" + std::to_string(server.Port()) + "/fuzz");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!request->IsDone()) {
        FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);  // the time-outs must end every request
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (request->Error().empty()) {
        FUZZ_CHECK(request->Status() >= 200 && request->Status() <= 299);
        FUZZ_CHECK(request->Text().size() <= Http::kMaxBodyBytes);
    } else {
        FUZZ_CHECK(request->Text().empty());
        // curl's code for a header line past its limit; the client names the real cause.
        FUZZ_CHECK(request->Error() != "Out of memory");
    }
    return 0;
}
