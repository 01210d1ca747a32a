// Arc length and point-to-curve distance against SISL on the same curves
// and points: BSarclen against s1240 at equal accuracy (both within 1e-6 of
// a reference length), BSmdistptcv against s1953 and BSmdstptcv against
// s1957 for 1000 random points near a 50-pole cubic (random poles, and
// poles along a helix). s1957 is a local search that may stop at a point
// that is not the closest: its run counts those points ("missed").
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::RandomCurve;

constexpr int kPoles = 50;
constexpr int kPoints = 1000;
constexpr double kAccuracy = 1e-6; // absolute, on lengths of about 100

RandomCurve& curve(int order, bool rational) {
    static std::map<int, std::unique_ptr<RandomCurve>> cache;
    auto& c = cache[order * 2 + rational];
    if (!c) {
        std::mt19937 rng(2000 + order * 2 + rational);
        c = std::make_unique<RandomCurve>(rng, order, kPoles, rational, 1);
    }
    return *c;
}

double our_length(RandomCurve& c, double tolerance) {
    int32_t rc = 0;
    BSchangepar(&rc, BSTOLARCLEN, tolerance);
    BSboolean ok = FALSE;
    double L = 0, a = c.start(), b = c.end(), t = a;
    BSarclen(&rc, &ok, c.curve(), &a, &b, &t, &L);
    BSchangepar(&rc, BSTOLARCLEN, 0.001);
    return L;
}

double sisl_length(RandomCurve& c, double eps) {
    double L = 0;
    int stat = 0;
    s1240(c.sisl(), eps, &L, &stat);
    return L;
}

// SISL's epsilon that reaches kAccuracy: s1240's error follows eps times
// the length, so start from that and tighten until it holds.
double sisl_eps(RandomCurve& c, double reference) {
    static std::map<const RandomCurve*, double> cache;
    auto it = cache.find(&c);
    if (it != cache.end()) return it->second;
    double eps = kAccuracy / reference;
    while (std::fabs(sisl_length(c, eps) - reference) > kAccuracy && eps > 1e-14)
        eps *= 0.5;
    return cache[&c] = eps;
}

double reference_length(RandomCurve& c) {
    static std::map<const RandomCurve*, double> cache;
    auto it = cache.find(&c);
    return it != cache.end() ? it->second : (cache[&c] = our_length(c, 1e-11));
}

void arclen_ours(benchmark::State& st, int order, bool rational) {
    RandomCurve& c = curve(order, rational);
    const double ref = reference_length(c);
    double L = 0;
    for (auto _ : st) {
        L = our_length(c, kAccuracy);
        benchmark::DoNotOptimize(L);
    }
    st.counters["error"] = std::fabs(L - ref);
}

void arclen_sisl(benchmark::State& st, int order, bool rational) {
    RandomCurve& c = curve(order, rational);
    const double ref = reference_length(c), eps = sisl_eps(c, ref);
    std::vector<double> lengths;
    for (auto _ : st) {
        double L = 0;
        int stat = 0;
        s1240(c.sisl(), eps, &L, &stat);
        lengths.push_back(L);
    }
    st.counters["error"] = std::fabs(lengths.back() - ref);
    st.counters["eps"] = eps;
}

// A curve and its SISL twin for the distance benchmarks.
struct Target {
    BScurve* cv;
    SISLCurve* sisl;
    double start, end;
};

// A 50-pole cubic whose poles follow a helix (a curve without tangles),
// beside the random poles of curve() (a scribble through a cube).
Target target(bool helix) {
    if (!helix) {
        RandomCurve& c = curve(4, false);
        return {c.curve(), c.sisl(), c.start(), c.end()};
    }
    static std::vector<double> knots, poles;
    static BScurve cv{};
    static SISLCurve* twin = nullptr;
    if (!twin) {
        for (int i = 0; i < kPoles + 4; ++i)
            knots.push_back(i < 4 ? 0 : (i >= kPoles ? kPoles - 3 : i - 3));
        for (int i = 0; i < kPoles; ++i)
            poles.insert(poles.end(), {4 * std::cos(0.35 * i), 4 * std::sin(0.35 * i), 0.5 * i});
        cv.order = 4, cv.num_poles = kPoles, cv.num_knots = kPoles + 4;
        cv.poles = poles.data(), cv.knots = knots.data(), cv.non_uniform = 1;
        twin = newCurve(kPoles, 4, knots.data(), poles.data(), 1, 3, 1);
    }
    return {&cv, twin, 0.0, double(kPoles - 3)};
}

