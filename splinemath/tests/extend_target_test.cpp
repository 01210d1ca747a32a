// Extension to a point (the target's foot or closest point) and of two
// curves until they meet, against SISL: its closest points (s1953) and its
// crossings (s1857) of the same curves extended by s1233.
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

using Vec = std::vector<double>;

Vec end_point(const BScurve* cv, bool at_end) {
    return point_of(cv, at_end ? end_of(cv) : start_of(cv));
}

// The unit outward tangent at one end.
Vec outward(const BScurve* cv, bool at_end) {
    double d[6];
    int32_t rc = 0;
    BScveval(cv, at_end ? end_of(cv) : start_of(cv), 1, d, &rc);
    const double s = (at_end ? 1.0 : -1.0) / std::hypot(d[3], d[4], d[5]);
    return {s * d[3], s * d[4], s * d[5]};
}

double dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// SISL's closest point of p on cv: the nearest of s1953's candidates.
Vec sisl_closest(const BScurve* cv, const Vec& p) {
    SISLCurve* s = to_sisl(cv);
    int jpt = 0, jcrv = 0, stat = 0;
    double* gpar = nullptr;
    SISLIntcurve** wcurve = nullptr;
    s1953(s, const_cast<double*>(p.data()), 3, 1e-12, 1e-10, &jpt, &gpar, &jcrv, &wcurve, &stat);
    Vec best;
    double d = INFINITY;
    for (int i = 0; i < jpt; ++i) {
        const Vec q = point_of(cv, gpar[i]);
        if (gap(p, q) < d) d = gap(p, q), best = q;
    }
    for (double u : {start_of(cv), end_of(cv)})
        if (gap(p, point_of(cv, u)) < d) d = gap(p, point_of(cv, u)), best = point_of(cv, u);
    std::free(gpar);
    if (wcurve) freeIntcrvlist(wcurve, jcrv);
    freeCurve(s);
    return best;
}

enum class Call { Continue, Bezier, Tangent };

BSboolean call(Call c, int32_t* rc, BScurve* cv, const Vec& selector, const Vec& target, BScurve* out) {
    switch (c) {
    case Call::Continue:
        return BSpolyxttpt(rc, cv, selector.data(), target.data(), out);
    case Call::Bezier:
        return BSpolyxt0(rc, cv, selector.data(), target.data(), out);
    case Call::Tangent:
        break;
    }
    return BSlnxttpt(rc, cv, selector.data(), target.data(), out);
}

// The stated room: num_poles + 2 order - 2 poles, num_poles + 3 order - 2
// knots.
ResultRoom room_for(const BScurve* cv) {
    return ResultRoom(cv->order, cv->num_poles + 2 * cv->order - 2, cv->rational != 0);
}

struct TargetCase {
    const char* name;
    Call call;
    int order, poles;
    bool rational;
    bool clamped = true;
};

class ExtendToTarget : public testing::TestWithParam<TargetCase> {};

