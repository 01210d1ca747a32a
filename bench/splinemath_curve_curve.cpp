// Curve/curve intersection against SISL on the same curves: BScvcvint
// against s1857 on planar 50-pole cubics that cross 10 to 30 times and on
// spatial pairs, both at the distance tolerance 1e-6, timed interleaved in
// one run with the hits of both sides compared.
#include "paired_timing.h"
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;

struct CurvePair {
    std::unique_ptr<OwnedCurve> a, b;
    SISLCurve *sa = nullptr, *sb = nullptr;
};

std::vector<double> uniform_knots(int order, int n) {
    std::vector<double> k(order, 0.0);
    for (int i = 1; i < n - order + 1; ++i)
        k.push_back(i);
    k.insert(k.end(), order, static_cast<double>(n - order + 1));
    return k;
}

// Turns a point about the axis (1, 1, 1) by 50 degrees and lifts it.
void turn(double* p) {
    const double a = 50.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a), u = 1.0 / std::sqrt(3.0);
    const double x = p[0], y = p[1], z = p[2], d = u * (x + y + z);
    const double cx = u * (y - z), cy = u * (z - x), cz = u * (x - y);
    p[0] = x * c + cx * s + u * d * (1 - c);
    p[1] = y * c + cy * s + u * d * (1 - c) + 0.3;
    p[2] = z * c + cz * s + u * d * (1 - c) - 0.2;
}

// Case 0..2: planar waves whose frequencies give about 10, 20 and 30
// crossings; 3: the middle pair turned into space; 4: a space wave and its
// mirror image.
CurvePair& pair(int which) {
    static std::map<int, CurvePair> cache;
    CurvePair& p = cache[which];
    if (p.a) return p;
    const int n = 50;
    std::vector<double> pa, pb;
    if (which < 4) {
        const double f = which == 3 ? 3.5 : 2.0 + 1.5 * which;
        for (int i = 0; i < n; ++i) {
            const double x = 10.0 * i / (n - 1);
            pa.insert(pa.end(), {x, std::sin(1.6 * f * x), 0.0});
            pb.insert(pb.end(), {x + 0.05, 0.6 * std::cos(1.1 * f * x + 0.4), 0.0});
        }
        if (which == 3)
            for (size_t i = 0; i < pa.size(); i += 3) {
                turn(&pa[i]);
                turn(&pb[i]);
            }
    } else {
        // A space wave and its mirror image in a tilted plane through the x
        // axis: they cross wherever the wave passes through the plane.
        const double c = std::cos(0.6), d = std::sin(0.6);
        for (int i = 0; i < n; ++i) {
            const double x = 10.0 * i / (n - 1), y = std::sin(3.5 * x), z = 0.5 * std::cos(4.1 * x) + 0.1 * x;
            const double h = 2.0 * (c * y + d * z);
            pa.insert(pa.end(), {x, y, z});
            pb.insert(pb.end(), {x, y - h * c, z - h * d});
        }
    }
    p.a = std::make_unique<OwnedCurve>(4, uniform_knots(4, n), pa);
    p.b = std::make_unique<OwnedCurve>(4, uniform_knots(4, n), pb);
    p.sa = splinemath_test::to_sisl(p.a->get());
    p.sb = splinemath_test::to_sisl(p.b->get());
    return p;
}

using Hits = std::vector<std::pair<double, double>>;

Hits hits_ours(CurvePair& p) {
    std::vector<double> pts(3 * 100), p1(100), p2(100), op(6 * 10), o1(20), o2(20);
    int32_t n = 0, m = 0, rc = 0;
    int16_t pa = 0, oa = 0;
    double *rp = nullptr, *r1 = nullptr, *r2 = nullptr, *rop = nullptr, *ro1 = nullptr, *ro2 = nullptr;
    BScvcvint(p.a->get(), p.b->get(), 1, 100, 10, pts.data(), p1.data(), p2.data(), op.data(), o1.data(),
              o2.data(), &n, &m, &pa, &oa, &rp, &r1, &r2, &rop, &ro1, &ro2, &rc);
    Hits h;
    for (int i = 0; i < n; ++i)
        h.push_back({pa ? r1[i] : p1[i], pa ? r2[i] : p2[i]});
    for (double* x : {rp, r1, r2, rop, ro1, ro2})
        if (x) BSdbgfree(x);
    return h;
}

