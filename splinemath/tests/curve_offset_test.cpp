// The single-curve offset entries: plane and side found or given, the
// written side, negative distances, corner modes, twisted and collinear
// curves, restarts of closed offsets, loop modes, and random planar curves
// in random planes against the exact offset distance, OpenCASCADE and SISL.
#include "support/occt_curves.h"
#include "support/offset_checks.h"

#include <Geom2d_OffsetCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// An orthonormal frame: rows e1, e2, n and an origin.
struct Plane {
    double e1[3], e2[3], n[3], o[3];
    void to_world(double x, double y, double* p) const {
        for (int c = 0; c < 3; ++c)
            p[c] = o[c] + x * e1[c] + y * e2[c];
    }
};

Plane random_plane(std::mt19937& rng) {
    std::normal_distribution<double> g;
    Plane pl{};
    double n[3] = {g(rng), g(rng), g(rng)};
    const double l = std::hypot(n[0], n[1], n[2]);
    for (int c = 0; c < 3; ++c)
        pl.n[c] = n[c] / l;
    const double a[3] = {std::fabs(pl.n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(pl.n[0]) < 0.9 ? 0.0 : 1.0, 0.0};
    double d = a[0] * pl.n[0] + a[1] * pl.n[1] + a[2] * pl.n[2];
    for (int c = 0; c < 3; ++c)
        pl.e1[c] = a[c] - d * pl.n[c];
    d = std::hypot(pl.e1[0], pl.e1[1], pl.e1[2]);
    for (int c = 0; c < 3; ++c)
        pl.e1[c] /= d;
    pl.e2[0] = pl.n[1] * pl.e1[2] - pl.n[2] * pl.e1[1];
    pl.e2[1] = pl.n[2] * pl.e1[0] - pl.n[0] * pl.e1[2];
    pl.e2[2] = pl.n[0] * pl.e1[1] - pl.n[1] * pl.e1[0];
    std::uniform_real_distribution<double> o(-20, 20);
    for (double& c : pl.o)
        c = o(rng);
    return pl;
}

// A copy of the xy curve cv placed in the plane.
std::unique_ptr<OwnedCurve> placed(BScurve* cv, const Plane& pl) {
    std::vector<double> cart, w;
    for (int i = 0; i < cv->num_poles; ++i) {
        const double wi = cv->rational ? cv->weights[i] : 1.0;
        double p[3];
        pl.to_world(cv->poles[3 * i] / wi, cv->poles[3 * i + 1] / wi, p);
        cart.insert(cart.end(), p, p + 3);
        if (cv->rational) w.push_back(wi);
    }
    auto out = std::make_unique<OwnedCurve>(
        cv->order, std::vector<double>(cv->knots, cv->knots + cv->num_knots), cart, w);
    out->get()->planar = TRUE;
    out->get()->phy_closed = cv->phy_closed;
    return out;
}

// The signed side of p against cv in the plane of normal n: +1 on the side
// of T x n at its closest point, -1 on the other; 0 where the closest
// point is an end or a corner (the side is not defined there).
int side_of(BScurve* cv, const double* p, const double* n, bool any_point = false) {
    double u = 0, foot[3], d = 0, v[6];
    int32_t rc = 0;
    BSmdstptcv(cv, p, &u, foot, &d, &rc);
    const double span = any_point ? 0.0 : end_of(cv) - start_of(cv);
    if (std::fabs(u - start_of(cv)) < 1e-3 * span || std::fabs(u - end_of(cv)) < 1e-3 * span) return 0;
    for (int i = cv->order; i < cv->num_poles; ++i)
        if (std::fabs(u - cv->knots[i]) < 1e-3 * span) return 0;
    BScveval(cv, u, 1, v, &rc);
    const double tn[3] = {v[4] * n[2] - v[5] * n[1], v[5] * n[0] - v[3] * n[2], v[3] * n[1] - v[4] * n[0]};
    const double s = (p[0] - v[0]) * tn[0] + (p[1] - v[1]) * tn[1] + (p[2] - v[2]) * tn[2];
    return s > 0 ? 1 : -1;
}

void offsetd(BScurve* cv, double d, const double* side_pt, int16_t normal_given, int32_t corner_mode,
             int16_t loop_mode, int16_t* side, double* normal, OffsetResult& r) {
    const auto tol = tolerance_table();
    BScvoffsetd(cv, d, side_pt, normal_given, corner_mode, loop_mode, side, normal, &r.out, &r.num_loops,
                &r.loops, &r.rc);
    EXPECT_EQ(tol, tolerance_table());
    if (r.rc != 0) {
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(r.loops, nullptr);
        EXPECT_EQ(r.num_loops, 0);
    }
}

void offset(BScurve* cv, double d, const double* side_pt, int32_t corner_mode, int16_t loop_mode,
            OffsetResult& r) {
    const auto tol = tolerance_table();
    const BSboolean ok = BScvoffset(&r.rc, cv, &d, const_cast<double*>(side_pt), &corner_mode, &loop_mode,
                                    &r.out, &r.num_loops, &r.loops);
    EXPECT_EQ(ok, r.rc == 0 ? TRUE : FALSE);
    EXPECT_EQ(tol, tolerance_table());
    if (r.rc != 0) {
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(r.num_loops, 0);
    }
}

// A random gentle planar curve of order k in the xy plane: poles along x
// with heights in [-h, h], some interior knots of multiplicity k - 1
// (corners), rational when asked.
std::unique_ptr<OwnedCurve> gentle_curve(std::mt19937& rng, int k, int n, bool rational, double h = 0.5) {
    std::uniform_real_distribution<double> y(-h, h), w(0.7, 1.4), pick(0, 1);
    std::vector<double> knots(k, 0.0);
    double t = 0;
    while (static_cast<int>(knots.size()) < n) {
        t += 1;
        const int mult = (k > 2 && pick(rng) < 0.25) ? k - 1 : 1;
        for (int m = 0; m < mult && static_cast<int>(knots.size()) < n; ++m)
            knots.push_back(t);
    }
    knots.insert(knots.end(), k, t + 1);
    std::vector<double> cart, ws;
    for (int i = 0; i < n; ++i) {
        cart.insert(cart.end(), {1.0 * i, y(rng), 0.0});
        if (rational) ws.push_back(w(rng));
    }
    return std::make_unique<OwnedCurve>(k, knots, cart, ws);
}

// A closed stadium of two half circles and two lines, rational, order 3,
// starting at (2, -1), counter-clockwise.
std::unique_ptr<OwnedCurve> stadium() {
    OwnedCurve a1(3, std::vector<double>(6, 0.0), std::vector<double>(9, 0.0), std::vector<double>(3, 1.0),
                  6);
    OwnedCurve a2(3, std::vector<double>(6, 0.0), std::vector<double>(9, 0.0), std::vector<double>(3, 1.0),
                  6);
    const double p[3][3] = {{2, -1, 0}, {3, 0, 0}, {2, 1, 0}},
                 q[3][3] = {{-2, 1, 0}, {-3, 0, 0}, {-2, -1, 0}};
    int32_t rc = 0;
    BSarc3pts(&rc, p[0], p[1], p[2], a1.get());
    BSarc3pts(&rc, q[0], q[1], q[2], a2.get());
    auto l1 = polyline({2, 1, 0, -2, 1, 0});
    auto l2 = polyline({-2, -1, 0, 2, -1, 0});
    BScurve* parts[4] = {a1.get(), l1->get(), a2.get(), l2->get()};
    BScurve* merged = nullptr;
    BSmergarrcv(4, parts, &merged, &rc);
    EXPECT_EQ(rc, 0);
    std::vector<double> cart, w;
    for (int i = 0; i < merged->num_poles; ++i) {
        const double wi = merged->rational ? merged->weights[i] : 1.0;
        for (int c = 0; c < 3; ++c)
            cart.push_back(merged->poles[3 * i + c] / wi);
        w.push_back(wi);
    }
    auto out = std::make_unique<OwnedCurve>(
        3, std::vector<double>(merged->knots, merged->knots + merged->num_knots), cart, w);
    BSfreecv(&rc, merged);
    BScvtstclsd(out->get(), &rc);
    return out;
}

// The distance from p to the stadium's boundary (x, y).
double to_stadium(const double* p) {
    const double x = std::clamp(p[0], -2.0, 2.0);
    return std::fabs(std::hypot(p[0] - x, p[1]) - 1.0);
}

TEST(CurveOffset, SideIsWrittenAndTheOffsetRunsTowardsTheSidePoint) {
    std::mt19937 rng(5);
    auto xy = gentle_curve(rng, 4, 7, false);
    const Plane pl = random_plane(rng);
    auto cv = placed(xy->get(), pl);
    for (double y : {3.0, -3.0}) {
        double sp[3];
        pl.to_world(3.0, y, sp);
        const int want = side_of(cv->get(), sp, pl.n, true);
        for (double d : {0.2, -0.2}) {
            OffsetResult r;
            int16_t side = 7;
            offsetd(cv->get(), d, sp, 0, 1, 2, &side, nullptr, r);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(side, d > 0 ? 1 : 0);
            EXPECT_LT(distance_error(r.out, cv->get(), 0.2, 60), BSparameters[BSTOLOFFSET]);
            for (const auto& p : offset_samples(r.out, 60)) {
                const int s = side_of(cv->get(), p.data(), pl.n);
                if (s != 0) {
                    EXPECT_EQ(s, d > 0 ? want : -want);
                }
            }
        }
    }
}

TEST(CurveOffset, GivenNormalWithNegativeDistanceIsTheOtherSide) {
    // Sharp and rounded corners: -d on side +1 is d on side -1.
    auto cv = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0, 4, 2, 0, 4, 0, 0});
    double up[3] = {0, 0, 1};
    for (int32_t mode : {0, 1}) {
        OffsetResult a, b;
        int16_t plus = 1, minus = 0;
        offsetd(cv->get(), -0.5, nullptr, 1, mode, 0, &plus, up, a);
        offsetd(cv->get(), 0.5, nullptr, 1, mode, 0, &minus, up, b);
        ASSERT_EQ(a.rc, 0);
        ASSERT_EQ(b.rc, 0);
        expect_same_curve(b.out, a.out);
        EXPECT_EQ(plus, 1) << "a given side is not written";
        // Side -1 is the left: above the first leg.
        EXPECT_NEAR(point_of(a.out, 0.5)[1], 0.5, 1e-12);
    }
}

