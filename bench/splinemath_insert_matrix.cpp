// Refinement of 30-pole cubics by one new knot in the middle of every span
// against SISL's s1018, which inserts the same knots, interleaved
// (bench/interleaved.h). Two pairs of equal work: BSinsrt_mat alone (the
// knot-insertion matrix, into a reused buffer) against s1018, and the
// refinement a caller makes with it, the matrix and then its product with
// the coarse poles over each row's non-zero band (at most order entries,
// found from the previous row's), against s1018 too. s1018 makes a new
// curve every time and releases it. Answers agree where the refined poles
// agree with s1018's to 1e-12.
#include "interleaved.h"
#include "support/random_curve.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using bench_interleaved::kCurves;
using splinemath_test::RandomCurve;

struct Refinement {
    RandomCurve curve;
    std::vector<double> insert, fine, A, poles;
    int32_t n = 0, m = 0;
    explicit Refinement(std::mt19937& rng) : curve(rng, 4, 30, false, 1) {
        const std::vector<double>& t = curve.knots();
        for (int i = 3; i < 30; ++i)
            if (t[i + 1] > t[i]) insert.push_back(0.5 * (t[i] + t[i + 1]));
        fine = t;
        fine.insert(fine.end(), insert.begin(), insert.end());
        std::sort(fine.begin(), fine.end());
        n = curve.curve()->num_poles;
        m = n + static_cast<int32_t>(insert.size());
        A.resize(static_cast<size_t>(m) * n);
        poles.resize(3 * static_cast<size_t>(m));
    }
    void matrix() {
        int32_t rc = 0;
        BSinsrt_mat(curve.curve()->order, n, curve.curve()->knots, m, fine.data(), A.data(), &rc);
    }
    void refine() {
        matrix();
        const BScurve* cv = curve.curve();
        const int32_t k = cv->order;
        int32_t first = 0;
        for (int32_t i = 0; i < m; ++i) {
            const double* row = A.data() + static_cast<size_t>(i) * n;
            // The band starts never move back from row to row.
            while (first < n - 1 && row[first] == 0.0)
                ++first;
            double x = 0, y = 0, z = 0;
            for (int32_t j = first; j < std::min(n, first + k); ++j) {
                x += row[j] * cv->poles[3 * j];
                y += row[j] * cv->poles[3 * j + 1];
                z += row[j] * cv->poles[3 * j + 2];
            }
            poles[3 * i] = x, poles[3 * i + 1] = y, poles[3 * i + 2] = z;
        }
    }
    SISLCurve* theirs() {
        SISLCurve* out = nullptr;
        int stat = 0;
        s1018(curve.sisl(), insert.data(), static_cast<int>(insert.size()), &out, &stat);
        return out;
    }
};

std::vector<std::unique_ptr<Refinement>>& refinements() {
    static std::vector<std::unique_ptr<Refinement>> v;
    if (v.empty()) {
        std::mt19937 rng(2109);
        for (int i = 0; i < kCurves; ++i)
            v.push_back(std::make_unique<Refinement>(rng));
    }
    return v;
}

void refine(benchmark::State& st, bool product) {
    auto& r = refinements();
    int agree = 0;
    for (auto& x : r) {
        x->refine();
        SISLCurve* s = x->theirs();
        bool same = s && s->in == x->m;
        for (int i = 0; same && i < 3 * x->m; ++i)
            same = std::fabs(x->poles[i] - s->ecoef[i]) <= 1e-12 * (1 + std::fabs(s->ecoef[i]));
        agree += same;
        if (s) freeCurve(s);
    }
    bench_interleaved::compare(
        st,
        product ? "BSinsrt_mat and its banded product vs s1018 (30-pole cubics, a knot in every span)"
                : "BSinsrt_mat alone vs s1018 (30-pole cubics, a knot in every span)",
        [&](int i) { product ? r[i]->refine() : r[i]->matrix(); }, [&](int i) { freeCurve(r[i]->theirs()); },
        agree);
}

const bool registered = [] {
    benchmark::RegisterBenchmark("BSinsrt_mat/poles30/order4/midpoints/alone/interleaved", refine, false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BSinsrt_mat/poles30/order4/midpoints/banded_product/interleaved", refine, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
