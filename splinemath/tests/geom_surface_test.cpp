// Property records of exact primitives: the fields must match how each
// surface was constructed, whichever parameter carries the circles.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>

namespace {

using namespace splinemath_test;

constexpr double kTol = 1e-9; // exact construction, rounding only

// The axis point is off the origin in all three coordinates, and by a different amount in x, y and
// z, so a result that leaves out the offset or mixes up coordinates misses the expected point.
const double kO[3] = {1, -2, 0.5};
const double kZ[3] = {0, 0, 1};
const double kX[3] = {1, 0, 0};

std::vector<double> at(const double* o, double x, double y, double z) {
    return {o[0] + x, o[1] + y, o[2] + z};
}

void expect_point(const double* got, const std::vector<double>& want, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], kTol) << what << " coordinate " << c;
}

// Keeps the surface and the record that refers to it together. g.surf is what sf.get() hands out,
// so sf has to live as long as g is used. The empty braces give the routines a record without
// leftover values.
struct Record {
    explicit Record(const SurfaceData& d, int16_t type) : sf(d) {
        g.type = type;
        g.surf = sf.get();
    }
    DataSurface sf;
    BSgeomsf g{};
};

struct CylinderCase {
    int16_t type;
    double sweep;
    bool circles_in_v; // line direction u
    bool reversed;     // line parameter runs against the circles' axis
};

TEST(CylinderProperties, MatchTheConstruction) {
    const double r = 2.0, h = 3.0;
    const CylinderCase cases[] = {{2, 2 * M_PI, false, false}, {4, 200 * M_PI / 180, false, false},
                                  {4, 100 * M_PI / 180, true, false}, {2, 2 * M_PI, true, true},
                                  {4, 250 * M_PI / 180, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "type " << k.type << " sweep " << k.sweep << " v " << k.circles_in_v
                                        << " reversed " << k.reversed);
        // a is the lower end (3, -2, 0.5) and b the upper one (3, -2, 3.5). A reversed case runs
        // the profile from b to a, yet the expected points below stay the same; of the expected
        // values just orientation changes, from 1 to 0.
        auto a = at(kO, r, 0, 0), b = at(kO, r, 0, h);
        Record rec(revolve(k.reversed ? line_profile(b, a) : line_profile(a, b), kO, kZ, k.sweep,
                           !k.circles_in_v),
                   k.type);
        int32_t rc = -99;
        BScyl_prop(&rec.g, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rec.g.props_done, 1);
        EXPECT_EQ(rec.g.orientation, k.reversed ? 0 : 1);
        // Reversed: pnt[0] is the centre at the end of the line direction,
        // which is again the lower one, so the circles run counter-clockwise.
        expect_point(rec.g.pnt[0], at(kO, 0, 0, 0), "base centre");
        expect_point(rec.g.pnt[1], at(kO, 0, 0, h), "top centre");
        expect_point(rec.g.pnt[2], at(kO, r, 0, 0), "arc start");
        expect_point(rec.g.axis, {0, 0, 1}, "axis");
        expect_point(rec.g.xdir, {1, 0, 0}, "xdir");
        EXPECT_NEAR(rec.g.dim[0], r, kTol);
        EXPECT_NEAR(rec.g.dim[1], h, kTol);
        if (k.type == 4) {
            EXPECT_NEAR(rec.g.dim[2], k.sweep, kTol);
            // ydir points at the end of the arc and is in general not perpendicular to xdir: a
            // sweep of 200 degrees gives about (-0.940, -0.342, 0), one of 100 degrees (-0.174,
            // 0.985, 0).
            expect_point(rec.g.ydir, {std::cos(k.sweep), std::sin(k.sweep), 0}, "ydir");
        }
    }
}

struct ConeCase {
    int16_t type;
    double r0, r1; // radius at z = 0 and z = h
    bool reversed;
    // 0 when both radii are positive, 1 when the radius is zero at z = h, 2 when it is zero at z =
    // 0. It follows the position along the axis and not the parameter: radii 0 to 2 expect 2 in
    // both profile directions.
    int16_t apex_end;
};

