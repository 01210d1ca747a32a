// Conic arcs from points and tangent lines: SISL's conic segment (s1011) for
// the same ends, tangent intersection and shoulder, the implicit equation
// of the conditions, the tangent at a third point, the kind, the choice of
// the ends, and the conic bridge of an offset corner.
#include "support/conic_checks.h"
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Coordinates up to about 10: samples lie on the conic of the conditions to
// the rounding of the construction (the ellipse rebuild goes through a
// frame and an eigenvector), and the curves carry SISL's point set to the
// accuracy of the closest-point comparison.
constexpr double kOnConic = 1e-9;
constexpr double kSameSet = 1e-9;

// A point of the tangent line at P through T, on either side.
P3 tangent_point(std::mt19937& rng, const P3& P, const P3& T) {
    std::uniform_real_distribution<double> s(0.3, 2.0);
    std::bernoulli_distribution flip(0.3);
    return add(P, scale(sub(T, P), flip(rng) ? -s(rng) : s(rng)));
}

// SISL's conic segment from the same ends, tangent intersection and
// shoulder.
SISLCurve* sisl_conic(const Arc& a) {
    SISLCurve* s = nullptr;
    int stat = 0;
    double p0[3], t[3], p1[3];
    std::copy(a.P0.begin(), a.P0.end(), p0);
    std::copy(a.T.begin(), a.T.end(), t);
    std::copy(a.P1.begin(), a.P1.end(), p1);
    s1011(p0, t, p1, a.rho, 3, &s, &stat);
    EXPECT_GE(stat, 0);
    return s;
}

// From three points of the conic and the two end tangents (BSconic32) and
// from the ends, tangents and a through point (BSconicgen3), for every kind:
// the kind, the ends, the plane, SISL's point set and the conic's equation.
TEST(ConicConstruction, RandomConditionsGiveSislsArcOfEveryKind) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> param(0.25, 0.75);
    for (int kind : {6, 7, 8, 9}) {
        for (int trial = 0; trial < 10; ++trial) {
            const Arc a = random_arc(rng, kind);
            const P3 pm = a.point(param(rng)), t0 = tangent_point(rng, a.P0, a.T),
                     t1 = tangent_point(rng, a.P1, a.T);
            SISLCurve* sc = sisl_conic(a);
            OwnedCurve theirs = from_sisl(sc);
            freeCurve(sc);
            const Conic exact = a.conic();
            const auto tol = tolerance_table();
            for (int routine = 0; routine < 2; ++routine) {
                ConicRoom out(3, 7);
                double normal[3] = {0, 0, 0};
                int32_t got = 0, rc = -1;
                const BSboolean ok = routine == 0
                                         ? BSconic32(&rc, a.P0.data(), pm.data(), a.P1.data(), t0.data(),
                                                     t1.data(), out.get(), normal, &got)
                                         : BSconicgen3(&rc, a.P0.data(), a.P1.data(), t0.data(), t1.data(),
                                                       pm.data(), out.get(), normal, &got);
                ASSERT_TRUE(ok) << kind << " " << trial << " " << routine << " rc " << rc;
                EXPECT_EQ(got, kind) << trial << " " << routine;
                EXPECT_EQ(out->rational, kind == 6 ? 0 : 1);
                const BScurve* cv = out.get();
                EXPECT_LT(dist(cart_pole(cv, 0), a.P0), 1e-12);
                EXPECT_LT(dist(cart_pole(cv, cv->num_poles - 1), a.P1), 1e-12);
                if (cv->rational) {
                    EXPECT_EQ(cv->weights[0], 1.0);
                    EXPECT_EQ(cv->weights[cv->num_poles - 1], 1.0);
                }
                EXPECT_NEAR(std::fabs(dot(at(normal), exact.n)), 1.0, 1e-12);
                EXPECT_LT(exact.worst(cv), kOnConic) << kind << " " << trial;
                EXPECT_LT(deviation(cv, theirs.get()), kSameSet) << kind << " " << trial;
                EXPECT_LT(deviation(theirs.get(), cv), kSameSet) << kind << " " << trial;
            }
            EXPECT_EQ(tol, tolerance_table());
        }
    }
}

