// Offsets of whole curves by a distance law: the corner join of two pieces
// and the driver that cuts a curve at its cusps, against closed forms and
// the constant-distance driver.
#include "support/offset_checks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

const double kUp[3] = {0, 0, 1};

struct Curve {
    BScurve* cv = nullptr;
    Curve() = default;
    Curve(const Curve&) = delete;
    ~Curve() {
        int32_t rc = 0;
        if (cv) BSfreecv(&rc, cv);
    }
};

std::vector<double> cart(const BScurve* cv, int k) {
    const double w = cv->rational ? cv->weights[k] : 1.0;
    return {cv->poles[3 * k] / w, cv->poles[3 * k + 1] / w, cv->poles[3 * k + 2] / w};
}

// Same order, knots and Cartesian poles.
bool same(const BScurve* a, const BScurve* b) {
    if (a->order != b->order || a->num_poles != b->num_poles) return false;
    for (int k = 0; k < a->num_poles + a->order; ++k)
        if (a->knots[k] != b->knots[k]) return false;
    for (int k = 0; k < a->num_poles; ++k)
        if (cart(a, k) != cart(b, k)) return false;
    return true;
}

std::unique_ptr<OwnedCurve> line(double x0, double y0, double x1, double y1) {
    return std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                        std::vector<double>{x0, y0, 0, x1, y1, 0});
}

// A straight cubic from (x0, y0) to (x1, y1) at constant speed, 4 poles.
std::unique_ptr<OwnedCurve> cubic_line(double x0, double y0, double x1, double y1) {
    std::vector<double> pts;
    for (int i = 0; i < 4; ++i)
        pts.insert(pts.end(), {x0 + (x1 - x0) * i / 3.0, y0 + (y1 - y0) * i / 3.0, 0.0});
    return std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, pts);
}

// The L from (0, 0) to (4, 0) to (4, 3), its corner at parameter 0.5.
std::unique_ptr<OwnedCurve> ell(double t1 = 1.0) {
    return std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 0.5 * t1, t1, t1},
                                        std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0});
}

// The same L as a cubic with a cusp at 0.5 (a knot of multiplicity 3).
std::unique_ptr<OwnedCurve> cubic_ell() {
    return std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1},
                                        std::vector<double>{0, 0, 0, 4.0 / 3, 0, 0, 8.0 / 3, 0, 0, 4, 0, 0, 4, 1,
                                                            0, 4, 2, 0, 4, 3, 0});
}

struct Join {
    Curve a, b, bridge;
    int16_t pending = 0, has_join = 0;
    double point[3] = {0, 0, 0};
    int32_t degenerate = -1, rc = 0;
};

// BS2cvsoffwl in join mode 1 on pieces a and b, law d0 to d1 over the
// input's 0 to 1, the corner at t1; the tolerance table and the caller's
// records must stay as they were on failure.
void join(Join& j, BScurve* pa, BScurve* pb, double t1, double d0, double d1, int32_t side) {
    const auto tol = tolerance_table();
    BScurve* sentinel = reinterpret_cast<BScurve*>(&j);
    BScurve *oa = sentinel, *ob = sentinel, *bridge = nullptr;
    BS2cvsoffwl(pa, pb, 1, d0, d1, 0.0, t1, 1.0, 1, nullptr, 0, 1, 1, side, kUp, &j.pending, j.point, &oa, &ob,
                &j.has_join, &bridge, &j.degenerate, &j.rc);
    EXPECT_EQ(tolerance_table(), tol);
    if (j.rc != 0) {
        EXPECT_EQ(oa, sentinel);
        EXPECT_EQ(ob, sentinel);
        EXPECT_EQ(bridge, nullptr);
        return;
    }
    j.a.cv = oa;
    j.b.cv = ob;
    j.bridge.cv = bridge;
}

// The two legs of the L, as lines or as cubics, the corner at 0.5.
void join_ell(Join& j, double d0, double d1, int32_t side, bool cubic = false) {
    auto pa = cubic ? cubic_line(0, 0, 4, 0) : line(0, 0, 4, 0);
    auto pb = cubic ? cubic_line(4, 0, 4, 3) : line(4, 0, 4, 3);
    join(j, pa->get(), pb->get(), 0.5, d0, d1, side);
}

