// Degree raising against SISL on the same curves, interleaved
// (bench/interleaved.h): BSupthe_deg raising 50-pole cubics to order 6
// against s1750. Both sides make a new curve every time (ours a record copy
// that is raised in place, SISL its result curve) and release it. The
// answers agree where the raised curves have the same poles to 1e-12 and
// the same knots.
#include "interleaved.h"
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using bench_interleaved::kCurves;
using splinemath_test::RandomCurve;

std::vector<std::unique_ptr<RandomCurve>>& cubics(bool rational) {
    static std::vector<std::unique_ptr<RandomCurve>> v[2];
    auto& c = v[rational];
    if (c.empty()) {
        std::mt19937 rng(2115 + rational);
        for (int i = 0; i < kCurves; ++i)
            c.push_back(std::make_unique<RandomCurve>(rng, 4, 50, rational, 1));
    }
    return c;
}

constexpr int16_t kDegree = 5;

BScurve* raise_ours(const BScurve* src) {
    int32_t rc = 0;
    BScurve* cv = nullptr;
    BSalloccv(src->order, src->num_poles, src->rational, 0, &cv, &rc);
    BScv_copy(&rc, src, cv);
    BSupthe_deg(&rc, cv, &kDegree);
    return cv;
}

bool same_curve(const BScurve* a, const SISLCurve* b) {
    if (!a || !b || a->order != b->ik || a->num_poles != b->in) return false;
    for (int i = 0; i < a->num_poles + a->order; ++i)
        if (std::fabs(a->knots[i] - b->et[i]) > 1e-12) return false;
    const double* c = a->rational ? b->rcoef : b->ecoef;
    const int dim = a->rational ? 4 : 3;
    for (int i = 0; i < a->num_poles; ++i) {
        for (int d = 0; d < 3; ++d)
            if (std::fabs(a->poles[3 * i + d] - c[dim * i + d]) > 1e-12 * (1 + std::fabs(c[dim * i + d])))
                return false;
        if (a->rational && std::fabs(a->weights[i] - c[dim * i + 3]) > 1e-12) return false;
    }
    return true;
}

void raise(benchmark::State& st, bool rational) {
    auto& in = cubics(rational);
    int agree = 0;
    for (auto& c : in) {
        BScurve* ours = raise_ours(c->curve());
        SISLCurve* theirs = nullptr;
        int stat = 0;
        s1750(c->sisl(), 6, &theirs, &stat);
        agree += stat >= 0 && same_curve(ours, theirs);
        int32_t rc = 0;
        BSfreecv(&rc, ours);
        if (theirs) freeCurve(theirs);
    }
    bench_interleaved::compare(
        st, rational ? "BSupthe_deg vs s1750 (rational 50-pole cubics to order 6)"
                     : "BSupthe_deg vs s1750 (50-pole cubics to order 6)",
        [&](int i) {
            int32_t rc = 0;
            BSfreecv(&rc, raise_ours(in[i]->curve()));
        },
        [&](int i) {
            SISLCurve* raised = nullptr;
            int stat = 0;
            s1750(in[i]->sisl(), 6, &raised, &stat);
            if (raised) freeCurve(raised);
        },
        agree);
}

const bool registered = [] {
    for (bool rational : {false, true})
        benchmark::RegisterBenchmark(rational ? "BSupthe_deg/poles50/order4to6/rational/interleaved"
                                              : "BSupthe_deg/poles50/order4to6/interleaved",
                                     raise, rational)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
