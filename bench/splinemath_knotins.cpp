// Knot insertion against SISL, interleaved (bench/interleaved.h): BSadd_ktr
// inserting 100 knots one by one into 50-pole cubics whose arrays have room
// for them, against s1018 inserting the same 100 knots in one call (a new
// curve, released). Each call starts from the same curve. The answers agree
// where the refined knots are equal and the poles agree to 1e-12.
#include "interleaved.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using bench_interleaved::kCurves;

// The curve starts with 54 knots (50 + 4) and should end with 150 poles and 154 knots; the array
// sizes below follow from these three constants.
constexpr int kOrder = 4, kPoles = 50, kInserted = 100;

struct Fixture {
    std::vector<double> knots, poles, added;
    SISLCurve* sisl = nullptr;
    // The in-place record and its room.
    std::vector<double> work_poles, work_knots;
    BScurve cv{};
    explicit Fixture(int seed) {
        std::mt19937 rng(5 + seed);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        for (int i = 0; i < kOrder; ++i)
            knots.push_back(0.0);
        // Gives 46 interior knots near 1 to 46. Neighbours stay at least 0.4 apart (1 - 2 * 0.3),
        // so the vector ascends without sorting and stays between the clamped ends 0 and 47.
        for (int i = 1; i < kPoles - kOrder + 1; ++i)
            knots.push_back(i + jitter(rng));
        for (int i = 0; i < kOrder; ++i)
            knots.push_back(kPoles - kOrder + 1);
        for (int i = 0; i < kPoles; ++i)
            poles.insert(poles.end(), {std::cos(0.3 * i) + jitter(rng), std::sin(0.3 * i), 0.1 * i});
        std::uniform_real_distribution<double> where(0.01, kPoles - kOrder + 0.99);
        // Draws within 1e-3 of one of the curve's own knots are rejected, so none of those gains
        // multiplicity. Draws are not compared with one another.
        while (static_cast<int>(added.size()) < kInserted) {
            const double u = where(rng);
            bool clear = true;
            for (double t : knots)
                clear = clear && std::fabs(u - t) > 1e-3;
            if (clear) added.push_back(u);
        }
        std::sort(added.begin(), added.end());
        // The last argument makes SISL copy both arrays, so its curve does not depend on these
        // vectors.
        sisl = newCurve(kPoles, kOrder, knots.data(), poles.data(), 1, 3, 1);
        work_poles.resize(3 * (kPoles + kInserted));
        work_knots.resize(kPoles + kOrder + kInserted);
        cv.order = kOrder;
        // cv only borrows the two buffers, so they take their full size before the pointers are
        // stored; a later resize could move them.
        cv.poles = work_poles.data();
        cv.knots = work_knots.data();
    }
    // BSadd_ktr refines the record in place, so the poles, knots and both counts are restored
    // first. Without that, a second call would insert into a curve that already fills its arrays.
    void ours() {
        std::copy(poles.begin(), poles.end(), work_poles.begin());
        std::copy(knots.begin(), knots.end(), work_knots.begin());
        cv.num_poles = kPoles;
        cv.num_knots = kPoles + kOrder;
        const BSboolean room = TRUE;
        const int32_t one = 1;
        int32_t rc = 0;
        for (const double& u : added)
            BSadd_ktr(&rc, &cv, &u, &one, &room);
    }
    // The caller owns the returned curve and releases it with freeCurve.
    SISLCurve* theirs() {
        SISLCurve* refined = nullptr;
        int stat = 0;
        s1018(sisl, added.data(), kInserted, &refined, &stat);
        return refined;
    }
};

std::vector<Fixture>& fixtures() {
    static std::vector<Fixture> v;
    // Growth moves earlier fixtures. A moved vector keeps its buffer, so cv.poles and cv.knots
    // stay valid; a copied fixture would still point into its source.
    if (v.empty())
        for (int i = 0; i < kCurves; ++i)
            v.emplace_back(i);
    return v;
}

void insert(benchmark::State& state) {
    auto& f = fixtures();
    int agree = 0;
    for (Fixture& x : f) {
        x.ours();
        SISLCurve* r = x.theirs();
        // A null result or a different pole count makes same false, and the loops below then read
        // nothing.
        bool same = r && r->in == x.cv.num_poles;
        for (int i = 0; same && i < x.cv.num_knots; ++i)
            same = x.cv.knots[i] == r->et[i];
        for (int i = 0; same && i < 3 * x.cv.num_poles; ++i)
            same = std::fabs(x.cv.poles[i] - r->ecoef[i]) <= 1e-12 * (1 + std::fabs(r->ecoef[i]));
        agree += same;
        if (r) freeCurve(r);
    }
    bench_interleaved::compare(
        state, "BSadd_ktr vs s1018 (100 knots into 50-pole cubics)", [&](int i) { f[i].ours(); },
        [&](int i) { freeCurve(f[i].theirs()); }, agree);
}

} // namespace

BENCHMARK(insert)->Name("BSadd_ktr_100_into_50/interleaved")->Iterations(1)->Unit(benchmark::kMillisecond);