// A point on the far side of an ellipse's chord gives its complementary
// arc (two segments, rebuilt as circular arcs in the ellipse's frame); the
// same for a hyperbola (a point of its other branch) is refused. The far
// arc of a hyperbola's middle weight w runs through its other branch only
// where t (1 - t) > 1 / (2 (1 + w)), for w above 1.2 within t in
// [0.4, 0.6]; nearer the ends it continues the arc's own branch, beyond an
// end, where BSconic32 rightly finds an arc with that end inside.
TEST(ConicConstruction, FarSidePointGivesTheComplementaryEllipseArc) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> param(0.2, 0.8);
    for (int kind : {8, 9, 7}) {
        for (int trial = 0; trial < 6; ++trial) {
            const Arc a = random_arc(rng, kind);
            const double t = param(rng);
            const P3 q = a.far_point(kind == 7 ? 0.5 + (t - 0.5) / 3 : t);
            const Conic exact = a.conic();
            for (int routine = 0; routine < 2; ++routine) {
                ConicRoom out(3, 7);
                double normal[3];
                int32_t got = 0, rc = -1;
                const BSboolean ok = routine == 0
                                         ? BSconic32(&rc, a.P0.data(), q.data(), a.P1.data(), a.T.data(),
                                                     a.T.data(), out.get(), normal, &got)
                                         : BSconicgen3(&rc, a.P0.data(), a.P1.data(), a.T.data(), a.T.data(),
                                                       q.data(), out.get(), normal, &got);
                if (kind == 7) {
                    EXPECT_FALSE(ok);
                    EXPECT_NE(rc, 0);
                    continue;
                }
                ASSERT_TRUE(ok) << kind << " " << trial << " rc " << rc;
                EXPECT_EQ(got, kind);
                EXPECT_LT(exact.worst(out.get()), kOnConic);
                // Every inner sample lies across the chord from T.
                double tside[2], x[2];
                exact.plane(a.T, tside);
                const double st = exact.C(tside);
                const auto pts = samples(out.get(), 41);
                for (size_t i = 1; i + 1 < pts.size(); ++i) {
                    exact.plane(pts[i], x);
                    EXPECT_LT(exact.C(x) * st, 0.0) << i;
                }
                EXPECT_LT(dist(pts.front(), a.P0), 1e-12);
                EXPECT_LT(dist(pts.back(), a.P1), 1e-12);
            }
        }
    }
}

// Parallel end tangents: BSgenus calls it an ellipse, and the arc through q
// is the half ellipse on q's side (BSrhosplit2's two quarters).
TEST(ConicConstruction, ParallelTangentsGiveAHalfEllipse) {
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> ax(1, 6), ang(0, 6.28), lean(-1, 1);
    for (int trial = 0; trial < 12; ++trial) {
        const Frame f = random_frame(rng);
        const double A = ax(rng), B = ax(rng), t = ang(rng), tq = t + 0.3 + 2.5 * std::fabs(lean(rng));
        auto pt = [&](double s) { return f.at(A * std::cos(s), B * std::sin(s)); };
        auto tan = [&](double s) { return sub(f.at(-A * std::sin(s), B * std::cos(s)), f.at(0, 0)); };
        const P3 P0 = pt(t), P1 = pt(t + M_PI), q = pt(trial % 2 ? tq : tq + M_PI);
        const P3 t0 = add(P0, scale(tan(t), 1.5)), t1 = add(P1, scale(tan(t), -0.7 + 0.3 * trial));
        int32_t rc = -1;
        EXPECT_EQ(BSgenus(&rc, P0.data(), P1.data(), q.data(), t0.data(), t1.data()), 8);
        ConicRoom out(3, 7);
        double normal[3];
        int32_t kind = 0;
        ASSERT_TRUE(
            BSconicgen3(&rc, P0.data(), P1.data(), t0.data(), t1.data(), q.data(), out.get(), normal, &kind))
            << trial << " rc " << rc;
        // The ellipse itself, from its point midway (well conditioned).
        const Conic exact(P0, P1, tan(t), tan(t), pt(trial % 2 ? t + M_PI / 2 : t - M_PI / 2));
        EXPECT_LT(exact.worst(out.get()), kOnConic) << trial;
        // q's half: the curve passes through q.
        double u = 0, foot[3], d = 1;
        BSmdstptcv(out.get(), q.data(), &u, foot, &d, &rc);
        EXPECT_LT(d, 1e-9) << trial;
    }
}

