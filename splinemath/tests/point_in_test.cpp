// Point-on and point-in tests against independent classifications: the
// distance from densely sampled curves and even-odd ray casting on the
// sampled closed curve or polygon.
#include "support/analysis_curves.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;
const double kPi = 3.14159265358979323846;

// Even-odd ray casting in xy against the closed polygon of the points.
bool ray_inside(const std::vector<V3>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const V3 &a = poly[i], &b = poly[j];
        if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
    }
    return in;
}

double distance_to(const std::vector<V3>& poly, const V3& p) {
    double best = INFINITY;
    for (size_t i = 0; i + 1 < poly.size(); ++i) {
        const V3 ab = sub(poly[i + 1], poly[i]), ap = sub(p, poly[i]);
        const double f = std::clamp(dot(ap, ab) / dot(ab, ab), 0.0, 1.0);
        best = std::min(best, dist(p, {poly[i][0] + f * ab[0], poly[i][1] + f * ab[1], poly[i][2] + f * ab[2]}));
    }
    return best;
}

std::vector<V3> samples(const Curve& c, int n) {
    std::vector<V3> out;
    for (double u : even(c.start(), c.end(), n))
        out.push_back(c.point(u));
    return out;
}

TEST(PointOnSegment, PositionsAndParameters) {
    const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0};
    struct Case {
        V3 p;
        int32_t where;
        double t;
    } cases[] = {{{0, 0, 0}, 1, 0.0},     {{2, 0, 0}, 1, 1.0},          {{1, 0, 0}, 2, 0.5},
                 {{3, 0, 0}, 0, -9},      {{1, 1e-3, 0}, 0, -9},        {{0.5, 0, 1e-7}, 2, 0.25},
                 {{2 + 1e-7, 0, 0}, 1, 1.0}};
    for (const Case& c : cases) {
        int32_t where = -1, rc = 0;
        double t = -9;
        BSprptonln(p0, p1, c.p.data(), &where, &t, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(where, c.where) << c.p[0];
        EXPECT_NEAR(t, c.t, 1e-12);
        BSboolean on = 7, on2 = 7;
        EXPECT_TRUE(BSpt_on_lne(&rc, p0, p1, c.p.data(), &t, &on));
        EXPECT_TRUE(BSpt_on_ln2(&rc, p0, p1, c.p.data(), &t, &on2));
        EXPECT_EQ(on, c.where != 0);
        EXPECT_EQ(on2, c.where == 2);
    }
    // p0 is tested first even when the point is also at p1.
    const double q1[3] = {1e-7, 0, 0}, q[3] = {0.5e-7, 0, 0};
    int32_t where = -1, rc = 0;
    double t = -9;
    BSprptonln(p0, q1, q, &where, &t, &rc);
    EXPECT_EQ(where, 1);
    EXPECT_EQ(t, 0.0);
    BSprptonln(p0, p0, q, &where, &t, &rc);
    EXPECT_EQ(rc, -6);
    BSboolean on = 7;
    EXPECT_FALSE(BSpt_on_lne(&rc, p0, p0, q, &t, &on));
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(on, 7);
}

int16_t on_arc(const V3& start, const V3& end, const V3& p) {
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    int16_t code = -1;
    int32_t rc = 0;
    BSptonarc(c, start.data(), end.data(), n, 0, nullptr, nullptr, p.data(), &code, &rc);
    EXPECT_EQ(rc, 0);
    return code;
}

