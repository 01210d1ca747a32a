// Offset of one piece: closed forms (lines, mitre corners, concentric
// arcs), random pieces within offset_tol of the base curve and of
// OpenCASCADE's and SISL's offsets, and the faults of the pole rules.
#include "support/curve_snapshot.h"
#include "support/occt_curves.h"
#include "support/owned_curves.h"

#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// A movable handle on an OwnedCurve.
struct Cv {
    std::unique_ptr<OwnedCurve> p;
    BScurve* get() const { return p->get(); }
    BScurve* operator->() const { return p->get(); }
};
template <class... A> Cv make_cv(A&&... a) {
    return Cv{std::make_unique<OwnedCurve>(std::forward<A>(a)...)};
}

const double kUp[3] = {0, 0, 1}, kDown[3] = {0, 0, -1};

// A record for the offset of cv: same order, pole count and rational flag.
Cv room_for(const BScurve* cv) {
    std::vector<double> cart(3 * cv->num_poles, 0.0), w;
    if (cv->rational) w.assign(cv->num_poles, 1.0);
    std::vector<double> knots(cv->knots, cv->knots + cv->num_knots);
    return make_cv(cv->order, knots, cart, w);
}

std::vector<double> cartesian(const BScurve* cv) {
    std::vector<double> out;
    for (int i = 0; i < cv->num_poles; ++i)
        for (int c = 0; c < 3; ++c)
            out.push_back(cv->poles[3 * i + c] / (cv->rational ? cv->weights[i] : 1.0));
    return out;
}

// `per_span` samples on every span of cv.
std::vector<double> span_samples(const BScurve* cv, int per_span) {
    std::vector<double> out;
    for (int s = cv->order - 1; s < cv->num_poles; ++s) {
        const double a = cv->knots[s], b = cv->knots[s + 1];
        if (b <= a) continue;
        for (int i = 0; i < per_span; ++i) {
            double p[3];
            int32_t rc = 0;
            BScveval(cv, a + (b - a) * i / per_span, 0, p, &rc);
            out.insert(out.end(), p, p + 3);
        }
    }
    return out;
}

// A quarter arc of radius r about the origin (rational quadratic), raised to
// order `order`.
Cv arc(double r, double degrees, int order) {
    const double h = degrees * M_PI / 360.0;
    const double w = std::cos(h);
    const std::vector<double> cart = {
        r, 0, 0, r, r * std::tan(h), 0, r * std::cos(2 * h), r * std::sin(2 * h), 0};
    Cv cv = make_cv(3, std::vector<double>{0, 0, 0, 1, 1, 1}, cart, std::vector<double>{1, w, 1});
    const int16_t degree = static_cast<int16_t>(order - 1);
    int32_t rc = 0;
    if (order > 3) BSupthe_deg(&rc, cv.get(), &degree);
    EXPECT_EQ(rc, 0);
    return cv;
}

TEST(PieceOffset, LineMovesByExactlyTheDistanceOnEachSide) {
    struct Case {
        const double* normal;
        int side;
        double sign; // +1 when the offset lies to the right of travel
    } cases[] = {{kUp, 1, 1}, {kUp, -1, -1}, {kDown, 1, -1}, {kDown, -1, 1}};
    OwnedCurve line(2, {0, 0, 1, 1}, {1, 2, 0.5, 4, 6, 0.5});
    for (const Case& c : cases) {
        Cv out = room_for(line.get());
        int32_t rc = 0;
        const std::vector<double> tol = tolerance_table();
        BSspnoffset(line.get(), 0.75, c.normal, c.side, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(tolerance_table(), tol);
        // Right of (3, 4)/5 is (4, -3)/5; z keeps the piece's.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(out->poles[3 * k] - line->poles[3 * k], c.sign * 0.75 * 0.8, 1e-12);
            EXPECT_NEAR(out->poles[3 * k + 1] - line->poles[3 * k + 1], -c.sign * 0.75 * 0.6, 1e-12);
            EXPECT_EQ(out->poles[3 * k + 2], 0.5);
        }
    }
}