// The edge cases of the construction in closed form.
TEST(ConicConstruction, QuarterCircleParabolaAndNearParabolicShoulder) {
    const double c = std::cos(M_PI / 4);
    {
        const double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 0}, t[3] = {1, 1, 0}, pm[3] = {c, c, 0};
        ConicRoom out(3, 7);
        double normal[3];
        int32_t kind = 0, rc = -1;
        ASSERT_TRUE(BSconic32(&rc, p0, pm, p1, t, t, out.get(), normal, &kind));
        EXPECT_EQ(kind, 9);
        EXPECT_NEAR(normal[2], 1.0, 1e-15);
        ASSERT_EQ(out->num_poles, 3);
        EXPECT_EQ(out->weights[0], 1.0);
        EXPECT_EQ(out->weights[2], 1.0);
        EXPECT_NEAR(out->weights[1], c, 1e-14);
        EXPECT_LT(dist(cart_pole(out.get(), 1), {1, 1, 0}), 1e-14);
    }
    {
        const double p0[3] = {-1, 1, 0}, pm[3] = {0, 0, 0}, p1[3] = {1, 1, 0}, t[3] = {0, -1, 0};
        ConicRoom out(3, 7);
        double normal[3];
        int32_t kind = 0, rc = -1;
        ASSERT_TRUE(BSconic32(&rc, p0, pm, p1, t, t, out.get(), normal, &kind));
        EXPECT_EQ(kind, 6);
        EXPECT_EQ(out->rational, 0);
        const P3 poles[3] = {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(dist(at(out->poles + 3 * i), poles[i]), 1e-14);
            EXPECT_EQ(out->weights[i], 1.0);
        }
    }
    {
        // The middle point beyond an end of y = x^2 from -1 to 0: the arc
        // runs between the extreme points, the given end inside it.
        const double p0[3] = {-1, 1, 0}, p1[3] = {0, 0, 0}, pm[3] = {1, 1, 0}, t0[3] = {0, -1, 0},
                     t1[3] = {1, 0, 0};
        ConicRoom out(3, 7);
        double normal[3];
        int32_t kind = 0, rc = -1;
        ASSERT_TRUE(BSconic32(&rc, p0, pm, p1, t0, t1, out.get(), normal, &kind));
        EXPECT_EQ(kind, 6);
        const P3 poles[3] = {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}};
        ASSERT_EQ(out->num_poles, 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(dist(cart_pole(out.get(), i), poles[i]), 1e-14);
    }
    // Shoulder parameters within 1e-7 of 0.5 are taken as the parabola.
    for (double rho : {0.5 + 5e-8, 0.5 - 5e-8}) {
        const Arc a{{0, 0, 0}, {1, 2, 0}, {3, 0, 0}, rho};
        const P3 q = a.point(0.4);
        ConicRoom out(3, 7);
        double normal[3];
        int32_t kind = 0, rc = -1;
        ASSERT_TRUE(BSconicgen3(&rc, a.P0.data(), a.P1.data(), a.T.data(), a.T.data(), q.data(), out.get(),
                                normal, &kind));
        EXPECT_EQ(kind, 6);
        EXPECT_EQ(out->rational, 0);
    }
}

// Every branch of the hexagon construction gives a point on the true
// tangent at pm.
TEST(ConicConstruction, TangentAtTheThirdPointInEveryBranch) {
    const double c = std::cos(M_PI / 4), s3 = std::sqrt(3.0) / 2;
    struct Case {
        const char* what;
        P3 p0, p1, pm, t0, t1, tangent;
    } cases[] = {
        // y = x^2: a general case, and pm whose chord to p0 is parallel to
        // the tangent at p1 (only X1 exists).
        {"general", {-1, 1, 0}, {2, 4, 0}, {0.5, 0.25, 0}, {0, -1, 0}, {1, 0, 0}, {1, 1, 0}},
        {"only X1", {-1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, -1, 0}, {1, 0, 0}, {1, 2, 0}},
        {"only X2", {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, -1, 0}, {1, 2, 0}},
        // The unit circle: pm at the middle (the Pascal line parallel to
        // the chord) and three points 120 degrees apart (neither exists).
        {"middle", {1, 0, 0}, {0, 1, 0}, {c, c, 0}, {1, 1, 0}, {1, 1, 0}, {1, -1, 0}},
        {"neither",
         {1, 0, 0},
         {-0.5, s3, 0},
         {-0.5, -s3, 0},
         {1, 1, 0},
         {-0.5 - s3, s3 - 0.5, 0},
         {s3, -0.5, 0}},
    };
    for (const Case& t : cases) {
        double out[3] = {0, 0, 0};
        int32_t rc = -1;
        ASSERT_TRUE(BScotan32(&rc, t.p0.data(), t.p1.data(), t.pm.data(), t.t0.data(), t.t1.data(), out))
            << t.what;
        const P3 d = sub(at(out), t.pm);
        EXPECT_GT(norm(d), 1e-3) << t.what;
        EXPECT_LT(norm(cross(unit(d), unit(t.tangent))), 1e-12) << t.what;
    }
}

