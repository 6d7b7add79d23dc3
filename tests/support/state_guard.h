// The guard that keeps program-wide records for a test and puts them back.
// Header only and free of the test framework: the benchmarks' and fuzz
// targets' fixtures use it too.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Keeps the program-wide records a test changes (globals, or parts of them:
// mnw, atmo.radius, stls[607]) and puts them back, the last kept first, when
// it goes or at restore():
//
//     state_guard keep(mnw, stg, atmo.radius);
//
// save() keeps a copy. set_aside() moves a record out instead and leaves it
// empty for the test (a list the test fills afresh); it comes back the same
// way, its own storage and all, and what the test left in it goes. A record
// is named where it is kept, so its putting back can't be forgotten, and is
// put back even when a failed assertion ends the test early.
class state_guard
{
  public:
    state_guard() = default;
    template <class... T> explicit state_guard(T&... records) { save(records...); }
    ~state_guard() { restore(); }
    state_guard(const state_guard&) = delete;
    state_guard& operator=(const state_guard&) = delete;

    template <class... T> void save(T&... records)
    {
        (keep(std::make_unique<copy_of<T>>(records)), ...);
    }
    template <class... T> void set_aside(T&... records)
    {
        (keep(std::make_unique<set_aside_of<T>>(records)), ...);
    }
    // Puts every record kept back, the last kept first; the guard keeps
    // nothing after.
    void restore()
    {
        while (!records_.empty()) {
            records_.back()->put_back();
            records_.pop_back();
        }
    }

  private:
    struct record {
        virtual ~record() = default;
        virtual void put_back() = 0;
    };
    template <class T> struct copy_of final : record {
        static_assert(!std::is_same<std::remove_cv_t<T>, state_guard>::value,
                      "a guard keeps records, not another guard");
        T& live;
        const T kept;
        explicit copy_of(T& r) : live(r), kept(r) {}
        void put_back() override { live = kept; }
    };
    template <class T, std::size_t N> struct copy_of<T[N]> final : record {
        T (&live)[N];
        std::vector<T> kept;
        explicit copy_of(T (&r)[N]) : live(r), kept(r, r + N) {}
        void put_back() override
        {
            for (std::size_t i = 0; i < N; ++i)
                live[i] = kept[i];
        }
    };
    template <class T> struct set_aside_of final : record {
        T& live;
        T kept;
        explicit set_aside_of(T& r) : live(r), kept() { kept.swap(r); }
        void put_back() override { kept.swap(live); }
    };
    void keep(std::unique_ptr<record> r) { records_.push_back(std::move(r)); }

    std::vector<std::unique_ptr<record>> records_;
};
