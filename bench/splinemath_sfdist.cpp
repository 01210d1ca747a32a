// Point-to-surface distance and projection along directions against SISL on
// a 20 x 20 bicubic surface: BSmdistptsf against s1954 for 200 points near
// it, BSpjmptssf on 200 lines (point and direction each) against a loop of
// s1856.
#include "support/owned_surface.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

constexpr int kPoints = 200;
constexpr int kLines = 200;

// Shared input of all four benchmarks, so both sides answer the same queries on the same surface.
struct Setup {
    Setup() {
        std::mt19937 rng(77);
        SurfaceData d = random_surface_data(rng, 4, 4, 20, 20, false);
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 20; ++i) {
                // Poles are stored with the u index running fastest. This replaces the random
                // positions with a gentle height field over [0, 19] x [0, 19] whose poles have |z|
                // <= 1.
                double* p = &d.cartesian[3 * (j * 20 + i)];
                p[0] = i, p[1] = j, p[2] = std::sin(0.5 * i) * std::cos(0.4 * j);
            }
        sf = std::make_unique<DataSurface>(d);
        sisl = to_sisl(sf->get());
        std::uniform_real_distribution<double> t(0.0, 1.0), off(-0.3, 0.3);
        for (int k = 0; k < kPoints; ++k) {
            double p[3];
            int32_t rc = 0;
            // Each point starts on the surface and is then shifted by up to 0.3 per coordinate, so
            // its distance to the surface is at most about 0.52 (0.3 * sqrt(3)).
            BSsfeval(sf->get(), 2.0 * t(rng), -1.0 + 4.0 * t(rng), 0, p, &rc);
            for (int c = 0; c < 3; ++c)
                pts.push_back(p[c] + off(rng));
        }
        std::uniform_real_distribution<double> x(1.0, 18.0), tilt(-0.3, 0.3);
        for (int k = 0; k < kLines; ++k) {
            // Lines start at z = 3, above all the poles, and head down. By z = 0 a line has
            // drifted sideways by at most 0.9 (3 * 0.3) in x and in y.
            bases.insert(bases.end(), {x(rng), x(rng), 3.0});
            dirs.insert(dirs.end(), {tilt(rng), tilt(rng), -1.0});
        }
    }
    std::unique_ptr<DataSurface> sf;
    SISLSurf* sisl = nullptr;
    std::vector<double> pts, bases, dirs;
};

// Built on the first call, which each benchmark makes before its timed loop.
Setup& setup() {
    static Setup s;
    return s;
}

void sfdist_ours(benchmark::State& st) {
    Setup& s = setup();
    for (auto _ : st)
        for (int i = 0; i < kPoints; ++i) {
            double u = 0, v = 0, base[3], d = 0;
            int32_t rc = 0;
            BSmdistptsf(&rc, s.sf->get(), &s.pts[3 * i], &u, &v, base, &d);
            benchmark::DoNotOptimize(d);
        }
    st.SetItemsProcessed(st.iterations() * kPoints);
}

void sfdist_sisl(benchmark::State& st) {
    Setup& s = setup();
    for (auto _ : st)
        for (int i = 0; i < kPoints; ++i) {
            int jpt = 0, jcrv = 0, stat = 0;
            double* par = nullptr;
            SISLIntcurve** curves = nullptr;
            // Returns closest points in par and closest curves in curves. Both are allocated by
            // SISL, so each query releases them, and that release is part of the timed work.
            s1954(s.sisl, &s.pts[3 * i], 3, 1e-12, 1e-9, &jpt, &par, &jcrv, &curves, &stat);
            benchmark::DoNotOptimize(par);
            if (par) std::free(par);
            for (int k = 0; k < jcrv; ++k)
                freeIntcurve(curves[k]);
            if (curves) std::free(curves);
        }
    st.SetItemsProcessed(st.iterations() * kPoints);
}

void sfproj_ours(benchmark::State& st) {
    Setup& s = setup();
    const BSsurface* sf = s.sf->get();
    // The parameter range of a cubic runs from knot 3 (order - 1) to the knot at index num_poles;
    // the literal 3 holds only for order 4.
    const double ur[2] = {sf->u_knots[3], sf->u_knots[sf->u_num_poles]};
    const double vr[2] = {sf->v_knots[3], sf->v_knots[sf->v_num_poles]};
    // Room for 1000 hits over all lines, five per line on average: three doubles each in op, two
    // in oq. The 1000 passed to BSpjmptssf must match these sizes.
    std::vector<double> op(3 * 1000), oq(2 * 1000);
    std::vector<int32_t> counts(kLines);
    for (auto _ : st) {
        int16_t allocated = 0;
        double *np = nullptr, *nq = nullptr;
        int32_t rc = 0;
        BSpjmptssf(s.sf->get(), kLines, s.bases.data(), kLines, s.dirs.data(), ur, vr, 1, 1000, op.data(),
                   oq.data(), &allocated, counts.data(), &np, &nq, &rc);
        benchmark::DoNotOptimize(counts.data());
        // A nonzero flag means np and nq hold arrays that the caller must release. All three are
        // declared inside the loop, so no iteration sees the previous one's pointers.
        if (allocated) BSdbgfree(np), BSdbgfree(nq);
    }
    st.SetItemsProcessed(st.iterations() * kLines);
}

void sfproj_sisl(benchmark::State& st) {
    Setup& s = setup();
    for (auto _ : st)
        for (int i = 0; i < kLines; ++i) {
            int jpt = 0, jcrv = 0, stat = 0;
            double* par = nullptr;
            SISLIntcurve** curves = nullptr;
            s1856(s.sisl, &s.bases[3 * i], &s.dirs[3 * i], 3, 1e-12, 1e-9, &jpt, &par, &jcrv, &curves, &stat);
            benchmark::DoNotOptimize(par);
            if (par) std::free(par);
            // Frees the curves and the array that holds them in one call.
            if (curves) freeIntcrvlist(curves, jcrv);
        }
    st.SetItemsProcessed(st.iterations() * kLines);
}

// Runs during static initialization, before main starts the benchmarks. The names matter:
// RatioReporter strips "/ours" and looks up the same base with "/SISL", so a pair must share its
// prefix exactly.
const bool registered = [] {
    benchmark::RegisterBenchmark("BSmdistptsf/bicubic20x20/ours", sfdist_ours);
    benchmark::RegisterBenchmark("BSmdistptsf/bicubic20x20/SISL", sfdist_sisl);
    benchmark::RegisterBenchmark("BSpjmptssf/bicubic20x20/ours", sfproj_ours);
    benchmark::RegisterBenchmark("BSpjmptssf/bicubic20x20/SISL", sfproj_sisl);
    return true;
}();

} // namespace
