#pragma once
// A minimal HTTP proxy stand-in on 127.0.0.1: it records the request line of every connection
// and answers each with 200 "via-proxy", so a test can tell whether a request went through it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

class FakeProxy {
public:
    FakeProxy();
    ~FakeProxy();
    FakeProxy(const FakeProxy&) = delete;
    FakeProxy& operator=(const FakeProxy&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // e.g. "GET http://127.0.0.1:4711/api/x HTTP/1.1" or "CONNECT 127.0.0.1:4711 HTTP/1.1"
    std::vector<std::string> request_lines() const;

private:
    void serve();

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

}  // namespace velmora::testing
