// Curves against fence prisms: random curves and fences against an
// independent answer (dense samples with ray casting, SISL's plane crossings),
// and constructed cases: box shortcuts, crossings above the prism, negative
// and zero depth, curves in a face or along an edge, point curves, bad input.
#include "support/fences.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using splinemath_test::FenceAnswer;
using splinemath_test::Frame;
using splinemath_test::Outline;
using splinemath_test::OwnedCurve;

// A unit vector (0.2304 + 0.36 + 0.4096 = 1) off all coordinate axes. Together with the shift it
// keeps the prism from lining up with world coordinates, so a mix-up of local and world values
// shows in the answers.
const double kAxis[3] = {0.48, -0.6, 0.64}, kShift[3] = {3, -2, 5};
const Frame kFrame = Frame::make(kAxis, 0.7, kShift);

// Builds a fence record from plan corners given as x, y pairs, and keeps the vertices it refers
// to. The record points into outline.v: a copy of this struct would still point at the original's
// vertices, and growing the vector would leave the pointer dangling. Values may be changed in
// place.
struct PolygonFence {
    Outline outline;
    BSplfence rec{};
    PolygonFence(const std::vector<double>& plan, double depth, const Frame& f = kFrame) {
        for (size_t i = 0; i < plan.size(); i += 2)
            outline.v.insert(outline.v.end(), {plan[i], plan[i + 1], 0});
        // The first corner is repeated to close the outline, so callers list each corner once. The
        // plan must hold at least one corner.
        outline.v.insert(outline.v.end(), {plan[0], plan[1], 0});
        f.matrix(rec.matrix);
        rec.num_vertices = outline.count();
        rec.vertices = outline.v.data();
        rec.depth = depth;
    }
};

// A curve given by fence-local Cartesian poles, held in world coordinates.
std::unique_ptr<OwnedCurve> world_curve(int order, const std::vector<double>& local, const Frame& f = kFrame,
                                        const std::vector<double>& w = {}) {
    // Builds a clamped uniform knot vector, order + n entries long. Order 3 with 5 poles gives 0,
    // 0, 0, 1, 2, 3, 3, 3. When n equals the order there are no interior knots and the curve is a
    // single Bezier span on [0, 1].
    const int n = static_cast<int>(local.size() / 3);
    std::vector<double> knots(order, 0.0);
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), order, n - order + 1.0);
    return std::make_unique<OwnedCurve>(order, knots, f.points_to_world(local), w);
}

// Returns 0 for outside, 1 for inside and 2 for crossing the prism's surface. The start value -1
// is none of these, so a call that does not write a position cannot pass for an answer.
int32_t where(PolygonFence& fence, BScurve* c, int32_t* rc) {
    int32_t pos = -1;
    BScv_in_fnc(&fence.rec, c, &pos, rc);
    return pos;
}

// Corner pairs without the closing vertex, which PolygonFence adds. In kL the notch is the region
// with x and y both above 1.
const std::vector<double> kSquare = {0, 0, 2, 0, 2, 2, 0, 2};
const std::vector<double> kL = {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3}; // a non-convex outline

