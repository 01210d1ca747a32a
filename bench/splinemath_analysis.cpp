// Arc length and point-to-curve distance against SISL on the same curves
// and points, each pair interleaved (bench/interleaved.h):
// - BSarclen against s1240 at equal accuracy, both measured against a
//   Gauss-Legendre sum over the spans (SISL's derivatives, 24 nodes on each
//   of 16 equal parts of a span);
// - BSmdistptcv (all minima) against s1953 for 1000 points near a 50-pole
//   cubic (random poles, a scribble through a cube, and poles along a
//   helix);
// - BSmdstptcv (the closest point) against s1953 followed by the choice of
//   its nearest result, the same global answer; against s1957 on the helix,
//   where that local search finds the closest point; and against our own
//   all-minima BSmdistptcv on the same points. Also on a 5000-pole cubic.
#include "interleaved.h"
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

using bench_interleaved::accuracy;
using bench_interleaved::compare_n;
using splinemath_test::RandomCurve;

constexpr int kPoles = 50;
constexpr int kPoints = 1000;
constexpr double kAccuracy = 1e-6; // absolute, on lengths of about 100

RandomCurve& curve(int order, bool rational, int poles = kPoles) {
    static std::map<int, std::unique_ptr<RandomCurve>> cache;
    auto& c = cache[(order * 2 + rational) * 100000 + poles];
    if (!c) {
        std::mt19937 rng(2000 + order * 2 + rational + (poles == kPoles ? 0 : poles));
        c = std::make_unique<RandomCurve>(rng, order, poles, rational, 1);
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

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on P_n).
struct Legendre {
    static constexpr int n = 24;
    double x[n], w[n];
    Legendre() {
        for (int i = 0; i < n; ++i) {
            double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1, p1 = z;
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1, p1 = p2;
                }
                dp = n * (z * p1 - p0) / (z * z - 1);
                const double dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1e-16) break;
            }
            x[i] = z, w[i] = 2 / ((1 - z * z) * dp * dp);
        }
    }
};

// The length as a Gauss-Legendre sum over 16 equal parts of every span, with
// SISL's first derivatives: independent of both routines timed.
double reference_length(RandomCurve& c) {
    static std::map<const RandomCurve*, double> cache;
    auto it = cache.find(&c);
    if (it != cache.end()) return it->second;
    static const Legendre gl;
    const std::vector<double>& t = c.knots();
    double L = 0;
    int left = 0, stat = 0;
    for (int s = c.curve()->order - 1; s < c.curve()->num_poles; ++s) {
        if (!(t[s + 1] > t[s])) continue;
        for (int part = 0; part < 16; ++part) {
            const double lo = t[s] + (t[s + 1] - t[s]) * part / 16, hi = lo + (t[s + 1] - t[s]) / 16;
            for (int i = 0; i < Legendre::n; ++i) {
                double d[6];
                s1221(c.sisl(), 1, 0.5 * (lo + hi) + 0.5 * (hi - lo) * gl.x[i], &left, d, &stat);
                L += 0.5 * (hi - lo) * gl.w[i] * std::sqrt(d[3] * d[3] + d[4] * d[4] + d[5] * d[5]);
            }
        }
    }
    return cache[&c] = L;
}

// SISL's epsilon that reaches kAccuracy: s1240's error follows eps times
// the length, so start from that and tighten until it holds.
double sisl_eps(RandomCurve& c, double reference) {
    double eps = kAccuracy / reference;
    while (std::fabs(sisl_length(c, eps) - reference) > kAccuracy && eps > 1e-14)
        eps *= 0.5;
    return eps;
}

