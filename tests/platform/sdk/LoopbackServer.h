#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: answers every GET with the status it is told
// to and records each request's target (path and query), in order. Port 0 picks a free port;
// a stopped server can start again on the same one.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackSocket.h"

namespace testing_support {

class LoopbackServer {
public:
    explicit LoopbackServer(int port = 0) { Start(port); }
    ~LoopbackServer() { Stop(); }

    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void SetStatus(int status) { status_ = status; }
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    bool Start(int port) {
        Stop();
        fd_ = ListenOnLoopback(port, port_);
        if (fd_ < 0) return false;
        running_ = true;
        thread_ = std::thread([this, fd = fd_] { Serve(fd); });
        return true;
    }

    void Stop() {
        if (fd_ < 0) return;
        running_ = false;
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        fd_ = -1;
    }

private:
    void Serve(int listening) {
        while (running_) {
            const int c = ::accept(listening, nullptr, nullptr);
            if (c < 0) return;
            const std::string target = RequestTarget(ReadRequestHead(c));
            if (!target.empty()) {
                std::lock_guard lock(mutex_);
                targets_.push_back(target);
            }
            const int status = status_;
            const std::string body = status == 200 ? "ok" : "down";
            const std::string answer = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
                                       "\r\nContent-Length: " + std::to_string(body.size()) +
                                       "\r\nConnection: close\r\n\r\n" + body;
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> status_{200};
    std::atomic<bool> running_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
};

}  // namespace testing_support
