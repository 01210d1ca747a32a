// The planar piecewise offset and the closing of closed offsets: sharp
// corners at the crossing of the offset legs, rounded ones arcs about the
// corner, the parameter range kept, degenerate pieces skipped, and seams
// smooth, convex and concave made exactly closed.
#include "support/offset_checks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

const double kUp[3] = {0, 0, 1};

// BSxycvoff, the tolerance table checked unchanged.
void xy_offset(BScurve* cv, double d, int16_t corner_mode, int32_t side, OffsetResult& r) {
    const auto tol = tolerance_table();
    BSxycvoff(cv, d, corner_mode, kUp, side, &r.out, &r.rc);
    EXPECT_EQ(tol, tolerance_table());
}

// The distance from p to the polyline through pts (x, y only).
double to_polyline(const std::vector<double>& pts, const double* p) {
    double best = INFINITY;
    for (size_t i = 0; i + 5 < pts.size(); i += 3) {
        const double ax = pts[i], ay = pts[i + 1], bx = pts[i + 3], by = pts[i + 4];
        const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
        const double t = l2 > 0 ? std::clamp(((p[0] - ax) * dx + (p[1] - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p[0] - ax - t * dx, p[1] - ay - t * dy));
    }
    return best;
}

bool has_pole(const BScurve* cv, double x, double y, double tol) {
    for (int i = 0; i < cv->num_poles; ++i) {
        const double w = cv->rational ? cv->weights[i] : 1.0;
        if (std::hypot(cv->poles[3 * i] / w - x, cv->poles[3 * i + 1] / w - y) <= tol) return true;
    }
    return false;
}

TEST(PlanarOffset, PolylineCornersSharpAndRounded) {
    // A zigzag: at (2, 0) it turns left, at (2, 2) right. Offset on the
    // right (side +1) the first corner is outside, the second inside; on
    // the left the other way round.
    const std::vector<double> pts{0, 0, 0, 2, 0, 0, 2, 2, 0, 4, 2, 0};
    const double d = 0.5;
    for (int side : {1, -1}) {
        for (int16_t mode : {0, 1}) {
            auto cv = polyline(pts);
            OffsetResult r;
            xy_offset(cv->get(), d, mode, side, r);
            ASSERT_EQ(r.rc, 0) << side << " " << mode;
            EXPECT_DOUBLE_EQ(start_of(r.out), 0.0);
            EXPECT_DOUBLE_EQ(end_of(r.out), 3.0);
            // The corner points where the offset legs meet.
            const double s = side * d;
            const double outer_x = 2 + s, outer_y = -s; // at (2, 0) for side +1
            const double inner_x = 2 + s, inner_y = 2 - s;
            const bool first_outside = side == 1;
            if (mode == 0 || !first_outside) {
                EXPECT_TRUE(has_pole(r.out, outer_x, outer_y, 1e-12));
            }
            if (mode == 0 || first_outside) {
                EXPECT_TRUE(has_pole(r.out, inner_x, inner_y, 1e-12));
            }
            // Every point at d from the polyline; where rounded, at d from
            // the corner itself.
            for (const auto& p : offset_samples(r.out, 300)) {
                const double at = to_polyline(pts, p.data());
                if (mode == 1) {
                    EXPECT_NEAR(at, d, 1e-9) << p[0] << " " << p[1];
                } else {
                    EXPECT_GE(at, d - 1e-9) << p[0] << " " << p[1];
                }
            }
            EXPECT_EQ(crossings(r.out), 0);
        }
    }
}

TEST(PlanarOffset, PiecesKeepTheirParametersNarrowedAtBridges) {
    // Offset legs of a polyline are lines with the legs' parameters: away
    // from the corners the offset at u is the leg's point at u moved by d.
    const std::vector<double> pts{0, 0, 0, 3, 0, 0, 3, 3, 0};
    auto cv = polyline(pts);
    OffsetResult r;
    xy_offset(cv->get(), 0.25, 1, 1, r); // the corner is outside: an arc
    ASSERT_EQ(r.rc, 0);
    for (double u : {0.1, 0.5, 0.9, 1.1, 1.5, 1.9}) {
        const auto p = point_of(r.out, u);
        const auto q = point_of(cv->get(), u);
        const double nx = u < 1 ? 0.0 : 0.25, ny = u < 1 ? -0.25 : 0.0;
        EXPECT_NEAR(p[0], q[0] + nx, 1e-5) << u;
        EXPECT_NEAR(p[1], q[1] + ny, 1e-5) << u;
    }
    // The arc takes a parameter interval about the junction.
    const auto mid = point_of(r.out, 1.0);
    EXPECT_NEAR(std::hypot(mid[0] - 3, mid[1]), 0.25, 1e-9);
    EXPECT_GT(mid[0], 3.0 + 0.1);
    EXPECT_LT(mid[1], -0.1);
}

TEST(PlanarOffset, DegeneratePieceIsSkipped) {
    // The repeated vertex makes a piece of no length between two legs.
    auto with = polyline({0, 0, 0, 2, 0, 0, 2, 0, 0, 2, 2, 0});
    auto without = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0});
    OffsetResult a, b;
    xy_offset(with->get(), 0.5, 0, 1, a);
    xy_offset(without->get(), 0.5, 0, 1, b);
    ASSERT_EQ(a.rc, 0);
    ASSERT_EQ(b.rc, 0);
    for (const auto& p : offset_samples(a.out))
        EXPECT_LT(distance_to(b.out, p.data()), 1e-9);
    EXPECT_TRUE(has_pole(a.out, 2.5, -0.5, 1e-12));
    // Nothing but degenerate pieces: nothing to offset.
    auto dots = polyline({1, 1, 0, 1, 1, 0, 1, 1, 0});
    OffsetResult c;
    xy_offset(dots->get(), 0.5, 0, 1, c);
    EXPECT_EQ(c.rc, -2);
    EXPECT_EQ(c.out, nullptr);
}