void arclen(benchmark::State& st, int order, bool rational) {
    RandomCurve& c = curve(order, rational);
    const double ref = reference_length(c);
    const double eps = sisl_eps(c, ref);
    const double ours_err = std::fabs(our_length(c, kAccuracy) - ref);
    const double sisl_err = std::fabs(sisl_length(c, eps) - ref);
    const int agree = ours_err <= kAccuracy && sisl_err <= kAccuracy;
    const std::string name = "BSarclen vs s1240 (order " + std::to_string(order) + (rational ? ", rational" : "") +
                             ", 50 poles, both within 1e-6)";
    compare_n(
        st, name.c_str(), "SISL", 1, [&](int) { benchmark::DoNotOptimize(our_length(c, kAccuracy)); },
        [&](int) { benchmark::DoNotOptimize(sisl_length(c, eps)); }, agree);
    accuracy(name.c_str(), "SISL", ours_err, sisl_err);
    st.counters["ours_error"] = ours_err;
    st.counters["sisl_error"] = sisl_err;
}

// A curve and its SISL twin for the distance benchmarks.
struct Target {
    BScurve* cv;
    SISLCurve* sisl;
    double start, end;
};

// A 50-pole cubic whose poles follow a helix (a curve without tangles),
// beside the random poles of curve() (a scribble through a cube).
Target target(int shape) {
    if (shape != 1) {
        RandomCurve& c = curve(4, false, shape == 0 ? kPoles : 5000);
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

int point_count(int shape) {
    return shape == 2 ? 50 : kPoints;
}

// Points within about 0.5 of random points of the curve.
const std::vector<double>& near_points(int shape) {
    static std::map<int, std::vector<double>> cache;
    std::vector<double>& pts = cache[shape];
    if (pts.empty()) {
        const Target t = target(shape);
        std::mt19937 rng(77);
        std::uniform_real_distribution<double> u(t.start, t.end), off(-0.5, 0.5);
        for (int i = 0; i < point_count(shape); ++i) {
            double p[3];
            int32_t rc = 0;
            BScveval(t.cv, u(rng), 0, p, &rc);
            for (double x : p)
                pts.push_back(x + off(rng));
        }
    }
    return pts;
}

double dist_at(const Target& t, const double* p, double u) {
    double q[3];
    int left = 0, stat = 0;
    s1221(t.sisl, 0, u, &left, q, &stat);
    return std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) + (q[2] - p[2]) * (q[2] - p[2]));
}

// Our all minima: the minimum distance.
double minima_ours(const Target& t, const double* p) {
    int16_t n_int = 0, n_min = 0;
    double *params = nullptr, *ints = nullptr, dist = 0;
    int32_t rc = 0;
    BSmdistptcv(t.cv, p, &n_int, &n_min, &params, &dist, &ints, &rc);
    if (n_min > 0) BSdbgfree(params);
    if (n_int > 0) BSdbgfree(ints);
    return dist;
}

// s1953's minima and the nearest of them (interval ends included): the
// closest point as a global search gives it.
double minima_sisl(const Target& t, const double* p, double* nearest_u = nullptr) {
    int jpt = 0, jcrv = 0, stat = 0;
    double* gpar = nullptr;
    SISLIntcurve** wcurve = nullptr;
    s1953(t.sisl, const_cast<double*>(p), 3, 1e-12, 1e-9, &jpt, &gpar, &jcrv, &wcurve, &stat);
    double best = INFINITY, best_u = t.start;
    for (int i = 0; i < jpt; ++i) {
        const double d = dist_at(t, p, gpar[i]);
        if (d < best) best = d, best_u = gpar[i];
    }
    for (int i = 0; i < jcrv; ++i)
        for (int e : {0, wcurve[i]->ipoint - 1}) {
            const double u = wcurve[i]->epar1[e], d = dist_at(t, p, u);
            if (d < best) best = d, best_u = u;
        }
    free(gpar);
    if (wcurve) freeIntcrvlist(wcurve, jcrv);
    if (nearest_u) *nearest_u = best_u;
    return best;
}

double closest_ours(const Target& t, const double* p) {
    double u = 0, foot[3], d = 0;
    int32_t rc = 0;
    BSmdstptcv(t.cv, p, &u, foot, &d, &rc);
    return d;
}

