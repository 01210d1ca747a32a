// The interleaved comparison of the benchmarks against a peer in the same
// binary: nine rounds, each timing a batch of ours and a batch of the
// peer's over the same kCurves inputs, the side that goes first alternating
// from round to round; the ratio of the median thread CPU times per call is
// printed to three significant figures with the number of answers that
// agree.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace bench_interleaved {

constexpr int kRounds = 9;
constexpr int kCurves = 16;

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times repeats passes of work over all curves; seconds per call.
inline double batch(const std::function<void(int)>& work, int repeats) {
    const double t0 = cpu_seconds();
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < kCurves; ++i)
            work(i);
    return (cpu_seconds() - t0) / (repeats * kCurves);
}

// The interleaved comparison; agree counts the curves on which both sides
// give the same answer (checked once, outside the timing).
inline void compare(benchmark::State& state, const char* name, const std::function<void(int)>& ours,
                    const std::function<void(int)>& theirs, int agree) {
    // About 20 ms of our work per batch.
    const double probe = batch(ours, 1);
    const int repeats = std::max(1, static_cast<int>(0.02 / std::max(probe * kCurves, 1e-9)));
    std::vector<double> a, b;
    for (auto _ : state) {
        a.clear();
        b.clear();
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                a.push_back(batch(ours, repeats));
                b.push_back(batch(theirs, repeats));
            } else {
                b.push_back(batch(theirs, repeats));
                a.push_back(batch(ours, repeats));
            }
        }
    }
    const double ratio = median(a) / median(b);
    state.counters["ours_us"] = 1e6 * median(a);
    state.counters["sisl_us"] = 1e6 * median(b);
    state.counters["ratio"] = ratio;
    state.counters["agree"] = agree;
    std::printf("ratio ours/SISL %s: %#.3g (median of %d interleaved rounds; %d of %d answers agree)\n", name,
                ratio, kRounds, agree, kCurves);
}

} // namespace bench_interleaved