TEST(CurveOffset, OnlyCornerModeOneRounds) {
    auto cv = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0});
    const double sp[3] = {3, -1, 0};
    OffsetResult sharp, two, round;
    offset(cv->get(), 0.5, sp, 0, 0, sharp);
    offset(cv->get(), 0.5, sp, 2, 0, two);
    offset(cv->get(), 0.5, sp, 1, 0, round);
    ASSERT_EQ(sharp.rc, 0);
    ASSERT_EQ(two.rc, 0);
    ASSERT_EQ(round.rc, 0);
    expect_same_curve(sharp.out, two.out);
    EXPECT_NE(sharp.out->num_poles, round.out->num_poles);
}

TEST(CurveOffset, TwistedCurveNeedsAGivenNormal) {
    auto cv = std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                                           std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 2, 1, 1});
    cv->get()->planar = TRUE; // the poles decide, not the flag
    const double sp[3] = {1, -1, 0};
    OffsetResult a;
    offset(cv->get(), 0.1, sp, 1, 2, a);
    EXPECT_EQ(a.rc, -2);
    double up[3] = {0, 0, 1};
    int16_t side = 1;
    OffsetResult b;
    offsetd(cv->get(), 0.1, sp, 1, 1, 2, &side, up, b);
    ASSERT_EQ(b.rc, 0);
    // Offset in the xy frame of the normal: the z of every pole is kept.
    EXPECT_NEAR(point_of(b.out, end_of(b.out))[2], 1.0, 1e-12);
}

