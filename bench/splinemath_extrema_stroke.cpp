// Analysis against SISL on the same curves: BScvextrema on 50-pole cubics
// against SISL finding every parameter where the tangent is perpendicular
// to the direction (the derivative curve by s1720 cut by the plane through
// the origin normal to the direction, s1850) and evaluating the curve there
// (s1221), the same work as ours; s1920 is timed beside them for reference,
// but it reports the points where the curve is extremal over the whole
// curve (one per curve here), not every local extremum. BSchtptstcv against
// s1613 (a polyline within a tolerance of the curve) at chrdht_tol, with the
// point counts of both.
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::RandomCurve;

constexpr int kPoles = 50;
constexpr int kCurves = 8;

struct Fixture {
    std::vector<std::unique_ptr<RandomCurve>> curves;
    std::vector<std::array<double, 3>> dirs;
};

Fixture& fixture(bool rational) {
    static std::map<bool, Fixture> cache;
    Fixture& f = cache[rational];
    if (f.curves.empty()) {
        std::mt19937 rng(77 + rational);
        std::normal_distribution<double> g;
        for (int i = 0; i < kCurves; ++i) {
            f.curves.push_back(std::make_unique<RandomCurve>(rng, 4, kPoles, rational, 1));
            f.dirs.push_back({g(rng), g(rng), g(rng)});
        }
    }
    return f;
}

void extrema_ours(benchmark::State& st, bool rational) {
    Fixture& f = fixture(rational);
    std::vector<int16_t> A(4 * kPoles), B(4 * kPoles);
    std::vector<double> par(4 * kPoles), pts(12 * kPoles);
    long found = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCurves; ++i) {
            int32_t count = 0, rc = 0;
            BScvextrema(f.curves[i]->curve(), f.dirs[i].data(), &count, A.data(), B.data(), par.data(), pts.data(),
                        &rc);
            found += count;
            benchmark::DoNotOptimize(par.data());
        }
    }
    st.counters["extrema"] = static_cast<double>(found) / st.iterations();
}

void extrema_sisl(benchmark::State& st, bool rational) {
    Fixture& f = fixture(rational);
    long found = 0;
    const double origin[3] = {0.0, 0.0, 0.0};
    for (auto _ : st) {
        for (int i = 0; i < kCurves; ++i) {
            SISLCurve* der = nullptr;
            int stat = 0;
            s1720(f.curves[i]->sisl(), 1, &der, &stat);
            if (!der) continue;
            int jpt = 0, jcrv = 0, left = 0;
            double* gpar = nullptr;
            SISLIntcurve** wcurve = nullptr;
            s1850(der, const_cast<double*>(origin), f.dirs[i].data(), 3, 1e-15, 1e-9, &jpt, &gpar, &jcrv,
                  &wcurve, &stat);
            for (int k = 0; k < jpt; ++k) {
                double p[3];
                s1221(f.curves[i]->sisl(), 0, gpar[k], &left, p, &stat);
                benchmark::DoNotOptimize(p);
            }
            found += jpt;
            if (gpar) free(gpar);
            if (wcurve) freeIntcrvlist(wcurve, jcrv);
            freeCurve(der);
        }
    }
    st.counters["extrema"] = static_cast<double>(found) / st.iterations();
}

void extrema_s1920(benchmark::State& st, bool rational) {
    Fixture& f = fixture(rational);
    long found = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCurves; ++i) {
            int jpt = 0, jcrv = 0, stat = 0;
            double* gpar = nullptr;
            SISLIntcurve** wcurve = nullptr;
            s1920(f.curves[i]->sisl(), f.dirs[i].data(), 3, 1e-15, 1e-6, &jpt, &gpar, &jcrv, &wcurve, &stat);
            found += jpt;
            if (gpar) free(gpar);
            if (wcurve) freeIntcrvlist(wcurve, jcrv);
        }
    }
    st.counters["extrema"] = static_cast<double>(found) / st.iterations();
}

void stroke_ours(benchmark::State& st, bool rational) {
    Fixture& f = fixture(rational);
    long points = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCurves; ++i) {
            int32_t n = 0, rc = 0;
            double *p = nullptr, *t = nullptr;
            BSchtptstcv(f.curves[i]->curve(), &n, &p, &t, &rc);
            points += n;
            if (p) BSdbgfree(p);
            if (t) BSdbgfree(t);
        }
    }
    st.counters["points"] = static_cast<double>(points) / st.iterations();
}

void stroke_sisl(benchmark::State& st, bool rational) {
    Fixture& f = fixture(rational);
    long points = 0;
    for (auto _ : st) {
        for (int i = 0; i < kCurves; ++i) {
            double* p = nullptr;
            int n = 0, stat = 0;
            s1613(f.curves[i]->sisl(), BSparameters[BSTOLCHRDHT], &p, &n, &stat);
            points += n;
            if (p) free(p);
        }
    }
    st.counters["points"] = static_cast<double>(points) / st.iterations();
}

const bool registered = [] {
    for (bool rational : {false, true}) {
        const std::string r = rational ? "/rational" : "";
        benchmark::RegisterBenchmark(("BScvextrema/order4" + r + "/ours").c_str(), extrema_ours, rational);
        benchmark::RegisterBenchmark(("BScvextrema/order4" + r + "/SISL").c_str(), extrema_sisl, rational);
        benchmark::RegisterBenchmark(("BScvextrema/order4" + r + "/SISL-s1920").c_str(), extrema_s1920,
                                     rational);
        benchmark::RegisterBenchmark(("BSchtptstcv/order4" + r + "/ours").c_str(), stroke_ours, rational);
        benchmark::RegisterBenchmark(("BSchtptstcv/order4" + r + "/SISL").c_str(), stroke_sisl, rational);
    }
    return true;
}();

} // namespace