TEST(CurveFence, ConstructedPositions) {
    struct Case {
        const char* what;
        std::vector<double> plan;
        // The prism lies between local z = 0 and z = depth, so a negative depth puts it below the
        // outline and 0 reduces it to the face itself.
        double depth;
        int order;
        // Take the case above the prism: the line runs at z = 3 from x = 0.5 to x = 4 and passes
        // the wall plane x = 3, but the prism ends at z = 1, so that hit does not count and the
        // answer is 0.
        std::vector<double> poles; // fence-local
        int32_t want;
    } cases[] = {
        {"rectangle, pole box inside", kSquare, 1, 3, {0.5, 0.5, 0.2, 1, 1.5, 0.5, 1.5, 0.5, 0.8}, 1},
        {"rectangle, pole box apart in z", kSquare, 1, 3, {0.5, 0.5, 1.2, 1, 1.5, 1.5, 1.5, 0.5, 1.2}, 0},
        {"rectangle, crossing a wall", kSquare, 1, 2, {1, 1, 0.5, 3, 1, 0.5}, 2},
        {"crossing a wall above the prism only", kL, 1, 2, {0.5, 0.5, 3, 4, 0.5, 3}, 0},
        {"crossing the far face inside", kL, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 3}, 2},
        {"inside a non-convex outline", kL, 1, 3, {0.5, 2.5, 0.5, 0.3, 0.3, 0.5, 2.5, 0.5, 0.5}, 1},
        {"in the notch of the outline", kL, 1, 2, {1.5, 1.5, 0.5, 2.5, 2.5, 0.5}, 0},
        {"negative depth, inside below", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 2.5, -0.7}, 1},
        {"negative depth, crossing the far face", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -2}, 2},
        {"positive depth, below", kL, 1, 2, {0.5, 0.5, -0.5, 0.5, 2.5, -0.7}, 0},
        {"in the near face, inside", kL, 1, 3, {2.5, 0.5, 0, 0.3, 0.3, 0, 0.5, 2.5, 0}, 1},
        {"in the far face, inside", kL, -1, 3, {2.5, 0.5, -1, 0.3, 0.3, -1, 0.5, 2.5, -1}, 1},
        {"in the face plane, outside", kL, 1, 2, {2, 2, 0, 3, 3, 0}, 0},
        {"depth 0, in the face, inside", kL, 0, 3, {2.5, 0.5, 0, 0.3, 0.3, 0, 0.5, 2.5, 0}, 1},
        {"depth 0, passing through the face", kL, 0, 2, {0.5, 0.5, -1, 0.5, 0.5, 1}, 2},
        {"depth 0, beside the face", kL, 0, 2, {0.5, 0.5, 0.1, 0.5, 2.5, 0.1}, 0},
        {"along an edge within the height", kL, 1, 2, {0.5, 0, 0.5, 2.5, 0, 0.5}, 2},
        {"along an edge's line beyond it", kL, 1, 2, {4, 0, 0.5, 5, 0, 0.5}, 0},
        {"point inside", kL, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1},
        {"point inside, prism below the outline", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 1},
        {"point below the outline, prism above", kL, 1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolygonFence fence(c.plan, c.depth);
        auto cv = world_curve(c.order, c.poles);
        // The sampled answer checks the table first. If a case is described wrongly the test stops
        // there, before the library could be blamed for it.
        const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), kFrame, fence.outline, c.depth);
        ASSERT_EQ(truth.position, c.want) << "the case does not say what it means";
        int32_t rc = -1;
        const int32_t pos = where(fence, cv->get(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(pos, c.want);
    }
}

// 150 poles zigzagging beside a triangle fence: every segment crosses both
// face planes and two wall planes outside the outline, four times as many
// plane hits as the curve has segments.
std::vector<double> zigzag_beside_triangle() {
    // Each segment joins (-1, 5.5, -1) and (5.5, -1, 3), so x + y stays at 4.5, just outside the
    // slanted edge x + y = 4 of the triangle and parallel to it. It meets z = 0, z = 1, x = 0 and
    // y = 0, which over 149 segments makes 596 hits, none on the prism.
    std::vector<double> poles;
    for (int i = 0; i < 150; ++i)
        if (i % 2)
            poles.insert(poles.end(), {5.5, -1, 3});
        else
            poles.insert(poles.end(), {-1, 5.5, -1});
    return poles;
}

TEST(CurveFence, EveryPlaneHasRoomForItsHits) {
    PolygonFence fence({0, 0, 4, 0, 0, 4}, 1);
    auto cv = world_curve(2, zigzag_beside_triangle());
    const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), kFrame, fence.outline, 1);
    ASSERT_EQ(truth.position, 0);
    int32_t rc = -1;
    // Both results matter: an array too small for the hits could show as an error code or as a
    // wrong position.
    EXPECT_EQ(where(fence, cv->get(), &rc), 0);
    EXPECT_EQ(rc, 0);
}

