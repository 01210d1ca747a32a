// Minimum distance of two curves against SISL on the same pairs: BSmdistcvcv
// against s1955 on space curves that do not meet (cubics of 20 poles with
// double knots, rational quadratics of 12 poles, a cubic against a 30-vertex
// polyline, cubics of 20 poles in one box). SISL runs at dist_tol (1e-6), where its distances already
// agree with ours to 1e-9 relative; that agreement is checked before timing.
#include "support/owned_curves.h"
#include "support/random_curve.h"
#include "support/sisl_closest.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using splinemath_test::RandomCurve;

constexpr double kSislTol = 1e-6;

struct Pair {
    std::unique_ptr<RandomCurve> a, b;
    SISLCurve* sa = nullptr; // the twins as the pair is timed (b moved)
    SISLCurve* sb = nullptr;
};

// Random pairs of a kind; the second curve is moved up by 10.5 so that the
// two never meet, except in the last kind, where both fill one box (and
// the intersection search runs through all of it).
const std::vector<Pair>& pairs(int kind) {
    static std::map<int, std::vector<Pair>> cache;
    auto& v = cache[kind];
    if (v.empty()) {
        std::mt19937 rng(500 + kind);
        for (int i = 0; i < 8; ++i) {
            Pair p;
            if (kind == 0 || kind == 3) {
                p.a = std::make_unique<RandomCurve>(rng, 4, 20, false, 2);
                p.b = std::make_unique<RandomCurve>(rng, 4, 20, false, 2);
            } else if (kind == 1) {
                p.a = std::make_unique<RandomCurve>(rng, 3, 12, true, 1);
                p.b = std::make_unique<RandomCurve>(rng, 3, 12, true, 1);
            } else {
                p.a = std::make_unique<RandomCurve>(rng, 4, 20, false, 1);
                p.b = std::make_unique<RandomCurve>(rng, 2, 30, false, 1);
            }
            // Pole boxes 0.5 apart in z or more: close, not meeting.
            BScurve* cb = p.b->curve();
            for (int k = 0; kind != 3 && k < cb->num_poles; ++k)
                cb->poles[3 * k + 2] += 10.5 * (cb->rational ? cb->weights[k] : 1.0);
            p.sa = splinemath_test::to_sisl(p.a->curve());
            p.sb = splinemath_test::to_sisl(cb);
            v.push_back(std::move(p));
        }
    }
    return v;
}

double ours_once(const Pair& p) {
    int32_t n = 0, rc = 0;
    double *u1 = nullptr, *u2 = nullptr, *p1 = nullptr, *p2 = nullptr, d = -1.0;
    BSmdistcvcv(p.a->curve(), p.b->curve(), &n, &u1, &u2, &p1, &p2, &d, &rc);
    if (rc != 0) return -1.0;
    for (double* x : {u1, u2, p1, p2})
        BSdbgfree(x);
    return d;
}

double sisl_once(const Pair& p) {
    return splinemath_test::sisl_min_distance(p.sa, p.sb, p.a->curve(), p.b->curve(), kSislTol);
}

void check_accuracy(int kind, benchmark::State& state) {
    for (const Pair& p : pairs(kind)) {
        const double a = ours_once(p), b = sisl_once(p);
        if (!(std::fabs(a - b) <= 1e-9 * std::max(1.0, b))) {
            state.SkipWithError(("distances differ: " + std::to_string(a) + " " + std::to_string(b)).c_str());
            return;
        }
    }
}

void distance_ours(benchmark::State& state, int kind) {
    check_accuracy(kind, state);
    for (auto _ : state)
        for (const Pair& p : pairs(kind))
            benchmark::DoNotOptimize(ours_once(p));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs(kind).size()));
}

void distance_sisl(benchmark::State& state, int kind) {
    for (auto _ : state)
        for (const Pair& p : pairs(kind))
            benchmark::DoNotOptimize(sisl_once(p));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(pairs(kind).size()));
}

const bool registered = [] {
    const char* names[] = {"cubics20", "rational_quadratics12", "cubic_polyline30", "cubics20_one_box"};
    for (int kind = 0; kind < 4; ++kind) {
        const std::string name = std::string("BSmdistcvcv/") + names[kind];
        benchmark::RegisterBenchmark((name + "/ours").c_str(), distance_ours, kind);
        benchmark::RegisterBenchmark((name + "/SISL").c_str(), distance_sisl, kind);
    }
    return true;
}();

} // namespace
