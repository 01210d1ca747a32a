// Merging and extension against SISL on the same curves at the same
// accuracy: BSmerge_cv against s1716 on 50-pole cubic pairs that meet end
// to start, BSextpolcv0 against s1233 on 50-pole cubics, and BSpolyxcvcv
// against s1233 (both extensions), s1857 (their crossing, the one nearest
// the ends) and s1712 (both cuts) on planar cubic pairs.
//
// Each case is one benchmark that measures both sides itself, in one run:
// nine rounds, each timing a batch of ours and a batch of SISL's, the side
// that goes first alternating from round to round; the ratio of the median
// thread CPU times per call is printed to three significant figures with
// the number of answers that agree.
#include "interleaved.h"
#include "support/construct_curves.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::ResultRoom;

using namespace bench_interleaved;

std::vector<double> uniform_knots(int order, int n, double scale = 1.0) {
    std::vector<double> k(order, 0.0);
    for (int i = 1; i < n - order + 1; ++i)
        k.push_back(scale * i);
    k.insert(k.end(), order, scale * (n - order + 1));
    return k;
}

// A random 50-pole cubic (a wandering polygon in space).
std::unique_ptr<OwnedCurve> wander(std::mt19937& rng, const std::vector<double>& from) {
    std::uniform_real_distribution<double> step(-0.5, 0.5);
    std::vector<double> cart = from;
    for (int i = 1; i < 50; ++i)
        for (int c = 0; c < 3; ++c)
            cart.push_back(cart[3 * (i - 1) + c] + step(rng) + (c == 0 ? 0.3 : 0.0));
    return std::make_unique<OwnedCurve>(4, uniform_knots(4, 50), cart);
}

struct Pairs {
    std::vector<std::unique_ptr<OwnedCurve>> a, b;
    std::vector<SISLCurve*> sa, sb;
    ~Pairs() {
        for (SISLCurve* s : sa)
            freeCurve(s);
        for (SISLCurve* s : sb)
            freeCurve(s);
    }
};

void merge(benchmark::State& state) {
    std::mt19937 rng(1);
    Pairs p;
    for (int i = 0; i < kCurves; ++i) {
        p.a.push_back(wander(rng, {0, 0, 0}));
        const BScurve* a = p.a.back()->get();
        const int last = a->num_poles - 1;
        p.b.push_back(wander(rng, {a->poles[3 * last], a->poles[3 * last + 1], a->poles[3 * last + 2]}));
        p.sa.push_back(splinemath_test::to_sisl(p.a.back()->get()));
        p.sb.push_back(splinemath_test::to_sisl(p.b.back()->get()));
    }
    ResultRoom out(4, 99, false);
    int agree = 0;
    for (int i = 0; i < kCurves; ++i) {
        int32_t rc = 0;
        SISLCurve* joined = nullptr;
        int stat = 0;
        BSmerge_cv(&rc, p.a[i]->get(), p.b[i]->get(), out.get());
        s1716(p.sa[i], p.sb[i], 1e-6, &joined, &stat);
        if (rc == 0 && stat >= 0 && joined) {
            OwnedCurve theirs = splinemath_test::from_sisl(joined);
            if (splinemath_test::deviation(theirs.get(), out.get()) < 1e-9 &&
                splinemath_test::deviation(out.get(), theirs.get()) < 1e-9)
                ++agree;
        }
        if (joined) freeCurve(joined);
    }
    compare(
        state, "BSmerge_cv/50-pole cubic pairs",
        [&](int i) {
            int32_t rc = 0;
            BSmerge_cv(&rc, p.a[i]->get(), p.b[i]->get(), out.get());
            benchmark::DoNotOptimize(rc);
        },
        [&](int i) {
            SISLCurve* joined = nullptr;
            int stat = 0;
            s1716(p.sa[i], p.sb[i], 1e-6, &joined, &stat);
            benchmark::DoNotOptimize(joined);
            if (joined) freeCurve(joined);
        },
        agree);
}

void continuation(benchmark::State& state) {
    std::mt19937 rng(2);
    Pairs p;
    for (int i = 0; i < kCurves; ++i) {
        p.a.push_back(wander(rng, {0, 0, 0}));
        p.sa.push_back(splinemath_test::to_sisl(p.a.back()->get()));
    }
    // s1233 grows the range by 0.3 of its length at the end.
    const double range = 47.0, u = range * 1.3;
    int agree = 0;
    for (int i = 0; i < kCurves; ++i) {
        BScurve* r = nullptr;
        double reached = 0.0;
        int16_t check = 0;
        int32_t rc = 0;
        SISLCurve* ext = nullptr;
        int stat = 0;
        BSextpolcv0(p.a[i]->get(), u, &check, &r, &reached, &rc);
        s1233(p.sa[i], 0.0, 0.3, &ext, &stat);
        if (rc == 0 && stat >= 0) {
            OwnedCurve theirs = splinemath_test::from_sisl(ext);
            double worst = 0.0;
            for (int j = 0; j <= 200; ++j) {
                const double t = u * j / 200;
                const auto a = splinemath_test::point_of(r, t),
                           b = splinemath_test::point_of(theirs.get(), t);
                worst =
                    std::max(worst, splinemath_test::gap(a, b) / std::max(1.0, std::hypot(a[0], a[1], a[2])));
            }
            if (worst < 1e-10) ++agree;
        }
        if (ext) freeCurve(ext);
        if (r) BSfreecv(&rc, r);
    }
    compare(
        state, "BSextpolcv0/50-pole cubics",
        [&](int i) {
            BScurve* r = nullptr;
            double reached = 0.0;
            int16_t check = 0;
            int32_t rc = 0;
            BSextpolcv0(p.a[i]->get(), u, &check, &r, &reached, &rc);
            benchmark::DoNotOptimize(r);
            if (r) BSfreecv(&rc, r);
        },
        [&](int i) {
            SISLCurve* ext = nullptr;
            int stat = 0;
            s1233(p.sa[i], 0.0, 0.3, &ext, &stat);
            benchmark::DoNotOptimize(ext);
            if (ext) freeCurve(ext);
        },
        agree);
}

