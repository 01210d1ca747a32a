// Corner classes, the trim of crossing offsets, the extension of offsets
// that do not meet, and the join of two offset pieces: joined offsets meet,
// and rounded joins lie at the offset distance from the pieces.
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

const double kUp[3] = {0, 0, 1};

std::unique_ptr<OwnedCurve> curve(int order, const std::vector<double>& cart) {
    const int n = static_cast<int>(cart.size() / 3);
    std::vector<double> knots(order, 0.0);
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(static_cast<double>(i) / (n - order + 1));
    knots.insert(knots.end(), order, 1.0);
    return std::make_unique<OwnedCurve>(order, knots, cart);
}

std::vector<double> end_point(const BScurve* cv, bool at_end) {
    double p[3];
    int32_t rc = 0;
    BScveval(cv, cv->knots[at_end ? cv->num_poles : cv->order - 1], 0, p, &rc);
    return {p[0], p[1], p[2]};
}

double gap(const std::vector<double>& p, const std::vector<double>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

TEST(CornerClass, TurnsAndSides) {
    const double tiny = 1e-4; // within angle_tol of a reversal: 1 - cos < 5e-7
    struct Case {
        double after[3];
        int side, cls;
    } cases[] = {
        {{2, 0, 0}, 1, 1},       // straight on
        {{1, 1, 0}, 1, 3},       // left turn, offset on the right: outside
        {{1, 1, 0}, -1, 2},      // left turn, offset on the left: inside
        {{1, -1, 0}, 1, 2},      // right turn, offset on the right: inside
        {{0.5, tiny, 0}, 1, 3},  // a reversal bending left, offset right
        {{0.5, tiny, 0}, -1, 2}, // the same reversal, offset left
        {{0.5, -tiny, 0}, 1, 2}, // a reversal bending right
        {{0, 0, 0}, 1, 3},       // back onto the point before
    };
    const double before[3] = {0, 0, 0}, corner[3] = {1, 0, 0};
    for (const Case& c : cases) {
        int32_t rc = -9, cls = 0;
        EXPECT_EQ(BSzigzag(&rc, before, corner, c.after, kUp, &c.side, &cls), TRUE);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(cls, c.cls) << c.after[0] << " " << c.after[1] << " side " << c.side;
    }
}

TEST(CornerTrim, TwoCrossingsTakeTheOneNearestTheCorner) {
    auto oa = curve(2, {-3, 0, 0, 2, 0, 0});
    auto ob = curve(3, {-2, 1, 0, -0.5, -2, 0, 1, 1, 0});
    double pp[3] = {0, 0, 0};
    int16_t pending = 0;
    int32_t status = -1, rc = 0;
    BScvinttrmd(0.5, 0.5, oa->get(), ob->get(), 3, pp, &pending, &status, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pending, 1);
    // y(t) = 1 - 6t + 6t^2 = 0 at t = (3 + sqrt 3) / 6, the crossing farther
    // along A; there x = -2 + 3t.
    // The intersector places crossings within dist_tol.
    const double t = (3 + std::sqrt(3.0)) / 6, x = -2 + 3 * t, dt = BSparameters[BSTOLDIST];
    EXPECT_NEAR(pp[0], x, dt);
    EXPECT_NEAR(gap(end_point(oa->get(), true), {x, 0, 0}), 0, dt);
    EXPECT_NEAR(gap(end_point(ob->get(), false), {x, 0, 0}), 0, dt);
}

TEST(CornerTrim, OverlapsTouchesAndThePendingTrim) {
    {
        // Overlapping along [1, 2]: cut at an end of the overlap.
        auto oa = curve(2, {0, 0, 0, 2, 0, 0}), ob = curve(2, {1, 0, 0, 3, 0, 0});
        double pp[3] = {0, 0, 0};
        int16_t pending = 0;
        int32_t status = 0, rc = 0;
        BScvinttrmd(0.5, 0.5, oa->get(), ob->get(), 3, pp, &pending, &status, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(std::fabs(pp[0] - 1) < 1e-9 || std::fabs(pp[0] - 2) < 1e-9) << pp[0];
        EXPECT_NEAR(gap(end_point(oa->get(), true), {pp[0], 0, 0}), 0, 1e-9);
    }
    {
        // Touching at the shared end only, the far ends closer than the
        // distance: not a meeting.
        auto oa = curve(2, {0, 0, 0, 1, 0, 0}), ob = curve(2, {1, 0, 0, 0.2, 0.3, 0});
        double pp[3] = {0, 0, 0};
        int16_t pending = 0;
        int32_t status = 0, rc = 0;
        BScvinttrmd(0.5, 0.5, oa->get(), ob->get(), 3, pp, &pending, &status, &rc);
        EXPECT_EQ(rc, -12);
        EXPECT_EQ(pending, 0);
    }
    {
        // Join mode 1 leaves B whole and carries the crossing; the next
        // corner, meeting nothing, cuts that piece there.
        auto oa = curve(2, {-2, 0, 0, 1, 0, 0}), ob = curve(2, {0.5, 1, 0, 0.5, -2, 0});
        double pp[3] = {0, 0, 0};
        int16_t pending = 0;
        int32_t status = 0, rc = 0;
        BScvinttrmd(0.5, 0.5, oa->get(), ob->get(), 1, pp, &pending, &status, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(pending, 1);
        EXPECT_NEAR(gap(end_point(ob->get(), false), {0.5, 1, 0}), 0, 1e-12);
        auto next = curve(2, {5, 5, 0, 6, 5, 0});
        BScvinttrmd(0.5, 0.5, ob->get(), next->get(), 2, pp, &pending, &status, &rc);
        EXPECT_EQ(rc, -12);
        EXPECT_EQ(pending, 0);
        EXPECT_NEAR(gap(end_point(ob->get(), false), {0.5, 0, 0}), 0, 1e-9);
    }
}

struct Results {
    std::unique_ptr<OwnedCurve> a, b;
    BScurve* join = nullptr;
    ~Results() {
        int32_t rc = 0;
        if (join) BSfreecv(&rc, join);
    }
};

std::unique_ptr<OwnedCurve> room(const BScurve* cv) {
    const int n = 2 * cv->order - 2 + cv->num_poles;
    return std::make_unique<OwnedCurve>(cv->order, std::vector<double>(n + cv->order, 0.0),
                                        std::vector<double>(3 * n, 0.0),
                                        cv->rational ? std::vector<double>(n, 1.0) : std::vector<double>{});
}

TEST(CornerExtend, ExtensionFactorsAcceptOrRejectThePolynomialExtension) {
    // Lines that meet at (2.5, 0) once each grows by 1.5: allowed from the
    // distance ratio 0.8 down (L = 1.5, 2, 3 times the larger distance).
    struct Case {
        double da, db;
        bool extended;
    } cases[] = {{1, 1, false}, {1, 0.9, false}, {1, 0.8, true}, {1, 0.5, true}, {0.25, 1, true}};
    for (const Case& c : cases) {
        auto oa = curve(2, {0, 0, 0, 1, 0, 0}), ob = curve(2, {2.5, 1.5, 0, 2.5, 3, 0});
        Results r;
        r.a = room(oa->get());
        r.b = room(ob->get());
        int16_t pending = 1, poly = -1;
        const double pp[3] = {0, 0, 0};
        int32_t rc = 0;
        const CurveSnapshot sa(oa->get()), sb(ob->get());
        BSexttrmcmp(oa->get(), ob->get(), c.da, c.db, &pending, pp, &r.join, &poly, r.a->get(), r.b->get(),
                    &rc);
        ASSERT_EQ(rc, 0);
        sa.expect_same(oa->get());
        sb.expect_same(ob->get());
        EXPECT_EQ(poly, c.extended ? 1 : 0);
        if (c.extended) {
            // Straight pieces come back with 2 poles, meeting at the corner.
            EXPECT_EQ((*r.a)->num_poles, 2);
            EXPECT_EQ((*r.b)->num_poles, 2);
            EXPECT_EQ((*r.a)->non_uniform, 0);
            EXPECT_NEAR(gap(end_point(r.a->get(), true), {2.5, 0, 0}), 0, 1e-9);
            EXPECT_NEAR(gap(end_point(r.b->get(), false), {2.5, 0, 0}), 0, 1e-9);
            EXPECT_EQ(r.join, nullptr);
            EXPECT_EQ(pending, 1);
        } else {
            // Neither end tangent of length L reaches: a line bridge.
            ASSERT_NE(r.join, nullptr);
            EXPECT_EQ(pending, 0);
            EXPECT_NEAR(gap(end_point(r.join, false), {1, 0, 0}), 0, 1e-12);
            EXPECT_NEAR(gap(end_point(r.join, true), {2.5, 1.5, 0}), 0, 1e-12);
        }
    }
}

TEST(CornerExtend, EndTangentReachesWhereThePolynomialCurlsAway) {
    // A's parabola never gets past x = 2, so the extensions do not meet; its
    // end tangent, of length L = 1, crosses B at (2.2, 1.2).
    auto oa = curve(3, {0, 0, 0, 1, 0, 0, 1.5, 0.5, 0}), ob = curve(2, {2.2, 1, 0, 2.2, 3, 0});
    Results r;
    r.a = room(oa->get());
    r.b = room(ob->get());
    int16_t pending = 1, poly = -1;
    const double pp[3] = {0, 0, 0};
    int32_t rc = 0;
    BSexttrmcmp(oa->get(), ob->get(), 1, 1, &pending, pp, &r.join, &poly, r.a->get(), r.b->get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(poly, 0);
    EXPECT_EQ(r.join, nullptr);
    const double dt = BSparameters[BSTOLDIST];
    EXPECT_LT(gap(end_point(r.a->get(), true), {2.2, 1.2, 0}), dt);
    EXPECT_LT(gap(end_point(r.b->get(), false), {2.2, 1.2, 0}), dt);
    EXPECT_LT(gap(end_point(r.b->get(), true), {2.2, 3, 0}), 1e-12);
    // B keeps its range; A, lengthened by the merge, runs over 0 to 1.
    EXPECT_DOUBLE_EQ((*r.b)->knots[(*r.b)->order - 1], 0.0);
    EXPECT_DOUBLE_EQ((*r.b)->knots[(*r.b)->num_poles], 1.0);
    EXPECT_DOUBLE_EQ((*r.a)->knots[(*r.a)->num_poles], 1.0);
    // A still passes through its old end on the way.
    double u = 0, f[3], d = 1;
    const double old_end[3] = {1.5, 0.5, 0};
    BSmdstptcv(r.a->get(), old_end, &u, f, &d, &rc);
    EXPECT_LT(d, dt);
}

TEST(CornerExtend, DegeneratePieceReachesTheOtherAsAStraightPiece) {
    auto oa = curve(4, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0}), ob = curve(2, {3, 3, 0, 3, 5, 0});
    Results r;
    r.a = room(oa->get());
    r.b = room(ob->get());
    int16_t pending = 0, poly = -1;
    const double pp[3] = {0, 0, 0};
    int32_t rc = 0;
    BSexttrmcmp(oa->get(), ob->get(), 1, 1, &pending, pp, &r.join, &poly, r.a->get(), r.b->get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(gap(end_point(r.a->get(), true), {3, 3, 0}), 0, 1e-12);
    // Every point on the segment from (1, 1) to (3, 3), none beyond.
    const auto pts = curve_samples(r.a->get(), 0, 1);
    for (size_t i = 0; i < pts.size(); i += 3) {
        EXPECT_NEAR(pts[i], pts[i + 1], 1e-12);
        EXPECT_GE(pts[i], 1 - 1e-12);
        EXPECT_LE(pts[i], 3 + 1e-12);
    }
}

// Distance from p to the nearer of two curves.
double to_pieces(const double* p, BScurve* a, BScurve* b) {
    double best = INFINITY;
    for (BScurve* c : {a, b}) {
        double u = 0, f[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(c, p, &u, f, &d, &rc);
        best = std::min(best, d);
    }
    return best;
}

std::unique_ptr<OwnedCurve> offset_room(const BScurve* cv) {
    return std::make_unique<OwnedCurve>(cv->order, std::vector<double>(cv->knots, cv->knots + cv->num_knots),
                                        std::vector<double>(3 * cv->num_poles, 0.0));
}

TEST(CornerJoin, JoinedOffsetsMeetAndRoundedJoinsKeepTheDistance) {
    struct Pair {
        int order;
        std::vector<double> a, b;
    } pairs[] = {
        {2, {-2, -1, 0, 0, 0, 0}, {0, 0, 0, 2, -0.5, 0}}, // polyline, right turn
        {2, {-2, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 2, 0}},     // polyline, left turn
        {4, {-3, 1, 0, -2, -0.5, 0, -1, 0.3, 0, 0, 0, 0}, {0, 0, 0, 1, 1, 0, 2, 1.5, 0, 3, 1, 0}}, // cubics
    };
    const double d = 0.2, tol = BSparameters[BSTOLOFFSET];
    for (const Pair& pr : pairs) {
        for (int side : {1, -1}) {
            for (int mode : {0, 1}) {
                auto pa = curve(pr.order, pr.a), pb = curve(pr.order, pr.b);
                auto oa = offset_room(pa->get()), ob = offset_room(pb->get());
                int32_t rc = 0;
                BSspnoffset(pa->get(), d, kUp, side, oa->get(), &rc);
                ASSERT_EQ(rc, 0);
                int16_t pending = 0, has = -1;
                double pp[3] = {0, 0, 0};
                BScurve* join = nullptr;
                int32_t deg = -1;
                const std::vector<double> tolt = tolerance_table();
                BS2cvsoffpg(pa->get(), pb->get(), 3, d, mode, side, kUp, &pending, pp, oa->get(), ob->get(),
                            &has, &join, &deg, &rc);
                ASSERT_EQ(rc, 0);
                EXPECT_EQ(tolerance_table(), tolt);
                EXPECT_EQ(deg, 0);
                EXPECT_EQ(has, join ? 1 : 0);
                const auto ea = end_point(oa->get(), true), sb = end_point(ob->get(), false);
                const double dt = BSparameters[BSTOLDIST];
                if (join) {
                    EXPECT_LT(gap(ea, end_point(join, false)), dt);
                    EXPECT_LT(gap(end_point(join, true), sb), dt);
                } else {
                    EXPECT_LT(gap(ea, sb), dt) << pr.order << " side " << side << " mode " << mode;
                }
                if (mode == 1) {
                    std::vector<BScurve*> parts = {oa->get(), ob->get()};
                    if (join) parts.push_back(join);
                    for (BScurve* c : parts) {
                        const auto pts =
                            curve_samples(c, c->knots[c->order - 1], c->knots[c->num_poles], 100);
                        for (size_t i = 0; i < pts.size(); i += 3)
                            EXPECT_NEAR(to_pieces(&pts[i], pa->get(), pb->get()), d, tol)
                                << pr.order << " side " << side;
                    }
                }
                if (join) BSfreecv(&rc, join);
            }
        }
    }
}

TEST(CornerJoin, NearlyStraightCornerLeavesNoGap) {
    // A turn of 5e-4 rad is smooth to the class test, yet its offsets part by
    // about d x 5e-4.
    const double a = 5e-4, d = 1.0;
    auto pa = curve(2, {-2, 0, 0, 0, 0, 0}), pb = curve(2, {0, 0, 0, 2 * std::cos(a), 2 * std::sin(a), 0});
    for (int side : {1, -1}) {
        auto oa = offset_room(pa->get()), ob = offset_room(pb->get());
        int16_t pending = 0, has = 0;
        double pp[3] = {0, 0, 0};
        BScurve* join = nullptr;
        int32_t deg = 0, rc = 0;
        BS2cvsoffpg(pa->get(), pb->get(), 4, d, 1, side, kUp, &pending, pp, oa->get(), ob->get(), &has, &join,
                    &deg, &rc);
        ASSERT_EQ(rc, 0);
        const auto ea = end_point(oa->get(), true), sb = end_point(ob->get(), false);
        if (join) {
            EXPECT_LT(gap(ea, end_point(join, false)), 1e-6);
            EXPECT_LT(gap(end_point(join, true), sb), 1e-6);
            BSfreecv(&rc, join);
        } else {
            EXPECT_LT(gap(ea, sb), 1e-6) << "side " << side;
        }
    }
}

TEST(CornerJoin, DegeneratePiecesAreReportedAndBadInputFails) {
    auto line = curve(2, {0, 0, 0, 1, 0, 0}), point = curve(3, {1, 0, 0, 1, 0, 0, 1, 0, 0});
    struct Case {
        BScurve *a, *b;
        int32_t deg;
    } cases[] = {
        {point->get(), line->get(), 1}, {line->get(), point->get(), 2}, {point->get(), point->get(), 3}};
    for (const Case& c : cases) {
        auto oa = offset_room(c.a), ob = offset_room(c.b);
        const CurveSnapshot sa(oa->get()), sb(ob->get());
        int16_t pending = 0, has = 0;
        double pp[3] = {0, 0, 0};
        BScurve* join = nullptr;
        int32_t deg = 0, rc = 0;
        BS2cvsoffpg(c.a, c.b, 1, 0.5, 1, 1, kUp, &pending, pp, oa->get(), ob->get(), &has, &join, &deg, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(deg, c.deg);
        sa.expect_same(oa->get());
        sb.expect_same(ob->get());
    }
    auto oa = offset_room(line->get()), ob = offset_room(line->get());
    int16_t pending = 0, has = 0;
    double pp[3] = {0, 0, 0};
    BScurve* join = nullptr;
    int32_t deg = 0, rc = 0;
    BSerrcount = 0;
    BS2cvsoffpg(line->get(), line->get(), 7, 0.5, 1, 1, kUp, &pending, pp, oa->get(), ob->get(), &has, &join,
                &deg, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(join, nullptr);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BS2cvsoffpg");
}

} // namespace
