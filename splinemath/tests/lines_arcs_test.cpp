// Lines, point curves, circular arcs and full circles.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;
using V3 = std::array<double, 3>;

// A curve record over arrays of the test, with room for n poles.
struct Record {
    // The vectors own the storage and cv only points into it. A copied Record would have a cv that
    // still points at the source's arrays, so records are used in place.
    std::vector<double> poles, knots, weights;
    BScurve cv{};
    // A curve needs order + poles knots, at most 2n when the order does not exceed n; four are
    // spare. The default of 7 poles fits a full circle, the largest arc here. The value -99 marks
    // entries that were not written.
    explicit Record(int n = 7) : poles(3 * n, -99.0), knots(2 * n + 4, -99.0), weights(n, -99.0) {
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.weights = weights.data();
        cv.boundaries = reinterpret_cast<double*>(this); // must be reset to null
        // 7 is neither of the flag values 0 and 1 nor an expected boundary count, so a header
        // field left unwritten shows up.
        cv.periodic = cv.phy_closed = 7;
        cv.num_boundaries = 7;
    }
};

// Rational poles are stored already multiplied by their weight, so the division recovers the
// position: a stored (0.707, 0.707, 0) with weight 0.707 is the pole (1, 1, 0). The weights are
// read only for rational curves, because the pointer is null otherwise.
V3 pole(const BScurve& cv, int i) {
    const double w = cv.rational ? cv.weights[i] : 1.0;
    return {cv.poles[3 * i] / w, cv.poles[3 * i + 1] / w, cv.poles[3 * i + 2] / w};
}

