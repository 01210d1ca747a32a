// The offset of a closed compound chain against SISL doing the same work:
// BScmpcvoffl on a closed profile of 20 elements (a decagon whose edges are
// lines and outward arcs in turn, offset inwards, sharp corners, loops
// cut or not) against s1360 on each element, s1857 at each corner (the crossing
// nearest the two ends) and s1712 to cut each offset between its corners,
// both at offset_tol. An answer agrees when every sample of SISL's cut
// offsets lies within twice offset_tol of our pieces.
#include "interleaved.h"
#include "support/chain_profiles.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace bench_interleaved;
using namespace splinemath_test;

// The decagon of radius 5 rotated by a, its odd edges bulging by 0.4.
std::unique_ptr<Chain> profile(double a) {
    auto ch = std::make_unique<Chain>();
    for (int i = 0; i < 10; ++i) {
        const double t0 = a + 2 * M_PI * i / 10, t1 = a + 2 * M_PI * (i + 1) / 10, tm = 0.5 * (t0 + t1);
        const double p[3] = {5 * std::cos(t0), 5 * std::sin(t0), 0},
                     q[3] = {5 * std::cos(t1), 5 * std::sin(t1), 0};
        const double h = 5 * std::cos(M_PI / 10) + 0.4, m[3] = {h * std::cos(tm), h * std::sin(tm), 0};
        const double pm[3] = {0.5 * (p[0] + q[0]), 0.5 * (p[1] + q[1]), 0};
        ch->add_line(p, pm);
        ch->add_arc(pm, m, q);
    }
    return ch;
}

SISLCurve* to_sisl(const BScurve* cv) {
    std::vector<double> coef;
    for (int i = 0; i < cv->num_poles; ++i) {
        coef.insert(coef.end(), {cv->poles[3 * i], cv->poles[3 * i + 1]});
        if (cv->rational) coef.push_back(cv->weights[i]);
    }
    return newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), cv->rational ? 2 : 1, 2, 1);
}

// SISL's offsets of the elements, cut between their corners; null entries
// where a step failed.
std::vector<SISLCurve*> sisl_chain(const std::vector<SISLCurve*>& elements, double d, double tol) {
    const size_t n = elements.size();
    std::vector<SISLCurve*> off(n, nullptr), out(n, nullptr);
    double enorm[3] = {0, 0, 1};
    for (size_t i = 0; i < n; ++i) {
        int stat = 0;
        // Left of travel: inwards for a counter-clockwise profile.
        s1360(elements[i], d, tol, enorm, 0.0, 2, &off[i], &stat);
    }
    std::vector<double> from(n, 0.0), to(n, 0.0);
    for (size_t i = 0; i < n; ++i)
        if (off[i]) from[i] = off[i]->et[off[i]->ik - 1], to[i] = off[i]->et[off[i]->in];
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (!off[i] || !off[j]) continue;
        int np = 0, nc = 0, stat = 0;
        double *p1 = nullptr, *p2 = nullptr;
        SISLIntcurve** crv = nullptr;
        s1857(off[i], off[j], 0.0, 1e-6, &np, &p1, &p2, &nc, &crv, &stat);
        double best = INFINITY;
        for (int k = 0; k < np; ++k) {
            const double e = (to[i] - p1[k]) + (p2[k] - off[j]->et[off[j]->ik - 1]);
            if (e < best) best = e, to[i] = p1[k], from[j] = p2[k];
        }
        if (p1) free(p1);
        if (p2) free(p2);
        if (crv) freeIntcrvlist(crv, nc);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!off[i]) continue;
        int stat = 0;
        s1712(off[i], from[i], to[i], &out[i], &stat);
        freeCurve(off[i]);
    }
    return out;
}

// Loop mode 0 (the same work as SISL's) or 2 (loops also cut: the merge and
// the self-intersection come on top).
void chain_offset(benchmark::State& state, int16_t loop_mode, const char* name) {
    const double tol = BSparameters[BSTOLOFFSET];
    std::vector<std::unique_ptr<Chain>> chains;
    std::vector<std::vector<SISLCurve*>> sisl;
    std::vector<double> dist;
    for (int i = 0; i < kCurves; ++i) {
        chains.push_back(profile(0.1 * i));
        dist.push_back(0.2 + 0.02 * i);
        std::vector<SISLCurve*> s;
        for (int k = 0; k < chains[i]->size(); ++k)
            s.push_back(to_sisl((*chains[i])[k]));
        sisl.push_back(s);
    }
    auto ours = [&](int i, ChainResult& r) {
        ChainCall call;
        call.distances = {dist[i]};
        call.side = 0;
        call.loop_mode = loop_mode;
        offset_chain(chains[i]->pointers(), call, r);
    };
    int agree = 0;
    for (int i = 0; i < kCurves; ++i) {
        ChainResult r(20);
        ours(i, r);
        const auto theirs = sisl_chain(sisl[i], dist[i], tol);
        bool ok = r.rc == 0;
        for (SISLCurve* c : theirs) {
            if (!c) {
                ok = false;
                continue;
            }
            for (int k = 0; k <= 20 && ok; ++k) {
                const double u = c->et[c->ik - 1] + (c->et[c->in] - c->et[c->ik - 1]) * k / 20;
                double p[2];
                int left = 0, stat = 0;
                s1227(c, 0, u, &left, p, &stat);
                const double q[3] = {p[0], p[1], 0};
                double best = INFINITY;
                for (int j = 0; j < r.num_out; ++j) {
                    double t = 0, foot[3], dd = 0;
                    int32_t rc = 0;
                    BSmdstptcv(r.out[j], q, &t, foot, &dd, &rc);
                    best = std::min(best, dd);
                }
                ok = best <= 2 * tol;
            }
            freeCurve(c);
        }
        agree += ok ? 1 : 0;
    }
    compare(
        state, name,
        [&](int i) {
            ChainResult r(20);
            ours(i, r);
        },
        [&](int i) {
            for (SISLCurve* c : sisl_chain(sisl[i], dist[i], tol))
                if (c) freeCurve(c);
        },
        agree);
    for (auto& s : sisl)
        for (SISLCurve* c : s)
            freeCurve(c);
}

BENCHMARK_CAPTURE(chain_offset, loops_kept, 0,
                  "BScmpcvoffl vs s1360 + s1857 + s1712 (closed 20-element profile of lines and arcs)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(chain_offset, loops_cut, 2,
                  "BScmpcvoffl, loop mode 2, vs s1360 + s1857 + s1712 (closed 20-element profile)")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