// Random curves, targets ahead of either end (off to the side): the result
// ends at the target's perpendicular foot on it (on the tangent line for
// the tangent segment), carries the input, has knots on exactly [0, 1] and
// fits the stated room. End knots without full multiplicity change
// nothing of that.
TEST_P(ExtendToTarget, EndsAtTheTargetsFoot) {
    const TargetCase c = GetParam();
    std::mt19937 rng(7 * c.order + c.poles + static_cast<int>(c.call));
    std::uniform_real_distribution<double> side(-0.3, 0.3), ahead(0.5, 2.0);
    for (int trial = 0; trial < 6; ++trial) {
        CurveData d = random_curve_data(rng, c.order, c.poles, c.rational, c.order - 1);
        if (!c.clamped)
            for (int i = 0; i < c.order - 1; ++i) {
                d.knots[i] -= 0.3 * (c.order - 1 - i);
                d.knots[c.poles + 1 + i] += 0.2 * (i + 1);
            }
        OwnedCurve cv(c.order, d.knots, d.cartesian, d.weights);
        const bool at_end = trial % 2 == 1;
        const Vec e = end_point(cv.get(), at_end), t = outward(cv.get(), at_end);
        Vec target(3);
        for (int k = 0; k < 3; ++k)
            target[k] = e[k] + ahead(rng) * t[k] + side(rng);
        const CurveSnapshot before(cv.get());
        const auto tol = tolerance_table();
        ResultRoom out = room_for(cv.get());
        int32_t rc = -1;
        ASSERT_TRUE(call(c.call, &rc, cv.get(), e, target, out.get())) << rc << " trial " << trial;
        before.expect_same(cv.get());
        EXPECT_EQ(tol, tolerance_table());
        BScurve* r = out.get();
        EXPECT_LE(r->num_poles, cv->num_poles + 2 * cv->order - 2);
        EXPECT_EQ(start_of(r), 0.0);
        EXPECT_EQ(end_of(r), 1.0);
        EXPECT_LT(deviation(cv.get(), r), 1e-9) << trial;
        const Vec f = end_point(r, at_end);
        if (c.call == Call::Tangent) {
            const Vec expected = {e[0] + dot(minus(target, e), t) * t[0],
                                  e[1] + dot(minus(target, e), t) * t[1],
                                  e[2] + dot(minus(target, e), t) * t[2]};
            EXPECT_LT(gap(f, expected), 1e-12) << trial;
        } else {
            // The foot: the line to the target is normal to the result
            // there (to the accuracy of the foot search, 1e-9 in
            // parameter).
            EXPECT_LT(std::fabs(dot(minus(target, f), outward(r, at_end))), 1e-7) << trial;
        }
        if (r->rational && c.call != Call::Tangent) {
            EXPECT_NEAR(r->weights[at_end ? r->num_poles - 1 : 0], 1.0, 1e-14);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Extend, ExtendToTarget,
                         testing::Values(TargetCase{"ContinueCubic", Call::Continue, 4, 8, false},
                                         TargetCase{"ContinueRational", Call::Continue, 3, 6, true},
                                         TargetCase{"BezierQuartic", Call::Bezier, 5, 9, false},
                                         TargetCase{"BezierRational", Call::Bezier, 4, 7, true},
                                         TargetCase{"BezierSingleSpan", Call::Bezier, 4, 4, false},
                                         TargetCase{"TangentCubic", Call::Tangent, 4, 8, false},
                                         TargetCase{"TangentRational", Call::Tangent, 3, 5, true},
                                         TargetCase{"ContinueUnclamped", Call::Continue, 4, 8, false, false},
                                         TargetCase{"BezierUnclamped", Call::Bezier, 4, 8, true, false},
                                         TargetCase{"TangentUnclamped", Call::Tangent, 5, 9, false, false}),
                         [](const testing::TestParamInfo<TargetCase>& i) {
                             return std::string(i.param.name);
                         });

// The planar cubic from (0, 0) to (4, 0) bulging up.
OwnedCurve bulge() {
    return OwnedCurve(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 1.5, 0, 3, 1, 0, 4, 0, 0});
}

// A target behind the end shortens the curve to the target's closest point
// (SISL's), knots on [0, 1]; one within dist_tol of the end gives the
// curve itself, its knots kept.
TEST(ExtendToPoint, TargetBehindCutsAtItsClosestPoint) {
    OwnedCurve cv = bulge();
    const Vec selector = {4, 0, 0};
    for (Call c : {Call::Continue, Call::Bezier}) {
        for (const Vec& target : {Vec{3.0, 1.5, 0.0}, Vec{2.5, 0.2, 0.3}}) {
            ResultRoom out = room_for(cv.get());
            int32_t rc = -1;
            ASSERT_TRUE(call(c, &rc, cv.get(), selector, target, out.get()));
            EXPECT_LT(gap(end_point(out.get(), true), sisl_closest(cv.get(), target)), 1e-9);
            EXPECT_LT(gap(end_point(out.get(), false), Vec{0, 0, 0}), 1e-15);
            EXPECT_EQ(end_of(out.get()), 1.0);
        }
        ResultRoom same = room_for(cv.get());
        int32_t rc = -1;
        ASSERT_TRUE(call(c, &rc, cv.get(), selector, {4 + 2e-7, 0, 0}, same.get()));
        expect_same_curve(cv.get(), same.get());
    }
}

// A target whose closest point is the far end would leave nothing: -2, not
// an unwritten result reported as success.
TEST(ExtendToPoint, TargetAtTheFarEndIsRefused) {
    OwnedCurve cv = bulge();
    for (Call c : {Call::Continue, Call::Bezier}) {
        ResultRoom out = room_for(cv.get());
        int32_t rc = 0;
        BSdbginit();
        EXPECT_FALSE(call(c, &rc, cv.get(), {4, 0, 0}, {-1, -0.5, 0}, out.get()));
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(trace_names().back(), c == Call::Continue ? "BSpolyxttpt" : "BSpolyxt0");
    }
}

// Collinear poles: a two-pole line to the target's foot on the line of the
// poles, not to the target itself; a target behind the tangent segment's
// end is refused.
TEST(ExtendToPoint, CollinearPolesReachTheFootOnTheirLine) {
    OwnedCurve cv(3, {0, 0, 0, 1, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, 2, 0, 3, 3, 0});
    for (Call c : {Call::Continue, Call::Bezier}) {
        ResultRoom out = room_for(cv.get());
        int32_t rc = -1;
        ASSERT_TRUE(call(c, &rc, cv.get(), {0, 0, 0}, {-2, 0, 1}, out.get()));
        EXPECT_LT(gap(end_point(out.get(), false), Vec{-1, -1, 0}), 1e-15);
        EXPECT_EQ(out->order, 3);
        EXPECT_LT(deviation(cv.get(), out.get()), 1e-12);
    }
    ResultRoom out = room_for(cv.get());
    int32_t rc = 0;
    EXPECT_FALSE(call(Call::Tangent, &rc, cv.get(), {3, 3, 0}, {1, 1, 0}, out.get()));
    EXPECT_EQ(rc, -2);
    OwnedCurve closed(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 0, 0});
    closed->phy_closed = TRUE;
    for (Call c : {Call::Continue, Call::Bezier, Call::Tangent}) {
        EXPECT_FALSE(call(c, &rc, closed.get(), {0, 0, 0}, {-1, 0, 0}, out.get()));
        EXPECT_EQ(rc, -2);
    }
}