double closest_s1957(const Target& t, const double* p) {
    double u = 0, d = 0;
    int stat = 0;
    s1957(t.sisl, const_cast<double*>(p), 3, 1e-12, 1e-9, &u, &d, &stat);
    return d;
}

// Distances agree to 1e-9 (both searches run to 1e-9 and better).
bool same(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(b));
}

const char* shape_name(int shape) {
    return shape == 0 ? "random 50-pole cubic" : shape == 1 ? "helix 50-pole cubic" : "random 5000-pole cubic";
}

void minima(benchmark::State& st, int shape) {
    const Target t = target(shape);
    const std::vector<double>& pts = near_points(shape);
    const int n = point_count(shape);
    int agree = 0;
    for (int i = 0; i < n; ++i)
        agree += same(minima_ours(t, &pts[3 * i]), minima_sisl(t, &pts[3 * i]));
    const std::string name = std::string("BSmdistptcv vs s1953 (") + shape_name(shape) + ")";
    compare_n(
        st, name.c_str(), "SISL", n, [&](int i) { benchmark::DoNotOptimize(minima_ours(t, &pts[3 * i])); },
        [&](int i) { benchmark::DoNotOptimize(minima_sisl(t, &pts[3 * i])); }, agree);
}

// The closest point: peer 0 s1953 and its nearest result, 1 s1957, 2 our
// BSmdistptcv. Agreement of distances, and for the global peers the error
// of both against the nearer of the two answers (the reference), summed.
void closest(benchmark::State& st, int shape, int peer) {
    const Target t = target(shape);
    const std::vector<double>& pts = near_points(shape);
    const int n = point_count(shape);
    auto theirs = [&](const double* p) {
        return peer == 0 ? minima_sisl(t, p) : peer == 1 ? closest_s1957(t, p) : minima_ours(t, p);
    };
    int agree = 0;
    double ours_err = 0, peer_err = 0;
    for (int i = 0; i < n; ++i) {
        const double a = closest_ours(t, &pts[3 * i]), b = theirs(&pts[3 * i]), ref = std::fmin(a, b);
        agree += same(a, b);
        ours_err = std::fmax(ours_err, a - ref);
        peer_err = std::fmax(peer_err, b - ref);
    }
    const char* peer_name = peer == 0 ? "s1953+nearest" : peer == 1 ? "s1957" : "BSmdistptcv";
    const std::string name = std::string("BSmdstptcv vs ") + peer_name + " (" + shape_name(shape) + ")";
    compare_n(
        st, name.c_str(), peer == 2 ? "ours(BSmdistptcv)" : "SISL", n,
        [&](int i) { benchmark::DoNotOptimize(closest_ours(t, &pts[3 * i])); },
        [&](int i) { benchmark::DoNotOptimize(theirs(&pts[3 * i])); }, agree);
    accuracy(name.c_str(), peer_name, ours_err, peer_err);
}

const bool registered = [] {
    for (int order : {4, 8})
        for (bool rational : {false, true}) {
            const std::string name = "BSarclen/order" + std::to_string(order) + (rational ? "/rational" : "");
            benchmark::RegisterBenchmark((name + "/interleaved").c_str(), arclen, order, rational)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    for (int shape : {0, 1, 2}) {
        const std::string s = shape == 0 ? "/random" : shape == 1 ? "/helix" : "/random5000";
        if (shape != 2)
            benchmark::RegisterBenchmark(("BSmdistptcv/cubic" + s + "/interleaved").c_str(), minima, shape)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        for (int peer : {0, 1, 2}) {
            if (peer == 1 && shape != 1) continue; // s1957 answers right only on the helix
            const char* p = peer == 0 ? "/s1953" : peer == 1 ? "/s1957" : "/BSmdistptcv";
            benchmark::RegisterBenchmark(("BSmdstptcv/cubic" + s + p + "/interleaved").c_str(), closest, shape,
                                         peer)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