TEST(ConeProperties, MatchTheConstruction) {
    const double h = 2.0, sweep = 150 * M_PI / 180;
    const ConeCase cases[] = {{3, 1.0, 3.0, false, 0}, {5, 3.0, 1.0, false, 0}, {3, 0.0, 2.0, false, 2},
                              {5, 2.0, 0.0, false, 1}, {3, 0.0, 2.0, true, 2}, {5, 1.0, 3.0, true, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "r0 " << k.r0 << " r1 " << k.r1 << " reversed " << k.reversed);
        auto a = at(kO, k.r0, 0, 0), b = at(kO, k.r1, 0, h);
        Record rec(revolve(k.reversed ? line_profile(b, a) : line_profile(a, b), kO, kZ,
                           k.type == 5 ? sweep : 2 * M_PI),
                   k.type);
        int32_t rc = -99;
        BScone_prop(&rec.g, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rec.g.props_done, 1);
        EXPECT_EQ(rec.g.orientation, k.reversed ? 0 : 1);
        EXPECT_EQ(rec.g.apex_end, k.apex_end);
        expect_point(rec.g.pnt[0], at(kO, 0, 0, 0), "base centre");
        expect_point(rec.g.pnt[1], at(kO, 0, 0, h), "top centre");
        expect_point(rec.g.axis, {0, 0, 1}, "axis");
        expect_point(rec.g.xdir, {1, 0, 0}, "xdir");
        EXPECT_NEAR(rec.g.dim[0], k.r0, kTol);
        EXPECT_NEAR(rec.g.dim[1], k.r1, kTol);
        EXPECT_NEAR(rec.g.dim[2], h, kTol);
        EXPECT_NEAR(rec.g.dim[3], std::atan(std::fabs(k.r1 - k.r0) / h), kTol);
        EXPECT_NEAR(rec.g.dim[4], std::hypot(h, k.r1 - k.r0), kTol);
        // The radius r0 + (r1 - r0) z / h vanishes at this z. Radii 1 to 3 over height 2 put the
        // apex at z = -1, below the base; 3 to 1 put it at z = 3, above the top. A new case needs
        // r0 and r1 to differ, or this divides by zero.
        expect_point(rec.g.pnt[4], at(kO, 0, 0, -k.r0 * h / (k.r1 - k.r0)), "apex");
        if (k.type == 5) {
            EXPECT_NEAR(rec.g.dim[5], sweep, kTol);
        }
    }
}

