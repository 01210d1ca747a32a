// Direct fits of curves and surfaces through points: every point on the
// result at its parameter, end tangents as given, the same curve as SISL's
// s1357 and OpenCASCADE's GeomAPI_Interpolate where knots and end
// conditions coincide, and surfaces through every data point (SISL's s1958)
// beside SISL's s1534.
#include "support/fit_checks.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

// n points on a space curve with uneven spacing (chords between 0.2 and 2).
std::vector<double> wavy_points(int n, unsigned seed, bool flat = false) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> step(0.2, 2.0);
    std::vector<double> p;
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        p.insert(p.end(), {s, 2.0 * std::sin(0.7 * s), flat ? 0.0 : std::cos(0.4 * s) + 0.1 * s});
        s += step(rng);
    }
    return p;
}

// n points of one turn of a closed space curve, the last repeating the
// first.
std::vector<double> loop_points(int n, double wobble = 0.3) {
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * (i == n - 1 ? 0.0 : (i + 0.3 * std::sin(1.7 * i)) / (n - 1));
        p.insert(p.end(), {3.0 * std::cos(a), 2.0 * std::sin(a), wobble * std::sin(2.0 * a)});
    }
    return p;
}

double point_size(const std::vector<double>& pts) {
    double m = 1.0;
    for (double v : pts)
        m = std::max(m, std::fabs(v));
    return m;
}

// The chord-length (or centripetal) parameters the fit gave each point: the
// parameter of the curve point nearest to it (SISL's s1957), checked to be
// on the curve.
struct Fitted {
    CurveRoom room;
    int32_t rc = 0;
    Fitted(int n, int order) : room(n + order, n + 2 * order) {}
};

void fit_curve(Fitted& f, const std::vector<double>& pts, int order, int c0, int c1, bool periodic,
               std::vector<double> v0 = {0, 0, 0}, std::vector<double> v1 = {0, 0, 0}) {
    BSdirfitcv(static_cast<int32_t>(pts.size() / 3), pts.data(), static_cast<int16_t>(order), c0, c1,
               periodic ? 1 : 0, v0.data(), v1.data(), &f.room.cv, &f.rc);
}

TEST(DirectCurveFit, PassesThroughEveryPointForEveryOrderAndCode) {
    // Distances by SISL's closest point: the fit interpolates, so each data
    // point lies on the curve to rounding (1e-10 of the point size).
    struct Case {
        int n, order, c0, c1;
        bool periodic;
    } cases[] = {{5, 4, 0, 0, false}, {9, 3, 0, 0, false},  {12, 4, 1, -1, false}, {8, 4, 3, 3, false},
                 {7, 4, 3, 0, false}, {10, 5, 0, 0, false}, {11, 6, 1, 1, false},  {9, 7, -1, 0, false},
                 {13, 8, 3, 1, false}, {9, 4, 0, 0, true},   {10, 3, 0, 0, true},   {14, 5, 0, 0, true},
                 {30, 4, 0, 0, true},  {17, 6, 0, 0, true},  {6, 2, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " order " << c.order << " codes " << c.c0 << " " << c.c1
                                        << (c.periodic ? " periodic" : ""));
        const std::vector<double> pts = c.periodic ? loop_points(c.n) : wavy_points(c.n, 7u + c.n);
        Fitted f(c.n, c.order);
        std::vector<double> v0 = {1.0, 0.5, 0.2}, v1 = {0.3, -1.0, 0.4};
        if (c.c0 == -1) v0 = {pts[0] + 0.4, pts[1] + 0.3, pts[2] - 0.1};
        if (c.c1 == -1) {
            const double* e = pts.data() + pts.size() - 3;
            v1 = {e[0] - 0.5, e[1] + 0.2, e[2]};
        }
        fit_curve(f, pts, c.order, c.c0, c.c1, c.periodic, v0, v1);
        ASSERT_EQ(f.rc, 0);
        const BScurve& cv = f.room.cv;
        EXPECT_EQ(cv.periodic, c.periodic && c.order > 2 ? 1 : 0);
        const int expect_poles = c.order == 2 ? c.n : (c.periodic ? c.n - 1 : c.n - 1 + c.order % 2) + c.order - 1;
        EXPECT_EQ(cv.num_poles, expect_poles);
        const double size = point_size(pts);
        for (int i = 0; i < c.n; ++i)
            EXPECT_LT(sisl_curve_distance(&cv, pts.data() + 3 * i), 1e-10 * size) << "point " << i;
        if (!c.periodic && c.order > 2) {
            // Given directions hold at the ends (angle_tol), given poles exactly.
            double d[6];
            int32_t rc = 0;
            BScveval(&cv, cv.knots[c.order - 1], 1, d, &rc);
            if (c.c0 == 1) {
                const double n0 = std::hypot(d[3], d[4], d[5]), nv = std::hypot(v0[0], v0[1], v0[2]);
                EXPECT_GT((d[3] * v0[0] + d[4] * v0[1] + d[5] * v0[2]) / (n0 * nv), 1.0 - 5e-7);
            }
            if (c.c0 == -1) {
                for (int k = 0; k < 3; ++k)
                    EXPECT_DOUBLE_EQ(cv.poles[3 + k], v0[k]);
            }
            BScveval(&cv, cv.knots[cv.num_poles], 1, d, &rc);
            if (c.c1 == 1) {
                const double n1 = std::hypot(d[3], d[4], d[5]), nv = std::hypot(v1[0], v1[1], v1[2]);
                EXPECT_GT((d[3] * v1[0] + d[4] * v1[1] + d[5] * v1[2]) / (n1 * nv), 1.0 - 5e-7);
            }
        }
    }
}


