// Coincidence, collinearity and planarity of points, major directions,
// normals of planar curves and surfaces, polygon sense and curve chains.
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::trace_names;

TEST(PointSets, CoincidenceBySortingPassesDifferencesUpToDistTol) {
    // The first case sits exactly on the tolerance and must still count as coincident, so the
    // limit is inclusive.
    struct Case {
        double dz;
        bool coincident;
    } cases[] = {{1e-6, true}, {1.1e-6, false}, {0.0, true}};
    for (const Case& c : cases) {
        // Given out of order so that the sort matters.
        const double pts[9] = {0, 0, c.dz, 5, 5, 5, 0, 0, 0};
        // Starts at a value that is not a result code expected here, which shows that success
        // writes 0.
        int32_t rc = 7;
        // The point (5, 5, 5) keeps this set from being coincident whatever dz is; only the pair
        // below depends on dz.
        EXPECT_FALSE(BScoincida(3, pts, &rc));
        EXPECT_EQ(rc, 0);
        const double two[6] = {0, 0, c.dz, 0, 0, 0};
        EXPECT_EQ(BScoincida(2, two, &rc) != 0, c.coincident) << c.dz;
    }
    int32_t rc = 0;
    // An empty set counts as coincident, and the null pointer is allowed with a count of 0.
    EXPECT_TRUE(BScoincida(0, nullptr, &rc));
    EXPECT_EQ(rc, 0);
}