double dist(V3 a, V3 b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Point of an order-3 curve whose interior knots are all double, i.e. a
// chain of rational quadratic Bezier segments: segment s at local t.
V3 arc_point(const BScurve& cv, int s, double t) {
    // The quadratic Bernstein polynomials; at t = 0 and t = 1 they are exactly 1, 0, 0 and 0, 0,
    // 1, so segment ends reproduce their poles without rounding when the weight is 1.
    const double b[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
    double num[3] = {0, 0, 0}, den = 0;
    for (int i = 0; i < 3; ++i) {
        // Neighbouring segments share a pole: segment 0 uses poles 0 to 2 and segment 1 uses 2 to
        // 4, so seven poles make three segments.
        const int j = 2 * s + i;
        const double w = cv.rational ? cv.weights[j] : 1.0;
        // No factor w here, since the stored coordinates already contain it; the weights enter
        // only through the denominator.
        for (int c = 0; c < 3; ++c)
            num[c] += b[i] * cv.poles[3 * j + c];
        den += b[i] * w;
    }
    return {num[0] / den, num[1] / den, num[2] / den};
}

// Holds for the lines, point curves, arcs and circles alike. Record fills the first three fields
// with wrong values beforehand, so these checks prove that they were written.
void expect_common_header(const BScurve& cv) {
    EXPECT_EQ(cv.periodic, 0);
    EXPECT_EQ(cv.num_boundaries, 0);
    EXPECT_EQ(cv.boundaries, nullptr);
    EXPECT_EQ(cv.num_knots, cv.order + cv.num_poles);
}

// An order-3 rational planar arc of num_poles poles.
void expect_arc_header(const BScurve& cv, int32_t num_poles, BSboolean closed) {
    expect_common_header(cv);
    EXPECT_EQ(cv.order, 3);
    EXPECT_EQ(cv.num_poles, num_poles);
    EXPECT_EQ(cv.rational, 1);
    EXPECT_EQ(cv.non_uniform, 1);
    EXPECT_EQ(cv.planar, 1);
    EXPECT_EQ(cv.phy_closed, closed);
}

TEST(Lines, TwoPointLineAndItsCodes) {
    Record r;
    int32_t rc = 5, code = 0;
    const V3 p0{1, 2, 3}, p1{4, 5, 6};
    // The code tells distinct points (17) from coincident ones (18); the return code is 0 for
    // both.
    EXPECT_TRUE(BSptlngen(&rc, p0.data(), p1.data(), &r.cv, &code));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(code, 17);
    EXPECT_EQ(r.cv.order, 2);
    EXPECT_EQ(r.cv.num_poles, 2);
    EXPECT_EQ(r.cv.rational, 0);
    EXPECT_EQ(r.cv.weights, nullptr);
    EXPECT_EQ(r.cv.phy_closed, 0);
    expect_common_header(r.cv);
    EXPECT_EQ(std::vector<double>(r.knots.begin(), r.knots.begin() + 4), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(pole(r.cv, 0), p0);
    EXPECT_EQ(pole(r.cv, 1), p1);

    // Coincident points: still a valid line from BSptlngen, refused by BSlngen.
    Record q;
    EXPECT_TRUE(BSptlngen(&rc, p0.data(), p0.data(), &q.cv, &code));
    EXPECT_EQ(code, 18);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(pole(q.cv, 1), p0);
    // Cleared so that the check after the refusal can show that BSlngen leaves code alone when it
    // fails.
    code = 0;
    EXPECT_FALSE(BSlngen(&rc, p0.data(), p0.data(), &q.cv, &code));
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(code, 0);
    // Successful calls leave no name behind: the two BSptlngen calls above do not appear.
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSlngen"});
    // The code argument is optional and may be null.
    EXPECT_TRUE(BSlngen(&rc, p0.data(), p1.data(), &q.cv, nullptr));
    EXPECT_TRUE(BSlngen(&rc, p0.data(), p1.data(), &q.cv, &code));
    EXPECT_EQ(code, 17);
}

TEST(Lines, NullPointsOrArraysGiveCode3) {
    Record r;
    int32_t rc = 0;
    const V3 p{1, 1, 1};
    EXPECT_FALSE(BSptlngen(&rc, nullptr, p.data(), &r.cv, nullptr));
    EXPECT_EQ(rc, 3);
    // The points coincide too, yet the result is 3 and not -6, so the missing record takes
    // precedence over the coincidence.
    EXPECT_FALSE(BSlngen(&rc, p.data(), p.data(), nullptr, nullptr));
    EXPECT_EQ(rc, 3);
    r.cv.knots = nullptr;
    EXPECT_FALSE(BSptlngen(&rc, p.data(), p.data(), &r.cv, nullptr));
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(r.cv.order, 2); // the header stays written
    // Names build up over the calls, innermost first. The BSlngen refusal contributes two,
    // BSptlngen and then BSlngen, which makes four names for three failed calls.
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSptlngen", "BSptlngen", "BSlngen", "BSptlngen"}));
}

TEST(Lines, AnyOrderSpacesPolesEvenly) {
    const V3 p0{1, -2, 0.5}, p1{4, 7, -1};
    // Order 1 is the edge case: a single pole and the knots 0 and 1. Order 7 needs 14 knots,
    // within the 20 that Record(8) provides.
    for (int16_t order : {1, 2, 3, 4, 7}) {
        for (BSboolean rat : {0, 1}) {
            Record r(8);
            int32_t rc = 5;
            BSlngenord(p0.data(), p1.data(), order, rat, &r.cv, &rc);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(r.cv.order, order);
            EXPECT_EQ(r.cv.num_poles, order);
            EXPECT_EQ(r.cv.rational, rat);
            EXPECT_EQ(r.cv.non_uniform, 0);
            EXPECT_EQ(r.cv.planar, 0);
            EXPECT_EQ(r.cv.phy_closed, 0);
            expect_common_header(r.cv);
            // A non-rational curve must have its weights pointer set to null, even though the
            // caller supplied an array.
            if (!rat) {
                EXPECT_EQ(r.cv.weights, nullptr);
            }
            // Clamped knots without interior ones: order zeros followed by order ones, so the
            // curve is a single Bezier segment.
            for (int i = 0; i < order; ++i) {
                EXPECT_EQ(r.knots[i], 0.0);
                EXPECT_EQ(r.knots[order + i], 1.0);
                if (rat) {
                    EXPECT_EQ(r.weights[i], 1.0);
                }
            }
            // The end poles must equal the input exactly, without the tolerance allowed to the
            // interior ones. With order 1 the only pole is p1, which is why the check against p0
            // is skipped there.
            EXPECT_EQ(pole(r.cv, order - 1), p1);
            if (order > 1) {
                EXPECT_EQ(pole(r.cv, 0), p0);
            }
            for (int i = 1; i < order - 1; ++i) {
                // For order 4 the fractions are 1/3 and 2/3, so pole 1 should be (2, 1, 0).
                const double f = double(i) / (order - 1);
                const V3 want{p0[0] + f * (p1[0] - p0[0]), p0[1] + f * (p1[1] - p0[1]),
                              p0[2] + f * (p1[2] - p0[2])};
                EXPECT_LT(dist(pole(r.cv, i), want), 1e-14) << "order " << order << " pole " << i;
            }
        }
    }
}

TEST(Lines, AnyOrderWithCoincidentPointsGivesEqualPoles) {
    const V3 p{3, -1, 2};
    Record r(6);
    int32_t rc = 5;
    BSlngenord(p.data(), p.data(), 5, 0, &r.cv, &rc);
    EXPECT_EQ(rc, 0);
    // Exact equality is fair, because interpolating between equal points adds a multiple of zero.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pole(r.cv, i), p) << i;
}

TEST(Lines, OrderBelowOneIsRefused) {
    const V3 p{3, -1, 2};
    Record r(2);
    int32_t rc = 0;
    BSlngenord(p.data(), p.data(), 0, 0, &r.cv, &rc);
    EXPECT_EQ(rc, 2);
    // The fill value is still there, so the refusal came before any pole was written.
    EXPECT_EQ(r.poles[0], -99.0);
}

TEST(PointCurve, AllPolesAtThePoint) {
    const V3 p{0.5, 0, -3};
    for (BSboolean rat : {0, 1}) {
        Record r(5);
        int32_t rc = 5;
        BSptcvgen(p.data(), 4, rat, &r.cv, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(r.cv.order, 4);
        EXPECT_EQ(r.cv.num_poles, 4);
        EXPECT_EQ(r.cv.rational, rat);
        expect_common_header(r.cv);
        // A rational curve keeps the caller's weight array, while a non-rational one gets a null
        // pointer.
        EXPECT_EQ(r.cv.weights, rat ? r.weights.data() : nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pole(r.cv, i), p);
            EXPECT_EQ(r.knots[i], 0.0);
            EXPECT_EQ(r.knots[4 + i], 1.0);
        }
    }
}

struct Frame {
    V3 c, x, y, n; // centre, unit axes, unit normal (x, y, n right-handed)
};

// Builds x at right angles to n from a second random vector and then y = n x x, which makes x, y,
// n right-handed. Centre coordinates lie within 5 of zero, which sets the scale for the rounding
// tolerances of the arc tests.
Frame random_frame(std::mt19937& g) {
    std::uniform_real_distribution<double> d(-1, 1);
    V3 n{d(g), d(g), d(g)}, a{d(g), d(g), d(g)};
    auto unit = [](V3 v) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return V3{v[0] / l, v[1] / l, v[2] / l};
    };
    auto cross = [](V3 p, V3 q) {
        return V3{p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    };
    n = unit(n);
    const V3 x = unit(cross(a, n));
    return {{5 * d(g), 5 * d(g), 5 * d(g)}, x, cross(n, x), n};
}

// Point of the circle of radius r at angle t, counted from x towards y, which is counterclockwise
// seen from the tip of n. BSprepcarc is expected to sweep the same way about its normal.
V3 at(const Frame& f, double r, double t) {
    V3 p;
    for (int k = 0; k < 3; ++k)
        p[k] = f.c[k] + r * (std::cos(t) * f.x[k] + std::sin(t) * f.y[k]);
    return p;
}

TEST(Arc, QuarterCircleClosedForm) {
    Record r;
    int32_t rc = 5, kind = 0;
    const V3 s{1, 0, 0}, c{0, 0, 0}, e{0, 1, 0}, n{0, 0, 1};
    double un[3];
    // Arguments are start, centre, end and normal; the unit normal comes back in un and a curve
    // kind in the last argument.
    ASSERT_TRUE(BSprepcarc(&rc, s.data(), c.data(), e.data(), n.data(), &r.cv, un, &kind));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(kind, 9);
    expect_arc_header(r.cv, 3, 0);
    EXPECT_EQ(std::vector<double>(r.knots.begin(), r.knots.begin() + 6),
              (std::vector<double>{0, 0, 0, 1, 1, 1}));
    // Unit data: a handful of roundings.
    EXPECT_LT(dist(pole(r.cv, 1), {1, 1, 0}), 1e-15);
    // One segment spans the 90 degrees, so the middle weight is cos(45 degrees).
    EXPECT_NEAR(r.weights[1], std::sqrt(0.5), 1e-15);
    EXPECT_EQ(pole(r.cv, 0), s);
    EXPECT_EQ(pole(r.cv, 2), e);
    EXPECT_EQ((V3{un[0], un[1], un[2]}), n);

    // Seen from the other side the same points give the three-quarter arc.
    const V3 down{0, 0, -2};
    // The normal has length 2, so un also shows that it is normalized. The sweep is now 270
    // degrees, made of three segments of 90, hence 2 * 3 + 1 = 7 poles and 7 + 3 = 10 knots.
    ASSERT_TRUE(BSprepcarc(&rc, s.data(), c.data(), e.data(), down.data(), &r.cv, un, nullptr));
    EXPECT_EQ(r.cv.num_poles, 7);
    EXPECT_EQ(r.cv.num_knots, 10);
    EXPECT_EQ((V3{un[0], un[1], un[2]}), (V3{0, 0, -1}));
    // Clockwise seen from +z: through (0,-1,0) and (-1,0,0), exact quarter turns.
    EXPECT_EQ(pole(r.cv, 2), (V3{0, -1, 0}));
    EXPECT_EQ(pole(r.cv, 4), (V3{-1, 0, 0}));
    EXPECT_EQ(pole(r.cv, 6), e);
}

TEST(Arc, SegmentCountsChangeAt120And240Degrees) {
    struct Case {
        double degrees;
        int poles;
    };
    // One segment serves up to 120 degrees, two up to 240 and three beyond, with 2 * segments + 1
    // poles. The limits themselves belong to the lower class, although the end point computed from
    // cos and sin is rounded.
    const Case cases[] = {{30, 3},       {119.9999, 3}, {120, 3},      {120.0001, 5}, {180, 5},
                          {239.9999, 5}, {240, 5},      {240.0001, 7}, {300, 7},      {359.9, 7}};
    const V3 c{0, 0, 0}, n{0, 0, 1}, s{2, 0, 0};
    for (const auto& k : cases) {
        const double t = k.degrees * M_PI / 180;
        const V3 e{2 * std::cos(t), 2 * std::sin(t), 0};
        Record r;
        int32_t rc;
        double un[3];
        ASSERT_TRUE(BSprepcarc(&rc, s.data(), c.data(), e.data(), n.data(), &r.cv, un, nullptr)) << k.degrees;
        EXPECT_EQ(r.cv.num_poles, k.poles) << k.degrees;
    }
}

TEST(Arc, SamplesLieOnTheCircleWithCosineMiddleWeights) {
    std::mt19937 g(17);
    for (double degrees : {10.0, 45.0, 90.0, 119.0, 121.0, 179.0, 200.0, 239.0, 241.0, 300.0, 355.0}) {
        // A new frame for each angle, so the result cannot depend on an axis-aligned plane or a
        // centre at the origin.
        const Frame f = random_frame(g);
        const double radius = 2.5, t = degrees * M_PI / 180;
        const V3 s = at(f, radius, 0), e = at(f, radius * 1.7, t); // an end off the circle moves onto it
        Record r;
        int32_t rc;
        double un[3];
        ASSERT_TRUE(BSprepcarc(&rc, s.data(), f.c.data(), e.data(), f.n.data(), &r.cv, un, nullptr))
            << degrees;
        const int segments = (r.cv.num_poles - 1) / 2;
        // Even poles are segment ends with weight 1. For 200 degrees there are two segments of
        // 100, so the odd poles should have weight cos(50 degrees), about 0.643.
        for (int i = 0; i < r.cv.num_poles; ++i) {
            // Middle weights are the cosine of half a segment's angle; the
            // weight comes from a sag over a distance, 1e-12 covers that.
            const double want = i % 2 ? std::cos(t / segments / 2) : 1.0;
            EXPECT_NEAR(r.weights[i], want, 1e-12) << degrees << " weight " << i;
        }
        EXPECT_EQ(pole(r.cv, 0), s);
        const V3 end = pole(r.cv, r.cv.num_poles - 1);
        // Exact, because at t = 1 only the last pole counts and its weight is 1.
        EXPECT_EQ(arc_point(r.cv, segments - 1, 1.0), end);
        // Coordinates up to about 8: 1e-12 is a few hundred roundings.
        EXPECT_LT(dist(end, at(f, radius, t)), 1e-12) << degrees;
        for (int sgm = 0; sgm < segments; ++sgm)
            for (int i = 0; i <= 16; ++i)
                EXPECT_NEAR(dist(arc_point(r.cv, sgm, i / 16.0), f.c), radius, 1e-12) << degrees;
        // The middle of the arc lies on the bisecting ray, so it turns the
        // right way about the normal.
        const V3 mid = segments == 2 ? pole(r.cv, 2) : arc_point(r.cv, segments == 1 ? 0 : 1, 0.5);
        // With two segments half the sweep falls on the pole they share, number 2; with one or
        // three it is the midpoint of the middle segment, by symmetry. An arc that ran the other
        // way round would have its middle on the opposite side.
        EXPECT_LT(dist(mid, at(f, radius, t / 2)), 1e-12) << degrees;
    }
}

// Half circles in random planes: the sweep is taken from its cosine and
// sine, so the last segment, which ends at the exact end point, stays on
// the circle (from the cosine alone it left it by about 1e-8).
TEST(Arc, HalfCirclesStayOnTheCircle) {
    std::mt19937 g(29);
    std::uniform_real_distribution<double> rad(0.5, 8.0), ang(0.0, 6.283);
    // Largest error relative to the radius over all trials, so radii from 0.5 to 8 share one
    // bound.
    double worst = 0.0;
    for (int trial = 0; trial < 40; ++trial) {
        const Frame f = random_frame(g);
        const double radius = rad(g), t0 = ang(g);
        const V3 s = at(f, radius, t0), e = at(f, radius, t0 + M_PI);
        Record r;
        int32_t rc;
        double un[3];
        ASSERT_TRUE(BSprepcarc(&rc, s.data(), f.c.data(), e.data(), f.n.data(), &r.cv, un, nullptr));
        // 180 degrees lies well inside the two-segment range, so rounding of the end point cannot
        // change the count; the loop below relies on two segments.
        ASSERT_EQ(r.cv.num_poles, 5);
        for (int sgm = 0; sgm < 2; ++sgm)
            for (int i = 0; i <= 16; ++i)
                worst =
                    std::max(worst, std::fabs(dist(arc_point(r.cv, sgm, i / 16.0), f.c) - radius) / radius);
    }
    EXPECT_LT(worst, 1e-13);
}

TEST(Arc, EndAtTwiceTheRadiusGivesTheSameArc) {
    // e2 is twice e1, so both lie on one ray from the centre. The start alone sets the radius and
    // the end only the direction, here about 127 degrees, which takes two segments.
    const V3 s{1, 0, 0}, c{0, 0, 0}, e1{-0.6, 0.8, 0}, e2{-1.2, 1.6, 0}, n{0, 0, 1};
    Record a, b;
    int32_t rc;
    double un[3];
    ASSERT_TRUE(BSprepcarc(&rc, s.data(), c.data(), e1.data(), n.data(), &a.cv, un, nullptr));
    ASSERT_TRUE(BSprepcarc(&rc, s.data(), c.data(), e2.data(), n.data(), &b.cv, un, nullptr));
    ASSERT_EQ(a.cv.num_poles, b.cv.num_poles);
    for (int i = 0; i < a.cv.num_poles; ++i) {
        EXPECT_LT(dist(pole(a.cv, i), pole(b.cv, i)), 1e-15);
        EXPECT_NEAR(a.weights[i], b.weights[i], 1e-15);
    }
}

// Points that fix no arc give -2 and a normal that fixes no plane gives -6. Only the -6 cases pass
// through BSnorvec, whose name precedes that of its caller.
TEST(Arc, DegenerateInputIsRefused) {
    const V3 s{1, 0, 0}, c{0, 0, 0}, e{0, 1, 0}, n{0, 0, 1}, zero{0, 0, 0}, along{3, 0, 0};
    struct Case {
        V3 s, c, e, n;
        int32_t rc;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {s, s, e, n, -2, {"BSprepcarc"}},                 // start at the centre
        {s, c, c, n, -2, {"BSprepcarc"}},                 // end at the centre
        {s, c, s, n, -2, {"BSprepcarc"}},                 // end at start
        {s, c, V3{2, 0, 0}, n, -2, {"BSprepcarc"}},       // end on the ray through start
        {s, c, e, zero, -6, {"BSnorvec", "BSprepcarc"}},  // no normal
        {s, c, e, along, -6, {"BSnorvec", "BSprepcarc"}}, // normal in the plane of the arc
    };
    for (const auto& k : cases) {
        // Starts the trace afresh, so each case is compared with its own names only and not with
        // those left by the cases before it.
        BSdbginit();
        Record r;
        int32_t rc = 0;
        double un[3];
        EXPECT_FALSE(BSprepcarc(&rc, k.s.data(), k.c.data(), k.e.data(), k.n.data(), &r.cv, un, nullptr));
        EXPECT_EQ(rc, k.rc);
        EXPECT_EQ(trace_names(), k.trace);
    }
}

TEST(Arc, RecordWithoutArraysGivesCode3) {
    const V3 s{1, 0, 0}, c{0, 0, 0}, e{0, 1, 0}, n{0, 0, 1};
    // Removes one array at a time from an otherwise valid quarter arc, so each pointer is shown to
    // be required; the weights are among them because an arc is always rational.
    for (int which = 0; which < 3; ++which) {
        Record r;
        (which == 0 ? r.cv.poles : which == 1 ? r.cv.knots : r.cv.weights) = nullptr;
        int32_t rc = 0;
        double un[3];
        EXPECT_FALSE(BSprepcarc(&rc, s.data(), c.data(), e.data(), n.data(), &r.cv, un, nullptr));
        EXPECT_EQ(rc, 3);
    }
}

TEST(Circle, SevenPolesOnTheCircle) {
    std::mt19937 g(3);
    for (int i = 0; i < 20; ++i) {
        const Frame f = random_frame(g);
        const double radius = 0.5 + i;
        const V3 p = at(f, radius, 0.3 * i);
        // Length 3 on purpose: un must come back as the unit vector f.n, and the circle must not
        // scale with the normal.
        const V3 normal{3 * f.n[0], 3 * f.n[1], 3 * f.n[2]};
        Record r;
        int32_t rc = 5, kind = 0;
        double un[3];
        ASSERT_TRUE(BSprepcircp(&rc, f.c.data(), p.data(), normal.data(), &r.cv, un, &kind));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(kind, 9);
        expect_arc_header(r.cv, 7, 1);
        EXPECT_EQ(r.cv.num_knots, 10);
        // The circle closes exactly, with the last pole a repeat of the first and not merely close
        // to it.
        EXPECT_EQ(pole(r.cv, 0), pole(r.cv, 6));
        const std::vector<double> knots(r.knots.begin(), r.knots.begin() + 10);
        // Three segments with double interior knots at 1/3 and 2/3, which is the layout arc_point
        // assumes.
        EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1}));
        // Each segment spans 120 degrees, so the middle weights are cos(60 degrees) = 0.5. The
        // whole vector can be compared because the default Record has exactly seven weights.
        EXPECT_EQ(std::vector<double>(r.weights.begin(), r.weights.end()),
                  (std::vector<double>{1, 0.5, 1, 0.5, 1, 0.5, 1}));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(un[k], f.n[k], 1e-15);
        // Coordinates up to about 25: 1e-12 relative to that scale.
        EXPECT_LT(dist(pole(r.cv, 0), p), 1e-13);
        // Samples 17 points on each segment, both ends included, so the joints are checked from
        // either side.
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j <= 16; ++j)
                EXPECT_NEAR(dist(arc_point(r.cv, s, j / 16.0), f.c), radius, 1e-12 * (1 + radius));
    }
}