Hits hits_sisl(CurvePair& p) {
    int np = 0, nc = 0, stat = 0;
    double *g1 = nullptr, *g2 = nullptr;
    SISLIntcurve** crv = nullptr;
    s1857(p.sa, p.sb, 0.0, 1e-6, &np, &g1, &g2, &nc, &crv, &stat);
    Hits h;
    for (int i = 0; i < np; ++i)
        h.push_back({g1[i], g2[i]});
    std::free(g1);
    std::free(g2);
    if (crv) freeIntcrvlist(crv, nc);
    return h;
}

// The distance between the two curves' points at a hit's parameters.
double gap(CurvePair& p, const std::pair<double, double>& h) {
    double x[3], y[3];
    int32_t rc = 0;
    BScveval(p.a->get(), h.first, 0, x, &rc);
    BScveval(p.b->get(), h.second, 0, y, &rc);
    return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
}

void cvcv_pair(benchmark::State& state, int which, const std::string& name) {
    CurvePair& p = pair(which);
    std::vector<double> pts(3 * 100), p1(100), p2(100), op(6 * 10), o1(20), o2(20);
    auto run_ours = [&] {
        int32_t n = 0, m = 0, rc = 0;
        int16_t pa = 0, oa = 0;
        double *rp = nullptr, *r1 = nullptr, *r2 = nullptr, *rop = nullptr, *ro1 = nullptr, *ro2 = nullptr;
        BScvcvint(p.a->get(), p.b->get(), 1, 100, 10, pts.data(), p1.data(), p2.data(), op.data(), o1.data(),
                  o2.data(), &n, &m, &pa, &oa, &rp, &r1, &r2, &rop, &ro1, &ro2, &rc);
        benchmark::DoNotOptimize(n);
        for (double* x : {rp, r1, r2, rop, ro1, ro2})
            if (x) BSdbgfree(x);
    };
    auto run_sisl = [&] {
        benchmark::DoNotOptimize(splinemath_test::sisl_curve_curve_count(p.sa, p.sb, 1e-6));
    };
    bench_paired::Medians m;
    for (auto _ : state)
        m = bench_paired::time_pair(run_ours, run_sisl);
    const Hits ours = hits_ours(p), sisl = hits_sisl(p);
    // A hit agrees when the other side has one within 1e-5 in both
    // parameters (both refine to 1e-6 in distance).
    int agree = 0;
    for (const auto& h : ours)
        agree += std::any_of(sisl.begin(), sisl.end(), [&](const auto& o) {
            return std::fabs(o.first - h.first) < 1e-5 && std::fabs(o.second - h.second) < 1e-5;
        });
    double gap_ours = 0.0, gap_sisl = 0.0;
    for (const auto& h : ours)
        gap_ours = std::max(gap_ours, gap(p, h));
    for (const auto& h : sisl)
        gap_sisl = std::max(gap_sisl, gap(p, h));
    bench_paired::print_ratio("SISL", ("BScvcvint/" + name).c_str(), m);
    std::printf(
        "  hits: ours %zu, SISL %zu; %d of ours within 1e-5 of one of SISL's; largest gap between the "
        "curves at a hit: ours %.2e, SISL %.2e (%s)\n",
        ours.size(), sisl.size(), agree, gap_ours, gap_sisl,
        gap_ours < gap_sisl ? "ours closer" : (gap_ours > gap_sisl ? "SISL closer" : "equal"));
    state.counters["ratio"] = m.ratio();
    state.counters["hits"] = static_cast<double>(ours.size());
    state.counters["agree"] = agree;
}

const bool registered = [] {
    const char* names[] = {"planar_few", "planar_some", "planar_many", "turned", "spatial"};
    for (int which = 0; which < 5; ++which)
        benchmark::RegisterBenchmark((std::string("BScvcvint/") + names[which]).c_str(), cvcv_pair, which,
                                     std::string(names[which]))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
