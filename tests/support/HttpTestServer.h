/*
 * The constructor opens the listening socket and starts an accept thread, which hands each
 * connection to a worker running Serve(). A worker reads the request, records its target, copies
 * the matching route and answers or waits. One mutex guards the routes, targets, open clients and
 * stop flag, so tests can change routes while requests run. Stop() breaks the blocking calls first
 * and joins the threads afterwards.
 */
#pragma once
// An HTTP/1.1 server on 127.0.0.1 for tests, one thread per connection: each path answers
// with a set status and body (byte ranges honoured, so media players can seek), or hangs
// without a word until the server stops. Unknown paths get 404. Records each request's target
// (path and query) in order. Port 0 picks a free port.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackSocket.h"
#include "support/TempDir.h"

namespace testing_support {

class HttpTestServer {
public:
    // Filled by position in SetFile() and Serve(), so the order of the fields matters.
    struct Route {
        int status = 200;
        std::string body;
        std::string contentType = "application/octet-stream";
        bool hang = false;  // accept the request, never answer
    };

    // If listening fails no thread starts, and Running() returns false.
    HttpTestServer() {
        fd_ = ListenOnLoopback(0, port_);
        if (fd_ >= 0) accept_ = std::thread([this] { AcceptLoop(); });
    }
    ~HttpTestServer() { Stop(); }

    bool Running() const { return fd_ >= 0; }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Serve() copies the route under the same lock, so a change affects later requests and not an
    // answer already being sent.
    void Set(const std::string& path, Route route) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(route);
    }
    // The file is read once, here; later changes to it are not served.
    void SetFile(const std::string& path, const std::string& file, const std::string& contentType) {
        Set(path, {200, ReadBytes(file), contentType, false});
    }
    std::vector<std::string> Targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }

    // A second call returns at once because fd_ is already -1, so the destructor may follow an
    // explicit Stop().
    void Stop() {
        if (fd_ < 0) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Wakes workers blocked on their sockets. The descriptors are only shut down here;
            // each worker closes its own.
            for (int c : clients_) ::shutdown(c, SHUT_RDWR);
        }
        wake_.notify_all();
        ::shutdown(fd_, SHUT_RDWR);
        // The accept thread is the only one adding to workers_, so it must end before the list is
        // walked. The lock is free by now, since workers need it to finish.
        if (accept_.joinable()) accept_.join();
        for (std::thread& t : workers_)
            if (t.joinable()) t.join();
        ::close(fd_);
        fd_ = -1;
    }

private:
    void AcceptLoop() {
        while (true) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard lock(mutex_);
            // This connection arrived after Stop() went through clients_, so nothing would shut it
            // down later; it is closed here without a worker.
            if (stopping_) {
                ::close(c);
                return;
            }
            clients_.push_back(c);
            workers_.emplace_back([this, c] { Serve(c); });
        }
    }

    void Serve(int c) {
        const std::string request = ReadRequestHead(c);
        const std::string target = RequestTarget(request);
        Route route{404, "not found", "text/plain", false};
        {
            std::unique_lock lock(mutex_);
            // Recorded before any waiting, so requests to a hanging route show up in Targets()
            // too.
            targets_.push_back(target);
            // Routes are looked up without the query: "/a?x=1" finds "/a", while the recorded
            // target keeps the whole text.
            const std::string path = target.substr(0, target.find('?'));
            if (auto it = routes_.find(path); it != routes_.end()) route = it->second;
            // Waiting releases the mutex, so other requests are still served meanwhile.
            if (route.hang) wake_.wait(lock, [this] { return stopping_; });
        }
        if (!route.hang) Answer(c, request, route);
        Close(c);
    }

    // Only a 200 route looks at the range, and it uses the start offset. For a body of 1000 bytes,
    // "bytes=200-" gives status 206, length 800 and "bytes 200-999/1000". A start past the end
    // falls back to the whole body with 200.
    static void Answer(int c, const std::string& request, const Route& route) {
        size_t from = 0;
        int status = route.status;
        if (status == 200) {
            const size_t r = request.find("Range: bytes=");
            if (r != std::string::npos) from = std::stoul(request.substr(r + 13));
            if (from > 0 && from <= route.body.size()) status = 206;
            if (from > route.body.size()) from = 0;
        }
        const size_t length = route.body.size() - from;
        std::string head = "HTTP/1.1 " + std::to_string(status) + (status < 300 ? " OK" : " Error") +
                           "\r\nContent-Type: " + route.contentType + "\r\nContent-Length: " + std::to_string(length) +
                           "\r\nAccept-Ranges: bytes\r\n";
        if (status == 206)
            head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(route.body.size() - 1) + "/" +
                    std::to_string(route.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a client that has hung up into an error return; otherwise SIGPIPE
        // could end the test program.
        if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
        // send() may take fewer bytes than offered, so the loop moves on by what was really sent.
        for (size_t sent = from; sent < route.body.size();) {
            const ssize_t n =
                ::send(c, route.body.data() + sent, std::min<size_t>(65536, route.body.size() - sent), MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    // Erasing and closing under one lock keeps Stop() from shutting down a number that was closed
    // and already reused.
    void Close(int c) {
        std::lock_guard lock(mutex_);
        std::erase(clients_, c);
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    std::thread accept_;
    std::vector<std::thread> workers_;
    // Mutable so that the const Targets() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<int> clients_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> targets_;
};

}  // namespace testing_support
