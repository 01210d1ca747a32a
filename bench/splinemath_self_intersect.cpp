// Curve self-intersection against OpenCASCADE's (SISL has none), both at the
// distance tolerance 1e-6 and on the same planar curves: a Chebyshev curve
// with 21 crossings cut into ten spans, a prolate cycloid whose loops are
// like those of an offset, and the inner offset of an ellipse with its two
// swallowtails. OpenCASCADE's curve is built once, outside the timing; the
// two sides are timed interleaved in one run and their crossings compared.
#include "paired_timing.h"
#include "support/chebyshev_curves.h"
#include "support/occt_curves.h"

#include <benchmark/benchmark.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;

std::unique_ptr<OwnedCurve> make_curve(const std::string& name) {
    const double pi = std::acos(-1.0);
    if (name == "chebyshev21") {
        auto cv = std::make_unique<OwnedCurve>(
            9, std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
            splinemath_test::chebyshev_poles(7, 8));
        const int32_t one = 1;
        for (int i = 1; i < 10; ++i) {
            int32_t rc = 0;
            const double u = i / 10.0;
            BSadd_kt(&rc, cv->get(), &u, &one);
        }
        return cv;
    }
    std::vector<double> pts, knots;
    if (name == "cycloid") {
        for (int i = 0; i < 40; ++i) {
            const double t = 6 * pi * i / 39;
            pts.insert(pts.end(), {t - 1.8 * std::sin(t), -1.8 * std::cos(t), 0});
        }
        knots.assign(4, 0.0);
        for (int i = 1; i < 37; ++i)
            knots.push_back(i);
        knots.insert(knots.end(), 4, 37);
    } else {
        // Closed through its first pole again, clamped at that seam.
        for (int i = 0; i < 49; ++i) {
            const double t = 2 * pi * (i % 48) / 48;
            const double nx = std::cos(t), ny = 3 * std::sin(t), l = std::hypot(nx, ny);
            pts.insert(pts.end(), {3 * std::cos(t) - 0.5 * nx / l, std::sin(t) - 0.5 * ny / l, 0});
        }
        knots.assign(4, 0.0);
        for (int i = 1; i < 46; ++i)
            knots.push_back(i);
        knots.insert(knots.end(), 4, 46);
    }
    auto cv = std::make_unique<OwnedCurve>(4, knots, pts);
    if (name == "ellipse_offset") (*cv)->phy_closed = TRUE;
    return cv;
}

OwnedCurve* curve(const std::string& name) {
    static std::map<std::string, std::unique_ptr<OwnedCurve>> cache;
    auto& c = cache[name];
    if (!c) c = make_curve(name);
    return c.get();
}

struct SelfResult {
    int32_t rc = 0;
    std::vector<std::pair<double, double>> hits; // a < b, ordered by a
    int overlaps = 0;
};

SelfResult self_ours(OwnedCurve* cv) {
    SelfResult r;
    int32_t nh = 0, no = 0;
    double *a = nullptr, *b = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    BScv_slfint(&r.rc, cv->get(), &nh, &a, &b, &no, &a0, &a1, &b0, &b1);
    for (int i = 0; i < nh; ++i)
        r.hits.push_back({std::min(a[i], b[i]), std::max(a[i], b[i])});
    std::sort(r.hits.begin(), r.hits.end());
    r.overlaps = no;
    for (double* p : {a, b, a0, a1, b0, b1})
        if (p) BSdbgfree(p);
    return r;
}

// The distance between the curve's points at the two parameters of a hit:
// zero at a true crossing.
double gap(OwnedCurve* cv, const std::pair<double, double>& h) {
    double p[3], q[3];
    int32_t rc = 0;
    BScveval(cv->get(), h.first, 0, p, &rc);
    BScveval(cv->get(), h.second, 0, q, &rc);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

void self_pair(benchmark::State& state, const std::string& name) {
    OwnedCurve* cv = curve(name);
    Handle(Geom2d_BSplineCurve) c = splinemath_test::to_occt2d(cv->get());
    auto run_ours = [&] {
        int32_t rc = 0, nh = 0, no = 0;
        double *a = nullptr, *b = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
        BScv_slfint(&rc, cv->get(), &nh, &a, &b, &no, &a0, &a1, &b0, &b1);
        benchmark::DoNotOptimize(nh);
        for (double* p : {a, b, a0, a1, b0, b1})
            if (p) BSdbgfree(p);
    };
    auto run_occt = [&] {
        Geom2dAPI_InterCurveCurve x(c, 1e-6);
        benchmark::DoNotOptimize(x.NbPoints());
    };
    bench_paired::Medians m;
    for (auto _ : state)
        m = bench_paired::time_pair(run_ours, run_occt);
    const SelfResult ours = self_ours(cv);
    const splinemath_test::OcctSelf occt = splinemath_test::occt_self_intersections(cv->get(), 1e-6);
    // A crossing agrees when the other side has one within 1e-5 in both
    // parameters (both sides refine to 1e-6 in distance).
    int agree = 0;
    for (const auto& h : ours.hits)
        agree += splinemath_test::has_hit(occt.hits, h, 1e-5);
    double gap_ours = 0.0, gap_occt = 0.0;
    for (const auto& h : ours.hits)
        gap_ours = std::max(gap_ours, gap(cv, h));
    for (const auto& h : occt.hits)
        gap_occt = std::max(gap_occt, gap(cv, h));
    bench_paired::print_ratio("OCCT", ("BScv_slfint/" + name).c_str(), m);
    std::printf(
        "  crossings: ours %zu (rc %d, %d overlaps), OCCT %zu (%d segments); %d of ours within 1e-5 of "
        "one of OCCT's; largest gap between the two points of a crossing: ours %.2e, OCCT %.2e (%s)\n",
        ours.hits.size(), ours.rc, ours.overlaps, occt.hits.size(), occt.segments, agree, gap_ours, gap_occt,
        gap_ours < gap_occt ? "ours closer" : (gap_ours > gap_occt ? "OCCT closer" : "equal"));
    state.counters["ratio"] = m.ratio();
    state.counters["hits"] = static_cast<double>(ours.hits.size());
    state.counters["agree"] = agree;
}

const bool registered = [] {
    for (const char* name : {"chebyshev21", "cycloid", "ellipse_offset"})
        benchmark::RegisterBenchmark((std::string("BScv_slfint/") + name).c_str(), self_pair,
                                     std::string(name))
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
