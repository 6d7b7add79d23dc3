// Timing two things side by side in one benchmark: each iteration times the
// baseline and the measured thing, and the ratio of their medians goes into a
// counter, so a machine that other work slows down slows both alike.
#pragma once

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
