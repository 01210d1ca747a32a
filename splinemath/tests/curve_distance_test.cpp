// Perpendicular feet, all minima of the distance from a point to a curve,
// closest points of point lists, cusps and seam parameters, against closed
// forms and SISL's closest points (s1953, s1957).
#include "support/owned_curves.h"
#include "support/random_curve.h"
#include "support/split_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::RandomCurve;

// A curve record from BSalloccv released at scope exit.
using Record = splinemath_test::split::OwnedCurve;

// The result of BSmdistptcv, its arrays released here.
struct Minima {
    int16_t n_int = -1, n_min = -1;
    double dist = -1;
    std::vector<double> params, intervals;
    int32_t rc = -99;
    Minima(BScurve* cv, const double* p) {
        double *pp = nullptr, *ip = nullptr;
        BSmdistptcv(cv, p, &n_int, &n_min, &pp, &dist, &ip, &rc);
        if (rc != 0) return;
        if (n_min > 0) params.assign(pp, pp + n_min), BSdbgfree(pp);
        if (n_int > 0) intervals.assign(ip, ip + 2 * n_int), BSdbgfree(ip);
    }
};

TEST(Perpendicular, EndPointsAreTakenWithoutRootFinding) {
    OwnedCurve cv(4, {0, 0, 0, 0, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0});
    const double start[3] = {0, 0, 5e-7}, end[3] = {4, 0, 0}, far[3] = {9, 9, 9};
    int32_t rc = 0, code = 9;
    int16_t found = 0;
    double u = -1;
    EXPECT_TRUE(BSperpa(&rc, cv.get(), start, far, &found, &u, &code));
    EXPECT_EQ(found, 1);
    EXPECT_EQ(u, 0.0);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(BSperpa(&rc, cv.get(), end, far, &found, &u, &code));
    EXPECT_EQ(u, 2.0);
    EXPECT_EQ(code, -1);
    // A point over the middle: the foot on the symmetry line.
    const double mid[3] = {2, 5, 0};
    EXPECT_TRUE(BSperpa(&rc, cv.get(), mid, mid, &found, &u, &code));
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(u, 1.0, 1e-12);
    EXPECT_EQ(code, 0);
}

TEST(Perpendicular, EquidistantSpanTakesTheFootOfTheReference) {
    Record arc(3, 7, true);
    const double start[3] = {1, 0, 0}, centre[3] = {0, 0, 0}, end[3] = {0, 1, 0}, normal[3] = {0, 0, 1};
    double un[3];
    int32_t rc = 0;
    ASSERT_TRUE(BSprepcarc(&rc, start, centre, end, normal, arc.cv, un, nullptr));
    // Every arc point is a foot of the centre: no foot is reported...
    const double R[3] = {5, 5, 0};
    int16_t found = 9;
    double u = -1;
    int32_t code = 9;
    EXPECT_TRUE(BSperpa(&rc, arc.cv, centre, R, &found, &u, &code));
    EXPECT_EQ(found, 0);
    // ...but the span parameter is R's foot, the middle of the quarter.
    int16_t count = 0;
    double coefs[12];
    BSboolean degenerate = TRUE;
    const int32_t span = 2;
    ASSERT_TRUE(BSspnpow01(&rc, arc.cv, &span, &degenerate, &count, coefs));
    double t = -1;
    EXPECT_TRUE(BSperpr1(&rc, 3, coefs, centre, R, &found, &t, &code));
    EXPECT_EQ(found, 0);
    EXPECT_EQ(code, 0);
    EXPECT_NEAR(t, 0.5, 1e-12);
}

