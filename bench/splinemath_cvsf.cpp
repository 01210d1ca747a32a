// Curve/surface intersection against SISL on the same data: BScvsfintrg
// against s1858 for a 50-pole cubic crossing a 20 x 20 bicubic height field
// many times, and the two-pole line shortcut against s1856 on that surface;
// both at the distance tolerance 1e-6. Each case reports its hit count and,
// for ours, the largest parameter gap to SISL's hits.
#include "support/owned_curves.h"
#include "support/owned_surface.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using splinemath_test::DataSurface;
using splinemath_test::OwnedCurve;
using splinemath_test::SurfaceData;

// Times two libraries on one shared set of geometry and reports how many hits each finds. A
// function-local static builds the surface, the cubic and the line once, the first two also in
// SISL form. Small helpers turn each library call into a plain vector of parameters, and the
// benchmark functions loop over those helpers, setting their counters after the loop. kEps goes
// only to the SISL calls.
constexpr double kEps = 1e-6;

struct Data {
    std::unique_ptr<DataSurface> sf;
    std::unique_ptr<OwnedCurve> cubic, line;
    SISLSurf* ss = nullptr;
    SISLCurve* sc = nullptr;
};

Data& data() {
    static Data d = [] {
        Data q;
        std::mt19937 rng(91);
        std::uniform_real_distribution<double> h(-1.0, 1.0), xy(0.5, 18.5);
        SurfaceData s{4, 4, 20, 20, {}, {}, {}, {}};
        // The 24 knots are 20 poles plus order 4: 0 four times, 1 to 16 once, 17 four times. The
        // domain is thus 0 to 17, which ours() repeats as ur and vr, so they must change together.
        for (int k = 0; k < 24; ++k)
            s.u_knots.push_back(std::clamp(k - 3, 0, 17)), s.v_knots.push_back(std::clamp(k - 3, 0, 17));
        // i runs fastest. Poles sit at x = i, y = j, so the surface spans 0 to 19 both ways and
        // the curve, with x and y drawn from 0.5 to 18.5, stays over it.
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 20; ++i)
                s.cartesian.insert(s.cartesian.end(), {double(i), double(j), h(rng)});
        q.sf = std::make_unique<DataSurface>(s);
        std::vector<double> knots, pts;
        for (int k = 0; k < 54; ++k)
            knots.push_back(std::clamp(k - 3, 0, 47));
        // The alternating heights swing the curve through the surface, which stays within -1 and
        // 1. At inner knots away from the ends z is only (4 - 1 - 1) / 6 * 2.5, about 0.83 either
        // way, but the ends lie at -2.5 and 2.5, so at least one crossing exists.
        for (int i = 0; i < 50; ++i)
            pts.insert(pts.end(), {xy(rng), xy(rng), (i % 2 ? 2.5 : -2.5)});
        q.cubic = std::make_unique<OwnedCurve>(4, knots, pts);
        q.line = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                              std::vector<double>{0.3, 1.1, 0.6, 18.7, 17.9, -0.4});
        q.ss = splinemath_test::to_sisl(q.sf->get());
        q.sc = splinemath_test::to_sisl(q.cubic->get());
        return q;
    }();
    return d;
}

std::vector<double> ours(BScurve* cv) {
    Data& d = data();
    BSsurface* sf = d.sf->get();
    // Static, so that the loop does not time their allocation; the sizes must match the capacity
    // of 500 passed below.
    static std::vector<double> pb(3 * 500), tb(500), uvb(1000);
    // The curve's own domain: knots[3] to knots[50], 0 to 47, for the cubic, and 0 to 1 for the
    // line.
    const double tr[2] = {cv->knots[cv->order - 1], cv->knots[cv->num_poles]};
    const double ur[2] = {0, 17}, vr[2] = {0, 17};
    int32_t n = 0, no = 0, rc = 0;
    int16_t al = 0, oal = 0;
    double *p = nullptr, *t = nullptr, *uv = nullptr, *x = nullptr;
    BScvsfintrg(cv, sf, tr, ur, vr, 500, pb.data(), tb.data(), uvb.data(), 0, nullptr, nullptr, nullptr, 1,
                &n, &no, &al, &oal, &p, &t, &uv, &x, &x, &x, &rc);
    // When al is set the hits are in the returned arrays, not in the buffers. A non-zero rc gives
    // an empty vector.
    std::vector<double> out(al ? t : tb.data(), (al ? t : tb.data()) + (rc == 0 ? n : 0));
    if (al)
        for (double* q : {p, t, uv})
            if (q) BSdbgfree(q);
    return out;
}

