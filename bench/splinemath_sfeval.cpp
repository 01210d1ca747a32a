// Surface evaluation against SISL on the same surfaces and parameters:
// BSsfeval against s1421 with 0, 1 and 2 derivatives on 20 x 20 surfaces of
// orders 4 to 6, non-rational and rational, at 1000 random parameter pairs
// per call. Both sides are timed interleaved in one run; the answers are
// compared with each other and with a long double evaluation.
#include "paired_timing.h"
#include "support/random_surface.h"

#include <benchmark/benchmark.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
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

// The key is unique per case: order 4 gives 8 or 9, order 5 gives 10 or 11. It also offsets the
// seed, so a case gets the same surface whichever cases run before it. A null surface marks an
// entry not yet built.
Fixture& fixture(int order, bool rational) {
    static std::map<int, Fixture> cache;
    Fixture& f = cache[2 * order + rational];
    if (!f.surface) {
        std::mt19937 rng(2000 + 2 * order + rational);
        f.surface.reset(random_surface(rng, order, order, 20, 20, rational, 1));
        std::uniform_real_distribution<double> pu(f.surface->u_start(), f.surface->u_end()),
            pv(f.surface->v_start(), f.surface->v_end());
        for (int i = 0; i < kPairs; ++i)
            f.uv.insert(f.uv.end(), {pu(rng), pv(rng)});
        f.surface->sisl();
    }
    return f;
}

// Derivatives (i, j) with i + j <= n in SISL's order: by total order, u
// first; our layout keeps (i, j) at slot (n + 1) * j + i.
std::vector<std::pair<int, int>> derivative_order(int n) {
    // For n = 2 this gives (0,0), (1,0), (0,1), (2,0), (1,1), (0,2): six entries, against nine
    // slots in our layout, where (0,2) sits at slot 6.
    std::vector<std::pair<int, int>> d;
    for (int t = 0; t <= n; ++t)
        for (int j = 0; j <= t; ++j)
            d.push_back({t - j, j});
    return d;
}

// Basis values and derivatives up to n at x in span s (long double).
void ref_basis(const std::vector<double>& t, int k, int s, long double x, int n, long double (*d)[16]) {
    // ndu keeps two tables in one array: basis values on and above the diagonal, knot differences
    // below it. The fixed sizes limit the order k to 16.
    long double ndu[16][16], left[16], right[16];
    ndu[0][0] = 1;
    for (int j = 1; j < k; ++j) {
        left[j] = x - t[s + 1 - j];
        right[j] = t[s + j] - x;
        long double saved = 0;
        for (int r = 0; r < j; ++r) {
            // This difference always covers t[s] to t[s + 1], so it cannot be zero as long as span
            // s is not empty.
            ndu[j][r] = right[r + 1] + left[j - r];
            const long double tmp = ndu[r][j - 1] / ndu[j][r];
            // Each lower-degree value is split between two neighbours, and saved carries the
            // second share on. With k = 2, knots 0 and 1 around the span and x = 0.25, the values
            // become 0.75 and 0.25.
            ndu[r][j] = saved + right[r + 1] * tmp;
            saved = left[j - r] * tmp;
        }
        ndu[j][j] = saved;
    }
    const int p = k - 1;
    for (int r = 0; r <= p; ++r)
        d[0][r] = ndu[r][p];
    for (int r = 0; r <= p; ++r) {
        // Coefficients that express derivative q of function r through basis functions of degree p
        // - q. Row q needs only row q - 1, so two rows are enough and s1 and s2 swap after each
        // step.
        long double a[2][16];
        int s1 = 0, s2 = 1;
        a[0][0] = 1;
        for (int q = 1; q <= n; ++q) {
            long double v = 0;
            const int rk = r - q, pk = p - q;
            if (r >= q) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                v = a[s2][0] * ndu[rk][pk];
            }
            // Limits j to lower-degree functions that exist, 0 <= rk + j <= pk. For p = 3, q = 2,
            // r = 0 the range is empty (2 to 1) and only the final term below contributes.
            const int j1 = rk >= -1 ? 1 : -rk, j2 = r - 1 <= pk ? q - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                v += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][q] = -a[s1][q - 1] / ndu[pk + 1][r];
                v += a[s2][q] * ndu[r][pk];
            }
            d[q][r] = v;
            std::swap(s1, s2);
        }
    }
    // Applies the factor p! / (p - q)! left out above: for p = 3 the first derivatives are
    // multiplied by 3 and the second by 6.
    long double f = p;
    for (int q = 1; q <= n; ++q) {
        for (int r = 0; r <= p; ++r)
            d[q][r] *= f;
        f *= p - q;
    }
}

