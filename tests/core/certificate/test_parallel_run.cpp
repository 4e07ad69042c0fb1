// A few worker threads share a run of tasks; the caller takes part and gets the first failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <stdexcept>
#include <vector>

#include "core/certificate/parallel_run.h"

namespace velmora {
namespace {

TEST(ParallelRun, RunsEveryTaskOnceForShortAndLongRuns) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
        std::vector<std::atomic<int>> runs(count);
        ParallelRun run(count, [&](std::size_t n) { ++runs[n]; });
        run.wait();
        for (std::size_t n = 0; n < count; ++n) EXPECT_EQ(runs[n].load(), 1) << n << " of " << count;
    }
}

TEST(ParallelRun, WaitThrowsTheFailureAndTheRunStops) {
    std::atomic<int> started{0};
    ParallelRun run(1000, [&](std::size_t n) {
        ++started;
        if (n == 3) throw std::runtime_error("Aufgabe 3");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    try {
        run.wait();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Aufgabe 3");
    }
    EXPECT_LT(started.load(), 1000);
}

}  // namespace
}  // namespace velmora