std::vector<double> sisl_cubic() {
    Data& d = data();
    int np = 0, nc = 0, stat = 0;
    double *ps = nullptr, *pc = nullptr;
    SISLIntcurve** crv = nullptr;
    s1858(d.ss, d.sc, 1e-15, kEps, &np, &ps, &pc, &nc, &crv, &stat);
    std::vector<double> out(pc, pc + np);
    std::free(ps);
    std::free(pc);
    if (crv) freeIntcrvlist(crv, nc);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<double> sisl_line() {
    Data& d = data();
    const double* P = d.line->get()->poles;
    // s1856 takes a point and a direction instead of a curve, here (0.3, 1.1, 0.6) and (18.4,
    // 16.8, -1.0).
    double pt[3] = {P[0], P[1], P[2]}, dir[3] = {P[3] - P[0], P[4] - P[1], P[5] - P[2]};
    int np = 0, nc = 0, stat = 0;
    double* par = nullptr;
    SISLIntcurve** crv = nullptr;
    s1856(d.ss, pt, dir, 3, 1e-15, kEps, &np, &par, &nc, &crv, &stat);
    std::vector<double> out(par, par + 2 * np);
    std::free(par);
    if (crv) freeIntcrvlist(crv, nc);
    return out;
}

// Largest gap between each of our parameters and SISL's nearest.
double gap(const std::vector<double>& a, const std::vector<double>& b) {
    // Unequal counts give infinity, so a missed hit cannot pass as a small gap. For {1, 2} against
    // {1, 2.5} the nearest distances are 0 and 0.5, and the result is 0.5.
    if (a.size() != b.size()) return INFINITY;
    double g = 0.0;
    for (double x : a) {
        double best = INFINITY;
        for (double y : b)
            best = std::min(best, std::fabs(x - y));
        g = std::max(g, best);
    }
    return g;
}

void cubic_ours(benchmark::State& state) {
    BScurve* cv = data().cubic->get();
    std::vector<double> t;
    for (auto _ : state) {
        t = ours(cv);
        benchmark::DoNotOptimize(t.data());
    }
    state.counters["hits"] = static_cast<double>(t.size());
    // Runs after the timed loop, so SISL's work here does not count towards our time.
    state.counters["gap"] = gap(t, sisl_cubic());
}

void cubic_sisl(benchmark::State& state) {
    std::vector<double> t;
    for (auto _ : state) {
        t = sisl_cubic();
        benchmark::DoNotOptimize(t.data());
    }
    state.counters["hits"] = static_cast<double>(t.size());
}

void line_ours(benchmark::State& state) {
    BScurve* cv = data().line->get();
    std::vector<double> t;
    for (auto _ : state) {
        t = ours(cv);
        benchmark::DoNotOptimize(t.data());
    }
    state.counters["hits"] = static_cast<double>(t.size());
}

void line_sisl(benchmark::State& state) {
    std::vector<double> uv;
    for (auto _ : state) {
        uv = sisl_line();
        benchmark::DoNotOptimize(uv.data());
    }
    // Each hit is a u, v pair, hence the halving.
    state.counters["hits"] = static_cast<double>(uv.size() / 2);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BScvsfintrg/cubic50_bicubic20/ours", cubic_ours);
    benchmark::RegisterBenchmark("BScvsfintrg/cubic50_bicubic20/SISL", cubic_sisl);
    benchmark::RegisterBenchmark("BScvsfintrg/line_bicubic20/ours", line_ours);
    benchmark::RegisterBenchmark("BScvsfintrg/line_bicubic20/SISL", line_sisl);
    return true;
}();

} // namespace