TEST(SphereProperties, FullAndPartialInEitherDirection) {
    const double r = 1.5;
    const double mx[3] = {0, 0, 1}; // meridians start towards +z
    for (bool rot_in_u : {false, true}) {
        SCOPED_TRACE(testing::Message() << "rotation in u " << rot_in_u);
        Record rec(revolve(arc_profile(kO, mx, kX, r, M_PI), kO, kZ, 2 * M_PI, rot_in_u), 1);
        int32_t rc = -99;
        BSsph_prop(&rec.g, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rec.g.props_done, 1);
        EXPECT_EQ(rec.g.uv_swapped, rot_in_u ? 1 : 0);
        expect_point(rec.g.pnt[0], at(kO, 0, 0, 0), "centre");
        expect_point(rec.g.pnt[1], at(kO, 0, 0, r), "north");
        expect_point(rec.g.pnt[2], at(kO, r, 0, 0), "pole 2");
        expect_point(rec.g.pnt[3], at(kO, 0, 0, -r), "south");
        expect_point(rec.g.axis, {0, 0, 1}, "axis");
        expect_point(rec.g.xdir, {1, 0, 0}, "xdir");
        expect_point(rec.g.ydir, {0, 0, -1}, "ydir is minus the axis");
        EXPECT_NEAR(rec.g.dim[0], r, kTol);
    }
    for (bool rot_in_u : {false, true}) {
        SCOPED_TRACE(testing::Message() << "rotation in u " << rot_in_u);
        // Meridian from latitude 60 down to -30 degrees, rotation 150.
        const double lat = M_PI / 3, rot = 150 * M_PI / 180;
        // Unit vectors from the centre to the two ends: s is (0.5, 0, 0.866) at latitude 60, t is
        // (0.866, 0, -0.5) at latitude -30. They are perpendicular, so an arc from s towards t
        // ends exactly on t after 90 degrees.
        const double s[3] = {std::cos(lat), 0, std::sin(lat)}, t[3] = {std::sin(lat), 0, -std::cos(lat)};
        Record rec(revolve(arc_profile(kO, s, t, r, M_PI / 2), kO, kZ, rot, rot_in_u), 8);
        int32_t rc = -99;
        BSsph_prop(&rec.g, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(rec.g.uv_swapped, rot_in_u ? 1 : 0);
        expect_point(rec.g.pnt[0], at(kO, 0, 0, 0), "centre");
        expect_point(rec.g.pnt[2], at(kO, r * s[0], 0, r * s[2]), "meridian start");
        expect_point(rec.g.pnt[3], at(kO, r * t[0], 0, r * t[2]), "meridian end");
        const double m = M_PI / 12; // latitude of the meridian's middle
        // k = 0 leaves the point in the plane of the first meridian, k = 1 turns it by the full
        // 150 degrees. With r = 1.5 the expected offsets are about (1.449, 0, 0.388) and (-1.255,
        // 0.724, 0.388).
        for (int k = 0; k < 2; ++k)
            expect_point(rec.g.pnt[4 + k],
                         at(kO, r * std::cos(m) * std::cos(k * rot), r * std::cos(m) * std::sin(k * rot),
                            r * std::sin(m)),
                         k ? "middle of the last meridian" : "middle of the first meridian");
        expect_point(rec.g.ydir, {s[0], s[1], s[2]}, "ydir");
        // For the partial sphere xdir is s x t, its sign set by the run from s to t, while the
        // full sphere above has the direction to pole 2 in this field. Code that reads xdir has to
        // look at the type first.
        expect_point(rec.g.xdir, {0, 1, 0}, "meridian plane normal");
        expect_point(rec.g.dir4, {1, 0, 0}, "radial direction");
        EXPECT_NEAR(rec.g.dim[0], r, kTol);
        EXPECT_NEAR(rec.g.dim[1], M_PI / 2, kTol);
        EXPECT_NEAR(rec.g.dim[2], rot, kTol);
    }
}

TEST(TorusProperties, FullAndPartialInEitherDirection) {
    const double R = 4.0, r = 1.0;
    // The profile circle has its centre at (5, -2, 0.5), R away from the axis, and starts in
    // direction kX, so its first point lies farthest out, at R + r = 5 from the axis.
    const double pc[3] = {kO[0] + R, kO[1], kO[2]};
    for (bool rot_in_u : {false, true})
        for (bool partial : {false, true}) {
            SCOPED_TRACE(testing::Message() << "rotation in u " << rot_in_u << " partial " << partial);
            const double psweep = partial ? M_PI / 2 : 2 * M_PI, rsweep = partial ? 2 * M_PI / 3 : 2 * M_PI;
            Record rec(revolve(arc_profile(pc, kX, kZ, r, psweep), kO, kZ, rsweep, rot_in_u), partial ? 7 : 6);
            rec.g.dim[2] = rec.g.dim[3] = -1;
            int32_t rc = -99;
            BStorus_prp(&rec.g, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(rec.g.props_done, 1);
            EXPECT_EQ(rec.g.uv_swapped, rot_in_u ? 1 : 0);
            expect_point(rec.g.pnt[0], at(kO, 0, 0, 0), "centre");
            expect_point(rec.g.pnt[1], {pc[0], pc[1], pc[2]}, "profile centre");
            expect_point(rec.g.pnt[2], at(kO, R + r, 0, 0), "first pole");
            expect_point(rec.g.axis, {0, 0, 1}, "axis");
            expect_point(rec.g.xdir, {1, 0, 0}, "xdir");
            // The profile circle is spanned by kX and kZ, and kX x kZ is (0, -1, 0); swapping the
            // two would flip the sign.
            expect_point(rec.g.ydir, {0, -1, 0}, "profile normal");
            expect_point(rec.g.dir3, {1, 0, 0}, "dir3");
            EXPECT_NEAR(rec.g.dim[0], r, kTol);
            EXPECT_NEAR(rec.g.dim[1], R, kTol);
            EXPECT_EQ(rec.g.orientation, 1);
            if (partial) {
                EXPECT_NEAR(rec.g.dim[2], psweep, kTol);
                EXPECT_NEAR(rec.g.dim[3], rsweep, kTol);
                expect_point(rec.g.dir4, {0, 0, 1}, "dir4");
            } else {
                EXPECT_EQ(rec.g.dim[2], -1); // not written for a full torus
                EXPECT_EQ(rec.g.dim[3], -1);
            }
        }
}

TEST(PlaneProperties, EdgesAndNormal) {
    // The poles are (1, 1, 1), (4, 1, 1), (1, 3, 1) and (4, 3, 1). The edge of length 3 comes
    // first in dim, the one of length 2 second, and the x edge crossed with the y edge gives the
    // normal +z.
    SurfaceData d{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 4, 1, 1, 1, 3, 1, 4, 3, 1}, {}};
    Record rec(d, 0);
    int32_t rc = -99;
    BSrecplprop(&rec.g, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(rec.g.props_done, 1);
    expect_point(rec.g.pnt[3], {4, 3, 1}, "pole 3");
    expect_point(rec.g.axis, {0, 0, 1}, "normal");
    EXPECT_NEAR(rec.g.dim[0], 3, kTol);
    EXPECT_NEAR(rec.g.dim[1], 2, kTol);
}

TEST(PropertyFailures, LeaveTheRecordMarkedUnfilled) {
    // A record left over as filled must read as unfilled after a failure.
    SurfaceData flat{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, std::vector<double>(12, 1.0), {}};
    Record rec(flat, 0);
    rec.g.props_done = 1;
    int32_t rc = 0;
    BSrecplprop(&rec.g, &rc); // coincident poles
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(rec.g.props_done, 0);

    auto a = at(kO, 1, 0, 0), b = at(kO, 1, 0, 1);
    SurfaceData ring = revolve(arc_profile(kO, kX, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI);
    ring.weights.clear(); // not rational: no axis
    Record torus(ring, 6);
    torus.g.props_done = 1;
    BStorus_prp(&torus.g, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(torus.g.props_done, 0);

    BSgeomsf none{};
    none.props_done = 1;
    BScyl_prop(&none, &rc);
    // rc still holds -2 from the torus call, so the 3 must come from this call. A record without a
    // surface is reported by a positive code, unlike the failures above.
    EXPECT_EQ(rc, 3);
    (void)a, (void)b;
}

TEST(AxisOfRevolution, FoundInOneDirectionOnly) {
    auto a = at(kO, 1, 0, 0), b = at(kO, 2, 0, 1);
    for (bool rot_in_u : {false, true}) {
        DataSurface sf(revolve(line_profile(a, b), kO, kZ, 2 * M_PI, rot_in_u));
        double p[3], d[3];
        int16_t which = -1;
        int32_t rc = -99;
        BSaxsfrev(sf.get(), p, d, &which, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(which, rot_in_u ? 1 : 0);
        // The sense of the axis is left open, so the sign of d is ignored. Of p just x and y are
        // compared, because a point may sit anywhere along an axis parallel to z.
        EXPECT_NEAR(std::fabs(d[2]), 1.0, kTol);
        EXPECT_NEAR(p[0], kO[0], kTol);
        EXPECT_NEAR(p[1], kO[1], kTol);
    }
    // Moving one circle's pole off the circle leaves no axis.
    SurfaceData bent = revolve(line_profile(a, b), kO, kZ, 2 * M_PI);
    // Two poles lie along the line in u, so pole (0, 1) has number 0 + 1 * 2 = 2 and its z is
    // entry 3 * 2 + 2 = 8. The lift of 0.01 takes it out of the plane of its circle.
    bent.cartesian[3 * 1 * 2 + 2] += 0.01; // pole (0, 1) in v
    DataSurface sf(bent);
    double p[3], d[3];
    int16_t which = -1;
    int32_t rc = 0;
    BSaxsfrev(sf.get(), p, d, &which, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
