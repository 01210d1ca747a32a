// Classification of point sets: coincident, collinear, coplanar or spatial,
// with the fitted direction or normal and the slab width.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Each field starts at -9, a value no successful case expects, so a test can tell an output the
// call left alone from one it wrote.
struct Classified {
    int32_t rc = -9, cls = -9;
    double point[3] = {-9, -9, -9}, vector[3] = {-9, -9, -9}, deviation = -9;
};

// Takes a flat x, y, z list, so the point count is size / 3, and passes a null weight pointer when
// no weights are given. Weights go one per point, with the coordinates already multiplied by them.
Classified classify(std::vector<double> pts, int32_t maxclass, std::vector<double> weights = {}) {
    Classified c;
    BSlsqptlnpl(static_cast<int32_t>(pts.size() / 3), pts.data(), weights.empty() ? nullptr : weights.data(),
                maxclass, &c.cls, c.point, c.vector, &c.deviation, &c.rc);
    return c;
}

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// |cos| of the angle between the result and the expected unit vector.
double alignment(const Classified& c, const double* want) {
    return std::fabs(dot(c.vector, want));
}

struct SetCase {
    std::string name;
    std::vector<double> pts;
    // maxclass caps the classes to try. A set that fits none of them comes back as 4: two points 2
    // apart with a cap of 1 expect 4, not 2.
    int32_t maxclass, cls;
    // Expected to be 0 for classes 1 to 3. For class 4 it is the largest distance from the fitted
    // point, line or plane when maxclass is 1, 2 or 3, and the full slab width when maxclass is 4.
    double deviation;
    std::vector<double> vector; // expected up to sign; empty: not checked
    std::vector<double> point;  // expected point output; empty: the centroid
};

// With its prefix this suite runs as Linsys/PointSet, so the plain TEST(PointSet, ...) tests
// further down do not mix a second fixture class into it.
class PointSet : public testing::TestWithParam<SetCase> {};

// The fits of these exact sets reproduce their geometry to rounding.
constexpr double kTol = 1e-12;

TEST_P(PointSet, ClassifiesWithFitAndDeviation) {
    const SetCase& c = GetParam();
    Classified r = classify(c.pts, c.maxclass);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.cls, c.cls);
    // cluster_max1 has points 1e-8 apart yet expects 0 to within 1e-12, so a spread inside the
    // distance tolerance has to be reported as 0 and not as measured.
    EXPECT_NEAR(r.deviation, c.deviation, kTol);
    if (!c.vector.empty()) {
        EXPECT_NEAR(std::sqrt(dot(r.vector, r.vector)), 1.0, kTol);
        // The cosine is flat near 1: a tilt of 1e-6 lowers it by only 5e-13, so tilts up to about
        // 1.4e-6 pass. The value is a cosine only because the check before it pins the length to
        // 1.
        EXPECT_NEAR(alignment(r, c.vector.data()), 1.0, kTol);
    }
    // Cases that name a point expect the first of the set: two_points wants (1, 0, 0), where the
    // mean would be (1, 1.5, 2).
    std::vector<double> want = c.point;
    if (want.empty()) {
        want.assign(3, 0.0);
        const size_t n = c.pts.size() / 3;
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                want[k] += c.pts[3 * i + k] / n;
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r.point[k], want[k], kTol);
}

const double e = 1e-8; // well inside dist_tol (1e-6)