TEST(PlanarOffset, TinyDistanceGivesACopy) {
    auto cv = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0});
    OffsetResult r;
    xy_offset(cv->get(), 9e-15, 1, 1, r);
    ASSERT_EQ(r.rc, 0);
    expect_same_curve(cv->get(), r.out);
}

TEST(PlanarOffset, NegativeDistanceIsTheOtherSide) {
    // Corners are classed for the side the offset lies on: -d on side +1
    // is d on side -1, sharp and rounded.
    for (int16_t mode : {0, 1}) {
        auto cv = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0, 4, 2, 0});
        OffsetResult a, b;
        xy_offset(cv->get(), -0.5, mode, 1, a);
        xy_offset(cv->get(), 0.5, mode, -1, b);
        ASSERT_EQ(a.rc, 0);
        ASSERT_EQ(b.rc, 0);
        expect_same_curve(b.out, a.out);
    }
}

TEST(OffsetClosing, CircleOutAndInComesBackExactlyClosed) {
    for (double d : {0.5, -0.5}) {
        auto cv = circle(2.0, 1.0, -1.0);
        OffsetResult r;
        xy_offset(cv->get(), d, 1, 1, r); // side +1 of a counter-clockwise circle: outwards
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.out->phy_closed, TRUE);
        EXPECT_EQ(point_of(r.out, start_of(r.out)), point_of(r.out, end_of(r.out)));
        for (const auto& p : offset_samples(r.out))
            EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] + 1.0), 2.0 + d, BSparameters[BSTOLOFFSET]);
    }
}

TEST(OffsetClosing, ConvexSeamBridgedConcaveSeamTrimmed) {
    // A counter-clockwise square starting at a corner: offset outwards
    // (side +1) the seam is convex and bridged, inwards it is concave and
    // the overlapping ends are cut.
    const std::vector<double> sq{0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0};
    for (double d : {0.25, -0.25}) {
        for (int16_t mode : {0, 1}) {
            auto cv = polyline(sq);
            ASSERT_EQ(cv->get()->phy_closed, TRUE);
            OffsetResult r;
            xy_offset(cv->get(), d, mode, -1, r);
            ASSERT_EQ(r.rc, 0) << d << " " << mode;
            EXPECT_EQ(r.out->phy_closed, TRUE);
            EXPECT_EQ(point_of(r.out, start_of(r.out)), point_of(r.out, end_of(r.out)));
            // A bridged seam keeps the start; a trimmed one starts where the
            // ends cross.
            if (d < 0) {
                EXPECT_DOUBLE_EQ(start_of(r.out), 0.0);
            } else {
                EXPECT_GT(start_of(r.out), 0.0);
            }
            EXPECT_EQ(crossings(r.out), 0) << d << " " << mode;
            for (const auto& p : offset_samples(r.out, 300)) {
                const double at = to_polyline(sq, p.data());
                const bool inside = p[0] > 0 && p[0] < 2 && p[1] > 0 && p[1] < 2;
                EXPECT_EQ(inside, d > 0) << p[0] << " " << p[1];
                if (mode == 1 || d > 0) {
                    EXPECT_NEAR(at, std::fabs(d), 1e-9) << p[0] << " " << p[1];
                } else {
                    EXPECT_GE(at, std::fabs(d) - 1e-9);
                }
            }
            // The seam corner is turned like the others.
            if (d > 0) {
                EXPECT_TRUE(has_pole(r.out, 0.25, 0.25, 1e-9));
            }
            if (d < 0 && mode == 0) {
                EXPECT_TRUE(has_pole(r.out, -0.25, -0.25, 1e-9));
            }
        }
    }
}