// Arcs of sweeps below and above half a turn and a full circle, against the
// angle of each point of the circle.
TEST(PointOnArc, CodesAgainstAngles) {
    for (double sweep : {0.5 * kPi, kPi, 1.5 * kPi, 2 * kPi}) {
        const V3 s = {1, 0, 0}, e = {std::cos(sweep), std::sin(sweep), 0};
        for (int i = 0; i < 72; ++i) {
            const double a = 2 * kPi * (i + 0.5) / 72;
            const int16_t expect = a < sweep ? 1 : 0;
            EXPECT_EQ(on_arc(s, e, {std::cos(a), std::sin(a), 0}), expect) << sweep << " " << a;
        }
        EXPECT_EQ(on_arc(s, e, s), 2);
        if (sweep < 2 * kPi) {
            EXPECT_EQ(on_arc(s, e, e), 3);
        }
        EXPECT_EQ(on_arc(s, e, {0, 0, 0}), 0);
        EXPECT_EQ(on_arc(s, e, {0.6, 0.8, 1e-3}), 0); // out of the plane
        EXPECT_EQ(on_arc(s, e, {0.6 * 1.001, 0.8 * 1.001, 0}), 0);
    }
}

// A concave polygon (an L with a notch) in both senses: ray casting decides
// points away from the outline, points on edges are on, and points just
// beside convex and reflex vertices follow the side they are on.
TEST(PointInPolygon, AgreesWithRayCasting) {
    std::vector<V3> L = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {2, 1, 0}, {2, 3, 0}, {1, 2, 0}, {0, 3, 0}, {0, 0, 0}};
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> x(-0.5, 4.5), y(-0.5, 3.5);
    for (int sense = 0; sense < 2; ++sense) {
        std::vector<double> v;
        for (const V3& p : L)
            v.insert(v.end(), p.begin(), p.end());
        int16_t orient = -1;
        for (int i = 0; i < 300; ++i) {
            const V3 p = {x(rng), y(rng), 0};
            const double d = distance_to(L, p);
            int32_t where = -1, rc = 0;
            BSpt_in_plg(8, v.data(), p.data(), 0, &orient, &where, &rc);
            ASSERT_EQ(rc, 0);
            if (d < 1e-6) continue;
            EXPECT_EQ(where, ray_inside(L, p[0], p[1]) ? 1 : 0) << p[0] << " " << p[1];
        }
        int32_t w = -1, code = 0;
        BSpt_in_plg(8, v.data(), v.data() + 3, 0, &orient, &w, &code);
        EXPECT_EQ(orient, sense == 0 ? 1 : 0);
        // On the outline, and near vertices (convex (4,0), reflex (2,1) and
        // the closing vertex (0,0)).
        struct Case {
            V3 p;
            int32_t where;
        } cases[] = {{{3, 0, 0}, 2},         {{2, 1, 0}, 2},           {{0, 0, 0}, 2},
                     {{0, 1.5, 0}, 2},       {{4.001, -0.001, 0}, 0},  {{3.999, 0.001, 0}, 1},
                     {{1.999, 1.001, 0}, 1}, {{2.001, 1.001, 0}, 0},   {{-0.001, -0.001, 0}, 0},
                     {{0.001, 0.001, 0}, 1}, {{-0.001, 0.5, 0}, 0},    {{0.5, -0.001, 0}, 0}};
        for (const Case& c : cases) {
            int32_t where = -1, rc = 0;
            int16_t o = 0;
            BSpt_in_plg(8, v.data(), c.p.data(), 0, &o, &where, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(where, c.where) << sense << " " << c.p[0] << " " << c.p[1];
        }
        std::reverse(L.begin(), L.end());
    }
    double open[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    int32_t where = -1, rc = 0;
    int16_t o = 0;
    BSpt_in_plg(3, open, open, 0, &o, &where, &rc);
    EXPECT_EQ(rc, -2);
}

// A closed smooth curve (an ellipse-like rational curve whose knots do not
// start at 0, so the seam lies at neither 0 nor 1): points inside, outside
// and on it, the seam included, against the sampled curve.
TEST(PointInCurve, AgreesWithSampledCurve) {
    Curve c = circle({0, 0, 0}, 2.0);
    for (int i = 0; i < 7; ++i)
        c.cv.poles[3 * i + 1] *= 0.5; // an ellipse with semi-axes 2 and 1
    for (int i = 0; i < 10; ++i)
        c.knots[i] = 5 + 2 * c.knots[i];
    c.cv.planar = 1;
    const std::vector<V3> poly = samples(c, 4000);
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> x(-2.2, 2.2), y(-1.2, 1.2), u(5, 7);
    int16_t orient = -1;
    for (int i = 0; i < 200; ++i) {
        const V3 p = {x(rng), y(rng), 0};
        int32_t where = -1, rc = 0;
        BSpt_in_cv(c.get(), p.data(), i > 0, &orient, &where, &rc);
        ASSERT_EQ(rc, 0);
        if (distance_to(poly, p) < 1e-4) continue;
        EXPECT_EQ(where, ray_inside(poly, p[0], p[1]) ? 1 : 0) << p[0] << " " << p[1];
    }
    EXPECT_EQ(orient, 1);
    // On the curve and just off it at the seam (parameter 5 and 7).
    for (double t : {5.0, 5.3, 6.2, 7.0}) {
        const V3 p = c.point(t);
        int32_t where = -1, rc = 0;
        BSpt_in_cv(c.get(), p.data(), 1, &orient, &where, &rc);
        EXPECT_EQ(where, 2) << t;
        const double s[2] = {1.0 - 1e-3, 1.0 + 1e-3};
        for (int k = 0; k < 2; ++k) {
            const V3 q = {p[0] * s[k], p[1] * s[k], 0};
            BSpt_in_cv(c.get(), q.data(), 1, &orient, &where, &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(where, k == 0 ? 1 : 0) << t;
        }
    }
    // Not closed: refused.
    Curve open = c;
    open.cv.phy_closed = 0;
    int32_t where = -1, rc = 0;
    const double p[3] = {0, 0, 0};
    BSpt_in_cv(open.get(), p, 1, &orient, &where, &rc);
    EXPECT_EQ(rc, -2);
    // A closed curve shrunk to a point.
    Curve dot2(2, {0, 0, 1, 1}, {1, 1, 0, 1, 1, 0});
    dot2.cv.phy_closed = dot2.cv.planar = 1;
    orient = 0;
    const double at1[3] = {1, 1, 0}, off[3] = {1, 1.1, 0};
    BSpt_in_cv(dot2.get(), at1, 0, &orient, &where, &rc);
    EXPECT_EQ(where, 2);
    EXPECT_EQ(orient, 1);
    BSpt_in_cv(dot2.get(), off, 0, &orient, &where, &rc);
    EXPECT_EQ(where, 0);
}

TEST(PointOnCurve, OnOffAndOutsideTheBox) {
    Curve c = circle({0, 0, 0}, 1.0);
    const CurveSnapshot before(c.get());
    const V3 on_pt = c.point(0.4);
    double par = -5;
    BSboolean on = 7;
    int32_t rc = 0;
    EXPECT_TRUE(BSprptoncv(&rc, c.get(), on_pt.data(), &par, &on));
    EXPECT_EQ(on, 1);
    EXPECT_NEAR(par, 0.4, 1e-6);
    const double near[3] = {0.5, 0.5, 0};
    EXPECT_TRUE(BSprptoncv(&rc, c.get(), near, &par, &on));
    EXPECT_EQ(on, 0);
    par = -5;
    const double far[3] = {5, 5, 5};
    EXPECT_TRUE(BSprptoncv(&rc, c.get(), far, &par, &on));
    EXPECT_EQ(on, 0);
    EXPECT_EQ(par, -5);
    before.expect_same(c.get());
}

// A rational segment does not run linearly in its parameter, so the
// parameter of a point on it is not its fraction between the poles. Every
// parameter returned must evaluate back to its point. Tolerance 1e-9 of the
// segment's length: the parameter comes in closed form from one projection,
// so only rounding (about 1e-15, times a weight ratio of at most 8) is
// left, while reading the fraction as the parameter misses by a tenth of
// the length and more.
TEST(PointOnCurve, ParametersOfPointsOnRationalLinesEvaluateBackToThem) {
    struct Case {
        const char* name;
        std::vector<double> knots, cart, weights;
    } cases[] = {
        {"equal weights, [0,1]", {0, 0, 1, 1}, {1, 2, 0, 4, -1, 3}, {2, 2}},
        {"unequal weights, [0,1]", {0, 0, 1, 1}, {1, 2, 0, 4, -1, 3}, {1, 3}},
        {"equal weights, [2,5]", {2, 2, 5, 5}, {-3, 0, 1, 2, 5, 1}, {0.7, 0.7}},
        {"unequal weights, [2,5]", {2, 2, 5, 5}, {-3, 0, 1, 2, 5, 1}, {4, 0.5}},
        // Each segment takes its own pair of weights.
        {"three poles, [2,5]", {2, 2, 3.5, 5, 5}, {0, 0, 0, 3, 1, 0, 3, 4, 2}, {1, 5, 0.6}},
    };
    const double fractions[] = {0.1, 0.25, 0.5, 0.8, 0.95};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Curve c(2, k.knots, k.cart, k.weights);
        const int n = static_cast<int>(k.cart.size() / 3);
        std::vector<double> pts;
        for (int j = 0; j + 1 < n; ++j) {
            const double* a = &k.cart[3 * j];
            const double* b = a + 3;
            for (double f : fractions)
                for (int x = 0; x < 3; ++x)
                    pts.push_back(a[x] + f * (b[x] - a[x]));
        }
        const int m = static_cast<int>(pts.size() / 3);
        std::vector<double> params(m), feet(3 * m), dists(m);
        int16_t within = 0;
        int32_t rc = -1;
        BSmdstptscv(m, pts.data(), c.get(), params.data(), feet.data(), dists.data(), &within, &rc);
        ASSERT_EQ(rc, 0);
        for (int i = 0; i < m; ++i) {
            const V3 p = at(&pts[3 * i]);
            const int j = i / 5;
            const double tol = 1e-9 * dist(at(&k.cart[3 * j]), at(&k.cart[3 * j + 3]));
            EXPECT_LT(dist(c.point(params[i]), p), tol) << "BSmdstptscv, point " << i;
            double par = -1;
            BSboolean on = 0;
            EXPECT_TRUE(BSprptoncv(&rc, c.get(), p.data(), &par, &on));
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(on, 1) << "point " << i;
            EXPECT_LT(dist(c.point(par), p), tol) << "BSprptoncv, point " << i;
        }
    }
}

// A fence rotated and moved in space: world = A local + t.
void set_frame(double* m) {
    const double a = 0.7, ca = std::cos(a), sa = std::sin(a);
    const double A[3][3] = {{ca, -sa, 0}, {sa * 0.6, ca * 0.6, -0.8}, {sa * 0.8, ca * 0.8, 0.6}};
    const double t[3] = {1, -2, 3};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k)
            m[4 * i + k] = A[i][k];
        m[4 * i + 3] = t[i];
    }
    m[12] = m[13] = m[14] = 0, m[15] = 1;
}

