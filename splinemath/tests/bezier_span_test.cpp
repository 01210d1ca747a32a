// Intersection of two Bezier spans: circle and line geometry in closed form,
// tangencies, overlaps of a span with its own part, entry checks, and SISL's
// s1857 on random spans, some meeting end to end.
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::bezier;

// A circular arc as one rational quadratic span: centre c, radius r, in the
// plane of the unit directions x, y, from angle t0 to t1 (less than pi apart).
OwnedCurve arc(const double* c, const double* x, const double* y, double r, double t0, double t1,
               double a = 0, double b = 1) {
    const double h = 0.5 * (t1 - t0), w = std::cos(h);
    std::vector<double> cart;
    const double ang[3] = {t0, t0 + h, t1}, rad[3] = {r, r / w, r};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            cart.push_back(c[k] + rad[i] * (std::cos(ang[i]) * x[k] + std::sin(ang[i]) * y[k]));
    return bezier(cart, a, b, {1, w, 1});
}

const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, Z[3] = {0, 0, 1};

struct Result {
    int32_t n = -1, rc = -1;
    int16_t overlap = -1;
    double pts[3 * 256], p1[256], p2[256];
};

Result run(BScurve* a, BScurve* b) {
    Result r;
    BSbzbz_int(a, b, &r.n, r.pts, r.p1, r.p2, &r.overlap, &r.rc);
    return r;
}

void point_at(const BScurve* c, double u, double* p) {
    int32_t rc = 0;
    BScveval(c, u, 0, p, &rc);
}