// ---- Two curves until they meet ----

struct Met {
    ResultRoom a, b;
    int32_t rc = -1;
    Met(BScurve* ca, BScurve* cb, std::array<int32_t, 2> ends)
        : a(ca->order, 2 * ca->order + ca->num_poles - 2, ca->rational != 0),
          b(cb->order, 2 * cb->order + cb->num_poles - 2, cb->rational != 0) {
        BSpolyxcvcv(ca, cb, ends.data(), a.get(), b.get(), &rc);
    }
};

// The curve continued at one end by its end span's length in parameter,
// which is what the extrapolation of the end span to twice its length
// gives: by SISL's s1233.
SISLCurve* sisl_extended(const BScurve* cv, bool at_end) {
    const int k = cv->order, n = cv->num_poles;
    const double range = end_of(cv) - start_of(cv);
    const double span = at_end ? cv->knots[n] - cv->knots[n - 1] : cv->knots[k] - cv->knots[k - 1];
    SISLCurve* s = to_sisl(cv);
    SISLCurve* ext = nullptr;
    int stat = 0;
    s1233(s, at_end ? 0.0 : span / range, at_end ? span / range : 0.0, &ext, &stat);
    freeCurve(s);
    return ext;
}

// The crossing of SISL's extended curves with the least sum of distances
// to the two worked ends; empty when they do not cross.
Vec sisl_meeting(const BScurve* a, bool a_end, const BScurve* b, bool b_end) {
    SISLCurve *ea = sisl_extended(a, a_end), *eb = sisl_extended(b, b_end);
    int np = 0, nc = 0, stat = 0;
    double *p1 = nullptr, *p2 = nullptr;
    SISLIntcurve** crv = nullptr;
    s1857(ea, eb, 0.0, 1e-9, &np, &p1, &p2, &nc, &crv, &stat);
    OwnedCurve ca = from_sisl(ea);
    const Vec pa = end_point(a, a_end), pb = end_point(b, b_end);
    Vec best;
    double sum = INFINITY;
    for (int i = 0; i < np; ++i) {
        const Vec x = point_of(ca.get(), p1[i]);
        if (gap(x, pa) + gap(x, pb) < sum) sum = gap(x, pa) + gap(x, pb), best = x;
    }
    std::free(p1);
    std::free(p2);
    if (crv) freeIntcrvlist(crv, nc);
    freeCurve(ea);
    freeCurve(eb);
    return best;
}

