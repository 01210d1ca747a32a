// One interleaved timing of ours against a peer doing the same work: nine
// rounds of a batch of each, the side that goes first alternating from
// round to round, thread CPU time; the medians per call of both sides.
// What the pair prints beside the ratio (answers that agree, the accuracy of
// each side) is the caller's, since it differs from case to case.
// Unlike bench_interleaved's loop, the work is called directly (no
// std::function between), for routines that take well under a microsecond.
#pragma once

#include "interleaved.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench_paired {

using bench_interleaved::kRounds;

struct Medians {
    double ours = 0.0, peer = 0.0; // seconds per call
    double ratio() const { return ours / peer; }
};

// ours() and peer() each do one call of the work. A batch runs about
// batch_seconds of the slower side, so that both sides of a round see the
// same load.
template <class Ours, class Peer> Medians time_pair(Ours&& ours, Peer&& peer, double batch_seconds = 0.02) {
    auto batch = [](auto& f, int n) {
        const double t0 = bench_interleaved::cpu_seconds();
        for (int i = 0; i < n; ++i)
            f();
        return (bench_interleaved::cpu_seconds() - t0) / n;
    };
    const double probe = std::max({batch(ours, 1), batch(peer, 1), 1e-9});
    const int n = std::max(1, static_cast<int>(batch_seconds / probe));
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        if (r % 2 == 0) {
            a.push_back(batch(ours, n));
            b.push_back(batch(peer, n));
        } else {
            b.push_back(batch(peer, n));
            a.push_back(batch(ours, n));
        }
    }
    return {bench_interleaved::median(a), bench_interleaved::median(b)};
}

// The line every pair prints first: the ratio to three significant figures
// and the times it comes from.
inline void print_ratio(const char* peer_name, const char* name, const Medians& m) {
    std::printf("ratio ours/%s %s: %#.3g (%.4g us / %.4g us, median of %d interleaved rounds)\n", peer_name,
                name, m.ratio(), 1e6 * m.ours, 1e6 * m.peer, kRounds);
}

} // namespace bench_paired
