// Span intersection against SISL on the same single spans: BSxbzs4 and the
// whole span pair routine BSbzbz_int (end points, overlap and kind tests
// included) against s1857 on planar Bezier spans of orders 4 and 8 that
// cross several times, all at the distance tolerance 1e-6.
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;

struct SpanPair {
    std::unique_ptr<OwnedCurve> a, b;
    SISLCurve *sa = nullptr, *sb = nullptr;
};

// A wave along x and a flatter wave along x shifted in phase: they cross a
// few times inside the span.
SpanPair& spans(int order) {
    static std::map<int, SpanPair> cache;
    SpanPair& p = cache[order];
    if (!p.a) {
        for (int c = 0; c < 2; ++c) {
            std::vector<double> knots(order, 0.0), pts;
            knots.insert(knots.end(), order, 1.0);
            for (int i = 0; i < order; ++i) {
                const double x = static_cast<double>(i) / (order - 1);
                const double y = c ? 0.6 * std::cos(3.0 * x + 0.4) : std::sin(5.0 * x);
                pts.insert(pts.end(), {x, y, 0.0});
            }
            (c ? p.b : p.a) = std::make_unique<OwnedCurve>(order, knots, pts);
        }
        p.sa = splinemath_test::to_sisl(p.a->get());
        p.sb = splinemath_test::to_sisl(p.b->get());
    }
    return p;
}

// BSxbzs4 and BSbzbz_int share their argument list; the 16-bit flag is
// loose for the one and overlap for the other.
using SpanRoutine = void (*)(BScurve*, BScurve*, int32_t*, double*, double*, double*, int16_t*, int32_t*);

void span_ours(benchmark::State& state, int order, SpanRoutine routine) {
    SpanPair& p = spans(order);
    std::vector<double> pts(3 * 256), p1(256), p2(256);
    for (auto _ : state) {
        int32_t n = 0, rc = 0;
        int16_t flag = 0;
        routine(p.a->get(), p.b->get(), &n, pts.data(), p1.data(), p2.data(), &flag, &rc);
        benchmark::DoNotOptimize(n);
        state.counters["hits"] = n;
    }
}

void span_sisl(benchmark::State& state, int order) {
    SpanPair& p = spans(order);
    for (auto _ : state) {
        const int np = splinemath_test::sisl_curve_curve_count(p.sa, p.sb, 1e-6);
        benchmark::DoNotOptimize(np);
        state.counters["hits"] = np;
    }
}

const bool registered = [] {
    for (int order : {4, 8}) {
        const std::string name = "BSxbzs4/order" + std::to_string(order);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), span_ours, order, &BSxbzs4);
        benchmark::RegisterBenchmark((name + "/SISL").c_str(), span_sisl, order);
        const std::string pair = "BSbzbz_int/order" + std::to_string(order);
        benchmark::RegisterBenchmark((pair + "/ours").c_str(), span_ours, order, &BSbzbz_int);
        benchmark::RegisterBenchmark((pair + "/SISL").c_str(), span_sisl, order);
    }
    return true;
}();

} // namespace