// Samples of a SISL curve and of ours at the same 200 parameters.
double max_gap(const BScurve& cv, SISLCurve* sc, double a, double b) {
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double u = a + (b - a) * i / 199.0;
        double p[3], q[3];
        int32_t rc = 0;
        int left = 0, stat = 0;
        BScveval(&cv, u, 0, p, &rc);
        s1221(sc, 0, u, &left, q, &stat);
        worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    return worst;
}

TEST(DirectCurveFit, CubicEqualsSislInterpolationWithTheSameEndConditions) {
    // Cubic with given poles next to the ends (code -1), natural ends (code
    // 3) and periodic: SISL's s1357 on our parameters (one per point; the
    // inner knots of an even order are the parameters) with the end
    // derivatives those poles imply, zero curvature at both ends, or closed
    // periodic, gives the same knots and the same curve (1e-9 of the point
    // size: both solve one well-conditioned system).
    enum Kind { given_poles, natural, periodic };
    for (Kind kind : {given_poles, natural, periodic}) {
        SCOPED_TRACE(kind);
        const int n = kind == periodic ? 14 : 11;
        const std::vector<double> pts = kind == periodic ? loop_points(n) : wavy_points(n, 31);
        const double* e = pts.data() + 3 * (n - 1);
        std::vector<double> g0 = {pts[0] + 0.5, pts[1] + 0.6, pts[2] - 0.2}, g1 = {e[0] - 0.4, e[1], e[2] + 0.3};
        const int code = kind == natural ? 3 : -1;
        Fitted f(n, 4);
        fit_curve(f, pts, 4, code, code, kind == periodic, g0, g1);
        ASSERT_EQ(f.rc, 0);
        const BScurve& cv = f.room.cv;
        std::vector<double> u(n);
        for (int i = 0; i < n; ++i)
            u[i] = cv.knots[3 + i];
        std::vector<double> ep;
        std::vector<int> type;
        if (kind == given_poles) {
            const double s0 = 3.0 / (u[1] - u[0]);
            ep.insert(ep.end(), {s0 * (g0[0] - pts[0]), s0 * (g0[1] - pts[1]), s0 * (g0[2] - pts[2])});
            type.push_back(3);
        }
        const int distinct = kind == periodic ? n - 1 : n;
        for (int i = 0; i < distinct; ++i) {
            ep.insert(ep.end(), pts.begin() + 3 * i, pts.begin() + 3 * i + 3);
            type.push_back(1);
        }
        if (kind == given_poles) {
            const double s1 = 3.0 / (u[n - 1] - u[n - 2]);
            ep.insert(ep.end(), {s1 * (e[0] - g1[0]), s1 * (e[1] - g1[1]), s1 * (e[2] - g1[2])});
            type.push_back(4);
        }
        SISLCurve* sc = nullptr;
        double* gpar = nullptr;
        double endpar = 0.0;
        int jnbpar = 0, stat = 0;
        const int cond = kind == natural ? 1 : 0;
        s1357(ep.data(), static_cast<int>(type.size()), 3, type.data(), u.data(), cond, cond, kind == periodic ? -1 : 1,
              4, u[0], &endpar, &sc, &gpar, &jnbpar, &stat);
        ASSERT_GE(stat, 0);
        ASSERT_NE(sc, nullptr);
        ASSERT_EQ(sc->in, cv.num_poles);
        for (int i = 0; i < cv.num_knots; ++i)
            EXPECT_NEAR(sc->et[i], cv.knots[i], 1e-12) << "knot " << i;
        EXPECT_LT(max_gap(cv, sc, u[0], u[n - 1]), 1e-9 * point_size(pts));
        if (kind == natural) {
            double d[9];
            int32_t rc = 0;
            for (double at : {u[0], u[n - 1]}) {
                BScveval(&cv, at, 2, d, &rc);
                EXPECT_LT(std::hypot(d[6], d[7], d[8]), 1e-9 * std::hypot(d[3], d[4], d[5]));
            }
        }
        freeCurve(sc);
        std::free(gpar);
    }
}

