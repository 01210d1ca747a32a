// Refinement of a 30-pole cubic by one new knot in the middle of every span:
// the knot-insertion matrix times the coarse poles against SISL's s1018,
// which inserts the same knots. Both sides produce the refined poles every
// time (ours in a reused buffer, SISL a new curve that is released).
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using splinemath_test::RandomCurve;

struct Refinement {
    RandomCurve curve;
    std::vector<double> insert, fine;
    explicit Refinement(std::mt19937&& rng) : curve(rng, 4, 30, false, 1) {
        const std::vector<double>& t = curve.knots();
        for (int i = 3; i < 30; ++i)
            if (t[i + 1] > t[i]) insert.push_back(0.5 * (t[i] + t[i + 1]));
        fine = t;
        fine.insert(fine.end(), insert.begin(), insert.end());
        std::sort(fine.begin(), fine.end());
    }
};

Refinement& refinement() {
    static Refinement r(std::mt19937(2109));
    return r;
}

void refine_ours(benchmark::State& st) {
    Refinement& r = refinement();
    BScurve* cv = r.curve.curve();
    const int32_t n = cv->num_poles, m = n + static_cast<int32_t>(r.insert.size());
    std::vector<double> A(static_cast<size_t>(m) * n), poles(3 * static_cast<size_t>(m));
    int32_t rc = 0;
    for (auto _ : st) {
        BSinsrt_mat(cv->order, n, cv->knots, m, r.fine.data(), A.data(), &rc);
        for (int32_t i = 0; i < m; ++i) {
            double x = 0, y = 0, z = 0;
            const double* row = A.data() + static_cast<size_t>(i) * n;
            for (int32_t j = 0; j < n; ++j) {
                x += row[j] * cv->poles[3 * j];
                y += row[j] * cv->poles[3 * j + 1];
                z += row[j] * cv->poles[3 * j + 2];
            }
            poles[3 * i] = x, poles[3 * i + 1] = y, poles[3 * i + 2] = z;
        }
        benchmark::DoNotOptimize(poles.data());
    }
    if (rc != 0) st.SkipWithError("BSinsrt_mat failed");
}

void refine_sisl(benchmark::State& st) {
    Refinement& r = refinement();
    int stat = 0;
    for (auto _ : st) {
        SISLCurve* fine = nullptr;
        s1018(r.curve.sisl(), r.insert.data(), static_cast<int>(r.insert.size()), &fine, &stat);
        benchmark::DoNotOptimize(fine);
        if (fine) freeCurve(fine);
    }
    if (stat < 0) st.SkipWithError("s1018 failed");
}

BENCHMARK(refine_ours)->Name("BSinsrt_mat/poles30/order4/midpoints/ours");
BENCHMARK(refine_sisl)->Name("BSinsrt_mat/poles30/order4/midpoints/SISL");

} // namespace