// The reference derivatives in SISL's order, long double throughout.
std::vector<long double> reference(TestSurface& ts, double u, double v, int n) {
    // Works for n <= 2 and for equal orders in u and v, since k is taken from u and used for both;
    // the fixtures are built that way.
    const BSsurface* sf = ts.sf();
    const int k = sf->u_order, nu = sf->u_num_poles;
    auto span = [&](const std::vector<double>& t, int np, double x) {
        // Stops at the last span that starts at or before x, which passes over repeated knots. The
        // bound np - 1 keeps x at the end of the range inside the last span.
        int s = k - 1;
        while (s < np - 1 && t[s + 1] <= x)
            ++s;
        return s;
    };
    const int su = span(ts.u_knots(), nu, u), sv = span(ts.v_knots(), sf->v_num_poles, v);
    long double bu[16][16], bv[16][16];
    ref_basis(ts.u_knots(), k, su, u, n, bu);
    ref_basis(ts.v_knots(), k, sv, v, n, bv);
    // Sums over the k * k poles that act on this span: slots 0 to 2 hold the coordinates, slot 3
    // the weight. The poles are not multiplied by their weights here, so they are taken as already
    // weighted.
    long double A[3][3][4] = {};
    for (int i = 0; i <= n; ++i)
        for (int j = 0; i + j <= n; ++j)
            for (int b = 0; b < k; ++b)
                for (int a = 0; a < k; ++a) {
                    const long idx = (su - k + 1 + a) + static_cast<long>(sv - k + 1 + b) * nu;
                    const long double f = bu[i][a] * bv[j][b];
                    for (int c = 0; c < 3; ++c)
                        A[i][j][c] += f * sf->poles[3 * idx + c];
                    A[i][j][3] += f * (sf->rational ? sf->weights[idx] : 1.0);
                }
    // Quotient rule: subtract the weight's derivatives times lower derivatives of the surface,
    // then divide by the weight. Going by total order means each S on the right is ready. For
    // example, S20 = (A20 - 2 * w10 * S10 - w20 * S00) / w. Plain surfaces take the same path with
    // weight 1.
    long double S[3][3][3];
    for (int t = 0; t <= n; ++t)
        for (int j = 0; j <= t; ++j) {
            const int i = t - j;
            for (int c = 0; c < 3; ++c) {
                long double x = A[i][j][c];
                for (int a = 0; a <= i; ++a)
                    for (int b = 0; b <= j; ++b)
                        if (a + b > 0) {
                            // Product of two binomial coefficients. Up to order 2 the only one
                            // that is not 1 is "2 choose 1".
                            const long double bin = (a == 1 && i == 2 ? 2 : 1) * (b == 1 && j == 2 ? 2 : 1);
                            x -= bin * A[a][b][3] * S[i - a][j - b][c];
                        }
                S[i][j][c] = x / A[0][0][3];
            }
        }
    std::vector<long double> out;
    for (auto [i, j] : derivative_order(n))
        for (int c = 0; c < 3; ++c)
            out.push_back(S[i][j][c]);
    return out;
}

