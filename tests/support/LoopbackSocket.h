#pragma once
// The socket work the tests' loopback HTTP servers share: a listening socket on 127.0.0.1,
// a request's head read off a connection, and the request's target.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// Listens on 127.0.0.1:`port` (0 picks a free one) and sets `boundPort`. Returns the socket,
// or -1 when it cannot bind or listen.
inline int ListenOnLoopback(int port, int& boundPort) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    return fd;
}

// The request line and headers, up to the blank line (less if the client stops sending).
inline std::string ReadRequestHead(int c) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
    }
    return request;
}

// The path and query of "GET /path?query HTTP/1.1"; empty when the line has no target.
inline std::string RequestTarget(const std::string& request) {
    const size_t a = request.find(' '), b = request.find(' ', a + 1);
    return a != std::string::npos && b != std::string::npos ? request.substr(a + 1, b - a - 1) : "";
}

}  // namespace testing_support