TEST(CurveOffset, CollinearCurveIsOffsetInThePlaneOfTheSidePoint) {
    auto cv = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1},
                                           std::vector<double>{0, 0, 0, 1, 1, 1, 3, 3, 3});
    const double sp[3] = {1, 0, 0};
    OffsetResult r;
    offset(cv->get(), 0.3, sp, 1, 2, r);
    ASSERT_EQ(r.rc, 0);
    // The plane holds the line (1, 1, 1) and the side point: normal (0, 1,
    // -1) / sqrt 2; the offset runs parallel to the line, 0.3 towards it.
    const double dir[3] = {2 / std::sqrt(6.0), -1 / std::sqrt(6.0), -1 / std::sqrt(6.0)};
    for (const auto& p : offset_samples(r.out, 20)) {
        EXPECT_NEAR(p[1] - p[2], 0.0, 1e-12) << "in the plane";
        const double along = (p[0] + p[1] + p[2]) / 3.0;
        const double off[3] = {p[0] - along, p[1] - along, p[2] - along};
        EXPECT_NEAR(off[0] * dir[0] + off[1] * dir[1] + off[2] * dir[2], 0.3, 1e-12);
    }
    EXPECT_EQ(r.out->planar, FALSE) << "two poles";
}

TEST(CurveOffset, RandomPlanarCurvesInRandomPlanes) {
    // Corners, mixed orders and rational curves; the offset small enough
    // that loops stay local. Every sample at d within offset_tol, in the
    // plane, on the side point's side, no crossing left.
    std::mt19937 rng(17);
    const double tol = BSparameters[BSTOLOFFSET];
    int done = 0;
    for (int rep = 0; rep < 12; ++rep) {
        const int k = 2 + rep % 4;
        auto xy = gentle_curve(rng, k, k + 4 + rep % 5, rep % 3 == 1);
        const Plane pl = random_plane(rng);
        auto cv = placed(xy->get(), pl);
        double sp[3];
        pl.to_world(2.5, rep % 2 ? 4.0 : -4.0, sp);
        const int want = side_of(cv->get(), sp, pl.n, true);
        const double d = 0.1 + 0.02 * (rep % 5);
        OffsetResult r;
        offset(cv->get(), d, sp, 1, 2, r);
        ASSERT_EQ(r.rc, 0) << rep;
        EXPECT_LT(distance_error(r.out, cv->get(), d, 120), tol) << rep;
        for (const auto& p : offset_samples(r.out, 120)) {
            const double h =
                (p[0] - pl.o[0]) * pl.n[0] + (p[1] - pl.o[1]) * pl.n[1] + (p[2] - pl.o[2]) * pl.n[2];
            EXPECT_NEAR(h, 0.0, 1e-9) << rep;
            const int s = side_of(cv->get(), p.data(), pl.n);
            if (s != 0) {
                EXPECT_EQ(s, want) << rep;
            }
        }
        EXPECT_EQ(crossings(r.out), 0) << rep;
        ++done;
    }
    EXPECT_EQ(done, 12);
}

