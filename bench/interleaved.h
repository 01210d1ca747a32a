// The interleaved comparison of the benchmarks against a peer in the same
// binary: nine rounds, each timing a batch of ours and a batch of the
// peer's over the same inputs, the side that goes first alternating from
// round to round, so that both sides meet the same load; the ratio of the
// median thread CPU times per call is printed to three significant figures
// with the number of answers that agree, and, where the work has a
// reference, the achieved error of both sides.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// Times repeats passes of work over items inputs; seconds per call.
inline double batch(const std::function<void(int)>& work, int repeats, int items = kCurves) {
    const double t0 = cpu_seconds();
    for (int r = 0; r < repeats; ++r)
        for (int i = 0; i < items; ++i)
            work(i);
    return (cpu_seconds() - t0) / (static_cast<double>(repeats) * items);
}

// The interleaved comparison of ours and a peer (named peer in the output)
// over items inputs: kRounds rounds, the side that goes first alternating,
// the ratio of the medians printed with agree, the number of the items on
// which both sides give the same answer (checked once, outside the timing)
// out of answers (items unless given). Returns the ratio.
inline double compare_n(benchmark::State& state, const char* name, const char* peer, int items,
                        const std::function<void(int)>& ours, const std::function<void(int)>& theirs,
                        int agree, int answers = 0) {
    // About 20 ms of work per batch on each side, so that a side thousands
    // of times faster is still timed over a long enough batch and the
    // slower one does not take minutes.
    auto repeats_of = [items](const std::function<void(int)>& work) {
        const double probe = batch(work, 1, items);
        return std::max(1, static_cast<int>(0.02 / std::max(probe * items, 1e-9)));
    };
    const int ra = repeats_of(ours), rb = repeats_of(theirs);
    std::vector<double> a, b;
    for (auto _ : state) {
        a.clear();
        b.clear();
        for (int r = 0; r < kRounds; ++r) {
            if (r % 2 == 0) {
                a.push_back(batch(ours, ra, items));
                b.push_back(batch(theirs, rb, items));
            } else {
                b.push_back(batch(theirs, rb, items));
                a.push_back(batch(ours, ra, items));
            }
        }
    }
    const double ratio = median(a) / median(b);
    state.counters["ours_us"] = 1e6 * median(a);
    state.counters["peer_us"] = 1e6 * median(b);
    state.counters["ratio"] = ratio;
    state.counters["agree"] = agree;
    std::printf("ratio ours/%s %s: %#.3g (%#.3g us against %#.3g us per call; median of %d interleaved rounds; "
                "%d of %d answers agree)\n",
                peer, name, ratio, 1e6 * median(a), 1e6 * median(b), kRounds, agree, answers > 0 ? answers : items);
    return ratio;
}

// The same over the kCurves inputs against SISL.
inline void compare(benchmark::State& state, const char* name, const std::function<void(int)>& ours,
                    const std::function<void(int)>& theirs, int agree) {
    compare_n(state, name, "SISL", kCurves, ours, theirs, agree);
}

// The achieved error of both sides against a reference, and which side is
// the more accurate.
inline void accuracy(const char* name, const char* peer, double ours_error, double peer_error) {
    // Errors that differ by rounding alone do not make one side better.
    const double apart = std::fabs(ours_error - peer_error);
    const bool rounding = apart <= 1e-12 * (1.0 + std::fmax(ours_error, peer_error)) || apart <= 1e-13;
    const char* verdict = rounding                  ? "equally accurate, to rounding"
                          : ours_error < peer_error ? "ours more accurate"
                                                    : "peer more accurate";
    std::printf("accuracy %s: ours %.3g, %s %.3g against the reference (%s)\n", name, ours_error, peer,
                peer_error, verdict);
}

} // namespace bench_interleaved