// Two values worth tracing: the tetrahedron's fitted plane passes through (1/4, 1/4, 1/4) with
// normal (1, 1, 1) / sqrt(3), so the origin is farthest at 0.75 / sqrt(3) = 0.433 and the other
// corners lie at 0.144. The two_planes sets hold the same points at z = 0 and z = 1: a cap of 3
// gives 0.5, the distance from the middle plane, and a cap of 4 gives the whole width 1.0. Names
// must be unique, since they become test names.
INSTANTIATE_TEST_SUITE_P(
    Linsys, PointSet,
    testing::Values(
        SetCase{"one_point", {1, 2, 3}, 3, 1, 0, {}, {}},
        SetCase{"cluster_max1", {1, 1, 1, 1 + e, 1, 1, 1, 1 - e, 1}, 1, 1, 0, {}, {}},
        SetCase{"cluster_max4", {1, 1, 1, 1 + e, 1, 1, 1, 1 - e, 1, 1, 1, 1 + e}, 4, 1, 0, {}, {}},
        SetCase{"spread_max1", {0, 0, 0, 2, 0, 0}, 1, 4, 1.0, {}, {}},
        SetCase{"two_points", {1, 0, 0, 1, 3, 4}, 3, 2, 0, {0, 0.6, 0.8}, {1, 0, 0}},
        SetCase{"triangle_max2", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 2, 3, 0, {0, 0, 1}, {0, 0, 0}},
        SetCase{"three_collinear",
                {0, 0, 0, 2, 2, 2, 1, 1, 1},
                3,
                2,
                0,
                {0.57735026918962576, 0.57735026918962576, 0.57735026918962576},
                {}},
        SetCase{"three_two_coincide", {0, 0, 0, 0, 0, e, 0, 3, 4}, 4, 2, 0, {0, 0.6, 0.8}, {}},
        SetCase{"square_max3", {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}, 3, 3, 0, {0, 0, 1}, {}},
        SetCase{
            "four_with_duplicate", {0, 0, 0, 1, 0, 0, 1, 0, e / 10, 0, 1, 0}, 4, 3, 0, {0, 0, 1}, {0, 0, 0}},
        SetCase{"four_two_pairs",
                {0, 0, 0, 0, 0, e / 10, 1, 1, 0, 1, 1, e / 10},
                4,
                2,
                0,
                {0.70710678118654757, 0.70710678118654757, 0},
                {0, 0, 0}},
        SetCase{"five_on_a_line",
                {0, 0, 0, 1, 2, 0, 2, 4, 0, 3, 6, 0, -1, -2, 0},
                3,
                2,
                0,
                {0.44721359549995793, 0.89442719099991586, 0},
                {}},
        SetCase{"off_line_max2",
                {-2, 0, 0, -1, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0.5, 0, 0, -0.5, 0},
                2,
                4,
                0.5,
                {1, 0, 0},
                {}},
        SetCase{"tetrahedron_max3",
                {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
                3,
                4,
                0.75 * std::sqrt(1.0 / 3.0),
                {0.57735026918962576, 0.57735026918962576, 0.57735026918962576},
                {}},
        SetCase{"two_planes_max3",
                {0, 0, 0, 3, 0, 0, 0, 3, 0, 3, 3, 0, 0, 0, 1, 3, 0, 1, 0, 3, 1, 3, 3, 1},
                3,
                4,
                0.5,
                {0, 0, 1},
                {}},
        SetCase{"two_planes_max4",
                {0, 0, 0, 3, 0, 0, 0, 3, 0, 3, 3, 0, 0, 0, 1, 3, 0, 1, 0, 3, 1, 3, 3, 1},
                4,
                4,
                1.0,
                {0, 0, 1},
                {}}),
    [](const auto& info) { return info.param.name; });

// Regular polygons (double in-plane eigenvalue) and prisms of two of them:
// the slab width is known exactly.
struct PolygonCase {
    int sides;
    // 0 asks for one flat polygon; a positive width asks for two copies, width / 2 to either side
    // of the centre.
    double width;
    int32_t maxclass;
};

class Polygons : public testing::TestWithParam<PolygonCase> {};

// For a prism the scatter is sides * radius^2 along each in-plane direction and sides * width^2 /
// 2 along the normal. The normal is therefore the direction of least scatter only while width <
// radius * sqrt(2), about 4.24 here; a new case must stay below that.
TEST_P(Polygons, ReportTheirPlaneAndSlabWidth) {
    const PolygonCase c = GetParam();
    // The seed depends on the side count alone, so the two six-sided prisms have identical points
    // and differ only in maxclass, which turns the expected 1.0 into 0.5.
    std::mt19937 gen(31 + c.sides);
    std::normal_distribution<double> g;
    // A random orthonormal frame (u, v, normal).
    double nrm[3] = {g(gen), g(gen), g(gen)};
    double len = std::sqrt(dot(nrm, nrm));
    for (double& x : nrm)
        x /= len;
    // The cross product of the normal with the z axis, hence perpendicular to the normal. It would
    // vanish for a normal along z, and the division below relies on that not happening.
    double u[3] = {nrm[1], -nrm[0], 0};
    len = std::sqrt(dot(u, u));
    for (double& x : u)
        x /= len;
    // normal x u has unit length already, because both factors are unit vectors at right angles.
    const double v[3] = {nrm[1] * u[2] - nrm[2] * u[1], nrm[2] * u[0] - nrm[0] * u[2],
                         nrm[0] * u[1] - nrm[1] * u[0]};
    const double centre[3] = {1.5, -2.0, 0.25}, radius = 3.0;
    std::vector<double> pts;
    const int layers = c.width > 0 ? 2 : 1;
    for (int layer = 0; layer < layers; ++layer)
        for (int i = 0; i < c.sides; ++i) {
            // The layers sit at -width / 2 and +width / 2, which keeps the centroid at centre, the
            // point expected below.
            const double a = 2 * M_PI * i / c.sides, h = layers == 2 ? (layer ? 0.5 : -0.5) * c.width : 0.0;
            for (int k = 0; k < 3; ++k)
                pts.push_back(centre[k] + radius * (std::cos(a) * u[k] + std::sin(a) * v[k]) + h * nrm[k]);
        }
    Classified r = classify(pts, c.maxclass);
    ASSERT_EQ(r.rc, 0);
    EXPECT_NEAR(alignment(r, nrm), 1.0, 1e-12);
    // Three points in a plane report the first one.
    const double* at = c.sides == 3 && c.width == 0.0 ? pts.data() : centre;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(r.point[k], at[k], 1e-12);
    if (c.width == 0.0) {
        EXPECT_EQ(r.cls, 3);
        // An exact comparison: even a rounding residue of 1e-16 would fail.
        EXPECT_EQ(r.deviation, 0.0);
    } else {
        EXPECT_EQ(r.cls, 4);
        // The double in-plane eigenvalue comes from a double root of the
        // characteristic cubic, good to about 1e-9 relative; the normal then
        // tilts by about that much and the width moves by radius * 1e-9.
        // 1e-7 is far inside dist_tol and far below the error of a normal
        // that is not of unit length.
        EXPECT_NEAR(r.deviation, c.maxclass == 4 ? c.width : 0.5 * c.width, 1e-7);
    }
}

INSTANTIATE_TEST_SUITE_P(Linsys, Polygons,
                         testing::Values(PolygonCase{3, 0.0, 3}, PolygonCase{5, 0.0, 4},
                                         PolygonCase{8, 0.0, 3}, PolygonCase{40, 0.0, 4},
                                         PolygonCase{3, 0.4, 4}, PolygonCase{6, 1.0, 3},
                                         PolygonCase{6, 1.0, 4}, PolygonCase{12, 2.5, 4},
                                         PolygonCase{20, 0.01, 4}, PolygonCase{24, 0.3, 3}));

TEST(PointSet, RandomSlabsOfKnownWidth) {
    // Mirrored pairs p and p + w n: the normal is exactly an eigenvector of
    // the scatter, and the slab is exactly w wide.
    std::mt19937 gen(41);
    std::uniform_real_distribution<double> u(-5.0, 5.0);
    for (int trial = 0; trial < 20; ++trial) {
        // Runs from 0.001 to 0.951, far above the distance tolerance of 1e-6, so no slab can pass
        // for a plane.
        const double w = 0.001 + 0.05 * trial;
        double nrm[3] = {u(gen), u(gen), u(gen)};
        double len = std::sqrt(dot(nrm, nrm));
        for (double& x : nrm)
            x /= len;
        std::vector<double> pts;
        // At least three pairs are needed: two pairs form a rectangle, which is itself planar and
        // would give class 3.
        const int pairs = 3 + trial;
        for (int i = 0; i < pairs; ++i) {
            double p[3] = {u(gen), u(gen), u(gen)};
            // Taken before the loop, which changes p in place and would otherwise alter the
            // projection midway.
            const double s = dot(p, nrm);
            for (int k = 0; k < 3; ++k)
                p[k] -= s * nrm[k]; // into the plane through 0
            for (int k = 0; k < 3; ++k)
                pts.push_back(p[k]);
            for (int k = 0; k < 3; ++k)
                pts.push_back(p[k] + w * nrm[k]);
        }
        Classified r = classify(pts, 4);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.cls, 4);
        EXPECT_NEAR(r.deviation, w, 1e-12) << trial;
        EXPECT_NEAR(alignment(r, nrm), 1.0, 1e-12) << trial;
    }
}