TEST(CurveOffset, ClosedStadiumInAndOutInARandomPlane) {
    std::mt19937 rng(3);
    auto xy = stadium();
    const Plane pl = random_plane(rng);
    auto cv = placed(xy->get(), pl);
    for (double d : {0.4, -0.4}) {
        double sp[3];
        pl.to_world(0.0, 0.2, sp); // inside: a positive d goes inwards
        OffsetResult r;
        offset(cv->get(), d, sp, 1, 2, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.out->phy_closed, TRUE);
        EXPECT_EQ(point_of(r.out, start_of(r.out)), point_of(r.out, end_of(r.out)));
        for (const auto& p : offset_samples(r.out, 200)) {
            double rel[3] = {p[0] - pl.o[0], p[1] - pl.o[1], p[2] - pl.o[2]};
            const double local[2] = {rel[0] * pl.e1[0] + rel[1] * pl.e1[1] + rel[2] * pl.e1[2],
                                     rel[0] * pl.e2[0] + rel[1] * pl.e2[1] + rel[2] * pl.e2[2]};
            EXPECT_NEAR(to_stadium(local), 0.4, 1e-9);
            EXPECT_EQ(std::hypot(std::max(std::fabs(local[0]) - 2, 0.0), local[1]) < 1.0, d > 0);
        }
    }
}

// An ellipse of half axes 3 and 1 about the origin starting at (3, 0),
// where its radius of curvature is 1/3.
std::unique_ptr<OwnedCurve> ellipse() {
    auto cv = circle(1.0);
    for (int i = 0; i < cv->get()->num_poles; ++i)
        cv->get()->poles[3 * i] *= 3.0;
    return cv;
}

TEST(CurveOffset, ClosedOffsetStartingInALoopIsRestarted) {
    auto cv = ellipse();
    const double sp[3] = {0, 0, 0};
    for (int16_t mode : {1, 2}) {
        OffsetResult r;
        offset(cv->get(), 0.6, sp, 1, mode, r);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(crossings(r.out), 0);
        EXPECT_EQ(r.out->phy_closed, TRUE);
        EXPECT_LT(distance_error(r.out, cv->get(), 0.6), BSparameters[BSTOLOFFSET]);
        EXPECT_EQ(r.num_loops, 0);
    }
    // Inwards past the radius the offset is reversed all along.
    auto c = circle(1.0);
    OffsetResult r;
    offset(c->get(), 1.5, sp, 1, 2, r);
    EXPECT_EQ(r.rc, -1);
    // Without loop removal the raw offset comes back.
    OffsetResult raw;
    offset(cv->get(), 0.6, sp, 1, 0, raw);
    ASSERT_EQ(raw.rc, 0);
    EXPECT_GT(crossings(raw.out), 0);
}