TEST(DirectCurveFit, CubicEqualsOpenCascadeInterpolation) {
    // GeomAPI_Interpolate on the same parameters with end tangents given as
    // derivatives (the poles our code 1 tangents produce): its cubic has our
    // knots. (Its periodic interpolation keeps a double knot at the seam, a
    // different space, so it is not compared.)
    const bool periodic = false;
    {
        const int n = 10;
        const std::vector<double> pts = wavy_points(n, 5);
        Fitted f(n, 4);
        fit_curve(f, pts, 4, 1, 1, periodic, {1, 1, 0}, {0.2, -1, 0.5});
        ASSERT_EQ(f.rc, 0);
        const BScurve& cv = f.room.cv;
        const int m = periodic ? n - 1 : n;
        Handle(TColgp_HArray1OfPnt) P = new TColgp_HArray1OfPnt(1, m);
        Handle(TColStd_HArray1OfReal) U = new TColStd_HArray1OfReal(1, periodic ? n : n);
        for (int i = 0; i < m; ++i)
            P->SetValue(i + 1, gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]));
        for (int i = 0; i < n; ++i)
            U->SetValue(i + 1, cv.knots[3 + i]);
        GeomAPI_Interpolate gi(P, U, periodic, 1e-12);
        if (!periodic) {
            const double s0 = 3.0 / (cv.knots[4] - cv.knots[3]), s1 = 3.0 / (cv.knots[n + 2] - cv.knots[n + 1]);
            const double* p = cv.poles;
            const double* q = cv.poles + 3 * (cv.num_poles - 2);
            gi.Load(gp_Vec(s0 * (p[3] - p[0]), s0 * (p[4] - p[1]), s0 * (p[5] - p[2])),
                    gp_Vec(s1 * (q[3] - q[0]), s1 * (q[4] - q[1]), s1 * (q[5] - q[2])), Standard_False);
        }
        gi.Perform();
        ASSERT_TRUE(gi.IsDone());
        Handle(Geom_BSplineCurve) oc = gi.Curve();
        double worst = 0.0;
        for (int i = 0; i < 200; ++i) {
            const double u = cv.knots[3] + (cv.knots[cv.num_poles] - cv.knots[3]) * i / 199.0;
            double p[3];
            int32_t rc = 0;
            BScveval(&cv, u, 0, p, &rc);
            const gp_Pnt q = oc->Value(u);
            worst = std::max(worst, std::hypot(p[0] - q.X(), p[1] - q.Y(), p[2] - q.Z()));
        }
        EXPECT_LT(worst, 1e-9 * point_size(pts));
    }
}


// Rows of points on a wavy sheet (u along a row, v across), counts per row;
// u_closed rows run once round a tube, the last point repeating the first;
// v_closed repeats the first row at the end.
struct Rows {
    std::vector<int32_t> counts;
    std::vector<double> points;
};

