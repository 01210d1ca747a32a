// Degree raising against SISL on the same curve: BSupthe_deg raising a
// 50-pole cubic to order 6 against s1750. Both sides make a new curve every
// time (ours a record copy that is raised in place, SISL its result curve)
// and release it.
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <random>

namespace {

using splinemath_test::RandomCurve;

RandomCurve& cubic() {
    static std::mt19937 rng(2115);
    static RandomCurve curve(rng, 4, 50, false, 1);
    return curve;
}

void raise_ours(benchmark::State& st) {
    const BScurve* src = cubic().curve();
    const int16_t degree = 5;
    int32_t rc = 0;
    for (auto _ : st) {
        BScurve* cv = nullptr;
        BSalloccv(src->order, src->num_poles, src->rational, 0, &cv, &rc);
        BScv_copy(&rc, src, cv);
        BSupthe_deg(&rc, cv, &degree);
        benchmark::DoNotOptimize(cv->poles);
        BSfreecv(&rc, cv);
    }
    if (rc != 0) st.SkipWithError("BSupthe_deg failed");
}

void raise_sisl(benchmark::State& st) {
    int stat = 0;
    for (auto _ : st) {
        SISLCurve* raised = nullptr;
        s1750(cubic().sisl(), 6, &raised, &stat);
        benchmark::DoNotOptimize(raised);
        if (raised) freeCurve(raised);
    }
    if (stat < 0) st.SkipWithError("s1750 failed");
}

BENCHMARK(raise_ours)->Name("BSupthe_deg/poles50/order4to6/ours");
BENCHMARK(raise_sisl)->Name("BSupthe_deg/poles50/order4to6/SISL");

} // namespace
