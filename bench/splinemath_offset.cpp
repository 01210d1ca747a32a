// The offset of one piece against SISL on the same curves at the same
// accuracy: BSspnoffset, and BSvrcvofntp at one distance, against s1360 on
// 50-pole planar cubics, distance 0.1, both within offset_tol (s1360's
// aepsge = offset_tol). An answer
// agrees when every sample of our offset (20 a span) lies within offset_tol
// plus SISL's own error of SISL's offset, SISL's error being the farthest
// that its samples stray from |d| off the base curve.
#include "interleaved.h"
#include "support/construct_curves.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace bench_interleaved;
using splinemath_test::OwnedCurve;

constexpr double kDist = 0.1;

std::unique_ptr<OwnedCurve> planar_cubic(std::mt19937& rng) {
    std::uniform_real_distribution<double> step(0.6, 1.0), lift(-0.4, 0.4);
    std::vector<double> cart = {0, 0, 0}, knots(4, 0.0);
    for (int i = 1; i < 50; ++i)
        cart.insert(cart.end(), {cart[3 * (i - 1)] + step(rng), cart[3 * (i - 1) + 1] + lift(rng), 0.0});
    for (int i = 1; i <= 46; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, 47.0);
    return std::make_unique<OwnedCurve>(4, knots, cart);
}

SISLCurve* sisl_planar(const BScurve* cv) {
    std::vector<double> coef;
    for (int i = 0; i < cv->num_poles; ++i)
        coef.insert(coef.end(), {cv->poles[3 * i], cv->poles[3 * i + 1]});
    return newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), 1, 2, 1);
}

std::vector<double> samples(const BScurve* cv) {
    std::vector<double> out;
    for (int s = cv->order - 1; s < cv->num_poles; ++s)
        for (int i = 0; i < 20; ++i) {
            const double u = cv->knots[s] + (cv->knots[s + 1] - cv->knots[s]) * i / 20;
            double p[3];
            int32_t rc = 0;
            BScveval(cv, u, 0, p, &rc);
            out.insert(out.end(), p, p + 3);
        }
    return out;
}

double farthest(const std::vector<double>& pts, BScurve* cv, double from) {
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
        double u = 0, f[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(cv, &pts[i], &u, f, &d, &rc);
        worst = std::max(worst, std::fabs(d - from));
    }
    return worst;
}

struct Inputs {
    std::vector<std::unique_ptr<OwnedCurve>> base;
    std::vector<SISLCurve*> sisl;
    Inputs() {
        std::mt19937 rng(11);
        for (int i = 0; i < kCurves; ++i) {
            base.push_back(planar_cubic(rng));
            sisl.push_back(sisl_planar(base.back()->get()));
        }
    }
    Inputs(const Inputs&) = delete;
    ~Inputs() {
        for (SISLCurve* s : sisl)
            freeCurve(s);
    }
};

// SISL's offset of curve i, side +1 (right of travel; SISL's positive
// distance lies left of it).
SISLCurve* sisl_offset(const Inputs& in, int i) {
    SISLCurve* so = nullptr;
    double enorm[3] = {0, 0, 1};
    int stat = 0;
    s1360(in.sisl[i], -kDist, BSparameters[BSTOLOFFSET], enorm, 0.0, 2, &so, &stat);
    if (stat < 0 && so) {
        freeCurve(so);
        so = nullptr;
    }
    return so;
}

// The curves on which every sample of ours lies within offset_tol plus
// SISL's own error of SISL's offset; ours(i) gives our offset of curve i,
// or null.
int agreement(const Inputs& in, const std::function<BScurve*(int)>& ours) {
    int agree = 0;
    for (int i = 0; i < kCurves; ++i) {
        BScurve* o = ours(i);
        SISLCurve* so = sisl_offset(in, i);
        if (o && so) {
            std::vector<double> sk(so->et, so->et + so->in + so->ik), scart;
            for (int k = 0; k < so->in; ++k)
                scart.insert(scart.end(), {so->ecoef[2 * k], so->ecoef[2 * k + 1], 0.0});
            OwnedCurve sc(so->ik, sk, scart);
            const double sisl_err = farthest(samples(sc.get()), in.base[i]->get(), kDist);
            if (farthest(samples(o), sc.get(), 0.0) <= BSparameters[BSTOLOFFSET] + sisl_err) ++agree;
        }
        if (so) freeCurve(so);
    }
    return agree;
}

void piece_offset(benchmark::State& state) {
    const double up[3] = {0, 0, 1};
    Inputs in;
    std::vector<std::unique_ptr<OwnedCurve>> out;
    for (int i = 0; i < kCurves; ++i)
        out.push_back(
            std::make_unique<OwnedCurve>(4, std::vector<double>(54, 0.0), std::vector<double>(150, 0.0)));
    // Agreement, outside the timing.
    const int agree = agreement(in, [&](int i) -> BScurve* {
        int32_t rc = 0;
        BSspnoffset(in.base[i]->get(), kDist, up, 1, out[i]->get(), &rc);
        return rc == 0 ? out[i]->get() : nullptr;
    });
    compare(
        state, "BSspnoffset vs s1360 (50-pole planar cubics)",
        [&](int i) {
            int32_t rc = 0;
            BSspnoffset(in.base[i]->get(), kDist, up, 1, out[i]->get(), &rc);
        },
        [&](int i) {
            if (SISLCurve* so = sisl_offset(in, i)) freeCurve(so);
        },
        agree);
}

BENCHMARK(piece_offset)->Iterations(1)->Unit(benchmark::kMillisecond);

// The piece offset by a distance law at one distance (d0 = d1): exact
// offset points at the template's nodes, fitted, against s1360's fitted
// offset at the same tolerance.
void law_piece_offset(benchmark::State& state) {
    const double up[3] = {0, 0, 1};
    Inputs in;
    const auto ours = [&](int i) {
        BScurve* o = nullptr;
        int32_t rc = 0;
        BSvrcvofntp(in.base[i]->get(), nullptr, 1, up, 1, kDist, kDist, 1, nullptr, 0, 1, 0, 1, &o, &rc);
        return rc == 0 ? o : nullptr;
    };
    std::vector<BScurve*> made;
    const int agree = agreement(in, [&](int i) {
        made.push_back(ours(i));
        return made.back();
    });
    int32_t rc = 0;
    for (BScurve* o : made)
        if (o) BSfreecv(&rc, o);
    compare(
        state, "BSvrcvofntp (d0 = d1) vs s1360 (50-pole planar cubics)",
        [&](int i) {
            int32_t r = 0;
            if (BScurve* o = ours(i)) BSfreecv(&r, o);
        },
        [&](int i) {
            if (SISLCurve* so = sisl_offset(in, i)) freeCurve(so);
        },
        agree);
}

BENCHMARK(law_piece_offset)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
