// Lines, line strings and point-like curves against exact answers and
// against SISL's curve/curve intersection on the same order-2 curves.
#include "support/owned_curves.h"
#include "support/result_convention.h"
#include "support/sisl_intersections.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Order-2 curve through the points, knots spaced by `gap` from `start`.
OwnedCurve polyline(const std::vector<double>& pts, double start = 0.0, double gap = 1.0,
                    const std::vector<double>& weights = {}) {
    // Points come as flat x, y, z triples. An order-2 curve needs n + 2 knots, so both end knots
    // are doubled: three points with start 0 and gap 0.5 give 0, 0, 0.5, 1, 1. Vertex i then sits
    // at parameter start + gap * i, which the expected values below use.
    const int n = static_cast<int>(pts.size() / 3);
    std::vector<double> knots{start};
    for (int i = 0; i < n; ++i)
        knots.push_back(start + gap * i);
    knots.push_back(start + gap * (n - 1));
    return OwnedCurve(2, knots, pts, weights);
}

// Binds the curves now and takes the buffers later, so a checker can run the same call with its
// own ResultArgs. Only the pointers are captured, so both curves must outlive the returned call.
ResultCall lsls(BScurve* a, BScurve* b, int16_t mbp = 1) {
    return [=](ResultArgs& r) {
        BSlsls_int(a, b, mbp, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(), r.o1(), r.o2(),
                   &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2, &r.over_pts,
                   &r.over_par1, &r.over_par2, &r.rc);
    };
}

// Like lsls, but for two single segments given as six coordinates and four knots each; the arrays
// are captured by pointer and must stay alive. The parameters run from the second knot to the
// third.
ResultCall lnln(const double* l1, const double* l2, const double* k1, const double* k2) {
    return [=](ResultArgs& r) {
        BSlnln_int(l1, l2, k1, k2, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(), r.o1(), r.o2(),
                   &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2, &r.over_pts,
                   &r.over_par1, &r.over_par2, &r.rc);
    };
}

// The old value is saved by the member initializer before the constructor body overwrites it. The
// destructor puts it back even when a failed ASSERT leaves the test early, so the global setting
// cannot leak into other tests.
struct PrepassSetting {
    int32_t saved = BSiparameters[2];
    explicit PrepassSetting(int32_t v) { BSiparameters[2] = v; }
    ~PrepassSetting() { BSiparameters[2] = saved; }
};

TEST(LineStrings, TwoLinesCrossTouchAndOverlap) {
    // Line a spans x = 0 to 4 over parameters 0 to 2, so the crossing at x = 1 is 0.5 on a. It is
    // the middle of the other line, whose range is 1 to 3, hence 2.
    const double k1[4] = {0, 0, 2, 2}, k2[4] = {1, 1, 3, 3};
    const double a[6] = {0, 0, 0, 4, 0, 0};
    const double cross[6] = {1, -1, 0, 1, 1, 0}, touch[6] = {4, 0, 0, 5, 3, 0}, along[6] = {3, 0, 0, 1, 0, 0};
    {
        const Results r = check_result_convention(lnln(a, cross, k1, k2), "crossing");
        ASSERT_EQ(r.hits(), 1);
        EXPECT_NEAR(r.par1[0], 0.5, 1e-12);
        EXPECT_NEAR(r.par2[0], 2.0, 1e-12);
    }
    const Results t = check_result_convention(lnln(a, touch, k1, k2), "touching ends");
    ASSERT_EQ(t.hits(), 1);
    EXPECT_EQ(t.par1[0], 2.0);
    EXPECT_EQ(t.par2[0], 1.0);
    const Results o = check_result_convention(lnln(a, along, k1, k2), "collinear, pre-pass on");
    EXPECT_EQ(o.hits(), 0);
    ASSERT_EQ(o.overs(), 1);
    // The second line runs from x = 3 back to x = 1. The stretch is given in rising order on a,
    // 0.5 to 1.5, so on the other line it falls from 3 to 1.
    EXPECT_NEAR(o.over_par1[0], 0.5, 1e-12);
    EXPECT_NEAR(o.over_par1[1], 1.5, 1e-12);
    EXPECT_NEAR(o.over_par2[0], 3.0, 1e-12);
    EXPECT_NEAR(o.over_par2[1], 1.0, 1e-12);
    // Declared only here so that the calls above use the setting as they found it; from this point
    // the same collinear pair gives one plain hit and no stretch.
    PrepassSetting off(0);
    const Results h = check_result_convention(lnln(a, along, k1, k2), "collinear, pre-pass off");
    EXPECT_EQ(h.overs(), 0);
    EXPECT_EQ(h.hits(), 1);
}

