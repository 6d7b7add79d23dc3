// Timing two things side by side in one benchmark: each iteration times the
// baseline and the measured thing, and the ratio of their medians goes into a
// counter, so a machine that other work slows down slows both alike.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

inline double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Other threads of the program kept busy while it lives, as the
// rasterizer's threads are while the editor draws.
class busy_threads
{
  public:
    explicit busy_threads(long count)
    {
        for (long i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                volatile unsigned spin = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~busy_threads()
    {
        stop_ = true;
        for (std::thread& t : threads_)
            t.join();
    }
    busy_threads(const busy_threads&) = delete;
    busy_threads& operator=(const busy_threads&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Times `baseline` and then `measured` in every iteration; the iteration
// time (for UseManualTime) is the measured one, and the counter named
// `counter` is the ratio of the two medians.
template <class B, class F>
void time_beside(benchmark::State& state, B baseline, F measured, const char* counter)
{
    std::vector<double> base, timed;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        baseline();
        base.push_back(seconds_since(t0));
        t0 = std::chrono::steady_clock::now();
        measured();
        timed.push_back(seconds_since(t0));
        state.SetIterationTime(timed.back());
    }
    const double b = median(base);
    if (b > 0) state.counters[counter] = median(timed) / b;
}