// A random planar cubic whose end (or start) leg points at X from about 0.3
// away along the direction dir.
OwnedCurve towards(std::mt19937& rng, const Vec& x, double angle, bool at_end) {
    std::uniform_real_distribution<double> wiggle(-0.4, 0.4), len(0.2, 0.4);
    const double dx = std::cos(angle), dy = std::sin(angle);
    const int n = 7;
    std::vector<double> cart(3 * n);
    double s = len(rng);
    for (int j = 0; j < n; ++j) {
        const int i = at_end ? n - 1 - j : j;
        const double w = j < 2 ? 0.0 : wiggle(rng);
        cart[3 * i] = x[0] - s * dx - w * dy;
        cart[3 * i + 1] = x[1] - s * dy + w * dx;
        s += len(rng);
    }
    std::vector<double> knots = {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4};
    return OwnedCurve(4, knots, cart);
}

// The Cartesian pole at one end.
Vec end_pole(const BScurve* cv, bool at_end) {
    const int i = at_end ? cv->num_poles - 1 : 0;
    const double w = cv->rational ? cv->weights[i] : 1.0;
    return {cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w, cv->poles[3 * i + 2] / w};
}

// Random planar pairs aimed at a common point from random directions: both
// results end at one point (their end poles are the same), the crossing of
// SISL's extensions nearest to the ends (or neither crosses, and the code
// is -12), to 1e-7: both intersections place crossings to a tenth of
// dist_tol or better; the results carry the inputs.
TEST(ExtendToMeet, RandomPairsEndAtSislsCrossing) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), turn(0.5, 2.6);
    int met = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const Vec x = {0, 0, 0};
        const bool a_end = trial % 2 == 0, b_end = trial % 3 == 0;
        const double phi = angle(rng);
        OwnedCurve a = towards(rng, x, phi, a_end), b = towards(rng, x, phi + turn(rng), b_end);
        const CurveSnapshot sa(a.get()), sb(b.get());
        Met m(a.get(), b.get(), {a_end, b_end});
        sa.expect_same(a.get());
        sb.expect_same(b.get());
        const Vec theirs = sisl_meeting(a.get(), a_end, b.get(), b_end);
        if (theirs.empty()) {
            EXPECT_EQ(m.rc, -12) << trial;
            continue;
        }
        ASSERT_EQ(m.rc, 0) << trial;
        ++met;
        const Vec pa = end_pole(m.a.get(), a_end);
        EXPECT_EQ(pa, end_pole(m.b.get(), b_end)) << trial;
        EXPECT_LT(gap(end_point(m.a.get(), a_end), pa), 1e-14);
        EXPECT_LT(gap(pa, theirs), 1e-7) << trial;
        EXPECT_LT(deviation(a.get(), m.a.get()), 1e-9) << trial;
        EXPECT_LT(deviation(b.get(), m.b.get()), 1e-9) << trial;
        EXPECT_LT(gap(end_point(m.a.get(), !a_end), end_point(a.get(), !a_end)), 1e-14);
    }
    EXPECT_GT(met, 12);
}

// Curves that run apart never meet: -12, the offsets' normal outcome.
TEST(ExtendToMeet, CurvesThatMissGiveMinus12) {
    OwnedCurve a(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0.2, 0, 2, 0, 0});
    OwnedCurve b(3, {0, 0, 0, 1, 1, 1}, {0, 1, 0, 1, 1.2, 0, 2, 1, 0});
    BSdbginit();
    Met m(a.get(), b.get(), {1, 0});
    EXPECT_EQ(m.rc, -12);
    EXPECT_EQ(trace_names().back(), "BSpolyxcvcv");
}

OwnedCurve segment(double x0, double x1, double y0 = 0, double y1 = 0) {
    return OwnedCurve(2, {0, 0, 1, 1}, {x0, y0, 0, x1, y1, 0});
}