// Points within about 0.5 of random points of the curve.
const std::vector<double>& near_points(bool helix) {
    static std::map<bool, std::vector<double>> cache;
    std::vector<double>& pts = cache[helix];
    if (pts.empty()) {
        const Target t = target(helix);
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> u(t.start, t.end), off(-0.5, 0.5);
        for (int i = 0; i < kPoints; ++i) {
            double p[3];
            int32_t rc = 0;
            BScveval(t.cv, u(rng), 0, p, &rc);
            for (double x : p)
                pts.push_back(x + off(rng));
        }
    }
    return pts;
}

void minima_ours(benchmark::State& st, bool helix) {
    const Target t = target(helix);
    const std::vector<double>& pts = near_points(helix);
    for (auto _ : st) {
        for (int i = 0; i < kPoints; ++i) {
            int16_t n_int = 0, n_min = 0;
            double *params = nullptr, *ints = nullptr, dist = 0;
            int32_t rc = 0;
            BSmdistptcv(t.cv, &pts[3 * i], &n_int, &n_min, &params, &dist, &ints, &rc);
            if (n_min > 0) BSdbgfree(params);
            if (n_int > 0) BSdbgfree(ints);
            benchmark::DoNotOptimize(dist);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPoints);
}

void minima_sisl(benchmark::State& st, bool helix) {
    const Target t = target(helix);
    const std::vector<double>& pts = near_points(helix);
    for (auto _ : st) {
        for (int i = 0; i < kPoints; ++i) {
            int jpt = 0, jcrv = 0, stat = 0;
            double* gpar = nullptr;
            SISLIntcurve** wcurve = nullptr;
            s1953(t.sisl, const_cast<double*>(&pts[3 * i]), 3, 1e-12, 1e-9, &jpt, &gpar, &jcrv, &wcurve, &stat);
            free(gpar);
            if (wcurve) freeIntcrvlist(wcurve, jcrv);
            benchmark::DoNotOptimize(jpt);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPoints);
}

void closest_ours(benchmark::State& st, bool helix) {
    const Target t = target(helix);
    const std::vector<double>& pts = near_points(helix);
    for (auto _ : st) {
        for (int i = 0; i < kPoints; ++i) {
            double u = 0, foot[3], d = 0;
            int32_t rc = 0;
            BSmdstptcv(t.cv, &pts[3 * i], &u, foot, &d, &rc);
            benchmark::DoNotOptimize(d);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPoints);
}

void closest_sisl(benchmark::State& st, bool helix) {
    const Target t = target(helix);
    const std::vector<double>& pts = near_points(helix);
    for (auto _ : st) {
        for (int i = 0; i < kPoints; ++i) {
            double u = 0, d = 0;
            int stat = 0;
            s1957(t.sisl, const_cast<double*>(&pts[3 * i]), 3, 1e-12, 1e-9, &u, &d, &stat);
            benchmark::DoNotOptimize(d);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPoints);
    // s1957 is a local search: the points where it stops farther than the
    // closest point (ours, which also agrees with s1953 in the tests).
    int missed = 0;
    for (int i = 0; i < kPoints; ++i) {
        double u = 0, d = 0, ou = 0, foot[3], od = 0;
        int stat = 0;
        int32_t rc = 0;
        s1957(t.sisl, const_cast<double*>(&pts[3 * i]), 3, 1e-12, 1e-9, &u, &d, &stat);
        BSmdstptcv(t.cv, &pts[3 * i], &ou, foot, &od, &rc);
        if (d > od + 1e-9) ++missed;
    }
    st.counters["missed"] = missed;
}

const bool registered = [] {
    for (int order : {4, 8})
        for (bool rational : {false, true}) {
            const std::string name = "BSarclen/order" + std::to_string(order) + (rational ? "/rational" : "");
            benchmark::RegisterBenchmark((name + "/ours").c_str(), arclen_ours, order, rational);
            benchmark::RegisterBenchmark((name + "/SISL").c_str(), arclen_sisl, order, rational);
        }
    for (bool helix : {false, true}) {
        const std::string shape = helix ? "/helix" : "/random";
        benchmark::RegisterBenchmark(("BSmdistptcv/cubic" + shape + "/ours").c_str(), minima_ours, helix);
        benchmark::RegisterBenchmark(("BSmdistptcv/cubic" + shape + "/SISL").c_str(), minima_sisl, helix);
        benchmark::RegisterBenchmark(("BSmdstptcv/cubic" + shape + "/ours").c_str(), closest_ours, helix);
        benchmark::RegisterBenchmark(("BSmdstptcv/cubic" + shape + "/SISL").c_str(), closest_sisl, helix);
    }
    return true;
}();

} // namespace