TEST(Circle, PointOffThePlaneStillGivesACircle) {
    // point - centre is at 60 degrees to the normal: the second axis must be
    // a unit vector for the curve to stay at the radius.
    const V3 c{1, 2, 3}, p{1 + std::sqrt(3.0), 2, 4}, n{0, 0, 1};
    Record r;
    int32_t rc;
    // The offset (sqrt(3), 0, 1) has length 2, and that full distance is the expected radius, not
    // the sqrt(3) left after projecting it onto the plane of n. The unit normal and the kind are
    // optional and may be null.
    ASSERT_TRUE(BSprepcircp(&rc, c.data(), p.data(), n.data(), &r.cv, nullptr, nullptr));
    for (int s = 0; s < 3; ++s)
        for (int j = 0; j <= 16; ++j)
            EXPECT_NEAR(dist(arc_point(r.cv, s, j / 16.0), c), 2.0, 1e-14);
}

TEST(Circle, BadInputIsRefused) {
    const V3 c{0, 0, 0}, p{1, 0, 0}, n{0, 0, 1};
    Record r;
    int32_t rc = 0;
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), nullptr, n.data(), &r.cv, nullptr, nullptr));
    EXPECT_EQ(rc, 3);
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), p.data(), n.data(), nullptr, nullptr, nullptr));
    EXPECT_EQ(rc, 3);
    // A radius of 1e-7 counts as zero, and so does a normal of that length in the next call; both
    // give -2.
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), V3{1e-7, 0, 0}.data(), n.data(), &r.cv, nullptr, nullptr));
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), p.data(), V3{0, 0, 1e-7}.data(), &r.cv, nullptr, nullptr));
    EXPECT_EQ(rc, -2);
    // This normal is long enough but parallel to the direction from centre to point, so the two
    // fix no plane and the code is -6.
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), p.data(), V3{2, 0, 0}.data(), &r.cv, nullptr, nullptr));
    EXPECT_EQ(rc, -6);
    // Done last, because the record is shared by the calls above and would stay without its
    // weights.
    r.cv.weights = nullptr;
    EXPECT_FALSE(BSprepcircp(&rc, c.data(), p.data(), n.data(), &r.cv, nullptr, nullptr));
    EXPECT_EQ(rc, 3);
}

} // namespace