void sfeval_pair(benchmark::State& state, int order, bool rational, int n) {
    Fixture& f = fixture(order, rational);
    BSsurface* sf = f.surface->sf();
    SISLSurf* s = f.surface->sisl();
    const auto dord = derivative_order(n);
    std::vector<double> ours(kPairs * 3 * (n + 1) * (n + 1)), theirs(kPairs * 3 * dord.size());
    // Doubles per evaluation. For n = 2 ours takes 27 (nine slots) and SISL's 18 (six
    // derivatives), so the two arrays must be indexed separately.
    const int ostride = 3 * (n + 1) * (n + 1), tstride = 3 * static_cast<int>(dord.size());
    int32_t rc = 0;
    auto run_ours = [&] {
        for (int i = 0; i < kPairs; ++i)
            BSsfeval(sf, f.uv[2 * i], f.uv[2 * i + 1], n, &ours[ostride * i], &rc);
        benchmark::DoNotOptimize(ours.data());
    };
    auto run_sisl = [&] {
        double normal[3];
        // left_u and left_v carry the last span from one pair to the next as a starting guess for
        // SISL's search. The pairs are unsorted, so the guess often names another span.
        int left_u = 0, left_v = 0, stat = 0;
        for (int i = 0; i < kPairs; ++i)
            s1421(s, n, &f.uv[2 * i], &left_u, &left_v, &theirs[tstride * i], normal, &stat);
        benchmark::DoNotOptimize(theirs.data());
    };
    bench_paired::Medians m;
    for (auto _ : state)
        m = bench_paired::time_pair(run_ours, run_sisl);
    // Agreement and accuracy, relative to the size of each derivative.
    run_ours();
    run_sisl();
    int agree = 0;
    double err_ours = 0.0, err_sisl = 0.0;
    for (int i = 0; i < kPairs; ++i) {
        const auto ref = reference(*f.surface, f.uv[2 * i], f.uv[2 * i + 1], n);
        bool same = true;
        for (size_t d = 0; d < dord.size(); ++d) {
            const auto [a, b] = dord[d];
            // Starts at 1, so derivatives smaller than 1 are judged by absolute error. If the
            // largest component is 250, the two sides may differ by 2.5e-7.
            long double scale = 1.0L;
            for (int c = 0; c < 3; ++c)
                scale = std::max(scale, std::fabs(ref[3 * d + c]));
            for (int c = 0; c < 3; ++c) {
                // The same derivative sits in different places: ours by slot (n + 1) * b + a,
                // SISL's by its position d in dord.
                const double o = ours[ostride * i + 3 * ((n + 1) * b + a) + c],
                             t = theirs[tstride * i + 3 * d + c];
                err_ours = std::max(err_ours, static_cast<double>(std::fabs(o - ref[3 * d + c]) / scale));
                err_sisl = std::max(err_sisl, static_cast<double>(std::fabs(t - ref[3 * d + c]) / scale));
                // A NaN on either side fails this comparison, although it would leave the maxima
                // above unchanged.
                same &= std::fabs(o - t) <= 1e-9 * static_cast<double>(scale);
            }
        }
        agree += same;
    }
    const std::string name =
        "order" + std::to_string(order) + (rational ? "/rational" : "/plain") + "/n" + std::to_string(n);
    bench_paired::print_ratio("SISL", ("BSsfeval/" + name).c_str(), m);
    std::printf(
        "  %d of %d evaluations agree to 1e-9; largest relative error against long double: ours %.2e, "
        "SISL %.2e (%s)\n",
        agree, kPairs, err_ours, err_sisl,
        err_ours < err_sisl ? "ours closer" : (err_ours > err_sisl ? "SISL closer" : "equal"));
    state.counters["ratio"] = m.ratio();
    state.counters["agree"] = agree;
}

// Registers 18 cases (3 orders, plain and rational, 3 derivative counts) before main runs. Each
// case times both sides itself, so one iteration is enough, and the names carry no "/ours" suffix
// for RatioReporter to pair.
const bool registered = [] {
    for (int order : {4, 5, 6})
        for (bool rational : {false, true})
            for (int n : {0, 1, 2}) {
                const std::string name = "BSsfeval/order" + std::to_string(order) +
                                         (rational ? "/rational" : "/plain") + "/n" + std::to_string(n);
                benchmark::RegisterBenchmark(name.c_str(), sfeval_pair, order, rational, n)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}();

} // namespace
