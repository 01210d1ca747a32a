// Bridges of outside offset corners against closed forms: arcs about the
// corner, sharp corners at the meeting point of the offset lines, caps of
// corners that turn back, and conics tangent to both offsets.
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

std::unique_ptr<OwnedCurve> line(double x0, double y0, double x1, double y1) {
    return std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                        std::vector<double>{x0, y0, 0, x1, y1, 0});
}

// A straight stretch held as an order-3 curve (not "straight" to the bridge,
// which moves end poles of order-2 offsets only).
std::unique_ptr<OwnedCurve> quad_line(double x0, double y0, double x1, double y1) {
    return std::make_unique<OwnedCurve>(
        3, std::vector<double>{0, 0, 0, 1, 1, 1},
        std::vector<double>{x0, y0, 0, 0.5 * (x0 + x1), 0.5 * (y0 + y1), 0, x1, y1, 0});
}

struct Bridge {
    int32_t kind = 0, rc = 0;
    BScurve* curve = nullptr;
    ~Bridge() {
        int32_t r = 0;
        if (curve) BSfreecv(&r, curve);
    }
};

void run(Bridge& b, BScurve* pa, BScurve* pb, BScurve* oa, BScurve* ob, int mode, double da, double db,
         int side = 1) {
    const std::vector<double> tol = tolerance_table();
    BSofk3arc(pa, pb, oa, ob, mode, da, db, kUp, side, &b.kind, &b.curve, &b.rc);
    EXPECT_EQ(tolerance_table(), tol);
}

std::vector<double> pole(const BScurve* cv, int k) {
    const double w = cv->rational ? cv->weights[k] : 1.0;
    return {cv->poles[3 * k] / w, cv->poles[3 * k + 1] / w, cv->poles[3 * k + 2] / w};
}

void expect_point(const std::vector<double>& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
}

// The unit tangent of cv at its start or end.
std::vector<double> tangent(const BScurve* cv, bool at_end) {
    double v[6];
    int32_t rc = 0;
    BScveval(cv, cv->knots[at_end ? cv->num_poles : cv->order - 1], 1, v, &rc);
    const double l = std::hypot(v[3], v[4]);
    return {v[3] / l, v[4] / l};
}

// The shape of each kind's record.
void expect_shape(const BScurve* cv, int32_t kind) {
    ASSERT_NE(cv, nullptr);
    switch (kind) {
    case -61:
        EXPECT_EQ(cv->order, 2);
        EXPECT_EQ(cv->num_poles, 2);
        EXPECT_EQ(cv->rational, 0);
        EXPECT_EQ(std::vector<double>(cv->knots, cv->knots + 4), (std::vector<double>{0, 0, 1, 1}));
        break;
    case -62:
        EXPECT_EQ(cv->order, 2);
        EXPECT_EQ(cv->rational, 0);
        EXPECT_TRUE(cv->num_poles == 3 || cv->num_poles == 4);
        break;
    case -63:
    case -64:
        EXPECT_EQ(cv->order, 3);
        EXPECT_EQ(cv->rational, 1);
        EXPECT_LE(cv->num_poles, kind == -63 ? 7 : 9);
        break;
    default:
        ADD_FAILURE() << "kind " << kind;
    }
}

// A left turn at the origin, +x then +y, offset on the right by d: offset A
// ends at (0, -d), offset B starts at (d, 0).
TEST(CornerBridge, RoundedEqualDistancesGiveAnArcAboutTheCorner) {
    const double d = 0.4;
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, 0, 2);
    auto oa = line(-2, -d, 0, -d), ob = line(d, 0, d, 2);
    Bridge b;
    run(b, pa->get(), pb->get(), oa->get(), ob->get(), 1, d, d);
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.kind, -63);
    expect_shape(b.curve, -63);
    EXPECT_EQ(b.curve->num_poles, 3);
    const auto pts = curve_samples(b.curve, 0, 1);
    for (size_t j = 0; j < pts.size(); j += 3)
        EXPECT_NEAR(std::hypot(pts[j], pts[j + 1]), d, 1e-12);
    expect_point(pole(b.curve, 0), 0, -d);
    expect_point(pole(b.curve, b.curve->num_poles - 1), d, 0);
    const double at = BSparameters[BSTOLANGLE];
    EXPECT_NEAR(tangent(b.curve, false)[0], 1, at);
    EXPECT_NEAR(tangent(b.curve, true)[1], 1, at);
}