TEST(ClosestPoints, SeamCorrectionOfSurfaceParameterPairs) {
    // u closed on [0, 1], v open on [0, 2]; tol 1e-6.
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        // u runs down into the seam: the seam value is the start.
        {{0.3, 0.5, 0.2, 0.6, 1.0, 0.7}, {0.3, 0.5, 0.2, 0.6, 0.0, 0.7}},
        // u runs up into the seam: the end; v snaps to its end.
        {{0.7, 0.5, 0.8, 1.9999999, 1e-7, 1.0}, {0.7, 0.5, 0.8, 2.0, 1.0, 1.0}},
        // A seam neighbour of the first point on the seam takes its value.
        {{1.0, 0.5, 0.0, 0.6, 0.5, 0.7}, {1.0, 0.5, 1.0, 0.6, 0.5, 0.7}},
    };
    for (auto& c : cases) {
        std::vector<double> p = c.in;
        int32_t rc = 9;
        BSchkuvpars(1, 0, 1, 0, 2, 1, 0, 1e-6, 3, p.data(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(p, c.out);
    }
}

TEST(AllMinima, ArcCentredOnThePointIsOneInterval) {
    // 100 and 240 degrees (one and two segments) about the origin.
    for (double deg : {100.0, 240.0}) {
        Record arc(3, 7, true);
        const double start[3] = {2, 0, 0}, centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
        const double end[3] = {std::cos(deg * M_PI / 180), std::sin(deg * M_PI / 180), 0};
        double un[3];
        int32_t rc = 0;
        ASSERT_TRUE(BSprepcarc(&rc, start, centre, end, normal, arc.cv, un, nullptr));
        int16_t nf = -1, ni = -1;
        double *feet = nullptr, *ints = nullptr;
        ASSERT_TRUE(BSnormals(&rc, arc.cv, centre, &nf, &feet, &ni, &ints));
        EXPECT_EQ(nf, 0);
        ASSERT_EQ(ni, 1);
        EXPECT_EQ(ints[0], 0.0);
        EXPECT_EQ(ints[1], 1.0);
        BSdbgfree(ints);
        Minima m(arc.cv, centre);
        EXPECT_EQ(m.rc, 0);
        EXPECT_EQ(m.n_min, 0);
        ASSERT_EQ(m.n_int, 1);
        EXPECT_EQ(m.intervals, (std::vector<double>{0.0, 1.0}));
        EXPECT_NEAR(m.dist, 2.0, 1e-12);
    }
}

TEST(AllMinima, PointOnTheAxisOfACircleSeesTheWholeCircle) {
    Record circle(3, 7, true);
    const double centre[3] = {1, 1, 1}, on[3] = {4, 1, 1}, normal[3] = {0, 0, 1}, axis[3] = {1, 1, 5};
    int32_t rc = 0;
    ASSERT_TRUE(BSprepcircp(&rc, centre, on, normal, circle.cv, nullptr, nullptr));
    Minima m(circle.cv, axis);
    EXPECT_EQ(m.rc, 0);
    EXPECT_EQ(m.n_min, 0);
    EXPECT_EQ(m.intervals, (std::vector<double>{0.0, 1.0}));
    EXPECT_NEAR(m.dist, 5.0, 1e-12);
    // In the plane, outside at the seam: both ends of the range are minima.
    const double seam[3] = {6, 1, 1};
    Minima s(circle.cv, seam);
    EXPECT_EQ(s.n_int, 0);
    EXPECT_EQ(s.params, (std::vector<double>{0.0, 1.0}));
    EXPECT_NEAR(s.dist, 2.0, 1e-12);
}

TEST(AllMinima, SymmetricVGivesBothFeetAscending) {
    OwnedCurve v(2, {0, 0, 1, 2, 2}, {-2, 2, 0, 0, 0, 0, 2, 2, 0});
    const double p[3] = {0, 1, 0};
    Minima m(v.get(), p);
    EXPECT_EQ(m.rc, 0);
    ASSERT_EQ(m.n_min, 2);
    EXPECT_NEAR(m.params[0], 0.75, 1e-12);
    EXPECT_NEAR(m.params[1], 1.25, 1e-12);
    EXPECT_NEAR(m.dist, std::sqrt(0.5), 1e-12);
    EXPECT_EQ(m.n_int, 0);
    // Moved so that the later foot is nearer by 0.5e-6, within dist_tol:
    // still both.
    const double e = 0.5e-6 / std::sqrt(2.0);
    const double q[3] = {e, 1, 0};
    Minima near(v.get(), q);
    EXPECT_EQ(near.rc, 0);
    ASSERT_EQ(near.n_min, 2);
    EXPECT_NEAR(near.params[0], 0.75 + e / 4, 1e-12);
    EXPECT_NEAR(near.params[1], 1.25 + e / 4, 1e-12);
}

TEST(AllMinima, PointBeyondAnEndAndOnACusp) {
    // Order 3 with a corner at the double knot 1 (pole 2) and a smooth
    // double knot at 2 (poles 3, 4, 5 on one line).
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3},
                  {0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1, 0, 2, 2, 0, 2, 3, 0, 3, 4, 0});
    int32_t rc = 0, count = -1;
    double cusps[5];
    BSfndcvcsp(cv.get(), &count, cusps, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(cusps[0], 1.0);
    const double corner[3] = {2, 0, 0};
    Minima on(cv.get(), corner);
    EXPECT_EQ(on.params, std::vector<double>{1.0});
    EXPECT_NEAR(on.dist, 0.0, 1e-12);
    const double beyond[3] = {-1, -1, 0};
    Minima b(cv.get(), beyond);
    EXPECT_EQ(b.params, std::vector<double>{0.0});
    EXPECT_NEAR(b.dist, std::sqrt(2.0), 1e-14);
    int16_t cusp = 9;
    BStstcvcusp(&rc, cv.get(), 0, &cusp);
    EXPECT_EQ(rc, -2);
}