TEST(CurveOffset, ManyLoopsCrossTheLocalArrays) {
    // A closed wave of 60 bumps started on a bump: offset inwards, every
    // bump makes a swallowtail, so the restart sorts more than 100
    // parameters.
    std::vector<double> pts, cart, knots;
    const int n = 240;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n, r = 3 + 0.15 * std::cos(60 * t + M_PI / 4);
        pts.insert(pts.end(), {r * std::cos(t), r * std::sin(t), 0.0});
    }
    // The seam pole midway between the last point and the first, on the
    // top of a bump: its two legs are collinear, so the seam is smooth.
    const double seam[3] = {0.5 * (pts[3 * (n - 1)] + pts[0]), 0.5 * (pts[3 * (n - 1) + 1] + pts[1]), 0.0};
    cart.insert(cart.end(), seam, seam + 3);
    cart.insert(cart.end(), pts.begin(), pts.end());
    cart.insert(cart.end(), seam, seam + 3);
    knots.assign(4, 0.0);
    for (int i = 1; i < n - 1; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, n - 1);
    auto cv = std::make_unique<OwnedCurve>(4, knots, cart);
    cv->get()->phy_closed = TRUE;
    const double sp[3] = {0, 0, 0};
    OffsetResult r;
    offset(cv->get(), 0.1, sp, 1, 2, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(crossings(r.out), 0);
    EXPECT_LT(distance_error(r.out, cv->get(), 0.1, 150), BSparameters[BSTOLOFFSET]);
}

TEST(CurveOffset, PeanutLobeComesBackAsALoopInModeOne) {
    // Two arcs of radius 1.5 about (+-1.2, 0) meeting at concave corners
    // (0, +-0.9). Inwards by 1 the rounded bridges about the corners cross
    // twice and the offset falls apart into one circle about each centre.
    OwnedCurve right(3, std::vector<double>(6, 0.0), std::vector<double>(9, 0.0), std::vector<double>(3, 1.0),
                     6);
    OwnedCurve left(3, std::vector<double>(6, 0.0), std::vector<double>(9, 0.0), std::vector<double>(3, 1.0),
                    6);
    const double r0[3] = {0, -0.9, 0}, r1[3] = {2.7, 0, 0}, r2[3] = {0, 0.9, 0}, l1[3] = {-2.7, 0, 0};
    int32_t rc = 0;
    BSarc3pts(&rc, r0, r1, r2, right.get());
    BSarc3pts(&rc, r2, l1, r0, left.get());
    BScurve* parts[2] = {right.get(), left.get()};
    BScurve* peanut = nullptr;
    BSmergarrcv(2, parts, &peanut, &rc);
    ASSERT_EQ(rc, 0);
    BScvtstclsd(peanut, &rc);
    ASSERT_EQ(peanut->phy_closed, TRUE);
    const double sp[3] = {1.2, 0, 0};
    for (int16_t mode : {1, 2}) {
        OffsetResult res;
        offset(peanut, 1.0, sp, 1, mode, res);
        ASSERT_EQ(res.rc, 0);
        EXPECT_EQ(crossings(res.out), 0);
        EXPECT_LT(distance_error(res.out, peanut, 1.0), BSparameters[BSTOLOFFSET]);
        // Each part lies about one centre: x of one sign.
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& p : offset_samples(res.out))
            lo = std::min(lo, p[0]), hi = std::max(hi, p[0]);
        EXPECT_GT(lo * hi, 0.0) << lo << " " << hi;
        if (mode == 2) {
            EXPECT_EQ(res.num_loops, 0);
            continue;
        }
        ASSERT_EQ(res.num_loops, 1);
        BScurve* lobe = res.loops[0];
        EXPECT_EQ(lobe->phy_closed, TRUE);
        EXPECT_LT(gap(point_of(lobe, 0.0), point_of(lobe, 1.0)), 1e-14) << "exactly closed, to rounding";
        EXPECT_LT(distance_error(lobe, peanut, 1.0), BSparameters[BSTOLOFFSET]);
        double llo = INFINITY, lhi = -INFINITY;
        for (const auto& p : offset_samples(lobe))
            llo = std::min(llo, p[0]), lhi = std::max(lhi, p[0]);
        EXPECT_GT(llo * lhi, 0.0);
        EXPECT_LT(llo * lo, 0.0) << "the lobes lie on either side";
    }
    BSfreecv(&rc, peanut);
}

