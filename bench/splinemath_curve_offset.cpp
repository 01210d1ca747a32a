// The single-curve offset against SISL's s1360 on smooth 50-pole planar
// cubics, the same distance on the same side, both to offset_tol (SISL's
// aepsge): BScvoffset finds the plane and the side from a side point and
// leaves the loops (loop mode 0, as s1360 does).
//
// Measured as interleaved.h says; an answer agrees as agree() says.
#include "interleaved.h"
#include "support/owned_curves.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace bench_interleaved;
using splinemath_test::OwnedCurve;

constexpr int kPoles = 50;
constexpr double kDist = 0.2;

struct Curves {
    std::vector<std::unique_ptr<OwnedCurve>> ours;
    std::vector<SISLCurve*> sisl;
    ~Curves() {
        for (SISLCurve* c : sisl)
            freeCurve(c);
    }
};

// Smooth planar cubics: a polygon that turns gently (at most 0.25 rad a
// pole, legs of about 1), so that no offset by kDist folds.
void fill(Curves& out) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> turn(-0.25, 0.25), leg(0.8, 1.2);
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i <= kPoles - 4; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, kPoles - 3);
    for (int k = 0; k < kCurves; ++k) {
        std::vector<double> cart{0, 0, 0}, coef{0, 0};
        double a = 0.0, x = 0.0, y = 0.0;
        for (int i = 1; i < kPoles; ++i) {
            a += turn(rng);
            const double l = leg(rng);
            x += l * std::cos(a);
            y += l * std::sin(a);
            cart.insert(cart.end(), {x, y, 0.0});
            coef.insert(coef.end(), {x, y});
        }
        out.ours.push_back(std::make_unique<OwnedCurve>(4, knots, cart));
        out.ours.back()->get()->planar = TRUE;
        out.sisl.push_back(newCurve(kPoles, 4, knots.data(), coef.data(), 1, 2, 1));
    }
}

Curves& curves() {
    static Curves c;
    static const bool filled = (fill(c), true);
    (void)filled;
    return c;
}

// A side point right of the first leg (side +1 with the normal up, where
// SISL's distance is negative).
void side_point(const BScurve* cv, double* sp) {
    const double* p = cv->poles;
    const double dx = p[3] - p[0], dy = p[4] - p[1], l = std::hypot(dx, dy);
    sp[0] = p[0] + 0.5 * dx + 5 * dy / l;
    sp[1] = p[1] + 0.5 * dy - 5 * dx / l;
    sp[2] = 0.0;
}

BScurve* ours_offset(int i) {
    BScurve* cv = curves().ours[i]->get();
    double sp[3], d = kDist;
    side_point(cv, sp);
    int32_t rc = 0, corner = 1, num_loops = 0;
    int16_t loops_mode = 0;
    BScurve *out = nullptr, **loops = nullptr;
    BScvoffset(&rc, cv, &d, sp, &corner, &loops_mode, &out, &num_loops, &loops);
    return rc == 0 ? out : nullptr;
}

SISLCurve* sisl_offset(int i) {
    double normal[3] = {0, 0, 1};
    SISLCurve* out = nullptr;
    int stat = 0;
    s1360(curves().sisl[i], -kDist, BSparameters[BSTOLOFFSET], normal, 0.0, 2, &out, &stat);
    return stat >= 0 ? out : nullptr;
}

// Dense points of a curve (x, y), by its own evaluator.
std::vector<double> dense_points(const std::function<void(double, double*)>& eval, double a, double b,
                                 int n) {
    std::vector<double> out;
    for (int k = 0; k <= n; ++k) {
        double p[3];
        eval(a + (b - a) * k / n, p);
        out.insert(out.end(), {p[0], p[1]});
    }
    return out;
}

double nearest(const std::vector<double>& dense, const double* q) {
    double best = INFINITY;
    for (size_t k = 0; k < dense.size(); k += 2)
        best = std::min(best, std::hypot(dense[k] - q[0], dense[k + 1] - q[1]));
    return best;
}

// Both offsets at equal accuracy: ours within offset_tol of the exact
// offset (at kDist from the curve), and every sample of ours within
// offset_tol plus SISL's own error of SISL's offset.
bool agree(int i) {
    BScurve* ours = ours_offset(i);
    SISLCurve* theirs = sisl_offset(i);
    bool same = ours && theirs;
    const double tol = BSparameters[BSTOLOFFSET];
    if (same) {
        const BScurve* src = curves().ours[i]->get();
        int left = 0, stat = 0;
        int32_t rc = 0;
        auto eval_ours = [&](const BScurve* cv) {
            return [cv, &rc](double u, double* p) { BScveval(cv, u, 0, p, &rc); };
        };
        // Distances to the curve by its closest points.
        auto to_source = [&](const double* p) {
            double u = 0, foot[3], d = 0;
            const double q[3] = {p[0], p[1], 0.0};
            BSmdstptcv(const_cast<BScurve*>(src), q, &u, foot, &d, &rc);
            return d;
        };
        const auto sisl = dense_points([&](double u, double* p) { s1227(theirs, 0, u, &left, p, &stat); },
                                       theirs->et[theirs->ik - 1], theirs->et[theirs->in], 20000);
        double sisl_err = 0.0, our_err = 0.0, apart = 0.0;
        for (size_t k = 0; k < sisl.size(); k += 10)
            sisl_err = std::max(sisl_err, std::fabs(to_source(&sisl[k]) - kDist));
        const auto mine =
            dense_points(eval_ours(ours), ours->knots[ours->order - 1], ours->knots[ours->num_poles], 200);
        for (size_t k = 0; k < mine.size(); k += 2) {
            our_err = std::max(our_err, std::fabs(to_source(&mine[k]) - kDist));
            // SISL's ends may stop short of the exact offset's ends along
            // the tangent: the comparison leaves the outer 2 percent.
            if (k >= 8 && k + 8 < mine.size()) apart = std::max(apart, nearest(sisl, &mine[k]));
        }
        // SISL's dense samples stand 1/20000 of the curve apart; their chord
        // error is far below offset_tol.
        same = our_err <= tol && apart <= tol + sisl_err;
    }
    int32_t rc = 0;
    if (ours) BSfreecv(&rc, ours);
    if (theirs) freeCurve(theirs);
    return same;
}

void offset(benchmark::State& state) {
    int agreed = 0;
    for (int i = 0; i < kCurves; ++i)
        agreed += agree(i) ? 1 : 0;
    auto mine = [](int i) {
        BScurve* out = ours_offset(i);
        int32_t rc = 0;
        if (out) BSfreecv(&rc, out);
        benchmark::DoNotOptimize(out);
    };
    auto theirs = [](int i) {
        SISLCurve* out = sisl_offset(i);
        if (out) freeCurve(out);
        benchmark::DoNotOptimize(out);
    };
    compare(state, "BScvoffset vs s1360 (50-pole planar cubics, d 0.2, offset_tol)", mine, theirs, agreed);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("Offset/BScvoffset/interleaved", offset)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