TEST(ConicKind, EveryKindAndAPointOnATangentLine) {
    std::mt19937 rng(2);
    for (int kind : {6, 7, 8}) {
        const Arc a = random_arc(rng, kind);
        const P3 q = a.point(0.3);
        int32_t rc = -1;
        EXPECT_EQ(BSgenus(&rc, a.P0.data(), a.P1.data(), q.data(), a.T.data(), a.T.data()), kind);
        EXPECT_EQ(rc, 0);
    }
    // q on a tangent line leaves the ratio without a value: -2 and kind 0,
    // never a division by zero.
    const Arc a{{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, 0.4};
    for (const P3& q : {P3{1, 1, 0}, P3{3, 1, 0}, P3{2, 2, 0}}) {
        int32_t rc = 0;
        BSdbginit();
        EXPECT_EQ(BSgenus(&rc, a.P0.data(), a.P1.data(), q.data(), a.T.data(), a.T.data()), 0);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(last_logged(), "BSgenus");
    }
    int32_t rc = 0;
    EXPECT_EQ(BSgenus(&rc, a.P0.data(), a.P1.data(), a.T.data(), a.P0.data(), a.T.data()), 0);
    EXPECT_EQ(rc, -2);
}

// Points of one parabolic or hyperbolic arc in any order: the ends found are
// the arc's extreme points. An ellipse with points on both sides of its
// chord is refused with 28.
TEST(ArcEnds, PermutedPointsKeepTheirExtremePair) {
    std::mt19937 rng(13);
    for (int kind : {6, 7}) {
        for (int trial = 0; trial < 6; ++trial) {
            const Arc a = random_arc(rng, kind);
            const double ts[6] = {0.0, 1.0, 0.2, 0.45, 0.6, 0.85};
            std::vector<P3> pts, tans;
            for (double t : ts) {
                pts.push_back(a.point(t));
                tans.push_back(add(pts.back(), a.tangent(t)));
            }
            std::vector<int> order(6);
            std::iota(order.begin(), order.end(), 0);
            for (int perm = 0; perm < 8; ++perm) {
                std::shuffle(order.begin(), order.end(), rng);
                std::vector<const double*> P, T;
                for (int k : order)
                    P.push_back(pts[k].data()), T.push_back(tans[k].data());
                const int32_t n = 6;
                int32_t i = -1, j = -1, rc = -1;
                ASSERT_TRUE(BSmaxext(&rc, &n, P.data(), T.data(), &i, &j)) << kind << " rc " << rc;
                EXPECT_LT(i, j);
                const std::vector<int> ends = {std::min(order[i], order[j]), std::max(order[i], order[j])};
                EXPECT_EQ(ends, (std::vector<int>{0, 1})) << kind << " " << trial;
            }
        }
    }
    const Arc e = random_arc(rng, 8);
    const P3 q[4] = {e.P0, e.P1, e.point(0.4), e.far_point(0.5)};
    const P3 t[4] = {e.T, e.T, e.T, e.T};
    const double* P[4] = {q[0].data(), q[1].data(), q[2].data(), q[3].data()};
    const double* T[4] = {t[0].data(), t[1].data(), t[2].data(), t[3].data()};
    const int32_t n = 4;
    int32_t i = -1, j = -1, rc = 0;
    BSdbginit();
    EXPECT_FALSE(BSmaxext(&rc, &n, P, T, &i, &j));
    EXPECT_EQ(rc, 28);
    EXPECT_EQ(last_logged(), "BSmaxext");
}

// A candidate pair whose tangent lines do not meet (one tangent point lifted
// off the plane, so the lines are skew) is passed over: the next pair is
// accepted instead of the whole search ending with the skew-lines code.
TEST(ArcEnds, APairWhoseTangentsMissIsPassedOver) {
    const Arc a{{0, 0, 0}, {2, 3, 0}, {5, 0, 0}, 0.7};
    const P3 p[3] = {a.P0, a.point(0.5), a.P1};
    P3 tp[3];
    for (int k = 0; k < 3; ++k)
        tp[k] = add(p[k], a.tangent(k * 0.5));
    tp[1][2] += 1e-3;
    const double* P[3] = {p[0].data(), p[1].data(), p[2].data()};
    const double* T[3] = {tp[0].data(), tp[1].data(), tp[2].data()};
    const int32_t n = 3;
    int32_t i = -1, j = -1, rc = -1;
    ASSERT_TRUE(BSmaxext(&rc, &n, P, T, &i, &j)) << rc;
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);
}