TEST(VariableCornerJoin, OutsideCornerIsBridgedAtTheLawsDistanceThere) {
    // Side +1 lies right of travel: outside the left turn of the L and
    // outside the turn back of a path that returns on itself. The law
    // reaches 2 at both corners (4, 0), so the arc and the cap have radius
    // 2 about it; at the turn back the law's end distances average 3. The
    // cubic pieces' offsets end parallel to them, as an arc bridge needs.
    auto a = cubic_line(0, 0, 4, 0), up = cubic_line(4, 0, 4, 3), back = cubic_line(4, 0, 0, 0);
    struct Case {
        const char* name;
        BScurve* b;
        double t1, d0, d1;
    } cases[] = {{"left turn", up->get(), 0.5, 1, 3}, {"turn back", back->get(), 0.25, 1, 5}};
    const double corner[3] = {4, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Join j;
        join(j, a->get(), c.b, c.t1, c.d0, c.d1, 1);
        ASSERT_EQ(j.rc, 0);
        EXPECT_EQ(j.degenerate, 0);
        ASSERT_EQ(j.has_join, 1);
        ASSERT_NE(j.bridge.cv, nullptr);
        for (const auto& p : offset_samples(j.bridge.cv, 40))
            EXPECT_NEAR(std::hypot(p[0] - corner[0], p[1] - corner[1]), 2.0, 1e-9);
        // The offsets end and start on the bridge's ends.
        const auto ea = cart(j.a.cv, j.a.cv->num_poles - 1), sb = cart(j.b.cv, 0);
        const auto ba = cart(j.bridge.cv, 0), bb = cart(j.bridge.cv, j.bridge.cv->num_poles - 1);
        EXPECT_NEAR(std::hypot(ea[0] - ba[0], ea[1] - ba[1]), 0.0, 1e-9);
        EXPECT_NEAR(std::hypot(sb[0] - bb[0], sb[1] - bb[1]), 0.0, 1e-9);
        EXPECT_NEAR(cart(j.a.cv, 0)[1], -c.d0, 1e-12);
    }
}

TEST(VariableCornerJoin, InsideCornerIsTrimmedAndNegativeLawsTakeTheOtherSide) {
    // Side -1, inside: offset A runs from (0, 1) to (4, 2), offset B from
    // (2, 0) to (1, 3); they cross at (20/13, 18/13). Distances -1 to -3 on
    // side +1 are the same offset.
    for (const auto& c : {std::pair{1.0, -1}, std::pair{-1.0, 1}}) {
        SCOPED_TRACE(c.second);
        Join j;
        join_ell(j, c.first, 3 * c.first, c.second);
        ASSERT_EQ(j.rc, 0);
        EXPECT_EQ(j.has_join, 0);
        EXPECT_EQ(j.bridge.cv, nullptr);
        ASSERT_EQ(j.pending, 1);
        EXPECT_NEAR(j.point[0], 20.0 / 13.0, 1e-9);
        EXPECT_NEAR(j.point[1], 18.0 / 13.0, 1e-9);
        // Offset A is cut at the crossing.
        const auto ea = cart(j.a.cv, j.a.cv->num_poles - 1);
        EXPECT_NEAR(ea[0], 20.0 / 13.0, 1e-9);
        EXPECT_NEAR(ea[1], 18.0 / 13.0, 1e-9);
    }
}

