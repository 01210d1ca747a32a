// Laws of shape modification against closed forms and SISL's plane cuts
// (s1850), moved point sequences against independently computed chord
// fractions, the poles next to a curve's ends, and reshaped curves.
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/owned_curves.h"
#include "support/sisl_intersections.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using namespace splinemath_test;

// A Bezier law in the xy plane from (x, y) pairs.
OwnedCurve law_curve(const std::vector<double>& xy, const std::vector<double>& w = {}) {
    std::vector<double> cart;
    for (size_t i = 0; i < xy.size(); i += 2)
        cart.insert(cart.end(), {xy[i], xy[i + 1], 0.0});
    return bezier(cart, 0, 1, w);
}

// u in [0, 1] with f(u) = x for an increasing f, by bisection.
double solve_increasing(const std::function<double(double)>& f, double x) {
    double a = 0.0, b = 1.0;
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b);
        (f(m) < x ? a : b) = m;
    }
    return 0.5 * (a + b);
}

TEST(ShapeLaws, LawValuesInClosedForm) {
    const std::vector<double> t = {0, 0.1, 0.25, 0.5, 0.7, 0.9, 1};
    const int n = static_cast<int>(t.size());
    std::vector<double> out(t.size());
    int32_t rc = 0;
    // Linear: the law is not read.
    const double lin[3] = {0, 0.5, 1};
    BSlawcvvals(nullptr, 2, 4, 0, 0, 3, lin, 1, out.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 4);
    // The blend with a flat start is 3s^2 - 2s^3 read as a graph.
    OwnedCurve flat = law_curve({0, 0, 1.0 / 3, 0, 2.0 / 3, 1, 1, 1});
    BSlawcvvals(flat.get(), 0, 1, 0, 1, n, t.data(), 0, out.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(out[i], 3 * t[i] * t[i] - 2 * t[i] * t[i] * t[i], 1e-12) << t[i];
    // Without the flag: x(u) = 2u^2 - u^3, y(u) = u + u^2 - u^3, and the
    // law's ends swapped in value (d0 = 5, d1 = -1).
    OwnedCurve steep = law_curve({0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1});
    BSlawcvvals(steep.get(), 5, -1, 0, 1, n, t.data(), 0, out.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < n; ++i) {
        const double u = solve_increasing([](double v) { return 2 * v * v - v * v * v; }, t[i]);
        EXPECT_NEAR(out[i], 5 - 6 * (u + u * u - u * u * u), 1e-11) << t[i];
    }
    // A rational law whose x runs backwards, read at parameters 0.2 and 0.9:
    // the heights where SISL cuts it with the planes x = const.
    OwnedCurve back = law_curve({3, 1, 2.2, 2.5, 1.4, 0.2, 0.5, 1.7}, {1, 1.6, 0.7, 1});
    const double d0 = -2, d1 = 3;
    const std::vector<double> table = tolerance_table();
    BSlawcvvals(back.get(), d0, d1, 0.2, 0.9, n, t.data(), 0, out.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(tolerance_table(), table);
    const double y0 = sisl_point(back.get(), 0.2)[1], y1 = sisl_point(back.get(), 0.9)[1];
    for (int i = 0; i < n; ++i) {
        const double x = 0.5 + t[i] * (3 - 0.5), pt[3] = {x, 0, 0}, nrm[3] = {1, 0, 0};
        const SislResult cut = sisl_curve_plane(back.get(), pt, nrm, 1e-12);
        ASSERT_EQ(cut.hits.size(), 1u) << t[i];
        const double y = sisl_point(back.get(), cut.hits[0][0])[1];
        EXPECT_NEAR(out[i], d0 + (y - y0) / (y1 - y0) * (d1 - d0), 1e-9) << t[i];
    }
}

TEST(ShapeLaws, LawValuesRefused) {
    OwnedCurve flat = law_curve({0, 0, 1.0 / 3, 0, 2.0 / 3, 1, 1, 1});
    // A law that turns back in x: two heights at one x.
    OwnedCurve hook = law_curve({0, 0, 1.5, 0.3, -0.5, 0.7, 1, 1});
    OwnedCurve level = law_curve({0, 1, 0.5, 2, 1, 1});
    OwnedCurve upright = law_curve({0, 0, 0, 1});
    struct Case {
        const char* what;
        BScurve* law;
        double u0, u1, t;
        int32_t code;
    } cases[] = {{"t above 1", flat.get(), 0, 1, 1.01, 12},
                 {"t below 0", flat.get(), 0, 1, -1e-9, 12},
                 {"t NaN", flat.get(), 0, 1, NAN, 12},
                 {"equal law parameters", flat.get(), 0.5, 0.5 + 1e-7, 0.5, 12},
                 {"equal law heights", level.get(), 0, 1, 0.5, 12},
                 {"no x extent", upright.get(), 0, 1, 0.5, 12},
                 {"two cuts", hook.get(), 0, 1, 0.45, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double out = 7;
        int32_t rc = 0;
        BSlawcvvals(c.law, 0, 1, c.u0, c.u1, 1, &c.t, 0, &out, &rc);
        EXPECT_EQ(rc, c.code);
        ASSERT_FALSE(trace_names().empty());
        EXPECT_EQ(trace_names().back(), "BSlawcvvals");
    }
}

// The chord-length parameters of points, computed here.
std::vector<double> chord_params(const std::vector<double>& p) {
    const size_t n = p.size() / 3;
    std::vector<double> s(n, 0.0);
    for (size_t i = 1; i < n; ++i)
        s[i] = s[i - 1] +
               std::hypot(p[3 * i] - p[3 * i - 3], p[3 * i + 1] - p[3 * i - 2], p[3 * i + 2] - p[3 * i - 1]);
    const double L = s[n - 1];
    for (double& v : s)
        v = L > 1e-6 ? v / L : 0.0;
    if (!(L > 1e-6))
        for (size_t i = 0; i < n; ++i)
            s[i] = double(i) / (n - 1);
    return s;
}

// Law of a moved last point at parameter s: 0 linear, 1 cubic with a flat
// fixed end, 2 cubic without.
double law_at(int kind, double s) {
    if (kind == 0) return s;
    if (kind == 1) return 3 * s * s - 2 * s * s * s;
    const double u = solve_increasing([](double v) { return 2 * v * v - v * v * v; }, s);
    return u + u * u - u * u * u;
}

TEST(ShapeLaws, MovedSequencesFollowTheirLaw) {
    const std::vector<double> pts = {0,   0, 0, 1, 0.5, 0,   2, 0.2, 0.5, 3.5, 1,
                                     0.5, 4, 2, 1, 5,   2.5, 1, 6,   2,   0};
    const int n = 7;
    const double target[3] = {2.5, -1, 2};
    // Expected: point i moves by f_i D, f from the law of each half, the half
    // from 0 to m moving its last point, the half from m moving its first.
    auto expected = [&](int m, int law_left, int law_right) {
        std::vector<double> e = pts;
        const double D[3] = {target[0] - pts[3 * m], target[1] - pts[3 * m + 1], target[2] - pts[3 * m + 2]};
        if (m > 0) {
            const std::vector<double> s = chord_params({pts.begin(), pts.begin() + 3 * (m + 1)});
            for (int i = 1; i < m; ++i)
                for (int d = 0; d < 3; ++d)
                    e[3 * i + d] += law_at(law_left, s[i]) * D[d];
        }
        if (m < n - 1) {
            const std::vector<double> s = chord_params({pts.begin() + 3 * m, pts.end()});
            for (int i = m + 1; i < n - 1; ++i)
                for (int d = 0; d < 3; ++d)
                    e[3 * i + d] += law_at(law_right, 1 - s[i - m]) * D[d];
        }
        std::copy(target, target + 3, e.begin() + 3 * m);
        return e;
    };
    struct Case {
        const char* what;
        int m;
        std::function<void(double*, double*, int32_t*)> call;
        int left, right; // law kinds
    } cases[] = {
        {"linear, last point", n - 1,
         [&](double* p, double* o, int32_t* rc) { BSmodnplpts(n, p, 0, target, o, rc); }, 0, 0},
        {"linear, first point", 0,
         [&](double* p, double* o, int32_t* rc) { BSmodnplpts(n, p, 1, target, o, rc); }, 0, 0},
        {"linear, inner point", 3,
         [&](double* p, double* o, int32_t* rc) { BSmodshppts(n, p, 3, target, o, rc); }, 0, 0},
        {"law, linear with free fixed end", n - 1,
         [&](double* p, double* o, int32_t* rc) { BSmodnpptsl(n, p, 0, target, 0, 1, 1, o, rc); }, 0, 0},
        {"law, linear asked, flat fixed start", n - 1,
         [&](double* p, double* o, int32_t* rc) { BSmodnpptsl(n, p, 0, target, 1, 0, 1, o, rc); }, 1, 1},
        {"law, cubic, first point, flat end", 0,
         [&](double* p, double* o, int32_t* rc) { BSmodnpptsl(n, p, 1, target, 0, 1, 0, o, rc); }, 1, 1},
        {"law, cubic, first point, free end", 0,
         [&](double* p, double* o, int32_t* rc) { BSmodnpptsl(n, p, 1, target, 1, 0, 0, o, rc); }, 2, 2},
        {"law, inner point, flat start, free end", 2,
         [&](double* p, double* o, int32_t* rc) { BSmodptslaw(n, p, 2, target, 1, 0, 0, o, rc); }, 1, 2},
        {"law, inner point, linear", 4,
         [&](double* p, double* o, int32_t* rc) { BSmodptslaw(n, p, 4, target, 0, 0, 1, o, rc); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> e = expected(c.m, c.left, c.right);
        // Into a separate array, and in place (out = pts).
        for (bool in_place : {false, true}) {
            std::vector<double> p = pts, o(pts.size(), 99.0);
            int32_t rc = 0;
            c.call(p.data(), in_place ? p.data() : o.data(), &rc);
            ASSERT_EQ(rc, 0);
            const std::vector<double>& got = in_place ? p : o;
            for (size_t i = 0; i < e.size(); ++i)
                EXPECT_NEAR(got[i], e[i], 1e-12) << "entry " << i << (in_place ? " in place" : "");
            // The target is hit exactly; a fixed end does not move at all.
            for (int d = 0; d < 3; ++d) {
                EXPECT_EQ(got[static_cast<size_t>(3 * c.m + d)], target[d]);
                if (c.m != 0) {
                    EXPECT_EQ(got[static_cast<size_t>(d)], pts[static_cast<size_t>(d)]);
                }
                if (c.m != n - 1) {
                    EXPECT_EQ(got[static_cast<size_t>(3 * (n - 1) + d)],
                              pts[static_cast<size_t>(3 * (n - 1) + d)]);
                }
            }
        }
    }
    // The spread of the worked example, and coincident points spread by
    // index.
    double line[12] = {0, 0, 0, 1, 0, 0, 3, 0, 0, 4, 0, 0};
    const double up[3] = {4, 4, 0};
    int32_t rc = 0;
    BSmodnplpts(4, line, 0, up, nullptr, &rc);
    EXPECT_DOUBLE_EQ(line[4], 1.0);
    EXPECT_DOUBLE_EQ(line[7], 3.0);
    double same[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, moved[12], linear[12];
    BSmodnpptsl(4, same, 0, up, 0, 0, 1, moved, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_DOUBLE_EQ(moved[3], 1 + 3.0 / 3);
    EXPECT_DOUBLE_EQ(moved[7], 1 + 3.0 * 2 / 3);
    BSmodnplpts(4, same, 0, up, linear, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(linear, linear + 12), std::vector<double>(moved, moved + 12));
}

TEST(ShapeLaws, MovedIndexOutsideThePointsIsRefused) {
    const std::vector<double> pts = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0};
    const double target[3] = {9, 9, 9};
    for (int32_t m : {-1, 4, 1000000}) {
        std::vector<double> p = pts, o(pts.size(), 7.0);
        int32_t rc = 0;
        BSmodshppts(4, p.data(), m, target, o.data(), &rc);
        EXPECT_EQ(rc, -2) << m;
        BSmodptslaw(4, p.data(), m, target, 0, 0, 0, o.data(), &rc);
        EXPECT_EQ(rc, -2) << m;
        EXPECT_EQ(p, pts);
        EXPECT_EQ(o, std::vector<double>(pts.size(), 7.0));
    }
    int32_t rc = 0;
    std::vector<double> p = pts;
    BSmodnplpts(1, p.data(), 0, target, nullptr, &rc);
    EXPECT_EQ(rc, -2);
    BSmodnpptsl(1, p.data(), 0, target, 0, 0, 0, p.data(), &rc);
    EXPECT_EQ(rc, -2);
}

TEST(ShapeLaws, PolesNextToTheEndsMoveToTheirTargets) {
    // A rational curve of 7 poles: the second pole moves to its target (in
    // Cartesian terms), the inner poles follow by their chord fraction from
    // the far inner pole, and the end poles stay.
    const std::vector<double> cart = {0, 0, 0, 1, 1, 0, 2, 1.5, 0.5, 3, 1, 1, 4, 0, 1, 5, 0.5, 0, 6, 0, 0};
    const std::vector<double> w = {1, 1.3, 0.8, 1.1, 0.9, 1.2, 1};
    const std::vector<double> knots = {0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1};
    const double ps[3] = {1.5, 2, -0.5}, pe[3] = {5.5, -1, 0.5};
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which == 0 ? "start" : which == 1 ? "end" : "both");
        OwnedCurve cv(4, knots, cart, w);
        const bool ms = which != 1, me = which != 0;
        int32_t rc = 0;
        BSmodcvtnpl(cv.get(), ms, ps, me, pe, &rc);
        ASSERT_EQ(rc, 0);
        std::vector<double> got;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(cv->weights[i], w[static_cast<size_t>(i)]);
            for (int d = 0; d < 3; ++d)
                got.push_back(cv->poles[3 * i + d] / cv->weights[i]);
        }
        // Expected: the start move over inner poles 1 .. 5 (pole 5 stays),
        // then the end move on its result (pole 1 stays).
        std::vector<double> inner(cart.begin() + 3, cart.end() - 3);
        auto spread = [&](bool start, const double* to) {
            const std::vector<double> s = chord_params(inner);
            const int m = start ? 0 : 4;
            double D[3];
            for (int d = 0; d < 3; ++d)
                D[d] = to[d] - inner[static_cast<size_t>(3 * m + d)];
            for (int i = 0; i < 5; ++i)
                for (int d = 0; d < 3; ++d)
                    inner[static_cast<size_t>(3 * i + d)] +=
                        (start ? 1 - s[static_cast<size_t>(i)] : s[static_cast<size_t>(i)]) * D[d];
        };
        if (ms) spread(true, ps);
        if (me) spread(false, pe);
        for (int d = 0; d < 3; ++d) {
            EXPECT_NEAR(got[static_cast<size_t>(d)], cart[static_cast<size_t>(d)], 1e-15);
            EXPECT_NEAR(got[static_cast<size_t>(18 + d)], cart[static_cast<size_t>(18 + d)], 1e-15);
            if (ms) {
                EXPECT_NEAR(got[static_cast<size_t>(3 + d)], ps[d], 1e-14);
            }
            if (me) {
                EXPECT_NEAR(got[static_cast<size_t>(15 + d)], pe[d], 1e-14);
            }
        }
        for (size_t i = 0; i < inner.size(); ++i)
            EXPECT_NEAR(got[3 + i], inner[i], 1e-13);
    }
    // One inner pole: nothing to spread over, -1 and the curve unchanged.
    OwnedCurve three = bezier({0, 0, 0, 1, 1, 0, 2, 0, 0});
    const CurveSnapshot before(three.get());
    int32_t rc = 0;
    BSmodcvtnpl(three.get(), 1, ps, 0, pe, &rc);
    EXPECT_EQ(rc, -1);
    before.expect_same(three.get());
    EXPECT_EQ(trace_names().back(), "BSmodcvtnpl");
    // No flag: nothing at all.
    BSmodcvtnpl(three.get(), 0, nullptr, 0, nullptr, &rc);
    EXPECT_EQ(rc, 0);
}

// The unit tangent of a curve at u (1 derivative).
std::vector<double> unit_tangent(const BScurve* cv, double u) {
    double d[6];
    int32_t rc = 0;
    BScveval(cv, u, 1, d, &rc);
    const double l = std::hypot(d[3], d[4], d[5]);
    return {d[3] / l, d[4] / l, d[5] / l};
}

double angle(const std::vector<double>& a, const std::vector<double>& b) {
    const double c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double x[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    return std::atan2(std::hypot(x[0], x[1], x[2]), c);
}

TEST(ShapeLaws, ReshapedCurvePassesThroughTheNewPoint) {
    std::mt19937 rng(41);
    struct Case {
        const char* what;
        int order, poles;
        bool rational;
        double u;
        bool smooth_start, smooth_end;
        std::vector<double> knots; // empty: random
    } cases[] = {
        {"cubic, free ends", 4, 8, false, 0.37, false, false, {}},
        {"cubic, both tangents", 4, 9, false, 0.61, true, true, {}},
        {"rational quadratic, start tangent", 3, 7, true, 0.42, true, false, {}},
        {"quintic, end tangent", 6, 10, false, 0.55, false, true, {}},
        {"polyline", 2, 6, false, 0.3, false, false, {}},
        // A smooth C1 knot of a quadratic and a smooth double knot of a cubic:
        // taken out of the refit and put back to multiplicity order - 1.
        {"quadratic with a smooth double knot",
         3,
         6,
         false,
         0.2,
         true,
         true,
         {0, 0, 0, 0.3, 0.5, 0.5, 1, 1, 1}},
        // Three samples of an order-3 Bezier moved at its start: four poles.
        {"quadratic Bezier, moved start, both tangents", 3, 3, false, 0.0, true, true, {0, 0, 0, 1, 1, 1}},
        // Four samples of a polyline moved at its end: the four poles.
        {"polyline of four poles, moved end, both tangents",
         2,
         4,
         false,
         1.0,
         true,
         true,
         {0, 0, 0.3, 0.6, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurveData d = random_curve_data(rng, c.order, c.poles, c.rational);
        if (!c.knots.empty()) {
            d.knots = c.knots;
        } else {
            const double a = d.knots[static_cast<size_t>(c.order - 1)],
                         b = d.knots[static_cast<size_t>(c.poles)];
            for (double& t : d.knots)
                t = (t - a) / (b - a);
        }
        if (std::string(c.what).find("smooth double") != std::string::npos) {
            // Poles 3 and 4 about the double knot collinear with it: C1.
            for (int k = 0; k < 3; ++k)
                d.cartesian[static_cast<size_t>(9 + k)] = 0.5 * (d.cartesian[static_cast<size_t>(6 + k)] +
                                                                 d.cartesian[static_cast<size_t>(12 + k)]);
        }
        OwnedCurve cv(c.order, d.knots, d.cartesian, d.weights);
        const CurveSnapshot before(cv.get());
        double p[3];
        int32_t rc = 0;
        BScveval(cv.get(), c.u, 0, p, &rc);
        const double newpt[3] = {p[0] + 0.8, p[1] - 0.5, p[2] + 0.3};
        BScurve* out = nullptr;
        const std::vector<double> table = tolerance_table();
        BSmodshpcvg(cv.get(), c.u, newpt, c.smooth_start, c.smooth_end, &out, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(out, nullptr);
        CurvePtr owner(out);
        before.expect_same(cv.get());
        EXPECT_EQ(tolerance_table(), table);
        double q[3];
        BScveval(out, c.u, 0, q, &rc);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], newpt[k], 1e-10);
        // The end that does not move stays; a flagged end keeps its tangent
        // direction.
        const double a = cv->knots[c.order - 1], b = cv->knots[cv->num_poles];
        const double oa = out->knots[c.order - 1], ob = out->knots[out->num_poles];
        for (int e = 0; e < 2; ++e) {
            const double u_in = e ? b : a, u_out = e ? ob : oa;
            if (std::fabs(u_in - c.u) < 1e-12) continue;
            double x[3], y[3];
            BScveval(cv.get(), u_in, 0, x, &rc);
            BScveval(out, u_out, 0, y, &rc);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(x[k], y[k], 1e-10) << "end " << e;
            if (e ? c.smooth_end : c.smooth_start) {
                EXPECT_LT(angle(unit_tangent(cv.get(), u_in), unit_tangent(out, u_out)),
                          BSparameters[BSTOLANGLE])
                    << "end " << e;
            }
        }
        if (!c.knots.empty() && c.order == 3 && c.poles == 6) {
            int mult = 0;
            for (int i = 0; i < out->num_knots; ++i)
                mult += std::fabs(out->knots[i] - 0.5) < 1e-9;
            EXPECT_EQ(mult, 2);
        }
    }
}

TEST(ShapeLaws, ReshapingRefused) {
    const double newpt[3] = {1, 2, 3};
    OwnedCurve closed = bezier({0, 0, 0, 1, 1, 0, 2, 0, 0, 0, 0, 0});
    closed->phy_closed = TRUE;
    OwnedCurve chord = bezier({0, 0, 0, 1, 1, 0});
    OwnedCurve poly = OwnedCurve(2, {0, 0, 0.5, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0});
    struct Case {
        const char* what;
        BScurve* cv;
        double u;
        int16_t ss, se;
        int32_t code;
    } cases[] = {{"physically closed", closed.get(), 0.5, 0, 0, -2},
                 {"two-pole line with a tangent", chord.get(), 0.5, 1, 0, -2},
                 {"polyline, moved sample next to an end", poly.get(), 0.5, 1, 1, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BScurve* out = reinterpret_cast<BScurve*>(0x1);
        int32_t rc = 0;
        BSmodshpcvg(c.cv, c.u, newpt, c.ss, c.se, &out, &rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(out, reinterpret_cast<BScurve*>(0x1)) << "out is written only on success";
        EXPECT_EQ(trace_names().back(), "BSmodshpcvg");
    }
}

} // namespace