// A planar cubic of n poles whose end (or start) leg points at the origin
// from the direction angle, wiggling away from it.
std::unique_ptr<OwnedCurve> aimed(std::mt19937& rng, double angle, int n, bool at_end) {
    std::uniform_real_distribution<double> wiggle(-0.3, 0.3);
    const double dx = std::cos(angle), dy = std::sin(angle);
    std::vector<double> cart(3 * n);
    for (int j = 0; j < n; ++j) {
        const int i = at_end ? n - 1 - j : j;
        const double s = 0.3 + 0.25 * j, off = j < 2 ? 0.0 : wiggle(rng);
        cart[3 * i] = -s * dx - off * dy;
        cart[3 * i + 1] = -s * dy + off * dx;
    }
    return std::make_unique<OwnedCurve>(4, uniform_knots(4, n), cart);
}

// SISL's way: both curves continued by their end span's parameter length
// (s1233), crossed (s1857), the crossing nearest the two ends taken and
// both cut there (s1712). Returns that point (empty when they miss).
std::vector<double> sisl_extend_and_cut(SISLCurve* a, SISLCurve* b, double fa, double fb) {
    SISLCurve *ea = nullptr, *eb = nullptr, *ca = nullptr, *cb = nullptr;
    int stat = 0, np = 0, nc = 0;
    double *p1 = nullptr, *p2 = nullptr;
    SISLIntcurve** crv = nullptr;
    s1233(a, 0.0, fa, &ea, &stat);
    s1233(b, fb, 0.0, &eb, &stat);
    s1857(ea, eb, 0.0, 1e-6, &np, &p1, &p2, &nc, &crv, &stat);
    const double* ae = a->ecoef + 3 * (a->in - 1);
    const double* bs = b->ecoef;
    int best = -1;
    double sum = INFINITY;
    std::vector<double> point;
    for (int i = 0; i < np; ++i) {
        double x[3];
        int left = 0;
        s1221(ea, 0, p1[i], &left, x, &stat);
        const double s = std::hypot(x[0] - ae[0], x[1] - ae[1], x[2] - ae[2]) +
                         std::hypot(x[0] - bs[0], x[1] - bs[1], x[2] - bs[2]);
        if (s < sum) sum = s, best = i, point.assign(x, x + 3);
    }
    if (best >= 0) {
        s1712(ea, ea->et[ea->ik - 1], p1[best], &ca, &stat);
        s1712(eb, p2[best], eb->et[eb->in], &cb, &stat);
    }
    std::free(p1);
    std::free(p2);
    if (crv) freeIntcrvlist(crv, nc);
    for (SISLCurve* s : {ea, eb, ca, cb})
        if (s) freeCurve(s);
    return point;
}

void meeting(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), turn(0.6, 2.5);
    Pairs p;
    const int n = 30;
    for (int i = 0; i < kCurves; ++i) {
        const double phi = angle(rng);
        p.a.push_back(aimed(rng, phi, n, true));
        p.b.push_back(aimed(rng, phi + turn(rng), n, false));
        p.sa.push_back(splinemath_test::to_sisl(p.a.back()->get()));
        p.sb.push_back(splinemath_test::to_sisl(p.b.back()->get()));
    }
    // The end span is 1 of the 27 of the range.
    const double f = 1.0 / (n - 3);
    ResultRoom ra(4, 2 * 4 + n - 2, false), rb(4, 2 * 4 + n - 2, false);
    const int32_t ends[2] = {1, 0};
    int agree = 0;
    for (int i = 0; i < kCurves; ++i) {
        int32_t rc = 0;
        BSpolyxcvcv(p.a[i]->get(), p.b[i]->get(), ends, ra.get(), rb.get(), &rc);
        const std::vector<double> theirs = sisl_extend_and_cut(p.sa[i], p.sb[i], f, f);
        if (rc == -12 && theirs.empty()) {
            ++agree;
        } else if (rc == 0 && !theirs.empty()) {
            const BScurve* r = ra.get();
            const double* e = r->poles + 3 * (r->num_poles - 1);
            if (std::hypot(e[0] - theirs[0], e[1] - theirs[1], e[2] - theirs[2]) < 1e-7) ++agree;
        }
    }
    compare(
        state, "BSpolyxcvcv/30-pole planar cubic pairs",
        [&](int i) {
            int32_t rc = 0;
            BSpolyxcvcv(p.a[i]->get(), p.b[i]->get(), ends, ra.get(), rb.get(), &rc);
            benchmark::DoNotOptimize(rc);
        },
        [&](int i) {
            const std::vector<double> x = sisl_extend_and_cut(p.sa[i], p.sb[i], f, f);
            benchmark::DoNotOptimize(x.data());
        },
        agree);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("Construct/BSmerge_cv/interleaved", merge)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Construct/BSextpolcv0/interleaved", continuation)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Construct/BSpolyxcvcv/interleaved", meeting)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
