#pragma once
// Runs `task(0)` ... `task(count - 1)` on a few worker threads while the caller goes on.
// `wait` joins them and throws the first exception a task threw; the destructor joins too.
//
//   ParallelRun writes(pages.size(), [&](std::size_t n) { write_png(n); });
//   draw_something_else();
//   writes.wait();
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora {

class ParallelRun {
public:
    ParallelRun(std::size_t count, std::function<void(std::size_t)> task);
    ~ParallelRun();
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    void wait();

    // At most this many workers: the machine is shared, and small tasks gain little beyond it.
    static constexpr unsigned kMaxWorkers = 4;

private:
    void work();

    std::function<void(std::size_t)> task_;
    std::size_t count_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::exception_ptr failure_;
    std::vector<std::thread> workers_;
};

}  // namespace velmora