TEST(PointSet, RandomLinesAndPlanes) {
    std::mt19937 gen(43);
    std::uniform_real_distribution<double> u(-3.0, 3.0);
    for (int trial = 0; trial < 20; ++trial) {
        // d becomes the unit direction of the line, o is a point on it, and f is a second spanning
        // vector that need not be perpendicular to d. It must not be parallel to d, or the normal
        // d x f has no length to divide by.
        double d[3] = {u(gen), u(gen), u(gen)}, o[3] = {u(gen), u(gen), u(gen)},
               f[3] = {u(gen), u(gen), u(gen)};
        double len = std::sqrt(dot(d, d));
        for (double& x : d)
            x /= len;
        const int n = 5 + trial;
        std::vector<double> line, plane;
        for (int i = 0; i < n; ++i) {
            // Line and plane share s: the plane points are the line points moved by t * f, which
            // puts both sets through o.
            const double s = u(gen), t = u(gen);
            for (int k = 0; k < 3; ++k)
                line.push_back(o[k] + s * d[k]);
            for (int k = 0; k < 3; ++k)
                plane.push_back(o[k] + s * d[k] + t * f[k]);
        }
        double nrm[3] = {d[1] * f[2] - d[2] * f[1], d[2] * f[0] - d[0] * f[2], d[0] * f[1] - d[1] * f[0]};
        len = std::sqrt(dot(nrm, nrm));
        for (double& x : nrm)
            x /= len;
        // Raising the cap must not change the answer: the lowest class that fits is reported.
        for (int32_t maxclass : {2, 3, 4}) {
            Classified r = classify(line, maxclass);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(r.cls, 2) << trial << " " << maxclass;
            // Directions of unit-sized sets to a few hundred ulps.
            EXPECT_NEAR(alignment(r, d), 1.0, 1e-12);
        }
        Classified r = classify(plane, 3);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.cls, 3) << trial;
        EXPECT_NEAR(alignment(r, nrm), 1.0, 1e-12);
        // The set is planar, but a cap of 2 rules class 3 out, so the result is 4.
        r = classify(plane, 2);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.cls, 4);
    }
}