// Samples of an OpenCASCADE 2-D curve.
std::vector<double> occt_points(const Handle(Geom2d_Curve) & c, int n) {
    std::vector<double> out;
    for (int i = 0; i <= n; ++i) {
        const gp_Pnt2d p = c->Value(c->FirstParameter() + (c->LastParameter() - c->FirstParameter()) * i / n);
        out.insert(out.end(), {p.X(), p.Y(), 0.0});
    }
    return out;
}

double farthest_to_occt(const BScurve* cv, const Handle(Geom2d_Curve) & c, int n) {
    double worst = 0.0;
    for (const auto& p : offset_samples(cv, n)) {
        Geom2dAPI_ProjectPointOnCurve proj(gp_Pnt2d(p[0], p[1]), c);
        worst = std::max(worst, proj.NbPoints() ? proj.LowerDistance() : INFINITY);
    }
    return worst;
}

TEST(CurveOffset, SmoothCurvesAgreeWithOpenCascadeAndSisl) {
    std::mt19937 rng(23);
    const double tol = BSparameters[BSTOLOFFSET];
    for (int rep = 0; rep < 6; ++rep) {
        // Simple knots only: smooth curves.
        const int k = 3 + rep % 3, n = 8 + rep;
        std::uniform_real_distribution<double> y(-0.6, 0.6);
        std::vector<double> knots(k, 0.0), cart;
        for (int i = 1; i <= n - k; ++i)
            knots.push_back(i);
        knots.insert(knots.end(), k, n - k + 1);
        for (int i = 0; i < n; ++i)
            cart.insert(cart.end(), {1.0 * i, y(rng), 0.0});
        OwnedCurve cv(k, knots, cart);
        const double d = 0.15, sp[3] = {1.0, -5.0, 0.0}; // below: side +1 with the normal up
        OffsetResult r;
        offset(cv.get(), d, sp, 1, 2, r);
        ASSERT_EQ(r.rc, 0);
        // OpenCASCADE offsets right of travel for a positive distance.
        Handle(Geom2d_Curve) occt = new Geom2d_OffsetCurve(to_occt2d(cv.get()), d);
        EXPECT_LT(farthest_to_occt(r.out, occt, 200), tol) << rep;
        const auto theirs = occt_points(occt, 200);
        double worst = 0.0;
        for (size_t i = 0; i < theirs.size(); i += 3)
            worst = std::max(worst, distance_to(r.out, &theirs[i]));
        EXPECT_LT(worst, tol) << rep;
        // SISL (left of travel for a positive distance) within twice the
        // tolerance, as it approximates to its own.
        std::vector<double> coef;
        for (int i = 0; i < n; ++i)
            coef.insert(coef.end(), {cart[3 * i], cart[3 * i + 1]});
        SISLCurve* sc = newCurve(n, k, knots.data(), coef.data(), 1, 2, 1);
        SISLCurve* so = nullptr;
        double enorm[3] = {0, 0, 1};
        int stat = 0;
        s1360(sc, -d, tol, enorm, 0.0, 2, &so, &stat);
        ASSERT_GE(stat, 0);
        ASSERT_NE(so, nullptr);
        const double a0 = so->et[so->ik - 1], a1 = so->et[so->in];
        int left = 0;
        double sw = 0.0, sisl_err = 0.0;
        for (int i = 0; i <= 200; ++i) {
            double p[2], q[3];
            s1227(so, 0, a0 + (a1 - a0) * i / 200, &left, p, &stat);
            q[0] = p[0], q[1] = p[1], q[2] = 0;
            sw = std::max(sw, distance_to(r.out, q));
            Geom2dAPI_ProjectPointOnCurve proj(gp_Pnt2d(p[0], p[1]), occt);
            if (proj.NbPoints()) sisl_err = std::max(sisl_err, proj.LowerDistance());
        }
        // Where SISL itself strays from the exact offset, ours may lie that
        // much farther from it.
        EXPECT_LT(sw, std::max(2 * tol, tol + sisl_err)) << rep << " SISL's own error " << sisl_err;
        freeCurve(so);
        freeCurve(sc);
    }
}

} // namespace