// Two segments on one line: their extensions only overlap. The first cut
// lies halfway (in its parameter) between its end and the second's start;
// both results end there.
TEST(ExtendToMeet, OverlapsOnlyMeetHalfway) {
    OwnedCurve a = segment(0, 1), b = segment(3, 4);
    Met m(a.get(), b.get(), {1, 0});
    ASSERT_EQ(m.rc, 0);
    EXPECT_LT(gap(end_point(m.a.get(), true), Vec{2, 0, 0}), 1e-12);
    EXPECT_EQ(end_pole(m.a.get(), true), end_pole(m.b.get(), false));
    EXPECT_LT(gap(end_point(m.b.get(), true), Vec{4, 0, 0}), 1e-15);
}

// Collinear poles folded back (x = 4t - 3.5t^2 from 0 out to 8/7 and back
// to 0.5) are extended along the end leg, towards -x, and meet a segment at
// x = -1; along the first-to-last chord they would run back over
// themselves and miss it.
TEST(ExtendToMeet, FoldedCollinearPolesRunOnAlongTheirEndLeg) {
    OwnedCurve fold(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 2, 0, 0, 0.5, 0, 0});
    OwnedCurve cross = segment(-1, -1, 1, 2);
    Met m(fold.get(), cross.get(), {1, 0});
    ASSERT_EQ(m.rc, 0);
    EXPECT_LT(gap(end_point(m.a.get(), true), Vec{-1, 0, 0}), 1e-12);
    EXPECT_EQ(end_pole(m.a.get(), true), end_pole(m.b.get(), false));
}

// A rational pair: one common end point on both extended curves, the
// inputs carried.
TEST(ExtendToMeet, RationalPairsMeetToo) {
    OwnedCurve a(3, {0, 0, 0, 1, 2, 2, 2}, {-4, 0.2, 0, -3, 0, 0, -2, 0.1, 0, -1, 0, 0}, {1, 0.7, 1.2, 1.5});
    OwnedCurve b(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1, 0, 0.05, 1.5, 0, 0.1, 2, 0, 0.2, 2.5, 0},
                 {1, 1.1, 0.9, 1});
    Met m(a.get(), b.get(), {1, 0});
    ASSERT_EQ(m.rc, 0);
    EXPECT_LT(gap(end_point(m.a.get(), true), end_point(m.b.get(), false)), 1e-15);
    EXPECT_LT(std::fabs(end_point(m.a.get(), true)[0]), 0.2);
    EXPECT_LT(deviation(a.get(), m.a.get()), 1e-9);
    EXPECT_LT(deviation(b.get(), m.b.get()), 1e-9);
}

// Orders above 16 are refused with -2 by every routine, before any work,
// and the tolerance table stays as it was.
TEST(ExtendRefusals, OrdersAbove16) {
    std::vector<double> knots(34, 0.0), cart(51, 0.0);
    for (int i = 0; i < 17; ++i) {
        knots[17 + i] = 1.0;
        cart[3 * i] = i;
        cart[3 * i + 1] = i * i;
    }
    OwnedCurve high(17, knots, cart), low = segment(20, 21);
    ResultRoom a(17, 60, false), b(17, 60, false);
    const auto tol = tolerance_table();
    const Vec p = {16, 256, 0}, q = {20, 300, 0};
    int32_t rc = 0;
    double reached = 0.0;
    for (Call c : {Call::Continue, Call::Bezier, Call::Tangent}) {
        EXPECT_FALSE(call(c, &rc, high.get(), p, q, a.get()));
        EXPECT_EQ(rc, -2);
    }
    BSpolyxtdst(high.get(), p.data(), 1.0, a.get(), &rc);
    EXPECT_EQ(rc, -2);
    BSpolxtdst0(high.get(), p.data(), -1.0, a.get(), &reached, &rc);
    EXPECT_EQ(rc, -2);
    BSpolyxd0(high.get(), p.data(), 1.0, a.get(), &rc);
    EXPECT_EQ(rc, -2);
    const int32_t ends[2] = {1, 0};
    BSpolyxcvcv(high.get(), low.get(), ends, a.get(), b.get(), &rc);
    EXPECT_EQ(rc, -2);
    BSpolyxcvcv(low.get(), high.get(), ends, a.get(), b.get(), &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(tol, tolerance_table());
}

} // namespace