TEST(PointSet, WeightsDivideThePoints) {
    // The square at z = 1, its poles stored multiplied by weights 2, 0.5, 4, 1.
    std::vector<double> w = {2, 0.5, 4, 1};
    std::vector<double> sq = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}, weighted;
    // The corner (1, 1, 1) with weight 4 is stored as (4, 4, 4); the stored points are no longer a
    // square until divided again.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            weighted.push_back(sq[3 * i + k] * w[i]);
    Classified r = classify(weighted, 3, w);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.cls, 3);
    // The mean of the divided points, each counted once. Averaging with the weights would give x =
    // 4.5 / 7.5 = 0.6 instead.
    EXPECT_NEAR(r.point[0], 0.5, kTol);
    EXPECT_NEAR(r.point[2], 1.0, kTol);
    EXPECT_NEAR(std::fabs(r.vector[2]), 1.0, kTol);
}

TEST(PointSet, RejectsMaximumClassAndEmptySets) {
    // The values just outside the accepted range 1 to 4.
    for (int32_t maxclass : {0, 5}) {
        Classified r = classify({0, 0, 0, 1, 0, 0}, maxclass);
        EXPECT_EQ(r.rc, -2);
        EXPECT_EQ(r.deviation, -9); // nothing but the class written
        EXPECT_EQ(r.point[0], -9);
    }
    Classified r = classify({}, 3);
    EXPECT_EQ(r.rc, -2);
}

} // namespace