TEST(AllMinima, AgreesWithSislOnRandomCurves) {
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> c(-6, 6);
    int checked = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const int order = 3 + trial % 4;
        RandomCurve rcv(rng, order, order + 4 + trial % 5, trial % 2 == 1, 1);
        for (int k = 0; k < 10; ++k) {
            double p[3] = {c(rng), c(rng), c(rng)};
            int jpt = 0, jcrv = 0, stat = 0;
            double* gpar = nullptr;
            SISLIntcurve** wcurve = nullptr;
            s1953(rcv.sisl(), p, 3, 1e-12, 1e-10, &jpt, &gpar, &jcrv, &wcurve, &stat);
            ASSERT_GE(stat, 0);
            // SISL's candidates, their distances and the smallest.
            std::vector<std::pair<double, double>> cand;
            for (int i = 0; i < jpt; ++i) {
                double q[3];
                int32_t rc = 0;
                BScveval(rcv.curve(), gpar[i], 0, q, &rc);
                cand.push_back({gpar[i], std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2])});
            }
            free(gpar);
            if (wcurve) freeIntcrvlist(wcurve, jcrv);
            // SISL also offers the ends.
            for (double e : {rcv.start(), rcv.end()}) {
                double q[3];
                int32_t rc = 0;
                BScveval(rcv.curve(), e, 0, q, &rc);
                cand.push_back({e, std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2])});
            }
            double best = INFINITY;
            for (auto& x : cand)
                best = std::min(best, x.second);
            Minima m(rcv.curve(), p);
            ASSERT_EQ(m.rc, 0);
            EXPECT_NEAR(m.dist, best, 1e-9) << "trial " << trial << " point " << k;
            // Every minimum SISL finds (to well within dist_tol) is ours.
            for (auto& x : cand) {
                if (x.second > best + 1e-9) continue;
                const bool listed = std::any_of(m.params.begin(), m.params.end(),
                                                [&](double u) { return std::fabs(u - x.first) < 1e-9; });
                EXPECT_TRUE(listed) << "SISL minimum at " << x.first << " trial " << trial;
                ++checked;
            }
            // The simple closest point of s1957 and ours for one point.
            double gp = 0, gd = 0;
            s1957(rcv.sisl(), p, 3, 1e-12, 1e-10, &gp, &gd, &stat);
            double u = 0, foot[3], d = 0;
            int32_t rc = 0;
            BSmdstptcv(rcv.curve(), p, &u, foot, &d, &rc);
            EXPECT_EQ(rc, 0);
            EXPECT_LE(d, gd + 1e-9) << "trial " << trial;
            EXPECT_NEAR(d, best, 1e-9);
        }
    }
    EXPECT_GE(checked, 240);
}