// Random fence frames, depths and curves about the prism (some small ones
// kept well inside, some far away), with a tally of the answers compared.
class RandomCases {
  public:
    explicit RandomCases(unsigned seed) : rng_(seed) {}
    double u01() { return u01_(rng_); }
    // Trials 3, 10, 17 and so on get a flat fence. The others have a depth from -2 up to 2, so
    // prisms on both sides of the outline occur.
    double depth(int trial) { return trial % 7 == 3 ? 0.0 : 4 * u01() - 2; }
    Frame frame() {
        const double axis[3] = {u01() - 0.5, u01() - 0.5, u01() - 0.5};
        // Frame::make is given a unit axis here as in kFrame, so the random direction is
        // normalised first.
        const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        const double unit[3] = {axis[0] / norm, axis[1] / norm, axis[2] / norm}, shift[3] = {coord(), 0, 1};
        return Frame::make(unit, 3 * u01(), shift);
    }
    std::unique_ptr<OwnedCurve> curve(int trial, double depth, const Frame& frame) {
        // The trial number picks the shape: orders 2 to 4 with up to three poles more than the
        // order. Rational curves come when trial % 3 is 1, which makes them all of order 3.
        const int order = 2 + trial % 3, n = order + trial % 4;
        const bool rational = trial % 3 == 1, small = trial % 5 == 0;
        // Small curves stay within 0.4 of their centre in x and y. The centre moves to x = 9 when
        // trial % 10 is 5, well beyond outlines that reach about 3 from the origin, so these cases
        // are clear misses.
        const double scale = small ? 0.1 : 1, cx = trial % 10 == 5 ? 9 : 0;
        std::vector<double> poles, w;
        for (int i = 0; i < n; ++i) {
            // A small curve keeps its poles between a quarter and three quarters of the depth, off
            // both faces. If the depth is 0, as in trial 10, each z is exactly 0 and the curve
            // lies in the face. Other curves spread 3 to either side of mid height and often leave
            // the prism.
            const double z = small ? depth * (0.25 + 0.5 * u01()) : depth / 2 + 6 * u01() - 3;
            poles.insert(poles.end(), {cx + scale * coord(), scale * coord(), z});
            // Weights lie between 0.5 and 1.5. Being positive, they keep the curve within the hull
            // of its poles.
            if (rational) w.push_back(0.5 + u01());
        }
        return world_curve(order, poles, frame, w);
    }
    // Compares one answer unless the independent one is fragile.
    void compare(const FenceAnswer& truth, int32_t pos, int32_t rc) {
        // Returns before reading pos and rc, so callers may pass placeholders for a fragile case.
        // Such a case is not counted either.
        if (truth.fragile) return;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(pos, truth.position);
        // The tally is indexed by the independent answer, which has to be 0, 1 or 2.
        ++seen[truth.position];
        ++compared;
    }
    int compared = 0, seen[3] = {0, 0, 0};

  private:
    double coord() { return 8 * u01() - 4; }
    std::mt19937 rng_;
    std::uniform_real_distribution<double> u01_{0, 1};
};

TEST(CurveFence, RandomCurvesAndFencesAgreeWithSamples) {
    // A fixed seed repeats the same cases on each run. Plan, depth, frame and curve all draw from
    // this one generator, so changing the order of the calls below changes all the cases that
    // follow.
    RandomCases rnd(23);
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        // A star-shaped outline of 5 to 9 corners or an axis-parallel rectangle.
        std::vector<double> plan;
        if (trial % 4 == 0) {
            // Half widths from 1 to 3 about the origin.
            const double w = 1 + 2 * rnd.u01(), h = 1 + 2 * rnd.u01();
            plan = {-w, -h, w, -h, w, h, -w, h};
        } else {
            const int corners = 5 + trial % 5;
            for (int i = 0; i < corners; ++i) {
                // Corner i moves by at most 0.8 of its sector, so the corners keep their order
                // around the origin and the outline does not cross itself. With 5 corners a sector
                // is 72 degrees, and neighbours are between 14.4 and 129.6 degrees apart.
                const double ang = 2 * M_PI * (i + 0.8 * rnd.u01()) / corners, r = 1 + 2 * rnd.u01();
                plan.insert(plan.end(), {r * std::cos(ang), r * std::sin(ang)});
            }
        }
        const double depth = rnd.depth(trial);
        const Frame frame = rnd.frame();
        PolygonFence fence(plan, depth, frame);
        auto cv = rnd.curve(trial, depth, frame);
        const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), frame, fence.outline, depth);
        int32_t rc = -1;
        // The library is not called for a fragile case. The 0 and the -1 left in rc are dropped by
        // compare.
        const int32_t pos = truth.fragile ? 0 : where(fence, cv->get(), &rc);
        rnd.compare(truth, pos, rc);
    }
    // Guards the test itself: more than 120 of the 150 trials must have been compared and each
    // position must have come up more than 10 times, or agreement would mean little.
    EXPECT_GT(rnd.compared, 120);
    for (int p = 0; p < 3; ++p)
        EXPECT_GT(rnd.seen[p], 10) << "position " << p;
}