TEST(PieceOffset, NormalJustBelowOneKeepsTheSide) {
    // Only the sign of the normal's z picks the pole side.
    OwnedCurve poly(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    const double almost[3] = {0, 0, 1 - 1e-12};
    Cv a = room_for(poly.get()), b = room_for(poly.get());
    int32_t rc = 0;
    BSspnoffset(poly.get(), 0.1, kUp, 1, a.get(), &rc);
    ASSERT_EQ(rc, 0);
    BSspnoffset(poly.get(), 0.1, almost, 1, b.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_LT(max_abs_diff(cartesian(a.get()), cartesian(b.get())), 1e-15);
}

TEST(PieceOffset, PolylineCornersSitAtMitrePoints) {
    const double d = 0.5;
    // Right angle: the left turn at (1, 0) puts the right-side offset outside.
    OwnedCurve right(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    Cv out = room_for(right.get());
    int32_t rc = 0;
    BSspnoffset(right.get(), d, kUp, 1, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(out->poles[3], 1 + d, 1e-12);
    EXPECT_NEAR(out->poles[4], -d, 1e-12);
    EXPECT_NEAR(std::hypot(out->poles[3] - 1, out->poles[4]), d * std::sqrt(2.0), 1e-12);
    // A leg that turns straight back: the corner pole moves perpendicular to
    // the first leg.
    OwnedCurve back(2, {0, 0, 1, 2, 2}, {0, 0, 0, 2, 0, 0, 1, 0, 0});
    Cv out2 = room_for(back.get());
    BSspnoffset(back.get(), d, kUp, 1, out2.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(out2->poles[3], 2, 1e-12);
    EXPECT_NEAR(out2->poles[4], -d, 1e-12);
}

TEST(PieceOffset, RationalArcsBecomeConcentricArcs) {
    // Order 3 by the pole rules, order 4 by the exact branch; outwards and
    // inwards on both normals.
    const double r = 2.0, d = 0.3;
    for (int order : {3, 4}) {
        for (double degrees : {90.0, 150.0}) {
            for (const double* normal : {kUp, kDown}) {
                for (int side : {1, -1}) {
                    Cv cv = arc(r, degrees, order);
                    Cv out = room_for(cv.get());
                    int32_t rc = 0;
                    BSspnoffset(cv.get(), d, normal, side, out.get(), &rc);
                    ASSERT_EQ(rc, 0);
                    EXPECT_EQ(out->order, order);
                    // The arc runs anticlockwise: its right is outwards.
                    const double radius = r + side * normal[2] * d;
                    const auto pts = span_samples(out.get(), 40);
                    for (size_t i = 0; i < pts.size(); i += 3)
                        EXPECT_NEAR(std::hypot(pts[i], pts[i + 1]), radius, 1e-12)
                            << order << " " << degrees << " " << side << " " << normal[2];
                    if (order == 4 && degrees == 150.0) {
                        EXPECT_GT(out->num_poles, cv->num_poles);
                    }
                }
            }
        }
    }
}

TEST(PieceOffset, FullCircleBecomesConcentricCircle) {
    const double r = 3.0, c[3] = {1, -2, 0};
    OwnedCurve circle(3, std::vector<double>(10, 0.0), std::vector<double>(21, 0.0),
                      std::vector<double>(7, 1.0));
    int32_t rc = 0;
    BScirrdcr(&rc, &r, c, circle.get());
    ASSERT_EQ(rc, 0);
    const int16_t degree = 3;
    BSupthe_deg(&rc, circle.get(), &degree);
    ASSERT_EQ(rc, 0);
    for (int side : {1, -1}) {
        Cv out = room_for(circle.get());
        BSspnoffset(circle.get(), 0.5, kUp, side, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        const auto pts = span_samples(out.get(), 20);
        for (size_t i = 0; i < pts.size(); i += 3)
            EXPECT_NEAR(std::hypot(pts[i] - c[0], pts[i + 1] - c[1]), r + side * 0.5, 1e-12);
    }
}

TEST(PieceOffset, OffsetByTheRadiusTowardsTheCentreIsThePointCurve) {
    Cv cv = arc(2.0, 90.0, 4);
    Cv out = room_for(cv.get());
    int32_t rc = 0;
    BSspnoffset(cv.get(), 2.0, kUp, -1, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->order, 4);
    EXPECT_EQ(out->num_poles, 4);
    for (double v : cartesian(out.get()))
        EXPECT_NEAR(v, 0.0, 1e-12);
}

// A gentle random planar piece: poles along x with small random heights, a
// single span or simple interior knots.
Cv random_piece(std::mt19937& rng, int order, int n, bool rational) {
    std::uniform_real_distribution<double> h(-0.6, 0.6), w(0.6, 1.6);
    std::vector<double> knots(order, 0.0), cart, weights;
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(static_cast<double>(i) / (n - order + 1));
    knots.insert(knots.end(), order, 1.0);
    for (int i = 0; i < n; ++i) {
        cart.insert(cart.end(), {static_cast<double>(i), h(rng), 0.0});
        if (rational) weights.push_back(w(rng));
    }
    return make_cv(order, knots, cart, weights);
}

// Largest distance from the points to a 2-D OpenCASCADE curve.
double farthest_from(const std::vector<double>& pts, const Handle(Geom2d_Curve) & c) {
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
        Geom2dAPI_ProjectPointOnCurve proj(gp_Pnt2d(pts[i], pts[i + 1]), c);
        worst = std::max(worst, proj.NbPoints() ? proj.LowerDistance() : INFINITY);
    }
    return worst;
}

// Largest distance from the points to one of our curves.
double farthest_from(const std::vector<double>& pts, BScurve* cv) {
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
        double u = 0, f[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(cv, &pts[i], &u, f, &d, &rc);
        worst = std::max(worst, rc == 0 ? d : INFINITY);
    }
    return worst;
}

std::vector<double> occt_samples(const Handle(Geom2d_Curve) & c, int count) {
    std::vector<double> out;
    const double a = c->FirstParameter(), b = c->LastParameter();
    for (int i = 0; i <= count; ++i) {
        const gp_Pnt2d p = c->Value(a + (b - a) * i / count);
        out.insert(out.end(), {p.X(), p.Y(), 0.0});
    }
    return out;
}

TEST(PieceOffset, RandomPiecesLieWithinOffsetTolOfTheExactOffset) {
    std::mt19937 rng(7);
    const double tol = BSparameters[BSTOLOFFSET];
    struct Case {
        int order, n;
        bool rational;
    } cases[] = {{4, 4, false}, {4, 9, false}, {5, 5, false}, {5, 12, false}, {3, 7, true}, {4, 8, true}};
    int sisl_strays = 0;
    for (const Case& c : cases) {
        for (int rep = 0; rep < 4; ++rep) {
            Cv cv = random_piece(rng, c.order, c.n, c.rational);
            for (int side : {1, -1}) {
                const double d = 0.2;
                Cv out = room_for(cv.get());
                int32_t rc = 0;
                BSspnoffset(cv.get(), d, kUp, side, out.get(), &rc);
                ASSERT_EQ(rc, 0);
                // Dense samples at |d| from the piece.
                const auto ours = span_samples(out.get(), 20);
                for (size_t i = 0; i < ours.size(); i += 3) {
                    double u = 0, f[3], dd = 0;
                    BSmdstptcv(cv.get(), &ours[i], &u, f, &dd, &rc);
                    ASSERT_EQ(rc, 0);
                    EXPECT_NEAR(dd, d, tol) << c.order << " " << c.n << " " << side;
                }
                // OpenCASCADE's offset lies right of travel for a positive
                // distance; ours with side +1 and the normal up likewise.
                Handle(Geom2d_Curve) occt = new Geom2d_OffsetCurve(to_occt2d(cv.get()), side * d);
                EXPECT_LT(farthest_from(ours, occt), tol);
                EXPECT_LT(farthest_from(occt_samples(occt, 20 * c.n), out.get()), tol);
                // SISL's approximation at the same tolerance; its 2-D
                // offset lies left of travel for a positive distance.
                std::vector<double> coef;
                for (int i = 0; i < cv->num_poles; ++i) {
                    const double w = cv->rational ? cv->weights[i] : 1.0;
                    coef.insert(coef.end(), {cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w});
                }
                // s1360 takes polynomial curves: a rational piece is checked
                // against OpenCASCADE only.
                if (!c.rational) {
                    SISLCurve* sc = newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), 1, 2, 1);
                    SISLCurve* so = nullptr;
                    double enorm[3] = {0, 0, 1};
                    int stat = 0;
                    s1360(sc, -side * d, tol, enorm, 0.0, 2, &so, &stat);
                    ASSERT_GE(stat, 0);
                    ASSERT_NE(so, nullptr);
                    std::vector<double> sisl_pts;
                    const double a = so->et[so->ik - 1], b = so->et[so->in];
                    int left = 0;
                    for (int i = 0; i <= 20 * c.n; ++i) {
                        double par = a + (b - a) * i / (20 * c.n), p[2];
                        s1227(so, 0, par, &left, p, &stat);
                        sisl_pts.insert(sisl_pts.end(), {p[0], p[1], 0.0});
                    }
                    // SISL's own error (its distance from the exact offset)
                    // is allowed for: where it strays, ours may lie that much
                    // farther from it.
                    const double sisl_err = farthest_from(sisl_pts, occt);
                    EXPECT_LT(farthest_from(sisl_pts, out.get()), tol + sisl_err);
                    std::vector<double> sk(so->et, so->et + so->in + so->ik), scart;
                    for (int i = 0; i < so->in; ++i)
                        scart.insert(scart.end(), {so->ecoef[2 * i], so->ecoef[2 * i + 1], 0.0});
                    Cv sisl_cv = make_cv(so->ik, sk, scart);
                    EXPECT_LT(farthest_from(ours, sisl_cv.get()), tol + sisl_err);
                    if (sisl_err > tol) ++sisl_strays;
                    if (rep == 0 && side == 1)
                        std::printf("order %d, %d poles: ours %d poles, SISL %d\n", c.order, c.n,
                                    out->num_poles, so->in);
                    freeCurve(so);
                    freeCurve(sc);
                }
            }
        }
    }
    std::printf("SISL strayed beyond offset_tol of the exact offset in %d cases\n", sisl_strays);
}

TEST(PieceOffset, CoincidentPolesAndBadArgumentsAreRefused) {
    OwnedCurve point(4, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0});
    Cv out = room_for(point.get());
    const std::vector<double> tol = tolerance_table();
    int32_t rc = 0;
    BSspnoffset(point.get(), 1.0, kUp, 1, out.get(), &rc);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(tolerance_table(), tol);
    BSspnoffset(nullptr, 1.0, kUp, 1, out.get(), &rc);
    EXPECT_EQ(rc, -2);
    BSspnoffset(point.get(), 1.0, kUp, 0, out.get(), &rc);
    EXPECT_EQ(rc, -2);
    BSsetq(3, point.get(), 1.0, kUp, 1, out.get(), &rc);
    EXPECT_EQ(rc, 5);
    BSsetspn(9, point.get(), 1.0, kUp, 1, out.get(), &rc);
    EXPECT_EQ(rc, -2);
}

TEST(PieceOffset, CuspThatNoRefinementFollowsFailsAfterFifteenPasses) {
    // The tangent flips at the cusp, so the exact offset jumps there.
    Cv cusp = make_cv(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                      std::vector<double>{0, 0, 0, 2, 2, 0, 0, 2, 0, 2, 0, 0});
    Cv out = room_for(cusp.get());
    const std::vector<double> tol = tolerance_table();
    BSerrcount = 0;
    int32_t rc = 0;
    BSspnoffset(cusp.get(), 0.1, kUp, 1, out.get(), &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tolerance_table(), tol);
    ASSERT_GE(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[BSerrcount - 1].name, "BSspnoffset");
}

TEST(PieceOffset, CoincidentFirstPolesTakeTheLegFromTheFirstPoleThatDiffers) {
    OwnedCurve cv(3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 2, 0});
    Cv out = room_for(cv.get());
    int32_t rc = 0;
    BSsetspn(2, cv.get(), 1.0, kUp, 1, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(out->poles[0], 0, 1e-15);
    EXPECT_NEAR(out->poles[1], -1, 1e-15);
}

TEST(PieceOffset, DriftLimitIsALength) {
    // The offset's point at the sample lies 0.5 from the closest point to the
    // exact point: a limit of 0.3 fails it, 0.6 passes it.
    OwnedCurve line(2, {0, 0, 1, 1}, {0, 0, 0, 10, 0, 0});
    for (double lim : {0.3, 0.6}) {
        double params[1] = {0.5}, points[3] = {5.5, 0, 0};
        int32_t fail[1] = {-1}, nf = 0, nl = 0, rc = 0;
        int16_t ok = 0;
        BStstspn1(1, lim, params, points, line.get(), line.get(), &nf, fail, &nl, &ok, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(ok, lim > 0.5 ? 1 : 0);
        EXPECT_EQ(nl, lim > 0.5 ? 0 : 1);
        EXPECT_EQ(nf, lim > 0.5 ? 0 : 1);
    }
}

TEST(PieceOffset, ManyPolesCrossTheLocalArrays) {
    std::mt19937 rng(3);
    Cv cv = random_piece(rng, 4, 150, false);
    Cv out = room_for(cv.get());
    int32_t rc = 0;
    BSspnoffset(cv.get(), 0.1, kUp, 1, out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_GE(out->num_poles, 150);
    const auto pts = span_samples(out.get(), 20);
    EXPECT_NEAR(farthest_from(pts, cv.get()), 0.1, BSparameters[BSTOLOFFSET]);
}

} // namespace
