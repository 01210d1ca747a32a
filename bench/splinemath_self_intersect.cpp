// Curve self-intersection against OpenCASCADE's (SISL has none), both at the
// distance tolerance 1e-6 and on the same planar curves: a Chebyshev curve
// with 21 crossings cut into ten spans, a prolate cycloid whose loops are
// like those of an offset, and the inner offset of an ellipse with its two
// swallowtails. OpenCASCADE's curve is built once, outside the timing.
#include "support/chebyshev_curves.h"
#include "support/occt_curves.h"

#include <benchmark/benchmark.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;

std::unique_ptr<OwnedCurve> make_curve(const std::string& name) {
    const double pi = std::acos(-1.0);
    if (name == "chebyshev21") {
        auto cv = std::make_unique<OwnedCurve>(9, std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1},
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

void self_ours(benchmark::State& state, const std::string& name) {
    OwnedCurve* cv = curve(name);
    for (auto _ : state) {
        int32_t rc = 0, nh = 0, no = 0;
        double *a = nullptr, *b = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
        BScv_slfint(&rc, cv->get(), &nh, &a, &b, &no, &a0, &a1, &b0, &b1);
        benchmark::DoNotOptimize(nh);
        state.counters["hits"] = nh;
        for (double* p : {a, b, a0, a1, b0, b1})
            if (p) BSdbgfree(p);
    }
}

void self_occt(benchmark::State& state, const std::string& name) {
    Handle(Geom2d_BSplineCurve) c = splinemath_test::to_occt2d(curve(name)->get());
    for (auto _ : state) {
        Geom2dAPI_InterCurveCurve x(c, 1e-6);
        benchmark::DoNotOptimize(x.NbPoints());
        state.counters["hits"] = x.NbPoints();
    }
}

const bool registered = [] {
    for (const char* name : {"chebyshev21", "cycloid", "ellipse_offset"}) {
        const std::string base = std::string("BScv_slfint/") + name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), self_ours, std::string(name));
        benchmark::RegisterBenchmark((base + "/OCCT").c_str(), self_occt, std::string(name));
    }
    return true;
}();

} // namespace