// Zigzags crossing each other more than 100 times.
std::vector<double> zigzag(std::mt19937& rng, int n, double amp, double x0, double dx) {
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    std::vector<double> p;
    // The x jitter is at most a fifth of a step, so x keeps rising by at least 0.6 dx per vertex.
    // The z term is multiplied by zero: it still draws a number but keeps both zigzags in one
    // plane, where they can meet.
    for (int i = 0; i < n; ++i)
        p.insert(p.end(), {x0 + dx * i + jitter(rng) * dx, (i % 2 ? amp : -amp) + jitter(rng), jitter(rng) * 0});
    return p;
}

// SISL's hits are sorted by first and then second parameter and compared by index, so ours must
// already come in rising order of par1. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void expect_same_hits(const Results& r, const SislResult& s, double tol) {
    ASSERT_EQ(s.stat >= 0, true);
    ASSERT_EQ(r.hits(), static_cast<int32_t>(s.hits.size()));
    std::vector<std::array<double, 2>> sh = s.hits;
    std::sort(sh.begin(), sh.end());
    for (int32_t i = 0; i < r.hits(); ++i) {
        EXPECT_NEAR(r.par1[i], sh[i][0], tol) << i;
        EXPECT_NEAR(r.par2[i], sh[i][1], tol) << i;
    }
}

TEST(LineStrings, EndsNearerThanEndptTolButNotDistTolGiveNoHit) {
    int32_t rc = 0;
    // The tolerance is global, so it is restored after the two checks. Those use EXPECT and not
    // ASSERT, because an early return would skip the restore.
    const double saved = BSparameters[BSTOLENDPT];
    BSchangepar(&rc, BSTOLENDPT, 1e-4);
    const double k[4] = {0, 0, 1, 1};
    const double a[6] = {0, 0, 0, 1, 0, 0};
    // With the end tolerance at 1e-4, a gap of 1e-5 lies within it but still gives no hit; the gap
    // of 1e-7 does.
    const double gap[6] = {1 + 1e-5, 0, 0, 2, 1, 0}, close[6] = {1 + 1e-7, 0, 0, 2, 1, 0};
    EXPECT_EQ(check_result_convention(lnln(a, gap, k, k), "gap").hits(), 0);
    EXPECT_EQ(check_result_convention(lnln(a, close, k, k), "close").hits(), 1);
    BSchangepar(&rc, BSTOLENDPT, saved);

    // A segment shorter than basis_tol in the pre-pass.
    int32_t n = 0;
    int16_t flag = 0;
    double p[6], fa[2], fb[2];
    const double z[3] = {0, 0, 0};
    // The zero-length segment is tried in each position, since either one must give the same error
    // and leave BSlnendpt as the last name in the trace.
    for (int first = 0; first < 2; ++first) {
        BSdbginit();
        if (first)
            BSlnendpt(z, z, a, a + 3, &n, p, fa, fb, &flag, &rc);
        else
            BSlnendpt(a, a + 3, z, z, &n, p, fa, fb, &flag, &rc);
        EXPECT_EQ(rc, -6);
        EXPECT_EQ(splinemath_test::trace_names().back(), "BSlnendpt");
    }
}