// Bernstein coefficients of the degree-4 polynomial with monomial
// coefficients a[0..4] on [0, 1].
std::vector<double> bernstein4(const double* a) {
    // Row j holds the binomials C(j, i). Coefficient j is the sum over i <= j of C(j, i) / C(4, i)
    // * a[i]: for the polynomial u, where only a[1] = 1, this gives 0, 1/4, 1/2, 3/4, 1.
    const double C[5][5] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}};
    std::vector<double> b(5, 0.0);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i <= j; ++i)
            b[j] += C[j][i] / C[4][i] * a[i];
    return b;
}

TEST(CurveFence, BadInputAndUndecidableSamples) {
    {
        // A quartic at mid height that comes within 0.9e-6 of the edge y = 0
        // at a quarter and at the middle of its range without reaching the
        // wall: both decisive samples lie on the outline.
        const double ka = 0.25, kb = 0.5, c = 10, d = 0.9e-6;
        // c (u - a)^2 (u - b)^2 + d
        const double s1 = ka + kb, p1 = ka * kb;
        // The product is the square of u^2 - s1 u + p1, here with s1 = 0.75 and p1 = 0.125.
        // Multiplying that out gives the five coefficients, lowest power first, with d added to
        // the constant.
        const double mono[5] = {c * p1 * p1 + d, -2 * c * s1 * p1, c * (s1 * s1 + 2 * p1), -2 * c * s1, c};
        const std::vector<double> y = bernstein4(mono);
        std::vector<double> poles;
        // Evenly spaced x poles make x = 0.5 + u, so the curve runs along the edge from x = 0.5 to
        // 1.5. Its y stays between d and about 1.41, inside the square.
        for (int i = 0; i < 5; ++i)
            poles.insert(poles.end(), {0.5 + i / 4.0, y[i], 0.5});
        PolygonFence fence(kSquare, 1);
        auto cv = world_curve(5, poles);
        int32_t rc = 0;
        where(fence, cv->get(), &rc);
        // The curve does not leave the square, yet the expected outcome is an error and not a
        // guess between inside and outside.
        EXPECT_EQ(rc, -6);
    }
    // A plain segment well inside the square serves the calls below, so each failure is due to the
    // fence passed with it.
    auto cv = world_curve(2, {0.5, 0.5, 0.5, 1.5, 0.5, 0.5});
    int32_t rc = 0;
    PolygonFence few({0, 0, 1, 0}, 1); // three vertices with the closing one
    // The position is 0 and not the start value -1, so it is written even when the fence is
    // refused.
    EXPECT_EQ(where(few, cv->get(), &rc), 0);
    EXPECT_EQ(rc, -2);
    PolygonFence none(kSquare, 1);
    none.rec.vertices = nullptr;
    where(none, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
    int32_t pos = -1;
    BScv_in_fnc(&none.rec, nullptr, &pos, &rc);
    EXPECT_EQ(rc, -2);
    // A repeated vertex makes an edge of no length.
    PolygonFence repeated({0, 0, 2, 0, 2, 0, 2, 2, 0, 2}, 1);
    where(repeated, cv->get(), &rc);
    // The doubled corner (2, 0) gives code -6, not the -2 of malformed input, although the outline
    // is closed and has enough vertices.
    EXPECT_EQ(rc, -6);
    // An open outline is refused by the point-in test.
    PolygonFence open(kL, 1);
    // The last z and then the last x are moved, so the closing vertex is (0.5, 0, 0.5) and no
    // longer meets the first one at the origin. The edit is made in place, so the record sees it
    // without being rebuilt.
    open.outline.v.back() = 0.5;
    open.outline.v[open.outline.v.size() - 3] = 0.5;
    where(open, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace

namespace {

// A closed planar boundary curve in fence coordinates.
std::unique_ptr<OwnedCurve> closed_curve(int order, std::vector<double> knots, const std::vector<double>& pts,
                                         const std::vector<double>& w = {}) {
    // The planar and closed flags are set by hand and nothing here checks them against the points.
    // Callers must pass points that lie in the plane and end where they begin.
    auto c = std::make_unique<OwnedCurve>(order, knots, pts, w);
    (*c)->planar = TRUE;
    (*c)->phy_closed = TRUE;
    return c;
}

// The circle of radius r about (cx, cy): four rational quadratic quarters.
std::unique_ptr<OwnedCurve> circle(double cx, double cy, double r) {
    // The weight of the corner poles is cos 45 degrees, the value that makes each quadratic
    // quarter a true circular arc.
    const double h = std::sqrt(0.5);
    std::vector<double> pts, w;
    const double dx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, dy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i) {
        // Poles are Cartesian here, with the weights handed over separately, so the corners are
        // not multiplied by h. Odd i are the corners of the surrounding square and even i lie on
        // the circle.
        pts.insert(pts.end(), {cx + r * dx[i], cy + r * dy[i], 0});
        w.push_back(i % 2 ? h : 1);
    }
    // The double interior knots separate the quarters: 9 poles and order 3 need these 12 knots.
    return closed_curve(3, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts, w);
}

// A closed cubic through a star of n corners (clamped, first pole repeated
// last): a smooth non-convex outline.
std::unique_ptr<OwnedCurve> star(int n, double r_out, double r_in) {
    std::vector<double> pts, knots(4, 0.0);
    // The poles alternate between the outer radius at even i and the inner one at odd i. The loop
    // includes i = 2n, a full turn, so the last pole falls on the first up to rounding.
    for (int i = 0; i <= 2 * n; ++i) {
        const double a = M_PI * i / n, r = i % 2 ? r_in : r_out;
        pts.insert(pts.end(), {r * std::cos(a), r * std::sin(a), 0});
    }
    const int m = 2 * n + 1;
    // For 5 corners there are 11 poles. Four zeros, the knots 1 to 7 and four eights make the 15
    // knots that a cubic needs.
    for (int i = 1; i <= m - 4; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, m - 3.0);
    return closed_curve(4, knots, pts);
}

// Builds the record for a fence bounded by a curve. The outline is an approximation used only by
// the independent answer, while the library works from the curve itself.
struct CurveFenceRec {
    std::unique_ptr<OwnedCurve> boundary;
    Outline outline;
    BScvfence rec{};
    CurveFenceRec(std::unique_ptr<OwnedCurve> b, double depth, const Frame& f = kFrame)
        : boundary(std::move(b)) {
        outline = splinemath_test::outline_of(boundary->get());
        f.matrix(rec.matrix);
        // Copies the curve record but not its arrays, which stay owned by boundary and must live
        // as long as rec. Changing a field of rec.boundary leaves the owner's record as it was.
        rec.boundary = *boundary->get();
        rec.depth = depth;
    }
};

// The counterpart of where for curve-bounded fences, with the same position codes and the same
// start value.
int32_t where_cv(CurveFenceRec& fence, BScurve* c, int32_t* rc) {
    int32_t pos = -1;
    BScvincvfnc(&fence.rec, c, &pos, rc);
    return pos;
}

TEST(CurveInCurveFence, ConstructedPositions) {
    struct Case {
        const char* what;
        bool star;
        double depth;
        int order;
        // These poles carry no weights, so the case along the circle is a parabola: it starts and
        // ends on the wall of radius 2 and bulges to (1.5, 1.5), about 2.12 from the axis, in the
        // middle. The notch case stays about 2.4 from the axis around 36 degrees, where the star
        // is drawn in.
        std::vector<double> poles; // fence-local
        int32_t want;
    } cases[] = {
        {"inside the circle", false, 1, 3, {-1, 0, 0.5, 0, 1, 0.2, 1, 0, 0.8}, 1},
        {"crossing the circle's wall", false, 1, 2, {0, 0, 0.5, 3, 0, 0.5}, 2},
        {"crossing the wall above the prism only", false, 1, 2, {0, 0, 3, 3, 0, 3}, 0},
        {"through the far face", false, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 2}, 2},
        {"negative depth, inside below", false, -1, 2, {0.5, 0.5, -0.5, -0.5, 0.2, -0.7}, 1},
        {"negative depth, through the far face", false, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -2}, 2},
        {"positive depth, below", false, 1, 2, {0.5, 0.5, -0.5, -0.5, 0.2, -0.7}, 0},
        {"in the far face, inside", false, 1, 3, {-1, 0, 1, 0, 1, 1, 1, 0, 1}, 1},
        {"in the near face, outside", false, 1, 2, {2.5, 0, 0, 3, 1, 0}, 0},
        {"depth 0, in the plane, inside", false, 0, 3, {-1, 0, 0, 0, 1, 0, 1, 0, 0}, 1},
        {"depth 0, beside the plane", false, 0, 2, {-1, 0, 0.1, 1, 0, 0.1}, 0},
        {"along the circle within the height", false, 1, 3, {2, 0, 0.5, 2, 2, 0.5, 0, 2, 0.5}, 2},
        {"inside a star", true, 2, 2, {-0.5, -0.5, 1, 0.5, 0.5, 1.5}, 1},
        {"in the notch between two points of a star", true, 2, 2, {2.08, 1.2, 1, 1.78, 1.61, 1}, 0},
        {"across a point of a star", true, 2, 2, {2, 0.9, 1, 2, -0.9, 1}, 2},
        {"point inside, prism below the outline", false, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 1},
        {"point below the outline, prism above", false, 1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveFenceRec fence(c.star ? star(5, 3, 1.5) : circle(0, 0, 2), c.depth);
        auto cv = world_curve(c.order, c.poles);
        // The boundary curve is passed along with its outline, so the independent answer does not
        // have to rest on the polygon alone.
        const FenceAnswer truth =
            splinemath_test::fence_answer(cv->get(), kFrame, fence.outline, c.depth, fence.boundary->get());
        ASSERT_EQ(truth.position, c.want) << "the case does not say what it means";
        int32_t rc = -1;
        EXPECT_EQ(where_cv(fence, cv->get(), &rc), c.want);
        EXPECT_EQ(rc, 0);
    }
}

TEST(CurveInCurveFence, RandomCurvesAgreeWithSamples) {
    RandomCases rnd(29);
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const double depth = rnd.depth(trial);
        const Frame frame = rnd.frame();
        // Odd trials use stars of 4 to 6 points and even ones circles of radius 1 to 3 slightly
        // off the origin. Only the circles draw a random number here, so the two kinds advance the
        // generator differently.
        CurveFenceRec fence(trial % 2 ? star(4 + trial % 3, 3, 1.5) : circle(0.3, -0.2, 1 + 2 * rnd.u01()),
                            depth, frame);
        auto cv = rnd.curve(trial, depth, frame);
        const FenceAnswer truth =
            splinemath_test::fence_answer(cv->get(), frame, fence.outline, depth, fence.boundary->get());
        int32_t rc = -1;
        const int32_t pos = truth.fragile ? 0 : where_cv(fence, cv->get(), &rc);
        rnd.compare(truth, pos, rc);
    }
    // The same guard as for polygon fences, scaled to 80 trials: more than 60 compared and each
    // position seen more than 5 times.
    EXPECT_GT(rnd.compared, 60);
    for (int p = 0; p < 3; ++p)
        EXPECT_GT(rnd.seen[p], 5) << "position " << p;
}

TEST(CurveInCurveFence, BadInput) {
    auto cv = world_curve(2, {0.5, 0.5, 0.5, 1.5, 0.5, 0.5});
    CurveFenceRec fence(circle(0, 0, 2), 1);
    int32_t rc = 0, pos = -1;
    BScvincvfnc(&fence.rec, nullptr, &pos, &rc);
    EXPECT_EQ(rc, -2);
    // Only the copy in the record loses its poles. The owned curve keeps its pointer and can still
    // release the array.
    fence.rec.boundary.poles = nullptr;
    where_cv(fence, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
    // A boundary that is not closed is refused by the point-in test.
    CurveFenceRec open(circle(0, 0, 2), 1);
    // The circle's points still close; only the flag says otherwise. The refusal therefore depends
    // on the flag and not on the geometry.
    open.rec.boundary.phy_closed = FALSE;
    where_cv(open, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