TEST(CornerBridge, ParallelTestIsFreeOfParametrisationSpeed) {
    // Offset B leans 1e-7 rad from its piece, within parallel_tol, over a
    // stretch of 100 on the unit range: its raw derivative is 100 long, so a
    // cross product of raw derivatives would call it not parallel.
    const double d = 0.4;
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, 0, 100);
    auto oa = line(-2, -d, 0, -d), ob = line(d, 0, d + 1e-5, 100);
    Bridge b;
    run(b, pa->get(), pb->get(), oa->get(), ob->get(), 1, d, d);
    ASSERT_EQ(b.rc, 0);
    EXPECT_EQ(b.kind, -63);
}

TEST(CornerBridge, SharpEqualDistancesMeetAtTheOffsetLines) {
    const double d = 0.4;
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, 0, 2);
    struct Case {
        bool a_straight, b_straight;
        int32_t kind;
    } cases[] = {{true, true, -65}, {false, true, -61}, {true, false, -61}, {false, false, -62}};
    for (const Case& c : cases) {
        auto oa = c.a_straight ? line(-2, -d, 0, -d) : quad_line(-2, -d, 0, -d);
        auto ob = c.b_straight ? line(d, 0, d, 2) : quad_line(d, 0, d, 2);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), 0, d, d);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.kind, c.kind);
        // Straight offsets reach the corner point X = (d, -d).
        if (c.a_straight) expect_point(pole(oa->get(), (*oa)->num_poles - 1), d, -d);
        if (c.b_straight) expect_point(pole(ob->get(), 0), d, -d);
        if (c.kind == -65) {
            EXPECT_EQ(b.curve, nullptr);
            continue;
        }
        expect_shape(b.curve, c.kind);
        const BScurve* j = b.curve;
        if (c.kind == -62) {
            EXPECT_EQ(j->num_poles, 3);
            expect_point(pole(j, 1), d, -d);
            EXPECT_EQ(std::vector<double>(j->knots, j->knots + 5), (std::vector<double>{0, 0, 0.5, 1, 1}));
        }
        // The bridge runs from offset A's end to offset B's start.
        const auto e = pole(oa->get(), (*oa)->num_poles - 1), s = pole(ob->get(), 0);
        expect_point(pole(j, 0), e[0], e[1]);
        expect_point(pole(j, j->num_poles - 1), s[0], s[1]);
    }
}

// The path turns straight back at the origin: +x, then -x; offset A ends at
// (0, -d), offset B starts at (0, d).
TEST(CornerBridge, TurnBackCaps) {
    const double d = 0.3;
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, -2, 0);
    {
        auto oa = line(-2, -d, 0, -d), ob = line(0, d, -2, d);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), 1, d, d);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.kind, -63);
        expect_shape(b.curve, -63);
        // A half circle about the corner bulging forwards, past the turn.
        const auto pts = curve_samples(b.curve, 0, 1);
        double far = -1, near = 1;
        for (size_t j = 0; j < pts.size(); j += 3) {
            EXPECT_NEAR(std::hypot(pts[j], pts[j + 1]), d, 1e-12);
            far = std::max(far, pts[j]);
            near = std::min(near, pts[j]);
        }
        // 200 samples on a half circle come within d (1 - cos(pi / 398)).
        EXPECT_NEAR(far, d, 1e-4);
        EXPECT_GT(near, -1e-12);
    }
    {
        auto oa = quad_line(-2, -d, 0, -d), ob = quad_line(0, d, -2, d);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), 0, d, d);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.kind, -62);
        expect_shape(b.curve, -62);
        ASSERT_EQ(b.curve->num_poles, 4);
        EXPECT_EQ(std::vector<double>(b.curve->knots, b.curve->knots + 6),
                  (std::vector<double>{0, 0, 0.25, 0.75, 1, 1}));
        expect_point(pole(b.curve, 1), d, -d);
        expect_point(pole(b.curve, 2), d, d);
    }
    {
        // Both straight: the end poles move out to the cap's corners.
        auto oa = line(-2, -d, 0, -d), ob = line(0, d, -2, d);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), 0, d, d);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.kind, -61);
        expect_point(pole(oa->get(), 1), d, -d);
        expect_point(pole(ob->get(), 0), d, d);
    }
}