// The closest point of a point by dense sampling refined by golden
// sections around every sampled local minimum: (parameter, distance).
std::pair<double, double> sampled_closest(BScurve* cv, double a, double b, const double* p) {
    auto dist = [&](double u) {
        double q[3];
        int32_t rc = 0;
        BScveval(cv, u, 0, q, &rc);
        return std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
    };
    const int N = 4000;
    std::vector<double> d(N + 1);
    for (int i = 0; i <= N; ++i)
        d[i] = dist(a + (b - a) * i / N);
    std::pair<double, double> best = {a, d[0]};
    if (d[N] < best.second) best = {b, d[N]};
    for (int i = 1; i < N; ++i) {
        if (!(d[i] <= d[i - 1] && d[i] <= d[i + 1])) continue;
        double lo = a + (b - a) * (i - 1) / N, hi = a + (b - a) * (i + 1) / N;
        const double g = (std::sqrt(5.0) - 1) / 2;
        for (int it = 0; it < 80; ++it) {
            const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
            if (dist(x1) < dist(x2))
                hi = x2;
            else
                lo = x1;
        }
        const double u = 0.5 * (lo + hi);
        if (dist(u) < best.second) best = {u, dist(u)};
    }
    return best;
}

// Points near 50-pole scribbles: the span whose pole box is nearest (where
// the search starts) is often not the span of the closest point, and many
// other boxes come nearer than the first foot, so the spans passed over as
// too far must never include the one holding the minimum. Checked against
// sampling, for the single closest point and for all minima.
TEST(ClosestPoints, NearestSpanByBoxNeedNotHoldTheMinimum) {
    std::mt19937 rng(29);
    int elsewhere = 0;
    for (bool rational : {false, true}) {
        RandomCurve rcv(rng, 4, 50, rational, 1);
        BScurve* cv = rcv.curve();
        const double a = rcv.start(), b = rcv.end();
        std::uniform_real_distribution<double> at(a, b), off(-0.5, 0.5);
        const int32_t nspans = cv->num_poles - cv->order + 1;
        std::vector<int32_t> spans(nspans);
        for (int32_t i = 0; i < nspans; ++i)
            spans[i] = cv->order - 1 + i;
        for (int k = 0; k < 40; ++k) {
            double p[3];
            int32_t rc = 0;
            BScveval(cv, at(rng), 0, p, &rc);
            for (double& x : p)
                x += off(rng);
            const auto truth = sampled_closest(cv, a, b, p);
            double u = 0, foot[3], d = 0;
            BSmdstptcv(cv, p, &u, foot, &d, &rc);
            ASSERT_EQ(rc, 0);
            // Sampling refined by golden sections is good to about 1e-12;
            // a missed span would be off by far more.
            EXPECT_NEAR(d, truth.second, 1e-9) << rational << " point " << k;
            EXPECT_NEAR(std::hypot(foot[0] - p[0], foot[1] - p[1], foot[2] - p[2]), d, 1e-12);
            Minima m(cv, p);
            ASSERT_EQ(m.rc, 0);
            EXPECT_NEAR(m.dist, truth.second, 1e-9) << rational << " point " << k;
            EXPECT_TRUE(std::any_of(m.params.begin(), m.params.end(),
                                    [&](double x) { return std::fabs(x - u) < 1e-7; }))
                << rational << " point " << k;
            // Whether the nearest box lies on another span than the minimum.
            std::vector<double> box(nspans);
            BScvspndst(cv, p, nspans, spans.data(), box.data(), &rc);
            ASSERT_EQ(rc, 0);
            const auto first = std::min_element(box.begin(), box.end()) - box.begin();
            if (!(cv->knots[spans[first]] <= u && u <= cv->knots[spans[first] + 1])) ++elsewhere;
        }
    }
    // The fixture shows the case it is for.
    EXPECT_GE(elsewhere, 20);
}