Rows sheet(const std::vector<int32_t>& counts, bool u_closed, bool v_closed) {
    Rows r{counts, {}};
    const int R = static_cast<int>(counts.size());
    for (int i = 0; i < R; ++i) {
        const double v = v_closed ? 2.0 * M_PI * (i == R - 1 ? 0 : i) / (R - 1) : 0.8 * i;
        for (int j = 0; j < counts[static_cast<size_t>(i)]; ++j) {
            const int n = counts[static_cast<size_t>(i)];
            const int ii = v_closed ? i % (R - 1) : i;
            const double f = (j + (j > 0 && j < n - 1 ? 0.25 * std::sin(1.3 * j + ii) : 0.0)) / (n - 1);
            if (u_closed) {
                const double a = 2.0 * M_PI * (j == n - 1 ? 0.0 : f);
                const double rad = 2.0 + 0.3 * std::sin(v);
                r.points.insert(r.points.end(), {rad * std::cos(a), rad * std::sin(a), v + 0.2 * std::cos(2 * a)});
            } else if (v_closed) {
                const double x = 4.0 * f;
                r.points.insert(r.points.end(), {x, (2.0 + 0.2 * x) * std::cos(v), (2.0 + 0.2 * x) * std::sin(v)});
            } else {
                const double x = 4.0 * f;
                r.points.insert(r.points.end(), {x, v, 0.5 * std::sin(x + v) + 0.1 * x * v});
            }
        }
    }
    return r;
}

// The largest distance from a data point to the surface (s1958).
double worst_data_distance(const BSsurface* sf, const Rows& r) {
    double worst = 0.0;
    for (size_t i = 0; i < r.points.size() / 3; ++i)
        worst = std::max(worst, sisl_surface_distance(sf, r.points.data() + 3 * i));
    return worst;
}

SurfacePtr fit_surface(const Rows& r, int ku, int kv, bool up, bool vp, int32_t* rc) {
    BSsurface* sf = nullptr;
    BSdirfitsf(static_cast<int32_t>(r.counts.size()), r.counts.data(), r.points.data(), static_cast<int16_t>(ku),
               static_cast<int16_t>(kv), up ? 1 : 0, vp ? 1 : 0, &sf, rc);
    return SurfacePtr(sf);
}

// Point and first u derivative of the surface at (u, v) by SISL's s1421.
std::vector<double> surface_du(const BSsurface* sf, double u, double v) {
    SISLSurf* s = to_sisl(sf);
    std::vector<double> d(9), n(3);
    double par[2] = {u, v};
    int l1 = 0, l2 = 0, stat = 0;
    s1421(s, 1, par, &l1, &l2, d.data(), n.data(), &stat);
    freeSurf(s);
    return d;
}

TEST(DirectSurfaceFit, PassesThroughEveryDataPoint) {
    // Distances by SISL's closest point on the surface (1e-9 of the data
    // size: every row and column system interpolates).
    struct Case {
        const char* what;
        std::vector<int32_t> counts;
        int ku, kv;
        bool up, vp;
    } cases[] = {{"unequal rows", {7, 9, 6, 8, 7}, 4, 4, false, false},
                 {"two rows ruled", {6, 9}, 3, 2, false, false},
                 {"odd orders", {8, 8, 8, 8, 8, 8}, 3, 5, false, false},
                 {"u-periodic equal rows", {9, 9, 9, 9, 9}, 4, 3, true, false},
                 {"u-periodic unequal rows", {9, 11, 8, 10}, 4, 4, true, false},
                 {"v-periodic", {7, 7, 7, 7, 7, 7, 7, 7}, 4, 4, false, true},
                 {"u-periodic odd order", {10, 10, 10, 10}, 5, 4, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rows r = sheet(c.counts, c.up, c.vp);
        int32_t rc = 0;
        SurfacePtr sf = fit_surface(r, c.ku, c.kv, c.up, c.vp, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_TRUE(sf);
        EXPECT_LT(worst_data_distance(sf.get(), r), 1e-9 * point_size(r.points));
        EXPECT_EQ(sf->u_num_knots, sf->u_num_poles + c.ku);
        EXPECT_EQ(sf->v_num_knots, sf->v_num_poles + c.kv);
        EXPECT_EQ(sf->rational, 0);
        if (c.up) {
            EXPECT_EQ(sf->u_phy_closed, 1);
            // Periodic equal rows stay periodic; unequal rows are closed but
            // clamped.
            const bool equal = std::all_of(c.counts.begin(), c.counts.end(), [&](int32_t n) { return n == c.counts[0]; });
            EXPECT_EQ(sf->u_periodic, equal ? 1 : 0);
        }
        if (c.vp) {
            EXPECT_EQ(sf->v_periodic, 1);
        }
    }
}

TEST(DirectSurfaceFit, PeriodicDirectionsAreSmoothAcrossTheSeam) {
    // Position and u derivative agree at the two ends of the u range of a
    // u-periodic fit of equal rows (1e-9 of the sizes); the same in v.
    for (bool in_u : {true, false}) {
        SCOPED_TRACE(in_u ? "u" : "v");
        const Rows r = in_u ? sheet({9, 9, 9, 9, 9}, true, false) : sheet({7, 7, 7, 7, 7, 7, 7, 7}, false, true);
        int32_t rc = 0;
        SurfacePtr sf = fit_surface(r, 4, 4, in_u, !in_u, &rc);
        ASSERT_EQ(rc, 0);
        const double u0 = sf->u_knots[3], u1 = sf->u_knots[sf->u_num_poles];
        const double v0 = sf->v_knots[3], v1 = sf->v_knots[sf->v_num_poles];
        for (double t : {0.1, 0.5, 0.9}) {
            std::vector<double> a, b;
            if (in_u) {
                a = surface_du(sf.get(), u0, v0 + t * (v1 - v0));
                b = surface_du(sf.get(), u1, v0 + t * (v1 - v0));
            } else {
                a = surface_du(sf.get(), u0 + t * (u1 - u0), v0);
                b = surface_du(sf.get(), u0 + t * (u1 - u0), v1);
            }
            const int d = in_u ? 3 : 6;
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)], 1e-9 * point_size(r.points));
                EXPECT_NEAR(a[static_cast<size_t>(d + c)], b[static_cast<size_t>(d + c)], 1e-9 * point_size(a));
            }
        }
    }
}

