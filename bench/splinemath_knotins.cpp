// Knot insertion: BSadd_ktr inserting 100 knots one by one into a 50-pole
// cubic whose arrays have room for them, against SISL's s1018 inserting the
// same 100 knots in one call. Each iteration starts from the same curve.
#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kOrder = 4, kPoles = 50, kInserted = 100;

struct Fixture {
    std::vector<double> knots, poles, added;
    Fixture() {
        for (int i = 0; i < kOrder; ++i)
            knots.push_back(0.0);
        for (int i = 1; i < kPoles - kOrder + 1; ++i)
            knots.push_back(i);
        for (int i = 0; i < kOrder; ++i)
            knots.push_back(kPoles - kOrder + 1);
        for (int i = 0; i < kPoles; ++i)
            poles.insert(poles.end(), {std::cos(0.3 * i), std::sin(0.3 * i), 0.1 * i});
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> where(0.01, kPoles - kOrder + 0.99);
        while (static_cast<int>(added.size()) < kInserted) {
            const double u = where(rng);
            if (std::fabs(u - std::round(u)) > 1e-3) added.push_back(u);
        }
        std::sort(added.begin(), added.end());
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

void knotins_ours(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<double> poles(3 * (kPoles + kInserted)), knots(kPoles + kOrder + kInserted);
    BScurve cv{};
    cv.order = kOrder;
    cv.poles = poles.data();
    cv.knots = knots.data();
    const BSboolean room = TRUE;
    const int32_t one = 1;
    for (auto _ : state) {
        std::copy(f.poles.begin(), f.poles.end(), poles.begin());
        std::copy(f.knots.begin(), f.knots.end(), knots.begin());
        cv.num_poles = kPoles;
        cv.num_knots = kPoles + kOrder;
        int32_t rc = 0;
        for (const double& u : f.added)
            BSadd_ktr(&rc, &cv, &u, &one, &room);
        benchmark::DoNotOptimize(poles.data());
        benchmark::ClobberMemory();
    }
}

void knotins_sisl(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<double> knots(f.knots), poles(f.poles), added(f.added);
    SISLCurve* cv = newCurve(kPoles, kOrder, knots.data(), poles.data(), 1, 3, 1);
    for (auto _ : state) {
        SISLCurve* refined = nullptr;
        int stat = 0;
        s1018(cv, added.data(), kInserted, &refined, &stat);
        benchmark::DoNotOptimize(refined);
        if (refined) freeCurve(refined);
    }
    freeCurve(cv);
}

} // namespace

BENCHMARK(knotins_ours)->Name("BSadd_ktr_100_into_50/ours");
BENCHMARK(knotins_sisl)->Name("BSadd_ktr_100_into_50/SISL");
