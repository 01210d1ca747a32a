// Line-string and plane intersection against SISL on the same curves:
// BSlsls_int against s1857 on two 200-segment zigzag polylines, BSpl_cv_int
// against s1850 on 50-pole cubics (random, rational or not) and a plane
// through their middle; both at the distance tolerance 1e-6.
#include "support/owned_curves.h"
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::RandomCurve;

// Times two kinds of intersection in both libraries, polyline with polyline and cubic with plane.
// The inputs are built once, from fixed seeds, by functions that cache them, and each benchmark
// fetches its input before its loop starts. The hit counter is overwritten on every pass, so the
// last one stands. kEps goes only to the SISL calls.
constexpr double kEps = 1e-6;

struct Polylines {
    std::unique_ptr<OwnedCurve> a, b;
    SISLCurve *sa = nullptr, *sb = nullptr;
};

Polylines& polylines() {
    static Polylines p = [] {
        Polylines q;
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> j(-0.2, 0.2);
        for (int c = 0; c < 2; ++c) {
            std::vector<double> knots{0}, pts;
            // Order 2 needs 201 + 2 knots, so 0 and 200 appear twice. Vertex i has parameter i: a
            // hit at 12.5 is halfway from vertex 12 to 13.
            for (int i = 0; i <= 200; ++i) {
                knots.push_back(i);
                // The steps differ by 0.07, so the zigzags drift 14 units apart over 200 segments,
                // seven full periods of 2, and keep changing phase. Jitter takes at most 0.4 off a
                // step, so x always increases and neither polyline crosses itself.
                const double dx = c ? 1.0 : 1.07;
                pts.insert(pts.end(), {c * 0.3 + dx * i + j(rng), (i % 2 ? 1.0 : -1.0) * (c ? 0.7 : 1.0) + j(rng), 0.0});
            }
            knots.push_back(200);
            (c ? q.b : q.a) = std::make_unique<OwnedCurve>(2, knots, pts);
        }
        q.sa = splinemath_test::to_sisl(q.a->get());
        q.sb = splinemath_test::to_sisl(q.b->get());
        return q;
    }();
    return p;
}

void lsls_ours(benchmark::State& state) {
    Polylines& p = polylines();
    // With x increasing along both, there is at most one isolated crossing between neighbouring
    // vertex positions, some 400 in all, well within the 1000 passed as capacity.
    std::vector<double> pts(3 * 1000), p1(1000), p2(1000), op(6 * 100), o1(200), o2(200);
    for (auto _ : state) {
        int32_t n = 0, m = 0, rc = 0;
        int16_t fa = 0, fo = 0;
        double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
        BSlsls_int(p.a->get(), p.b->get(), 1, 1000, 100, pts.data(), p1.data(), p2.data(), op.data(), o1.data(),
                   o2.data(), &n, &m, &fa, &fo, &a, &b, &c, &d, &e, &f, &rc);
        benchmark::DoNotOptimize(n);
        state.counters["hits"] = n;
    }
}

void lsls_sisl(benchmark::State& state) {
    Polylines& p = polylines();
    for (auto _ : state) {
        int np = 0, nc = 0, stat = 0;
        double *g1 = nullptr, *g2 = nullptr;
        SISLIntcurve** crv = nullptr;
        s1857(p.sa, p.sb, 0.0, kEps, &np, &g1, &g2, &nc, &crv, &stat);
        benchmark::DoNotOptimize(np);
        state.counters["hits"] = np;
        // SISL allocates the parameter arrays on each call, so their release is part of the timed
        // work.
        std::free(g1);
        std::free(g2);
        if (crv) freeIntcrvlist(crv, nc);
    }
}

RandomCurve& cubic(bool rational) {
    static std::map<bool, std::unique_ptr<RandomCurve>> cache;
    auto& c = cache[rational];
    if (!c) {
        // The seeds are 500 and 501, so the rational curve is not the plain one with weights
        // added.
        std::mt19937 rng(500 + rational);
        c = std::make_unique<RandomCurve>(rng, 4, 50, rational, 1);
    }
    return *c;
}

const double kPoint[3] = {0.1, -0.2, 0.05};
// Unit length: 0.2304 + 0.36 + 0.4096 = 1. The plane is 0.48x + 0.6y + 0.64z = -0.04.
const double kNormal[3] = {0.48, 0.6, 0.64};

void plane_ours(benchmark::State& state, bool rational) {
    RandomCurve& c = cubic(rational);
    // BSpl_cv_int is given no capacity, so the buffers must hold the worst case. 50 cubic poles
    // make at most 47 spans with up to 3 isolated hits each, 141 in all.
    std::vector<double> pts(3 * 300), par(300), os(300), oe(300);
    for (auto _ : state) {
        // A fresh writable copy on each pass, so kNormal itself is never handed over and every
        // call starts from the same values.
        double N[3] = {kNormal[0], kNormal[1], kNormal[2]};
        int32_t rc = 0, n = 0, m = 0;
        BSpl_cv_int(&rc, c.curve(), kPoint, N, &n, pts.data(), par.data(), &m, os.data(), oe.data());
        benchmark::DoNotOptimize(n);
        state.counters["hits"] = n;
    }
}

void plane_sisl(benchmark::State& state, bool rational) {
    RandomCurve& c = cubic(rational);
    for (auto _ : state) {
        int np = 0, nc = 0, stat = 0;
        double* par = nullptr;
        SISLIntcurve** crv = nullptr;
        s1850(c.sisl(), const_cast<double*>(kPoint), const_cast<double*>(kNormal), 3, 0.0, kEps, &np, &par, &nc,
              &crv, &stat);
        benchmark::DoNotOptimize(np);
        state.counters["hits"] = np;
        std::free(par);
        if (crv) freeIntcrvlist(crv, nc);
    }
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BSlsls_int/zigzag200/ours", lsls_ours);
    benchmark::RegisterBenchmark("BSlsls_int/zigzag200/SISL", lsls_sisl);
    // The trailing argument is bound to the benchmark and passed on at each run, so one function
    // serves both the plain and the rational curve.
    for (bool rational : {false, true}) {
        const std::string name = std::string("BSpl_cv_int/cubic50") + (rational ? "/rational" : "");
        benchmark::RegisterBenchmark((name + "/ours").c_str(), plane_ours, rational);
        benchmark::RegisterBenchmark((name + "/SISL").c_str(), plane_sisl, rational);
    }
    return true;
}();

} // namespace