TEST(LineStrings, ZigzagsAgreeWithSisl) {
    std::mt19937 rng(21);
    for (int32_t prepass : {1, 0}) {
        PrepassSetting setting(prepass);
        for (int trial = 0; trial < 4; ++trial) {
            // The two curves have different starts, knot gaps and vertex counts, so mixing up
            // their parameters would show in the comparison.
            OwnedCurve a = polyline(zigzag(rng, 130, 1.0, 0.0, 1.0), 0.0, 0.5);
            OwnedCurve b = polyline(zigzag(rng, 90 + 20 * trial, 0.7, 0.3, 1.4), 2.0, 1.0);
            const Results r = check_result_convention(lsls(a.get(), b.get()), "zigzags");
            EXPECT_GT(r.hits(), 100);
            expect_same_hits(r, sisl_curve_curve(a.get(), b.get()), 1e-6);
            // Exchanging the curves must give the same hits with the parameter columns exchanged.
            expect_swapped_twin(r, check_result_convention(lsls(b.get(), a.get()), "swapped"), 1e-12);
        }
    }
}

TEST(LineStrings, RunsAlongAndBackAreOverlapsAsSislFinds) {
    std::vector<double> line;
    // Vertices at whole x values with unit knots make the parameter on a equal to x.
    for (int i = 0; i <= 10; ++i)
        line.insert(line.end(), {double(i), 0, 0});
    OwnedCurve a = polyline(line);
    // Along a from 2.5 to 5.5 over several of its segments, away, then back
    // along it from 8.5 to 7, then across it at 9.5.
    OwnedCurve b = polyline({1.5, 1, 0, 2.5, 0, 0, 3.5, 0, 0, 4.5, 0, 0, 5.5, 0, 0, 6, 1, 0, 8.5, 0, 0, 7, 0, 0,
                             7, -1, 0, 9.5, 1, 0, 9.5, -1, 0});
    // Merging by parameters keeps the crossing of b at (8.25, 0), which lies
    // on a's stretch but not on b's (by point it would be dropped).
    const Results r = check_result_convention(lsls(a.get(), b.get(), 0), "runs");
    // SISL reports each coincident stretch of these polylines by points in
    // it; every one of its points is one of our hits or lies in one of our
    // stretches on both curves.
    const SislResult s = sisl_curve_curve(a.get(), b.get());
    ASSERT_EQ(r.overs(), 2);
    // Each row holds from and to on a, then from and to on b. The first run joins three segments
    // of b, parameters 1 to 4, into one stretch; the second falls from 7 to 6 because b runs
    // backwards there.
    const double expect[2][4] = {{2.5, 5.5, 1, 4}, {7, 8.5, 7, 6}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(r.over_par1[2 * i], expect[i][0], 1e-12);
        EXPECT_NEAR(r.over_par1[2 * i + 1], expect[i][1], 1e-12);
        EXPECT_NEAR(r.over_par2[2 * i], expect[i][2], 1e-12);
        EXPECT_NEAR(r.over_par2[2 * i + 1], expect[i][3], 1e-12);
    }
    // Without this an empty SISL result would let the loop below pass while checking nothing.
    ASSERT_FALSE(s.hits.empty());
    for (const auto& h : s.hits) {
        bool found = false;
        for (int i = 0; i < r.hits(); ++i)
            found |= std::fabs(h[0] - r.par1[i]) < 1e-6 && std::fabs(h[1] - r.par2[i]) < 1e-6;
        for (int i = 0; i < 2; ++i)
            found |= h[0] > expect[i][0] - 1e-6 && h[0] < expect[i][1] + 1e-6;
        EXPECT_TRUE(found) << h[0] << " " << h[1];
    }
    // The two crossings; the ends of the runs are not loose hits.
    ASSERT_EQ(r.hits(), 2);
    // The segment of b from (7, -1) to (9.5, 1) crosses y = 0 at its middle, x = 8.25, inside a's
    // second stretch but at b's parameter 8.5, outside 6 to 7.
    EXPECT_NEAR(r.par1[0], 8.25, 1e-12);
    EXPECT_NEAR(r.par1[1], 9.5, 1e-12);
    expect_swapped_twin(r, check_result_convention(lsls(b.get(), a.get(), 0), "swapped"), 1e-12);
}

