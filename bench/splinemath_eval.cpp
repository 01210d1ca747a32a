// Curve evaluation and span search against SISL on the same curves and
// parameters: BScveval (0, 1, 2 derivatives) against s1221, BScvarrev0 over
// 1000 parameters against a loop of s1221, BSfindspn against s1219
// (interleaved).
#include "interleaved.h"
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// SISL's knot interval search; exported by libsisl.a but declared only in its
// private header.
extern "C" void s1219(double* et, int ik, int in, int* ileft, double ax, int* jstat);

namespace {

using splinemath_test::RandomCurve;

constexpr int kPoles = 50;
constexpr int kParams = 1000;

struct Fixture {
    std::unique_ptr<RandomCurve> curve;
    std::vector<double> params; // random, unsorted
    std::vector<double> sorted;
};

Fixture& fixture(int order, bool rational) {
    static std::map<int, Fixture> cache;
    Fixture& f = cache[order * 2 + rational];
    if (!f.curve) {
        std::mt19937 rng(1000 + order * 2 + rational);
        f.curve = std::make_unique<RandomCurve>(rng, order, kPoles, rational, 1);
        std::uniform_real_distribution<double> pick(f.curve->start(), f.curve->end());
        for (int i = 0; i < kParams; ++i)
            f.params.push_back(pick(rng));
        f.sorted = f.params;
        std::sort(f.sorted.begin(), f.sorted.end());
    }
    return f;
}

void cveval_ours(benchmark::State& st, int order, bool rational, int n) {
    Fixture& f = fixture(order, rational);
    double out[9];
    int32_t rc = 0;
    for (auto _ : st) {
        for (double u : f.params) {
            BScveval(f.curve->curve(), u, n, out, &rc);
            benchmark::DoNotOptimize(out);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

void cveval_sisl(benchmark::State& st, int order, bool rational, int n) {
    Fixture& f = fixture(order, rational);
    double out[9];
    int left = 0, stat = 0;
    for (auto _ : st) {
        for (double u : f.params) {
            s1221(f.curve->sisl(), n, u, &left, out, &stat);
            benchmark::DoNotOptimize(out);
        }
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

void array_ours(benchmark::State& st, int order, bool rational) {
    Fixture& f = fixture(order, rational);
    std::vector<double> out(3 * kParams);
    int32_t rc = 0;
    for (auto _ : st) {
        BScvarrev0(&rc, f.curve->curve(), f.sorted.data(), kParams, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

void array_sisl(benchmark::State& st, int order, bool rational) {
    Fixture& f = fixture(order, rational);
    std::vector<double> out(3 * kParams);
    for (auto _ : st) {
        int left = 0, stat = 0;
        for (int i = 0; i < kParams; ++i)
            s1221(f.curve->sisl(), 0, f.sorted[i], &left, &out[3 * i], &stat);
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * kParams);
}

// BSfindspn against s1219 over the same random parameters, interleaved
// (bench/interleaved.h); s1219 keeps its previous span as a hint, as its
// callers do. The answers agree where both give the same span.
void span_search(benchmark::State& st, int order) {
    Fixture& f = fixture(order, false);
    BScurve* cv = f.curve->curve();
    int agree = 0, left = 0, stat = 0;
    for (double u : f.params) {
        int32_t rc = 0, span = 0;
        BSfindspn(&rc, &cv->order, &cv->num_poles, cv->knots, &u, &span);
        s1219(cv->knots, cv->order, cv->num_poles, &left, u, &stat);
        agree += span == left;
    }
    // One call of each side is the whole pass over the parameters, so that
    // the timing holds the searches, not the calls around them.
    const std::string name = "BSfindspn vs s1219 (order " + std::to_string(order) +
                             ", 50 poles, per pass of 1000 parameters)";
    bench_interleaved::compare_n(
        st, name.c_str(), "SISL", 1,
        [&](int) {
            for (double& u : f.params) {
                int32_t rc = 0, span = 0;
                BSfindspn(&rc, &cv->order, &cv->num_poles, cv->knots, &u, &span);
                benchmark::DoNotOptimize(span);
            }
        },
        [&](int) {
            for (double u : f.params) {
                s1219(cv->knots, cv->order, cv->num_poles, &left, u, &stat);
                benchmark::DoNotOptimize(left);
            }
        },
        agree, kParams);
}

const bool registered = [] {
    for (int order : {4, 8}) {
        for (bool rational : {false, true}) {
            for (int n = 0; n <= 2; ++n) {
                const std::string name = "BScveval/order" + std::to_string(order) +
                                         (rational ? "/rational" : "") + "/n" + std::to_string(n);
                benchmark::RegisterBenchmark((name + "/ours").c_str(), cveval_ours, order, rational, n);
                benchmark::RegisterBenchmark((name + "/SISL").c_str(), cveval_sisl, order, rational, n);
            }
            const std::string name =
                "BScvarrev0/order" + std::to_string(order) + (rational ? "/rational" : "");
            benchmark::RegisterBenchmark((name + "/ours").c_str(), array_ours, order, rational);
            benchmark::RegisterBenchmark((name + "/SISL").c_str(), array_sisl, order, rational);
        }
        benchmark::RegisterBenchmark(("BSfindspn/order" + std::to_string(order) + "/interleaved").c_str(),
                                     span_search, order)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