TEST(VariableCornerJoin, RefusesLawsCrossingTheCurveAndBadArguments) {
    struct Case {
        const char* name;
        double d0, d1;
        int32_t side, rc;
    } cases[] = {{"opposite signs", 1, -1, 1, -2}, {"side 0", 1, 2, 0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Join j;
        join_ell(j, c.d0, c.d1, c.side);
        EXPECT_EQ(j.rc, c.rc);
    }
}

// BSxycvoffwl, with the tolerance table and the caller's out checked.
void offset(Curve& r, int32_t& rc, BScurve* cv, double d0, double d1, int32_t side, int32_t corner_mode = 1) {
    const auto tol = tolerance_table();
    BScurve* sentinel = reinterpret_cast<BScurve*>(&r);
    BScurve* out = sentinel;
    BSxycvoffwl(cv, d0, d1, 1, nullptr, 0, 1, corner_mode, kUp, side, &out, &rc);
    EXPECT_EQ(tolerance_table(), tol);
    if (rc != 0) {
        EXPECT_EQ(out, sentinel);
        return;
    }
    ASSERT_NE(out, sentinel);
    r.cv = out;
}

TEST(VariableCurveOffset, OneCuspCutsTheCurveIntoTwoJoinedPieces) {
    auto cv = ell();
    // Outside (side +1), the cubic L: the arc of radius 2 about the corner,
    // the ends at the law's end distances.
    {
        auto cubic = cubic_ell();
        Curve r;
        int32_t rc = 0;
        offset(r, rc, cubic->get(), 1, 3, 1);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(start_of(r.cv), 0.0);
        EXPECT_EQ(end_of(r.cv), 1.0);
        const auto s = point_of(r.cv, 0.0), e = point_of(r.cv, 1.0);
        EXPECT_NEAR(s[0], 0.0, 1e-12);
        EXPECT_NEAR(s[1], -1.0, 1e-12);
        EXPECT_NEAR(e[0], 7.0, 1e-12);
        EXPECT_NEAR(e[1], 3.0, 1e-12);
        const double mid[3] = {4 + std::sqrt(2.0), -std::sqrt(2.0), 0};
        EXPECT_LT(distance_to(r.cv, mid), 1e-9);
        for (const auto& p : offset_samples(r.cv)) {
            const double d = distance_to(cv->get(), p.data());
            EXPECT_TRUE(d > 1 - 1e-9 && d < 3 + 1e-9) << d;
        }
        EXPECT_NEAR(distance_to(cv->get(), point_of(r.cv, 0.5).data()), 2.0, 1e-9);
    }
    // Inside (side -1): trimmed at the crossing, no loop left.
    {
        Curve r;
        int32_t rc = 0;
        offset(r, rc, cv->get(), 1, 3, -1);
        ASSERT_EQ(rc, 0);
        const double crossing[3] = {20.0 / 13.0, 18.0 / 13.0, 0};
        EXPECT_LT(distance_to(r.cv, crossing), 1e-9);
        const auto s = point_of(r.cv, 0.0), e = point_of(r.cv, 1.0);
        EXPECT_NEAR(s[1], 1.0, 1e-12);
        EXPECT_NEAR(e[0], 1.0, 1e-12);
        EXPECT_NEAR(e[1], 3.0, 1e-12);
        EXPECT_EQ(crossings(r.cv), 0);
    }
}

TEST(VariableCurveOffset, ConstantLawIsTheConstantDriversOffset) {
    // d0 = d1 on a curve with a cusp and on a smooth cubic of 120 poles (past
    // the local arrays): one point set with BSxycvoff's offset, both ways.
    const double otol = BSparameters[BSTOLOFFSET];
    std::vector<double> knots(4, 0.0), pts;
    for (int i = 1; i < 117; ++i)
        knots.push_back(i / 117.0);
    knots.insert(knots.end(), 4, 1.0);
    for (int i = 0; i < 120; ++i)
        pts.insert(pts.end(), {0.5 * i, 0.6 * std::sin(0.35 * i), 0.0});
    auto wave = std::make_unique<OwnedCurve>(4, knots, pts);
    auto cv = ell();
    for (BScurve* c : {cv->get(), wave->get()})
        for (int32_t side : {1, -1}) {
            SCOPED_TRACE(testing::Message() << c->num_poles << " poles, side " << side);
            Curve r;
            int32_t rc = 0;
            offset(r, rc, c, 0.4, 0.4, side);
            ASSERT_EQ(rc, 0);
            Curve k;
            BSxycvoff(c, 0.4, 1, kUp, side, &k.cv, &rc);
            ASSERT_EQ(rc, 0);
            double worst = 0.0;
            for (const auto& p : offset_samples(r.cv))
                worst = std::max(worst, distance_to(k.cv, p.data()));
            for (const auto& p : offset_samples(k.cv))
                worst = std::max(worst, distance_to(r.cv, p.data()));
            EXPECT_LT(worst, 2 * otol);
        }
}

TEST(VariableCurveOffset, ClosedCurveIsClosedOnlyAtOneDistance) {
    // A circle of radius 5 over 0 to 1: from 1 to 2 the ends lie 1 apart
    // and stay apart; at 1 throughout the seam is closed exactly.
    auto circ = circle(5.0);
    int32_t rc = 0;
    BSofrparcv(circ->get(), 0.0, 1.0, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(circ->get()->phy_closed, 1);
    {
        Curve r;
        offset(r, rc, circ->get(), 1, 2, 1);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(r.cv->phy_closed, 0);
        const auto s = cart(r.cv, 0), e = cart(r.cv, r.cv->num_poles - 1);
        EXPECT_NEAR(std::hypot(s[0] - e[0], s[1] - e[1]), 1.0, 1e-9);
    }
    {
        Curve r;
        offset(r, rc, circ->get(), 1, 1, 1);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(r.cv->phy_closed, 1);
        EXPECT_EQ(cart(r.cv, 0), cart(r.cv, r.cv->num_poles - 1));
        EXPECT_LT(distance_error(r.cv, circ->get(), 1.0), 2 * BSparameters[BSTOLOFFSET]);
    }
}

TEST(VariableCurveOffset, CuspAtTheSeamCountsAsNone) {
    // A closed cubic teardrop of two spans whose only corner is its seam:
    // the cusp search gives parameter 0 alone, and the curve is offset whole.
    auto drop = std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                             std::vector<double>{0, 0, 0, 4, 3, 0, 7, 0, 0, 4, -3, 0, 0, 0, 0});
    drop->get()->phy_closed = 1;
    int32_t count = 0, rc = 0;
    double cusps[4] = {-1, -1, -1, -1};
    BSfndcvcsp(drop->get(), &count, cusps, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(cusps[0], 0.0);
    for (int32_t side : {1, -1}) {
        SCOPED_TRACE(side);
        Curve r;
        offset(r, rc, drop->get(), 0.3, 0.3, side);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(r.cv->phy_closed, 1);
        EXPECT_EQ(cart(r.cv, 0), cart(r.cv, r.cv->num_poles - 1));
    }
}

TEST(VariableCurveOffset, CopiesSignsAndRanges) {
    auto cv = ell();
    // Both distances below zero_tol: a copy.
    {
        Curve r;
        int32_t rc = 0;
        offset(r, rc, cv->get(), 1e-16, -1e-16, 1);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(same(r.cv, cv->get()));
    }
    // Negative distances: the other side at their magnitudes.
    {
        Curve neg, pos;
        int32_t rc = 0;
        offset(neg, rc, cv->get(), -1, -3, 1);
        ASSERT_EQ(rc, 0);
        offset(pos, rc, cv->get(), 1, 3, -1);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(same(neg.cv, pos.cv));
    }
    auto wide = ell(2.0);
    auto point = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                              std::vector<double>{1, 1, 0, 1, 1, 0});
    struct Case {
        const char* name;
        BScurve* cv;
        double d0, d1;
        int32_t side, rc;
    } cases[] = {
        {"parameters 0 to 2", wide->get(), 1, 3, 1, -1},
        {"distances of opposite signs", cv->get(), -1, 1, 1, -2},
        {"side 0", cv->get(), 1, 2, 0, -2},
        {"a curve of no length", point->get(), 1, 2, 1, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Curve r;
        int32_t rc = 0;
        offset(r, rc, c.cv, c.d0, c.d1, c.side);
        EXPECT_EQ(rc, c.rc);
    }
}

} // namespace
