/*
 * Accepts loopback connections on a background thread, one after another, noting the first line of
 * what each sends. The constructor is listening before it starts the thread, so a client may
 * connect once it returns. The thread and the callers share the recorded lines under one mutex.
 */
#include "support/fake_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velmora::testing {

FakeProxy::FakeProxy() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is still 0, so bind takes a free one and getsockname reads it back.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("fake proxy cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

FakeProxy::~FakeProxy() {
    stop_ = true;
    // An idle loop sees the flag within 20 ms; the socket is closed after the join because the
    // loop still polls it.
    thread_.join();
    close(fd_);
}

std::vector<std::string> FakeProxy::request_lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void FakeProxy::serve() {
    while (!stop_) {
        pollfd listening{fd_, POLLIN, 0};
        if (poll(&listening, 1, 20) <= 0) continue;
        const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{client, POLLIN, 0};
            // A client silent for two seconds is still recorded and answered.
            if (poll(&readable, 1, 2000) <= 0) break;
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(head.substr(0, head.find("\r\n")));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia-proxy";
        send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(client);
    }
}

}  // namespace velmora::testing
