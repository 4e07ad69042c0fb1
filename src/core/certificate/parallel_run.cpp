#include "core/certificate/parallel_run.h"

#include <algorithm>
#include <system_error>

namespace velmora {

ParallelRun::ParallelRun(std::size_t count, std::function<void(std::size_t)> task)
    : task_(std::move(task)), count_(count) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Eight tasks per worker at least, so a thread is worth starting; the caller takes part in
    // wait(), so a short run starts none.
    const std::size_t wanted = std::min<std::size_t>({kMaxWorkers, cores, count / 8});
    try {
        for (std::size_t i = 0; i < wanted; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // No more threads: the ones started (or wait() itself) do the rest.
    }
}

ParallelRun::~ParallelRun() {
    next_ = count_;  // the workers stop after their current task
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
}

void ParallelRun::work() {
    for (std::size_t n = next_++; n < count_; n = next_++) {
        try {
            task_(n);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::current_exception();
            next_ = count_;
        }
    }
}

void ParallelRun::wait() {
    work();  // the caller helps with what is left
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
    std::lock_guard lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace velmora