TEST(PointSets, ClassWrappersFollowTheLeastSquaresClass) {
    const double line4[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    const double plane4[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const double space4[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t rc = 0, cls = 0;
    int16_t flag = 9;
    double normal[3];
    // True is expected for the planar set alone: collinear points are refused just as spatial ones
    // are, although they also lie in a plane.
    EXPECT_FALSE(BSpoint3(&rc, line4, line4 + 3, line4 + 6, line4 + 9));
    EXPECT_TRUE(BSpoint3(&rc, plane4, plane4 + 3, plane4 + 6, plane4 + 9));
    EXPECT_FALSE(BSpoint3(&rc, space4, space4 + 3, space4 + 6, space4 + 9));
    BScollinmn2(4, line4, nullptr, &flag, &rc);
    EXPECT_EQ(flag, 1);
    BScollinmn2(4, plane4, nullptr, &flag, &rc);
    EXPECT_EQ(flag, 0);
    BScoincdpts(4, line4, nullptr, &flag, &rc);
    EXPECT_EQ(flag, 0);
    // Weighted points: (2,2,2)/2 and (1,1,1) coincide.
    const double weighted[6] = {2, 2, 2, 1, 1, 1}, w[2] = {2, 1};
    BScoincdpts(2, weighted, w, &flag, &rc);
    EXPECT_EQ(flag, 1);
    BSplanar2(4, plane4, nullptr, &cls, normal, &rc);
    EXPECT_EQ(cls, 3);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-12);
    EXPECT_EQ(rc, 0);
}

// A bump of the given height (in distance tolerances) at the third of six
// points on a line, in Cartesian or weighted form (weights 0.5 to 3, so the
// weighted poles themselves lie far off any line): within the tolerance the
// points are collinear, well above it they are not.
TEST(PointSets, CollinearityOfABumpedLineFollowsTheDistanceTolerance) {
    // Read from the parameter table, so the bump heights keep their meaning as multiples if the
    // tolerance changes.
    const double dtol = BSparameters[BSTOLDIST];
    struct Case {
        double height;
        bool collinear;
    } cases[] = {{0.0, true},  {0.5, true},   {0.9, true}, {3.0, false},
                 {4.5, false}, {10.0, false}, {1e6, false}};
    const double w[6] = {1, 3, 0.5, 2, 1.5, 0.7};
    for (const Case& c : cases)
        for (bool weighted : {false, true}) {
            double pts[18];
            for (int i = 0; i < 6; ++i) {
                // The bump is along y, not perpendicular to the line direction (0.7, 0.3, -0.1),
                // so the point leaves the original line by about 0.92 of the height: 0.9 becomes
                // 0.83 tolerances and 3.0 becomes 2.8. A fitted line also moves towards the bump,
                // so heights close to 1 would make poor test values.
                const double p[3] = {0.1 + 0.7 * i, -0.2 + 0.3 * i + (i == 2 ? c.height * dtol : 0.0),
                                     0.4 - 0.1 * i};
                for (int k = 0; k < 3; ++k)
                    pts[3 * i + k] = weighted ? p[k] * w[i] : p[k];
            }
            int16_t flag = 9;
            int32_t rc = 7;
            BScollinmn2(6, pts, weighted ? w : nullptr, &flag, &rc);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(flag != 0, c.collinear) << c.height << (weighted ? " weighted" : "");
        }
}

// A polygon whose edges after the first turn by the given angle (degrees).
std::vector<double> turning_polygon(double degrees) {
    // The three edges are (1, 0), (cos a, sin a) and (1, 0), each of unit length, so the middle
    // one alone leaves the first direction.
    const double a = degrees * M_PI / 180.0;
    return {0, 0, 0, 1, 0, 0, 1 + std::cos(a), std::sin(a), 0, 2 + std::cos(a), std::sin(a), 0};
}

TEST(MajorDirection, EdgesWithinTheConeOfTheFirstGiveTheChord) {
    // The two angles bracket the limit of the cone: 20 degrees is accepted and 30 is refused.
    for (double deg : {20.0, 30.0}) {
        OwnedCurve cv(2, {0, 0, 1, 2, 3, 3}, turning_polygon(deg));
        int32_t rc = 0, code = 0;
        double dir[3], len = 0;
        BScvmajdir(cv.get(), &code, dir, &len, &rc);
        EXPECT_EQ(rc, 0);
        if (deg == 20.0) {
            const std::vector<double> p = turning_polygon(deg);
            // The first pole is the origin, so the last pole is the chord itself. At 20 degrees
            // its length is sqrt(5 + 4 cos a) = 2.96, less than the polygon length 3, which tells
            // the two measures apart.
            const double chord = std::hypot(p[9], p[10]);
            EXPECT_EQ(code, 1);
            EXPECT_NEAR(len, chord, 1e-14);
            EXPECT_NEAR(dir[0], p[9] / chord, 1e-14);
            EXPECT_NEAR(dir[1], p[10] / chord, 1e-14);
        } else {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(len, 0.0);
        }
    }
    // Two poles at one point: no direction instead of a 0/0 one.
    OwnedCurve point(2, {0, 0, 1, 1}, {1, 2, 3, 1, 2, 3});
    int32_t rc = 0, code = 0;
    double dir[3], len = 5;
    BScvmajdir(point.get(), &code, dir, &len, &rc);
    EXPECT_EQ(code, -1);
    // Exact, so a not-a-number from dividing by the zero length would fail too.
    EXPECT_EQ(dir[0], 0.0);
}

TEST(MajorDirection, FlatGridAlignedWithTheAxesHasBothDirections) {
    BSsurface* sf = nullptr;
    int32_t rc = 0;
    BSallocsf(2, 2, 3, 2, FALSE, 0, &sf, &rc);
    sf->u_order = sf->v_order = 2;
    sf->u_num_poles = 3, sf->v_num_poles = 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            // The u index runs fastest: pole (i, j) is number i + 3 * j, and the corner (2, 1) is
            // number 5.
            double* p = sf->poles + 3 * (i + 3 * j);
            p[0] = 2.0 * i, p[1] = 5.0 * j, p[2] = 0.0;
        }
    int32_t code = 0;
    double ud[3], vd[3], ul = 0, vl = 0;
    BSsfmajdir(sf, &code, ud, vd, &ul, &vl, &rc);
    // 2 stands for both directions found; the bent grid below gives 1 with only v left.
    EXPECT_EQ(code, 2);
    EXPECT_DOUBLE_EQ(ul, 4.0);
    EXPECT_DOUBLE_EQ(vl, 5.0);
    EXPECT_DOUBLE_EQ(ud[0], 1.0);
    EXPECT_DOUBLE_EQ(vd[1], 1.0);
    // Bend the second row back in u: u fails, v still holds.
    sf->poles[3 * 5 + 0] = 2.0;
    sf->poles[3 * 5 + 1] = 5.2;
    // The corner has moved from (4, 5) to (2, 5.2). The second row now runs to (2, 5) and then
    // straight up, a turn of 90 degrees. The last column leans by atan(2 / 5.2), about 21 degrees,
    // from the first, so moving the corner much further would lose v as well.
    BSsfmajdir(sf, &code, ud, vd, &ul, &vl, &rc);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(ul, 0.0);
    BSfreesf(&rc, sf);
}

TEST(PlanarNormal, ClosedPolygonRunningClockwiseGivesMinusZ) {
    // A square run clockwise seen from +z, and the same run counter-clockwise.
    const std::vector<double> cw{0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};
    const std::vector<double> ccw{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
    for (const auto* poles : {&cw, &ccw}) {
        // Five poles of order 2 need seven knots; the last pole repeats the first to close the
        // square.
        OwnedCurve cv(2, {0, 0, 1, 2, 3, 4, 4}, *poles);
        cv->phy_closed = TRUE;
        int32_t rc = 0;
        double n[3];
        BSortcvnorm(cv.get(), n, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NEAR(n[2], poles == &cw ? -1.0 : 1.0, 1e-14);
        EXPECT_TRUE(BScvnormal(&rc, cv.get(), n));
        // The sign is left open here, unlike for BSortcvnorm, whose result has to follow the sense
        // of the polygon.
        EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-14);
    }
    // An open polygon encloses nothing, so there is no sense to orient by and the call must fail.
    OwnedCurve open(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 1, 1, 0});
    int32_t rc = 0;
    double n[3];
    BSortcvnorm(open.get(), n, &rc);
    EXPECT_EQ(rc, -2);
    // The last pole rises to z = 1 above the plane of the other three, so no common normal exists.
    OwnedCurve twisted(2, {0, 0, 1, 2, 3, 3}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_FALSE(BScvnormal(&rc, twisted.get(), n));
    EXPECT_EQ(rc, -7);
    // Only the two failing calls are expected, in call order; the successful ones in the loop must
    // leave no entry.
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSortcvnorm", "BScvnormal"}));
}

TEST(PlanarNormal, SurfaceNormalFollowsTheParametrisation) {
    for (double flip : {1.0, -1.0}) {
        BSsurface* sf = nullptr;
        int32_t rc = 0;
        BSallocsf(2, 2, 2, 2, FALSE, 0, &sf, &rc);
        sf->u_order = sf->v_order = 2;
        sf->u_num_poles = sf->v_num_poles = 2;
        sf->u_num_knots = sf->v_num_knots = 4;
        // The knots span 1 to 3, so the derivatives are half the unit edges and their cross
        // product has length 0.25. A result of 1 or -1 therefore needs normalising.
        const double knots[4] = {1, 1, 3, 3};
        std::copy(knots, knots + 4, sf->u_knots);
        std::copy(knots, knots + 4, sf->v_knots);
        sf->u_periodic = sf->v_periodic = sf->u_phy_closed = sf->v_phy_closed = FALSE;
        sf->planar = FALSE;
        // The u index runs fastest, so u goes along x and v along flip * y; x cross flip * y is
        // flip * z, the value expected below.
        const double poles[12] = {0, 0, 1, 1, 0, 1, 0, flip, 1, 1, flip, 1};
        std::copy(poles, poles + 12, sf->poles);
        double n[3];
        BSsfnormal(sf, n, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NEAR(n[2], flip, 1e-14);
        // This is z of the last pole; lifting one corner of the square twists the patch.
        sf->poles[11] = 1.5; // no longer planar
        BSsfnormal(sf, n, &rc);
        EXPECT_EQ(rc, -1);
        BSfreesf(&rc, sf);
    }
}

TEST(PolygonSense, HullOrderDecidesTheSense) {
    // A pentagon in the yz plane (coordinates 1 and 2), both ways round.
    std::vector<double> pts;
    for (int i = 0; i < 5; ++i)
        pts.insert(pts.end(), {7.0, std::cos(2 * M_PI * i / 5), std::sin(2 * M_PI * i / 5)});
    int32_t rc = 0;
    int16_t ccw = 9;
    // The first two arguments pick the coordinates used as horizontal and vertical axis. Swapping
    // them mirrors the picture, which turns the sense round in the next call.
    BSfndstrort(1, 2, 5, pts.data(), &ccw, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ccw, 1);
    BSfndstrort(2, 1, 5, pts.data(), &ccw, &rc);
    EXPECT_EQ(ccw, 0);
    // Coordinate 0 is 7 for each point, so the pentagon collapses to a segment that has no sense.
    BSfndstrort(0, 1, 5, pts.data(), &ccw, &rc); // a line in the xy plane
    EXPECT_NE(rc, 0);
}

// Holds pointers only, so the curves must outlive the chain. run can be called again: it resets
// both arrays before the call.
struct Chain {
    explicit Chain(std::vector<OwnedCurve*> c) : curves(std::move(c)) {}
    std::vector<OwnedCurve*> curves;
    // Three entries for each place in the chain: the curve index, a flag for a gap after that
    // curve, and a flag for a curve traversed backwards.
    std::vector<int32_t> table;
    std::vector<double> gaps;
    int32_t count = -1, rc = -99;
    void run(BSboolean closed) {
        std::vector<BScurve*> cvs;
        for (auto* c : curves)
            cvs.push_back(c->get());
        table.assign(3 * cvs.size(), -1);
        // Room for one x, y, z point per curve, enough for a closed chain, which has as many
        // joints as curves.
        gaps.assign(3 * cvs.size(), 0.0);
        BStstcvcnct(static_cast<int32_t>(cvs.size()), cvs.data(), closed, table.data(), &count, gaps.data(), &rc);
    }
};

TEST(CurveChain, ReversedMemberAndNoGaps) {
    OwnedCurve ab(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
    OwnedCurve cb(2, {0, 0, 1, 1}, {1, 1, 0, 1, 0, 0});
    OwnedCurve cd(2, {0, 0, 1, 1}, {1, 1, 0, 0, 1, 0});
    Chain ch({&ab, &cb, &cd});
    ch.run(FALSE);
    EXPECT_EQ(ch.rc, 0);
    // The ends are A(0,0), B(1,0), C(1,1) and D(0,1). The second curve is stored from C to B, so
    // it is the one marked as reversed.
    EXPECT_EQ(ch.table, (std::vector<int32_t>{0, 0, 0, 1, 0, 1, 2, 0, 0}));
    EXPECT_EQ(ch.count, 0);
    // Asked for a closed chain: D does not meet A, so the last flag stays.
    ch.run(TRUE);
    // Entry 7 is the gap flag of the third curve: D and A are 1 apart, far too much to join.
    EXPECT_EQ(ch.table[7], 1);
    // The chain grows backwards from curve 0 too.
    Chain back({&cd, &cb, &ab});
    back.run(FALSE);
    EXPECT_EQ(back.table, (std::vector<int32_t>{2, 0, 0, 1, 0, 1, 0, 0, 0}));
}

TEST(CurveChain, NearEndsConnectInALaterPassWithAGapPoint) {
    OwnedCurve a(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
    OwnedCurve b(2, {0, 0, 1, 1}, {1 + 3e-6, 0, 0, 2, 0, 0});
    OwnedCurve far(2, {0, 0, 1, 1}, {1e6, 0, 0, 2e6, 0, 0});
    Chain ch({&a, &b});
    ch.run(FALSE);
    EXPECT_EQ(ch.rc, 0);
    // The ends are 3e-6 apart, more than the distance tolerance of 1e-6, yet the curves are
    // linked, with the gap flagged on the first.
    EXPECT_EQ(ch.table, (std::vector<int32_t>{0, 1, 0, 1, 0, 0}));
    ASSERT_EQ(ch.count, 1);
    // The gap point is midway between the two ends: (1 + 1 + 3e-6) / 2.
    EXPECT_DOUBLE_EQ(ch.gaps[0], 1 + 1.5e-6);
    Chain none({&a, &far});
    none.run(FALSE);
    EXPECT_EQ(none.rc, -1);
    OwnedCurve empty(2, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0});
    empty->num_poles = 0;
    Chain bad({&a, &empty});
    bad.run(FALSE);
    EXPECT_EQ(bad.rc, -2);
    // Restores the pole count so that the curve is whole again when its owner is destroyed.
    empty->num_poles = 2;
}

} // namespace
