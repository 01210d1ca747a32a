// Polylines through points and projection of curves onto planes.
#include "support/analysis_curves.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

namespace {

using namespace splinemath_test;

// Runs BSlininter in the constructor and keeps its outcome, so a test can read rc after a refusal
// as well as the curve after a success. Points are flat xyz triples, hence the division by 3.
struct Polyline {
    Curve c;
    V3 normal{};
    int32_t rc = 0;
    BSboolean ok = FALSE;
    explicit Polyline(const std::vector<double>& pts) : c(static_cast<int>(pts.size() / 3)) {
        const int32_t n = static_cast<int32_t>(pts.size() / 3);
        ok = BSlininter(&rc, &n, pts.data(), c.get(), normal.data());
    }
    std::vector<double> knots() const { return {c.cv.knots, c.cv.knots + c.cv.num_knots}; }
};

TEST(Polyline, ChordLengthKnotsAndZeroChords) {
    // Knots are running chord lengths divided by their total, with both end knots doubled. In the
    // first case chords 3 and 4 give an interior knot of 3/7.
    struct Case {
        std::vector<double> pts, knots;
        BSboolean planar;
    } cases[] = {
        {{0, 0, 0, 3, 0, 0, 3, 4, 0}, {0, 0, 3.0 / 7, 1, 1}, 1},
        // A zero first chord takes half of the next one.
        {{0, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 1.0 / 3, 1, 1}, 0},
        // A zero last chord takes half of the one before it, so no span
        // stays empty.
        {{0, 0, 0, 2, 0, 0, 2, 0, 0}, {0, 0, 2.0 / 3, 1, 1}, 0},
    };
    for (const Case& k : cases) {
        Polyline p(k.pts);
        ASSERT_TRUE(p.ok) << p.rc;
        EXPECT_EQ(p.c.cv.order, 2);
        EXPECT_EQ(p.c.cv.num_knots, 5);
        EXPECT_EQ(p.c.cv.planar, k.planar);
        const std::vector<double> got = p.knots();
        for (size_t i = 0; i < k.knots.size(); ++i)
            EXPECT_NEAR(got[i], k.knots[i], 1e-15) << i;
        // Interior spans must grow strictly. The last pair is the doubled end knot, so it gets a
        // slack of 1.
        for (size_t i = 1; i + 1 < got.size(); ++i)
            EXPECT_LT(got[i], got[i + 1] + (i == 0 || i + 2 == got.size() ? 1 : 0)) << "empty span";
    }
}

TEST(Polyline, ClosedSquareAndRefusals) {
    // The last point misses the first by 1e-8, yet the curve must count as closed and its fifth
    // pole, at offset 12, must equal the first.
    Polyline sq({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1e-8});
    ASSERT_TRUE(sq.ok);
    EXPECT_EQ(sq.c.cv.phy_closed, 1);
    EXPECT_EQ(at(sq.c.cv.poles), at(sq.c.cv.poles + 12));
    EXPECT_NEAR(std::fabs(sq.normal[2]), 1.0, 1e-6);
    EXPECT_EQ(Polyline({0, 0, 0}).rc, -2);
    EXPECT_EQ(Polyline({1, 1, 1, 1, 1, 1, 1, 1, 1}).rc, -2);
    EXPECT_EQ(Polyline({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}).rc, -2); // two short chords in a row
    // Two coincident points give -6, while three give -2 above.
    EXPECT_EQ(Polyline({2, 0, 0, 2, 0, 0}).rc, -6);
    // Without knots more than two points leave num_knots 0.
    Curve c(4);
    double pts[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 5, 5, 0}, normal[3];
    int32_t rc = 0;
    BSlinintnkt(4, pts, c.get(), normal, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(c.cv.num_knots, 0);
    EXPECT_EQ(c.cv.planar, 1);
}

TEST(CurveProjection, OntoPlaneAlongDirections) {
    Curve src(3, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 4, 5, 6, -1, 3, 2}, {1, 0.5, 2});
    const CurveSnapshot before(src.get());
    double origin[3] = {0, 0, 0}, dir1[3] = {0, 0, 1}, dir2[3] = {1, 0, 1};
    for (double* dir : {dir1, dir2}) {
        double normal[3] = {0, 0, 2};
        Curve out(3);
        out.cv.rational = TRUE;
        out.bind();
        int32_t rc = 0;
        ASSERT_TRUE(BSprj_cv_pl(&rc, src.get(), origin, normal, dir, out.get()));
        EXPECT_EQ(normal[2], 1.0); // normalised in place
        EXPECT_EQ(out.cv.planar, 1);
        for (int i = 0; i < 3; ++i) {
            // Poles are stored multiplied by their weight, so both sides are divided before
            // comparing.
            const double w = src.cv.weights[i];
            const V3 p = {src.cv.poles[3 * i] / w, src.cv.poles[3 * i + 1] / w, src.cv.poles[3 * i + 2] / w};
            const double wo = out.cv.weights[i];
            // Sliding along dir to z = 0 takes p[2] steps because dir[2] is 1. For dir2 the middle
            // pole (8, 10, 12) lands on (-4, 10, 0).
            EXPECT_NEAR(out.cv.poles[3 * i] / wo, p[0] - dir[0] * p[2], 1e-14);
            EXPECT_NEAR(out.cv.poles[3 * i + 1] / wo, p[1], 1e-14);
            EXPECT_NEAR(out.cv.poles[3 * i + 2], 0.0, 1e-14);
        }
    }
    before.expect_same(src.get());
    double normal[3] = {0, 0, 1}, along[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
    Curve out(3);
    int32_t rc = 0;
    // This direction lies in the plane, so sliding along it never reaches the plane.
    EXPECT_FALSE(BSprj_cv_pl(&rc, src.get(), origin, normal, along, out.get()));
    EXPECT_EQ(rc, 13);
    // The direction is also perpendicular to a zero normal, so -6 instead of 13 shows that the bad
    // normal is reported first.
    EXPECT_FALSE(BSprj_cv_pl(&rc, src.get(), origin, zero, along, out.get()));
    EXPECT_EQ(rc, -6);
}

} // namespace