// The search starts from a curve point near the point (a few Newton steps
// from the nearest pole) and never solves spans farther than it. On curves
// with corners (knots of multiplicity order - 1) the closest point may be a
// corner rather than a foot, and a start that lands there must not prune
// the foot that is nearer. Checked against sampling.
TEST(ClosestPoints, StartingBoundKeepsTheClosestPointOnCurvesWithCorners) {
    std::mt19937 rng(31);
    for (int order : {3, 4, 6})
        for (bool rational : {false, true}) {
            RandomCurve rcv(rng, order, 3 * order + 6, rational, order - 1);
            BScurve* cv = rcv.curve();
            const double a = rcv.start(), b = rcv.end();
            std::uniform_real_distribution<double> at(a, b), off(-0.4, 0.4);
            for (int k = 0; k < 12; ++k) {
                double p[3];
                int32_t rc = 0;
                BScveval(cv, at(rng), 0, p, &rc);
                for (double& x : p)
                    x += off(rng);
                const auto truth = sampled_closest(cv, a, b, p);
                double u = 0, foot[3], d = 0;
                BSmdstptcv(cv, p, &u, foot, &d, &rc);
                ASSERT_EQ(rc, 0);
                // As above: sampling is good to about 1e-12.
                EXPECT_NEAR(d, truth.second, 1e-9) << order << " " << rational << " point " << k;
            }
        }
}

TEST(ClosestPoints, PolylineVertexAndSeamParametersFollowTheirNeighbours) {
    OwnedCurve poly(2, {0, 0, 1, 3, 4, 4}, {0, 0, 0, 1, 0, 0, 1, 2, 0, 3, 2, 0});
    const double pts[6] = {1, 0, 0, 2, 3, 0};
    double u[2], feet[6], d[2];
    int16_t within = 9;
    int32_t rc = 0;
    BSmdstptscv(2, pts, poly.get(), u, feet, d, &within, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(u[0], 1.0); // the vertex's own knot
    EXPECT_NEAR(u[1], 3.5, 1e-12);
    EXPECT_NEAR(d[1], 1.0, 1e-12);
    EXPECT_EQ(within, 0);

    Record circle(3, 7, true);
    const double centre[3] = {0, 0, 0}, on[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    ASSERT_TRUE(BSprepcircp(&rc, centre, on, normal, circle.cv, nullptr, nullptr));
    // Running into the seam forwards it is the end, backwards the start.
    for (double sense : {1.0, -1.0}) {
        std::vector<double> p;
        for (double a : {-0.4, -0.2, 0.0})
            p.insert(p.end(), {std::cos(sense * a), std::sin(sense * a), 0.0});
        double uu[3], ff[9], dd[3];
        BSmdstptscv(3, p.data(), circle.cv, uu, ff, dd, &within, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(uu[2], sense > 0 ? 1.0 : 0.0);
        EXPECT_EQ(within, 1);
    }
}

TEST(ClosestPoints, PairsOfPointArraysTieToTheLaterPair) {
    const double a[6] = {0, 0, 0, 10, 0, 0}, b[6] = {5, 0, 0, 20, 0, 0};
    int32_t i = -1, j = -1, rc = 0;
    double d = 0;
    BSmdstptarr(2, a, 2, b, &i, &j, &d, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 0);
    EXPECT_EQ(d, 5.0);
    BSmdstptarr(0, a, 2, b, &i, &j, &d, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