double dist(const double* p, const double* q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// Each entry lies within dist_tol of both spans at its own parameters.
void expect_on_both(const Result& r, const BScurve* a, const BScurve* b) {
    for (int i = 0; i < r.n; ++i) {
        double P[3], Q[3];
        point_at(a, r.p1[i], P);
        point_at(b, r.p2[i], Q);
        EXPECT_LT(dist(P, r.pts + 3 * i), BSparameters[BSTOLDIST]) << "entry " << i;
        EXPECT_LT(dist(Q, r.pts + 3 * i), BSparameters[BSTOLDIST]) << "entry " << i;
    }
}

std::vector<double> tolerances() {
    return std::vector<double>(BSparameters, BSparameters + BSNUMTOLS);
}

TEST(BezierSpan, CircleAndLineGeometryInClosedForm) {
    const double c2[3] = {1, 0, 0}, c3[3] = {2, 0, 0}, c4[3] = {1, 0, 0};
    const double s3 = std::sqrt(3.0) / 2, s = std::sqrt(0.75);
    struct Case {
        const char* what;
        OwnedCurve a, b;
        std::vector<double> hits; // expected points, 3 a hit
    };
    Case cases[] = {
        {"arcs of one plane crossing",
         arc(O, X, Y, 1, 0.1, 1.5),
         arc(c2, X, Y, 1, 1.6, 3.0, 2, 5),
         {0.5, s3, 0}},
        {"circles touching outside", arc(O, X, Y, 1, -0.7, 0.7), arc(c3, X, Y, 1, 2.5, 3.8), {1, 0, 0}},
        {"circles touching inside",
         arc(O, X, Y, 2, -0.7, 0.7),
         arc(c4, X, Y, 1, -0.7, 0.7, -3, -1),
         {2, 0, 0}},
        {"arcs in crossing planes", arc(O, X, Y, 1, -0.7, 0.7), arc(O, X, Z, 1, -0.5, 0.9), {1, 0, 0}},
        {"arcs in parallel planes", arc(O, X, Y, 1, -0.7, 0.7), arc(Z, X, Y, 1, -0.7, 0.7), {}},
        {"segment through an arc twice",
         bezier({-2, 0.5, 0, 2, 0.5, 0}),
         arc(O, X, Y, 1, 0.2, 2.9),
         {s, 0.5, 0, -s, 0.5, 0}},
        {"straight cubic and arc",
         arc(O, X, Y, 1, 0.2, 2.9),
         bezier({-2, 0.5, 0, -1, 0.5, 0, 0, 0.5, 0, 2, 0.5, 0}, 4, 6),
         {s, 0.5, 0, -s, 0.5, 0}},
        {"tangent line on a circle", bezier({1, -1, 0, 1, 1, 0}), arc(O, X, Y, 1, -0.7, 0.7), {1, 0, 0}},
        {"segment beside the arc's sweep", bezier({-2, -0.5, 0, 2, -0.5, 0}), arc(O, X, Y, 1, 0.2, 2.9), {}},
        {"parabola touching a line at its vertex",
         bezier({-1, 1, 0, 0, -1, 0, 1, 1, 0}),
         bezier({-1, 0, 0, 1, 0, 0}),
         {0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = tolerances();
        Result r = run(c.a.get(), c.b.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.overlap, 0);
        EXPECT_EQ(tolerances(), before);
        ASSERT_EQ(r.n, static_cast<int>(c.hits.size() / 3));
        expect_on_both(r, c.a.get(), c.b.get());
        for (size_t h = 0; h < c.hits.size() / 3; ++h) {
            double best = INFINITY;
            for (int i = 0; i < r.n; ++i)
                best = std::min(best, dist(r.pts + 3 * i, &c.hits[3 * h]));
            // A touch is fixed only to about sqrt(dist_tol) along the tangent.
            const bool touch = std::string(c.what).find("touch") != std::string::npos;
            EXPECT_LT(best, touch ? 1e-3 : 1e-9) << "hit " << h;
        }
        // Hits are in ascending par1.
        for (int i = 1; i < r.n; ++i)
            EXPECT_LE(r.p1[i - 1], r.p1[i]);
    }
}

TEST(BezierSpan, TheArcMethodsOnTheirOwn) {
    // Arcs of one plane crossing twice, called directly with centres and radii.
    const double c2[3] = {1, 0, 0};
    OwnedCurve a = arc(O, X, Y, 1, -1.4, 1.4), b = arc(c2, X, Y, 1, 1.7, 4.6);
    int16_t n = -1;
    int32_t rc = -1;
    double pts[6], p1[2], p2[2];
    BSxbzarcarc(a.get(), O, 1, b.get(), c2, 1, &n, pts, p1, p2, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pts[3 * i], 0.5, 1e-12);
        EXPECT_NEAR(std::fabs(pts[3 * i + 1]), std::sqrt(0.75), 1e-12);
    }
    // Coincident circles: no hit, no code.
    OwnedCurve same = arc(O, X, Y, 1, 0.5, 2.0);
    BSxbzarcarc(a.get(), O, 1, same.get(), O, 1, &n, pts, p1, p2, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
    BSxbzarcarc(nullptr, O, 1, same.get(), O, 1, &n, pts, p1, p2, &rc);
    EXPECT_EQ(rc, 3);
    // A straight span that runs out and back (coincident end poles) still
    // has its line: it meets the arc once, at (0, 1).
    OwnedCurve back = bezier({0, 0.5, 0, 0, 2, 0, 0, 0.5, 0});
    OwnedCurve top = arc(O, X, Y, 1, 0.5, 2.5);
    BSxbzlnarc(back.get(), top.get(), O, 1, &n, pts, p1, p2, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(pts[1], 1.0, 1e-12);
    BSxbzlnarc(back.get(), nullptr, O, 1, &n, pts, p1, p2, &rc);
    EXPECT_EQ(rc, 3);
}

// The part of a span between two parameters, optionally moved to the range
// [a, b], reversed, or raised to a higher order.
// The record has room for order 16.
std::unique_ptr<OwnedCurve> part_of(BScurve* c, double u0, double u1, double a, double b, bool reverse,
                                    int raise_to = 0) {
    const int k = c->order;
    std::vector<double> knots(k, 0.0);
    knots.insert(knots.end(), k, 1.0);
    auto out =
        std::make_unique<OwnedCurve>(k, knots, std::vector<double>(3 * k, 0.0),
                                     c->rational ? std::vector<double>(k, 1.0) : std::vector<double>{}, 16);
    int32_t rc = 0;
    const BSboolean no = FALSE;
    BScurve* p = out->get();
    BSactivsplt(&rc, c, &u0, &u1, p, &no);
    EXPECT_EQ(rc, 0);
    if (raise_to > k) {
        const int16_t deg = static_cast<int16_t>(raise_to - 1), in_place = 1;
        BSupthedegr(&rc, p, &deg, &in_place);
        EXPECT_EQ(rc, 0);
    }
    const int n = p->num_poles;
    for (int i = 0; i < n; ++i) {
        p->knots[i] = a;
        p->knots[n + i] = b;
    }
    if (reverse)
        for (int i = 0; i < n / 2; ++i) {
            for (int j = 0; j < 3; ++j)
                std::swap(p->poles[3 * i + j], p->poles[3 * (n - 1 - i) + j]);
            if (p->rational) std::swap(p->weights[i], p->weights[n - 1 - i]);
        }
    return out;
}

TEST(BezierSpan, ASpanOverlapsItsOwnPart) {
    OwnedCurve cubic = bezier({0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 1, 0}, 1, 3);
    OwnedCurve rat = bezier({0, 0, 0, 1, 2, 0, 3, 1, 0, 4, -1, 0}, 0, 1, {1, 2, 0.5, 1.5});
    struct Case {
        const char* what;
        BScurve* span;
        double u0, u1, a, b;
        bool reverse;
        int raise_to;
    } cases[] = {
        {"inner part", cubic.get(), 1.4, 2.6, 1.4, 2.6, false, 0},
        {"part reparametrised", cubic.get(), 1.4, 2.6, 10, 11, false, 0},
        {"part reversed", cubic.get(), 1.0, 2.2, 0, 1, true, 0},
        {"part raised to order 6", cubic.get(), 1.8, 3.0, -2, -1, false, 6},
        {"rational part reversed", rat.get(), 0.3, 0.8, 5, 7, true, 0},
        {"whole span on its own", cubic.get(), 1, 3, 1, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto held = part_of(c.span, c.u0, c.u1, c.a, c.b, c.reverse, c.raise_to);
        OwnedCurve& part = *held;
        const auto before = tolerances();
        Result r = run(c.span, part.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(tolerances(), before);
        EXPECT_EQ(r.overlap, 1);
        ASSERT_EQ(r.n, 2);
        // The stretch's ends in span order, matched to the part's ends.
        EXPECT_NEAR(r.p1[0], c.u0, 1e-7);
        EXPECT_NEAR(r.p1[1], c.u1, 1e-7);
        EXPECT_NEAR(r.p2[0], c.reverse ? c.b : c.a, 1e-7);
        EXPECT_NEAR(r.p2[1], c.reverse ? c.a : c.b, 1e-7);
        expect_on_both(r, c.span, part.get());
        // The other way round gives the same stretch.
        Result q = run(part.get(), c.span);
        ASSERT_EQ(q.rc, 0);
        EXPECT_EQ(q.overlap, 1);
        EXPECT_EQ(q.n, 2);
    }
}

TEST(BezierSpan, SpansSharingBothEnds) {
    const double c[3] = {0, 2 * std::sin(0.4), 0};
    struct Case {
        const char* what;
        OwnedCurve a, b;
        int16_t overlap;
        double p1[2], p2[2];
    } cases[] = {
        // Arcs over one chord bulging to opposite sides: a sample misses.
        {"mirrored arcs",
         arc(O, X, Y, 1, 0.4, M_PI - 0.4),
         arc(c, X, Y, 1, -0.4, 0.4 - M_PI, 2, 3),
         0,
         {0, 1},
         {2, 3}},
        // A cubic bowing off a straight cubic between its ends.
        {"bow over a line",
         bezier({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}),
         bezier({0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, 4, 5),
         0,
         {0, 1},
         {4, 5}},
        // Collinear spans overlap without sampling.
        {"reversed segment on a line",
         bezier({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}),
         bezier({3, 0, 0, 0, 0, 0}, 7, 8),
         1,
         {0, 1},
         {8, 7}},
    };
    for (Case& t : cases) {
        SCOPED_TRACE(t.what);
        Result r = run(t.a.get(), t.b.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.overlap, t.overlap);
        ASSERT_EQ(r.n, 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(r.p1[i], t.p1[i], 1e-12);
            EXPECT_NEAR(r.p2[i], t.p2[i], 1e-12);
        }
        expect_on_both(r, t.a.get(), t.b.get());
    }
}

TEST(BezierSpan, PointLikeTwoPoleSpanKeepsBothEndHits) {
    // Poles 0.9e-6 apart (a point within dist_sqtol) at the two ends of a
    // loop whose ends lie 0.9e-6 beyond them: two end hits 1.8e-6 apart,
    // both written and counted.
    OwnedCurve pt = bezier({0, 0, 0, 0.9e-6, 0, 0});
    OwnedCurve loop = bezier({-0.9e-6, 0, 0, -1, 1, 0, 1, 1, 0, 1.8e-6, 0, 0}, 3, 4);
    Result r = run(pt.get(), loop.get());
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.overlap, 0);
    ASSERT_EQ(r.n, 2);
    EXPECT_EQ(r.p1[0], 0.0);
    EXPECT_EQ(r.p2[0], 3.0);
    EXPECT_EQ(r.p1[1], 1.0);
    EXPECT_EQ(r.p2[1], 4.0);
    EXPECT_NEAR(r.pts[0], -0.45e-6, 1e-12);
    EXPECT_NEAR(r.pts[3], 1.35e-6, 1e-12);
}

TEST(BezierSpan, EntryChecksAndTheTrace) {
    std::vector<double> c17;
    for (int i = 0; i < 17; ++i)
        c17.insert(c17.end(), {double(i), double(i % 2), 0});
    OwnedCurve big = bezier(c17), ok = bezier({0, 0, 0, 1, 1, 0, 2, 0, 0});
    OwnedCurve spline(3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0});
    const auto before = tolerances();
    Result r = run(big.get(), ok.get());
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(run(ok.get(), spline.get()).rc, -2);
    EXPECT_EQ(run(nullptr, ok.get()).rc, -2);
    EXPECT_EQ(tolerances(), before);
    const auto names = splinemath_test::trace_names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "BSendpoint");
    EXPECT_EQ(names[1], "BSbzbz_int");
    int16_t f = -1;
    int32_t rc = 0;
    const double u[2] = {0, 1};
    BSbzoverlap(big.get(), ok.get(), u, u, &f, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(f, 0);
    // A shared stretch shorter than the knot tolerance is no overlap.
    const double tiny[2] = {0.5, 0.5 + 1e-12};
    BSbzoverlap(ok.get(), ok.get(), tiny, tiny, &f, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(f, 0);
}

TEST(BezierSpan, RandomSpansMatchSisl) {
    std::mt19937 rng(11);
    int compared = 0, ends = 0;
    for (int trial = 0; trial < 80; ++trial) {
        const int k1 = 2 + trial % 7, k2 = 2 + (trial / 7) % 7;
        const bool rat = trial % 3 == 0, join = trial % 4 == 1, space = trial % 5 == 2;
        auto d1 = splinemath_test::random_curve_data(rng, k1, k1, rat);
        auto d2 = splinemath_test::random_curve_data(rng, k2, k2, rat);
        for (int i = 0; i < k1; ++i)
            d1.cartesian[3 * i + 2] = space ? 0.1 * d1.cartesian[3 * i + 2] : 0;
        for (int i = 0; i < k2; ++i)
            d2.cartesian[3 * i + 2] = 0;
        if (join) // span 2 starts where span 1 ends
            for (int c = 0; c < 3; ++c)
                d2.cartesian[c] = d1.cartesian[3 * (k1 - 1) + c];
        if (space) // span 2 through a point of span 1, turned into space
            for (int i = 0; i < k2; ++i)
                d2.cartesian[3 * i + 2] = 0.3 * (i - 0.5 * (k2 - 1));
        OwnedCurve a(k1, d1.knots, d1.cartesian, d1.weights);
        OwnedCurve b(k2, d2.knots, d2.cartesian, d2.weights);
        if (space) {
            // Shift span 2 so that its point at the middle lies on span 1.
            double P[3], Q[3];
            point_at(a.get(), 0.4 * d1.knots.back(), P);
            point_at(b.get(), 0.5 * d2.knots.back(), Q);
            for (int i = 0; i < k2; ++i)
                for (int c = 0; c < 3; ++c)
                    b->poles[3 * i + c] += (P[c] - Q[c]) * (rat ? b->weights[i] : 1.0);
        }
        auto sisl = splinemath_test::sisl_curve_curve(a.get(), b.get(), 1e-9);
        if (sisl.stat < 0 || !sisl.overs.empty()) continue;
        Result r = run(a.get(), b.get());
        SCOPED_TRACE(testing::Message() << "trial " << trial << " orders " << k1 << "," << k2);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.overlap, 0);
        expect_on_both(r, a.get(), b.get());
        auto same = [&](int i, const std::array<double, 2>& s) {
            double P[3];
            point_at(a.get(), s[0], P);
            return dist(P, r.pts + 3 * i) < 1e-6;
        };
        for (auto& s : sisl.hits) {
            bool found = false;
            for (int i = 0; i < r.n; ++i)
                found = found || same(i, s);
            EXPECT_TRUE(found) << "SISL hit " << s[0] << ", " << s[1] << " missed";
        }
        // A hit SISL does not list must still be a meeting point: s1857
        // misses some inner crossings of these looping spans, most often
        // beside an end-to-end hit.
        for (int i = 0; i < r.n; ++i) {
            bool listed = false;
            for (auto& s : sisl.hits)
                listed = listed || same(i, s);
            if (listed) continue;
            double P[3], Q[3];
            point_at(a.get(), r.p1[i], P);
            point_at(b.get(), r.p2[i], Q);
            EXPECT_LT(dist(P, Q), 1e-7) << "extra hit " << r.p1[i] << ", " << r.p2[i];
            // and not a second copy of a listed hit
            for (int j = 0; j < r.n; ++j) {
                if (j == i) continue;
                EXPECT_GT(dist(r.pts + 3 * i, r.pts + 3 * j), 1e-6) << "hit " << i << " twice";
            }
        }
        ends += join;
        ++compared;
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(ends, 10);
}

} // namespace