TEST(LineStrings, RationalSegmentsGiveTheCurvesOwnParameters) {
    // Unequal weights make the parameter differ from the share of length: x = 1 is a quarter of
    // a's first segment, but with weights 1 and 3 it lies at 0.1, as 3 * 0.1 / (0.9 + 0.3) = 0.25.
    OwnedCurve a = polyline({0, 0, 0, 4, 0, 0, 4, 4, 0}, 0.0, 1.0, {1.0, 3.0, 0.5});
    OwnedCurve b = polyline({1, -1, 0, 1, 1, 0, 5, 3, 0}, 0.0, 1.0, {2.0, 0.7, 1.0});
    ResultArgs r(10, 10);
    lsls(a.get(), b.get())(r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.n_int, 2);
    // Evaluating both curves at the returned parameters must give the reported point, which fails
    // if a plain length fraction came back.
    for (int i = 0; i < r.n_int; ++i) {
        double pa[3], pb[3];
        int32_t rc = 0;
        BScveval(a.get(), r.par1_buf[i], 0, pa, &rc);
        BScveval(b.get(), r.par2_buf[i], 0, pb, &rc);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(pa[c], r.pts_buf[3 * i + c], 1e-12);
            EXPECT_NEAR(pb[c], r.pts_buf[3 * i + c], 1e-12);
        }
    }
}

TEST(LineStrings, PointCurvesAndEndPoints) {
    // Both points are equal, so the curve stays at (2, 0, 0) over parameters 5 to 6. It meets the
    // line's end, and the hit takes the curve's start, 5, with the line's last parameter, 3.
    OwnedCurve pt = polyline({2, 0, 0, 2, 0, 0}, 5.0, 1.0);
    OwnedCurve line = polyline({0, 0, 0, 2, 0, 0}, 0.0, 3.0);
    int32_t n = 0, rc = 0;
    double p[3], u = 0, v = 0;
    BSptcv_int(pt.get(), line.get(), 2, &n, p, &u, &v, &rc);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(u, 5.0);
    EXPECT_EQ(v, 3.0);
    OwnedCurve mid = polyline({1, 0, 0, 1, 0, 0}, 5.0, 1.0);
    BSptcv_int(mid.get(), line.get(), 2, &n, p, &u, &v, &rc);
    ASSERT_EQ(n, 1);
    // Inside the line the point curve is given by the middle of its range, 5.5, not by an end; the
    // line's middle is 1.5 on its range of 0 to 3.
    EXPECT_EQ(u, 5.5);
    EXPECT_NEAR(v, 1.5, 1e-12);
    OwnedCurve off = polyline({1, 1e-3, 0, 1, 1e-3, 0});
    BSptcv_int(off.get(), line.get(), 3, &n, p, &u, &v, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);

    // Pairs (first A, last B) and (last A, first B) stay although the
    // later pair (last A, last B) lies near both and loses to the first.
    const double pa[6] = {0, 0, 0, 0.9, 0, 0}, pb[6] = {1.8, 0, 0, 0.1, 0, 0};
    double ep[12], fa[4], fb[4];
    BSendpt_int(2, 2, 0, 0, pa, pb, nullptr, nullptr, 1, 1.0, &n, ep, fa, fb, &rc);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(fa[0], 0.0);
    EXPECT_EQ(fb[0], 1.0);
    EXPECT_EQ(fa[1], 1.0);
    EXPECT_EQ(fb[1], 0.0);
    // The second point is the mean of its two ends, (0.9 + 1.8) / 2.
    EXPECT_NEAR(ep[3], 1.35, 1e-15);
}

} // namespace