// A segment that BSconicprp's arc test takes for a circle (within dist_tol)
// while its weights, 2e-7 off, say ellipse: the circle is built from the
// properties actually found, never an ellipse from vertices that were not
// written.
TEST(ConicConstruction, KindOfTheRebuildFollowsTheConicsProperties) {
    const double w = std::cos(M_PI / 4) * (1 + 2e-7), rho = w / (1 + w), none = 0.0;
    const double p0[3] = {1, 0, 0}, t[3] = {1, 1, 0}, p1[3] = {0, 1, 0}, unused[3] = {0, 0, 0};
    const int32_t segs = 1;
    ConicRoom out(3, 7);
    int32_t kind = 0, rc = -1;
    double normal[3];
    ASSERT_TRUE(BSconicgen4(&rc, out.get(), &segs, &kind, &rho, &none, p0, t, p1, unused, unused, unused,
                            unused, unused, normal));
    EXPECT_EQ(kind, 9);
    for (const P3& p : samples(out.get()))
        EXPECT_NEAR(norm(p), 1.0, 1e-6);
    // A segment code other than 1 and 3 is refused.
    const int32_t bad = 2;
    EXPECT_FALSE(BSconicgen4(&rc, out.get(), &bad, &kind, &rho, &none, p0, t, p1, unused, unused, unused,
                             unused, unused, normal));
    EXPECT_EQ(rc, -2);
}

// The corner bridge: with equal offset distances the further point lies at
// that distance from the corner towards x; with unequal ones in between;
// degenerate corners give -2 and never a NaN.
TEST(ConicBridge, FurtherPointInterpolatesTheOffsetDistances) {
    for (double d2 : {1.0, 1.6}) {
        // Offsets of the corner at c = 0 between the x axis and a line at
        // 120 degrees, by 1 and d2.
        const double c[3] = {0, 0, 0}, p0[3] = {0, -1, 0};
        const double ang = 2 * M_PI / 3, p1[3] = {d2 * std::sin(ang), -d2 * std::cos(ang), 0};
        // The tangent lines: y = -1 and the offset line through p1 along
        // the second direction; x where they meet.
        double x[3];
        {
            const double dir[2] = {std::cos(ang), std::sin(ang)}, s = (-1 - p1[1]) / dir[1];
            x[0] = p1[0] + s * dir[0], x[1] = -1, x[2] = 0;
        }
        ConicRoom out(3, 7);
        int32_t rc = -1;
        BStransconc(p0, x, p1, c, out.get(), &rc);
        ASSERT_EQ(rc, 0) << d2;
        const P3 w = unit(at(x));
        const double l3 = norm(at(x)), alpha = std::acos(dot(unit(at(p0)), w)),
                     beta = std::acos(dot(w, unit(at(p1))));
        const double d = 1.0 + (d2 - 1.0) * alpha / (alpha + beta);
        ASSERT_LT(d, l3);
        const P3 Q = scale(w, d);
        double u = 0, foot[3], off = 1;
        BSmdstptcv(out.get(), Q.data(), &u, foot, &off, &rc);
        EXPECT_LT(off, 1e-9) << d2;
        EXPECT_LT(dist(cart_pole(out.get(), 0), at(p0)), 1e-12);
        EXPECT_LT(dist(cart_pole(out.get(), out->num_poles - 1), at(p1)), 1e-12);
        if (d2 == 1.0) {
            EXPECT_NEAR(norm(Q), 1.0, 1e-15);
        }
    }
    const double c[3] = {0, 0, 0};
    struct Case {
        const char* what;
        P3 p0, x, p1;
    } cases[] = {{"x at the corner", {0, -1, 0}, {0, 0, 0}, {1, 0, 0}},
                 {"x and an end at the corner", {0, 0, 0}, {0, 0, 0}, {1, 0, 0}},
                 // x on the ray through p0 (the cosine rounds past 1).
                 {"x beyond p0", {0.1, 0.7, 0.3}, {0.3, 2.1, 0.9}, {1, 0, 0}},
                 {"all on one ray", {0.1, 0.7, 0.3}, {0.3, 2.1, 0.9}, {0.2, 1.4, 0.6}}};
    for (const Case& t : cases) {
        ConicRoom out(3, 7);
        int32_t rc = 0;
        BSdbginit();
        BStransconc(t.p0.data(), t.x.data(), t.p1.data(), c, out.get(), &rc);
        EXPECT_EQ(rc, -2) << t.what;
        EXPECT_EQ(last_logged(), "BStransconc") << t.what;
    }
}

} // namespace