TEST(DirectSurfaceFit, EqualRowsInterpolateLikeSisl) {
    // A grid of equal rows against SISL's s1534 on the same points (chord
    // parameters): both surfaces pass through every point; the end
    // conditions differ (SISL leaves its end tangents free), so the two
    // agree only at the data and within a fraction of the grid between.
    const Rows r = sheet({8, 8, 8, 8, 8, 8}, false, false);
    int32_t rc = 0;
    SurfacePtr sf = fit_surface(r, 4, 4, false, false, &rc);
    ASSERT_EQ(rc, 0);
    SISLSurf* ss = nullptr;
    int stat = 0;
    std::vector<double> none(r.points.size(), 0.0);
    s1534(const_cast<double*>(r.points.data()), none.data(), none.data(), none.data(), 8, 6, 3, 1, 0, 0, 0, 0, 4, 4, 1,
          1, &ss, &stat);
    ASSERT_GE(stat, 0);
    ASSERT_NE(ss, nullptr);
    double sisl_worst = 0.0;
    for (size_t i = 0; i < r.points.size() / 3; ++i)
        sisl_worst = std::max(sisl_worst, sisl_surf_distance(ss, r.points.data() + 3 * i));
    EXPECT_LT(sisl_worst, 1e-6 * point_size(r.points)); // SISL stops at its own tolerances
    EXPECT_LT(worst_data_distance(sf.get(), r), 1e-9 * point_size(r.points));
    EXPECT_EQ(sf->u_num_poles, 10);
    EXPECT_EQ(sf->v_num_poles, 8);
    freeSurf(ss);
}

TEST(DirectSurfaceFit, RefusesBadRowSets) {
    struct Case {
        const char* what;
        Rows rows;
        int ku, kv;
        bool up, vp;
        int32_t code;
    } cases[] = {
        {"row of two points", sheet({5, 2, 5}, false, false), 4, 4, false, false, -2},
        {"too few rows", sheet({5, 5}, false, false), 4, 3, false, false, -2},
        {"order 1", sheet({5, 5, 5}, false, false), 1, 3, false, false, -2},
        {"order 17", sheet({5, 5, 5}, false, false), 17, 3, false, false, 2},
        {"u-periodic row open", sheet({6, 6, 6}, false, false), 4, 4, true, false, -2},
        {"v-periodic rows of other counts", sheet({6, 6, 6, 7}, false, false), 4, 4, false, true, -2},
    };
    // A v-periodic set whose last row is 1e-5 off the first in one point.
    Rows off = sheet({6, 6, 6, 6, 6}, false, true);
    off.points[off.points.size() - 2] += 1e-5;
    int32_t rc = 0;
    SurfacePtr sf = fit_surface(off, 4, 4, false, true, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(sf);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rc = 0;
        sf = fit_surface(c.rows, c.ku, c.kv, c.up, c.vp, &rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_FALSE(sf);
    }
}

}  // namespace
