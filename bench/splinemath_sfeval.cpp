// Surface evaluation against SISL on the same surfaces and parameters:
// BSsfeval with 0 and 1 derivatives against s1421 on bicubic 20 x 20
// surfaces, non-rational and rational, at 1000 random parameter pairs.
#include "support/random_surface.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::random_surface;
using splinemath_test::TestSurface;

constexpr int kPairs = 1000;

struct Fixture {
    std::unique_ptr<TestSurface> surface;
    std::vector<double> uv; // random, unsorted
};

Fixture& fixture(bool rational) {
    static std::map<bool, Fixture> cache;
    Fixture& f = cache[rational];
    if (!f.surface) {
        std::mt19937 rng(2000 + rational);
        f.surface.reset(random_surface(rng, 4, 4, 20, 20, rational, 1));
        std::uniform_real_distribution<double> pu(f.surface->u_start(), f.surface->u_end()),
            pv(f.surface->v_start(), f.surface->v_end());
        for (int i = 0; i < kPairs; ++i)
            f.uv.insert(f.uv.end(), {pu(rng), pv(rng)});
        f.surface->sisl();
    }
    return f;
}

void sfeval_ours(benchmark::State& st, bool rational, int n) {
    Fixture& f = fixture(rational);
    double out[12];
    int32_t rc = 0;
    for (auto _ : st) {
        for (int i = 0; i < kPairs; ++i) {
            BSsfeval(f.surface->sf(), f.uv[2 * i], f.uv[2 * i + 1], n, out, &rc);
            benchmark::DoNotOptimize(out);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPairs);
}

void sfeval_sisl(benchmark::State& st, bool rational, int n) {
    Fixture& f = fixture(rational);
    SISLSurf* s = f.surface->sisl();
    double out[12], normal[3];
    int left_u = 0, left_v = 0, stat = 0;
    for (auto _ : st) {
        for (int i = 0; i < kPairs; ++i) {
            s1421(s, n, &f.uv[2 * i], &left_u, &left_v, out, normal, &stat);
            benchmark::DoNotOptimize(out);
        }
    }
    st.SetItemsProcessed(st.iterations() * kPairs);
}

const bool registered = [] {
    for (bool rational : {false, true})
        for (int n : {0, 1}) {
            const std::string name = std::string("sfeval/bicubic20x20/") + (rational ? "rational" : "plain") +
                                     "/n" + std::to_string(n);
            benchmark::RegisterBenchmark((name + "/ours").c_str(), sfeval_ours, rational, n);
            benchmark::RegisterBenchmark((name + "/SISL").c_str(), sfeval_sisl, rational, n);
        }
    return true;
}();

} // namespace