TEST(CornerBridge, UnequalDistancesGiveConicsTangentToBothOffsets) {
    const double at = 1e-6;
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, 0, 2);
    // The end tangents meet at (0.25, -0.5): a conic from EA to SB.
    {
        auto oa = line(-2, -0.5, 0, -0.5), ob = line(0.25, 0, 0.25, 2);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), 1, 0.5, 0.25);
        ASSERT_EQ(b.rc, 0);
        EXPECT_EQ(b.kind, -64);
        expect_shape(b.curve, -64);
        expect_point(pole(b.curve, 0), 0, -0.5, 1e-12);
        expect_point(pole(b.curve, b.curve->num_poles - 1), 0.25, 0, 1e-12);
        EXPECT_NEAR(tangent(b.curve, false)[0], 1, at);
        EXPECT_NEAR(tangent(b.curve, true)[1], 1, at);
    }
    // Offset B reaches below the tangent line of A: sharp moves A's end onto
    // the crossing and trims B there; rounded trims B further on and bridges
    // with a conic tangent to A's end and B's new start.
    for (int mode : {0, 1}) {
        auto oa = line(-2, -0.25, 0, -0.25), ob = line(0.5, -1, 0.5, 2);
        Bridge b;
        run(b, pa->get(), pb->get(), oa->get(), ob->get(), mode, 0.25, 0.5);
        ASSERT_EQ(b.rc, 0);
        if (mode == 0) {
            EXPECT_EQ(b.kind, -65);
            expect_point(pole(oa->get(), 1), 0.5, -0.25);
            expect_point(pole(ob->get(), 0), 0.5, -0.25);
            continue;
        }
        EXPECT_EQ(b.kind, -64);
        expect_shape(b.curve, -64);
        const auto s = pole(ob->get(), 0);
        EXPECT_GT(s[1], -0.25);
        expect_point(pole(b.curve, 0), 0, -0.25, 1e-12);
        expect_point(pole(b.curve, b.curve->num_poles - 1), s[0], s[1], 1e-12);
        EXPECT_NEAR(tangent(b.curve, false)[0], 1, at);
        EXPECT_NEAR(tangent(b.curve, true)[1], 1, at);
    }
}

TEST(CornerBridge, CoincidentEndsBuildNothingAndBadInputFails) {
    auto pa = line(-2, 0, 0, 0), pb = line(0, 0, 0, 2);
    auto oa = line(-2, 0, 0, 0), ob = line(0, 0, 0, 2);
    Bridge b;
    run(b, pa->get(), pb->get(), oa->get(), ob->get(), 1, 0, 0);
    EXPECT_EQ(b.rc, 0);
    EXPECT_EQ(b.kind, -65);
    EXPECT_EQ(b.curve, nullptr);
    Bridge bad;
    BSofk3arc(nullptr, pb->get(), oa->get(), ob->get(), 1, 1, 1, kUp, 1, &bad.kind, &bad.curve, &bad.rc);
    EXPECT_EQ(bad.rc, -1);
    EXPECT_EQ(bad.kind, -65);
}

} // namespace