TEST(OffsetClosing, NearlySmoothSeamWhoseOffsetEndsLieApartIsJoined) {
    // The seam turns left by 3e-7 rad, within angle_tol, yet at d = 20 the
    // offset's ends lie 6e-6 apart: the seam is bridged like an outside
    // corner, not closed by moving both end poles.
    auto cv = polyline({0, 0, 0, 10, 0, 0, 10, 10, 0, -10, 10, 0, -10, 3e-6, 0, 0, 0, 0});
    ASSERT_EQ(cv->get()->phy_closed, TRUE);
    OffsetResult r;
    xy_offset(cv->get(), 20.0, 0, 1, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out->phy_closed, TRUE);
    const std::vector<double> pts{0, 0, 0, 10, 0, 0, 10, 10, 0, -10, 10, 0, -10, 3e-6, 0, 0, 0, 0};
    for (double f : {0.0, 0.001, 0.999, 1.0}) {
        const auto p = point_of(r.out, start_of(r.out) + f * (end_of(r.out) - start_of(r.out)));
        EXPECT_NEAR(to_polyline(pts, p.data()), 20.0, 1e-9) << f;
    }
}

TEST(OffsetClosing, OpenInputStaysOpen) {
    auto cv = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0, 0.1, 2, 0});
    OffsetResult r;
    xy_offset(cv->get(), 0.25, 1, 1, r);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.out->phy_closed, FALSE);
    OffsetResult copy;
    BSofmkcls(cv->get(), r.out, cv->get(), cv->get(), kUp, 1, 0.25, 1, &copy.out, &copy.rc);
    ASSERT_EQ(copy.rc, 0);
    expect_same_curve(r.out, copy.out);
}

// Dense samples of OpenCASCADE's offset of the closed polygon (x, y
// triples) by d, outwards for d > 0, edge after edge (401 points each).
std::vector<double> occt_profile_offset(const std::vector<double>& pts, double d, GeomAbs_JoinType join) {
    BRepBuilderAPI_MakePolygon poly;
    for (size_t i = 0; i + 3 < pts.size(); i += 3)
        poly.Add(gp_Pnt(pts[i], pts[i + 1], 0.0));
    poly.Close();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), true);
    BRepOffsetAPI_MakeOffset off(face, join);
    off.Perform(d);
    std::vector<double> out;
    if (!off.IsDone()) return out;
    for (TopExp_Explorer ex(off.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        for (int i = 0; i <= 400; ++i) {
            const gp_Pnt p = c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 400);
            out.insert(out.end(), {p.X(), p.Y(), p.Z()});
        }
    }
    return out;
}

TEST(OffsetClosing, ClosedProfilesAgreeWithOpenCascade) {
    // A counter-clockwise L (one concave corner) and a triangle, both seams
    // at a corner; rounded and sharp, outwards and inwards, sampled both
    // ways.
    const double tol = BSparameters[BSTOLOFFSET];
    const std::vector<std::vector<double>> profiles{
        {0, 0, 0, 4, 0, 0, 4, 1, 0, 1, 1, 0, 1, 3, 0, 0, 3, 0, 0, 0, 0},
        {0, 0, 0, 5, 0, 0, 1, 4, 0, 0, 0, 0},
    };
    for (const auto& pts : profiles) {
        for (double d : {0.3, -0.2}) {
            for (int16_t mode : {1, 0}) {
                auto cv = polyline(pts);
                OffsetResult r;
                xy_offset(cv->get(), d, mode, 1, r); // side +1: outwards
                ASSERT_EQ(r.rc, 0);
                const auto theirs = occt_profile_offset(pts, d, mode ? GeomAbs_Arc : GeomAbs_Intersection);
                ASSERT_FALSE(theirs.empty());
                double worst = 0.0;
                for (size_t i = 0; i < theirs.size(); i += 3 * 20) // 21 points an edge
                    worst = std::max(worst, distance_to(r.out, &theirs[i]));
                EXPECT_LT(worst, tol) << d << " " << mode;
                worst = 0.0;
                for (const auto& p : offset_samples(r.out, 300)) {
                    // Each edge's samples as a polyline: its chords lie far
                    // within offset_tol of the edge.
                    double best = INFINITY;
                    for (size_t e = 0; e < theirs.size(); e += 3 * 401)
                        best = std::min(best, to_polyline(std::vector<double>(theirs.begin() + e,
                                                                              theirs.begin() + e + 3 * 401),
                                                          p.data()));
                    worst = std::max(worst, best);
                }
                EXPECT_LT(worst, tol) << d << " " << mode;
            }
        }
    }
}

} // namespace