V3 to_world(const double* m, const V3& l) {
    V3 w;
    for (int i = 0; i < 3; ++i)
        w[i] = m[4 * i] * l[0] + m[4 * i + 1] * l[1] + m[4 * i + 2] * l[2] + m[4 * i + 3];
    return w;
}

TEST(Fences, PolygonAndCurveFencesWithDepth) {
    std::vector<V3> L = {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {2, 1, 0}, {2, 3, 0}, {1, 2, 0}, {0, 3, 0}, {0, 0, 0}};
    std::vector<double> v;
    for (const V3& p : L)
        v.insert(v.end(), p.begin(), p.end());
    BSplfence pf{};
    set_frame(pf.matrix);
    pf.num_vertices = 8;
    pf.vertices = v.data();
    pf.depth = 2.0;
    // The boundary's range is [3, 4], so its seam is not at parameter 0.
    Curve bd = circle({0, 0, 0}, 1.5);
    for (double& k : bd.knots)
        k += 3.0;
    BScvfence cf{};
    set_frame(cf.matrix);
    cf.boundary = bd.cv;
    cf.depth = 2.0;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> x(-2, 4.5), y(-2, 3.5), z(-1, 3);
    std::vector<V3> local;
    std::vector<double> world, weights;
    for (int i = 0; i < 150; ++i) {
        local.push_back({x(rng), y(rng), z(rng)});
        const V3 w = to_world(pf.matrix, local.back());
        const double wt = 0.5 + 0.01 * i;
        for (double c : w)
            world.push_back(c * wt);
        weights.push_back(wt);
    }
    for (double f : {0.999, 1.001}) { // beside the seam
        const V3 p = bd.point(3.0);
        local.push_back({p[0] * f, p[1] * f, 1.0});
        const V3 w = to_world(pf.matrix, local.back());
        for (double c : w)
            world.push_back(c);
        weights.push_back(1.0);
    }
    const std::vector<V3> circ = samples(bd, 4000);
    std::vector<int32_t> pflags(152, -1), cflags(152, -1);
    int32_t rc = 0;
    BSpts_infnc(152, world.data(), weights.data(), &pf, pflags.data(), &rc);
    ASSERT_EQ(rc, 0);
    BSptsincfnc(152, world.data(), weights.data(), &cf, cflags.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(cflags[150], 1);
    EXPECT_EQ(cflags[151], 0);
    for (int i = 0; i < 152; ++i) {
        const V3& l = local[i];
        const bool in_depth = l[2] > -1e-6 && l[2] < 2.0 + 1e-6;
        const V3 plan = {l[0], l[1], 0};
        if (distance_to(L, plan) > 1e-6) {
            EXPECT_EQ(pflags[i], in_depth && ray_inside(L, l[0], l[1])) << i;
        }
        if (distance_to(circ, plan) > 1e-4) {
            EXPECT_EQ(cflags[i], in_depth && ray_inside(circ, l[0], l[1])) << i;
        }
    }
    // A rectangle fence: points well inside are all in without distance
    // work; a point on its edge is in.
    std::vector<double> rect = {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 0};
    BSplfence rf{};
    set_frame(rf.matrix);
    rf.num_vertices = 5;
    rf.vertices = rect.data();
    rf.depth = 1.0;
    std::vector<double> pts;
    for (const V3& l : {V3{0.5, 0.5, 0.5}, V3{1.5, 0.2, 0.1}}) {
        const V3 w = to_world(rf.matrix, l);
        pts.insert(pts.end(), w.begin(), w.end());
    }
    int32_t f2[3] = {-1, -1, -1};
    BSpts_infnc(2, pts.data(), nullptr, &rf, f2, &rc);
    EXPECT_EQ(f2[0] + f2[1], 2);
    const V3 edge = to_world(rf.matrix, {1.0, 0.0, 0.5}), below = to_world(rf.matrix, {1.0, 0.5, -0.01});
    pts.insert(pts.end(), edge.begin(), edge.end());
    pts.insert(pts.end(), below.begin(), below.end());
    int32_t f4[4] = {-1, -1, -1, -1};
    BSpts_infnc(4, pts.data(), nullptr, &rf, f4, &rc);
    EXPECT_EQ(f4[2], 1);
    EXPECT_EQ(f4[3], 0);
    // An open boundary whose box misses every point: all 0, rc 0.
    BScvfence open = cf;
    open.boundary.phy_closed = 0;
    const V3 far = to_world(cf.matrix, {50, 50, 1});
    int32_t f1 = -1;
    BSptsincfnc(1, far.data(), nullptr, &open, &f1, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(f1, 0);
    BSptsincfnc(2, pts.data(), nullptr, &open, f2, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
