// Curve/surface intersection against SISL (s1858, s1856) and OpenCASCADE
// (GeomAPI_IntCS) on random height fields, rational surfaces and closed
// surfaces of revolution with collapsed pole rows, plus the cases whose
// answer is known in closed form.
#include "support/curve_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace splinemath_test;

namespace {

// Hit parameters of two solvers agree to 1e-6: both converge to 1e-9 or
// better on these transversal crossings.
constexpr double kParTol = 1e-6;

void expect_on_both(BScurve* cv, BSsurface* sf, const CsResult& r) {
    const double dt = BSparameters[BSTOLDIST];
    for (size_t k = 0; k < r.hits.size(); ++k) {
        const CsHit& h = r.hits[k];
        double c[3], s[3];
        int32_t rc = 0;
        BScveval(cv, h.t, 0, c, &rc);
        BSsfeval(sf, h.u, h.v, 0, s, &rc);
        EXPECT_LE(distance(c, h.p), dt) << "hit " << k;
        EXPECT_LE(distance(s, h.p), dt) << "hit " << k;
        if (k > 0) {
            EXPECT_LE(r.hits[k - 1].t, h.t);
        }
    }
}

void expect_same_parameters(const CsResult& r, const OracleHits& o, const char* who) {
    ASSERT_EQ(r.hits.size(), o.tuv.size()) << who;
    for (size_t k = 0; k < o.tuv.size(); ++k)
        EXPECT_NEAR(r.hits[k].t, o.tuv[k][0], kParTol) << who << " hit " << k;
}

// A rotation far from every axis.
void oblique_rotation(double* M) {
    int32_t rc = 0;
    const double axis[3] = {0.48, -0.36, 0.8};
    BStrans2(axis, 1, M, &rc);
}

struct Corpus {
    std::string name;
    SurfaceData sd;
    CurveData cd;
};

std::vector<Corpus> corpus() {
    std::vector<Corpus> out;
    std::mt19937 rng(2027);
    for (int k = 0; k < 4; ++k) {
        out.push_back({"height field " + std::to_string(k), height_field(rng, 7, false),
                       crossing_curve(rng, 9, 0.2, 5.8, 2.0)});
        out.push_back({"rational field " + std::to_string(k), height_field(rng, 6, true),
                       crossing_curve(rng, 8, 0.2, 4.8, 2.0)});
        out.push_back({"revolved " + std::to_string(k), revolved_with_poles(rng),
                       crossing_curve(rng, 8, -2.5, 2.5, 2.6)});
    }
    return out;
}

TEST(CurveSurfaceIntersection, AgreesWithSislAndOpenCascadeOnRandomCorpora) {
    int hits = 0, compared = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        DataSurface sf(c.sd);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        const CsResult r = cvsf_full(cv.get(), sf.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.alloc, 0);
        EXPECT_EQ(r.n_over, 0);
        EXPECT_EQ(r.over_alloc, 0);
        expect_on_both(cv.get(), sf.get(), r);
        const OracleHits s = sisl_cvsf(cv.get(), sf.get());
        if (s.ok) expect_same_parameters(r, s, "SISL");
        const OracleHits o = occt_cvsf(cv.get(), sf.get());
        if (o.ok) expect_same_parameters(r, o, "OpenCASCADE");
        compared += s.ok + o.ok;
        hits += static_cast<int>(r.hits.size());
    }
    EXPECT_GT(hits, 40);
    EXPECT_EQ(compared, 24) << "an oracle gave up";
}

TEST(CurveSurfaceIntersection, FrameRotationChangesNeitherParametersNorHits) {
    double M[9];
    oblique_rotation(M);
    int rotated = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        // Flattened fields have major directions, so the turned copies
        // take the frame path.
        SurfaceData flat = c.sd;
        if (c.name.find("field") != std::string::npos)
            for (size_t i = 2; i < flat.cartesian.size(); i += 3)
                flat.cartesian[i] *= 0.15;
        DataSurface sf(flat);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        SurfaceData sd = flat;
        sd.cartesian = turned(sd.cartesian, M);
        DataSurface sf2(sd);
        OwnedCurve cv2(c.cd.order, c.cd.knots, turned(c.cd.cartesian, M), c.cd.weights);
        int16_t rotate = 0;
        double F[9];
        int32_t rc = 0;
        BSfxcvsfdir(cv2.get(), sf2.get(), &rotate, F, &rc);
        rotated += rotate;
        const CsResult a = cvsf_full(cv.get(), sf.get()), b = cvsf_full(cv2.get(), sf2.get());
        ASSERT_EQ(a.rc, 0);
        ASSERT_EQ(b.rc, 0);
        ASSERT_EQ(a.hits.size(), b.hits.size());
        expect_on_both(cv2.get(), sf2.get(), b);
        for (size_t k = 0; k < a.hits.size(); ++k) {
            EXPECT_NEAR(a.hits[k].t, b.hits[k].t, kParTol);
            EXPECT_NEAR(a.hits[k].u, b.hits[k].u, kParTol);
            EXPECT_NEAR(a.hits[k].v, b.hits[k].v, kParTol);
        }
    }
    EXPECT_GT(rotated, 0);
}

TEST(CurveSurfaceIntersection, SubRangesReturnExactlyTheHitsInsideThem) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    int checked = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        DataSurface sf(c.sd);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        const CsResult full = cvsf_full(cv.get(), sf.get());
        ASSERT_EQ(full.rc, 0);
        const auto U = urange_of(sf.get()), V = vrange_of(sf.get());
        for (int trial = 0; trial < 3; ++trial) {
            auto pick = [&](double lo, double hi, double* r) {
                const double a = lo + (hi - lo) * f(rng) * 0.5, b = hi - (hi - lo) * f(rng) * 0.5;
                r[0] = a, r[1] = b;
            };
            double tr[2], ur[2], vr[2];
            pick(0.0, 1.0, tr);
            pick(U[0], U[1], ur);
            pick(V[0], V[1], vr);
            const CsResult sub = cvsf(cv.get(), sf.get(), tr, ur, vr);
            ASSERT_EQ(sub.rc, 0);
            auto in = [](double x, const double* r, double m) { return x >= r[0] + m && x <= r[1] - m; };
            for (const CsHit& h : sub.hits) {
                EXPECT_TRUE(in(h.t, tr, -1e-6) && in(h.u, ur, -1e-6) && in(h.v, vr, -1e-6));
                EXPECT_TRUE(std::any_of(full.hits.begin(), full.hits.end(),
                                        [&](const CsHit& g) { return std::fabs(g.t - h.t) < kParTol; }));
            }
            for (const CsHit& g : full.hits) {
                if (!in(g.t, tr, 1e-5) || !in(g.u, ur, 1e-5) || !in(g.v, vr, 1e-5)) continue;
                ++checked;
                EXPECT_TRUE(std::any_of(sub.hits.begin(), sub.hits.end(),
                                        [&](const CsHit& h) { return std::fabs(g.t - h.t) < kParTol; }))
                    << "missed t " << g.t;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

} // namespace

namespace {

OracleHits sisl_line(BSsurface* sf, const double* p0, const double* p1) {
    SISLSurf* ss = to_sisl(sf);
    double pt[3] = {p0[0], p0[1], p0[2]}, dir[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    int np = 0, nc = 0, stat = 0;
    double* par = nullptr;
    SISLIntcurve** crv = nullptr;
    s1856(ss, pt, dir, 3, 1e-15, 1e-9, &np, &par, &nc, &crv, &stat);
    OracleHits o;
    o.ok = stat >= 0 && nc == 0;
    const double dd = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    for (int i = 0; i < np; ++i) {
        const std::vector<double> s = eval_point(sf, par[2 * i], par[2 * i + 1]);
        const double t = ((s[0] - p0[0]) * dir[0] + (s[1] - p0[1]) * dir[1] + (s[2] - p0[2]) * dir[2]) / dd;
        if (t >= -1e-9 && t <= 1 + 1e-9)
            o.tuv.push_back(std::array<double, 3>{t, par[2 * i], par[2 * i + 1]});
    }
    if (crv) freeIntcrvlist(crv, nc);
    std::free(par);
    freeSurf(ss);
    std::sort(o.tuv.begin(), o.tuv.end());
    return o;
}

TEST(CurveSurfaceIntersection, LinesTakeTheProjectionShortcutAsSislProjects) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> xy(0.3, 4.7), rv(-1.5, 1.5);
    int hits = 0;
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const bool revolved = k % 2 == 1;
        DataSurface sf(revolved ? revolved_with_poles(rng) : height_field(rng, 6, k % 4 == 2));
        const std::vector<double> p0 =
            revolved ? std::vector<double>{-4, rv(rng), rv(rng)} : std::vector<double>{xy(rng), xy(rng), 3.0};
        const std::vector<double> p1 =
            revolved ? std::vector<double>{4, rv(rng), rv(rng)} : std::vector<double>{xy(rng), xy(rng), -3.0};
        std::vector<double> pts = p0;
        pts.insert(pts.end(), p1.begin(), p1.end());
        OwnedCurve line(2, {0, 0, 1, 1}, pts);
        const CsResult r = cvsf_full(line.get(), sf.get());
        ASSERT_EQ(r.rc, 0);
        expect_on_both(line.get(), sf.get(), r);
        const OracleHits s = sisl_line(sf.get(), p0.data(), p1.data());
        ASSERT_TRUE(s.ok);
        ASSERT_EQ(r.hits.size(), s.tuv.size());
        for (size_t i = 0; i < s.tuv.size(); ++i) {
            EXPECT_NEAR(r.hits[i].t, s.tuv[i][0], kParTol);
            if (!revolved) {
                EXPECT_NEAR(r.hits[i].u, s.tuv[i][1], kParTol);
                EXPECT_NEAR(r.hits[i].v, s.tuv[i][2], kParTol);
            }
        }
        // The curve range bounds the shortcut as well.
        const double tr[2] = {0.45, 1.0};
        const auto U = urange_of(sf.get()), V = vrange_of(sf.get());
        const CsResult part = cvsf(line.get(), sf.get(), tr, U.data(), V.data());
        ASSERT_EQ(part.rc, 0);
        size_t inside = 0;
        for (const CsHit& h : r.hits)
            inside += h.t >= 0.45;
        EXPECT_EQ(part.hits.size(), inside);
        for (const CsHit& h : part.hits)
            EXPECT_GE(h.t, 0.45 - 1e-9);
        // Projected points beyond the segment do not count against the
        // caller's room.
        if (!r.hits.empty()) {
            const CsResult fit = cvsf_full(line.get(), sf.get(), 1, static_cast<int32_t>(r.hits.size()));
            EXPECT_EQ(fit.alloc, 0);
            EXPECT_EQ(fit.hits.size(), r.hits.size());
            const CsResult over = cvsf_full(line.get(), sf.get(), 1, static_cast<int32_t>(r.hits.size()) - 1);
            EXPECT_EQ(over.alloc, 1);
            EXPECT_EQ(over.hits.size(), r.hits.size());
        }
        hits += static_cast<int>(r.hits.size());
    }
    EXPECT_GT(hits, 6);
}

// A two-pole line against the bilinear 2 x 2 patch z = x y goes the general
// way: in the plane y = x it meets z = x^2 where x^2 + x - 1/2 = 0.
TEST(CurveSurfaceIntersection, LineAgainstTwoByTwoPatchIsIntersectedInGeneral) {
    SurfaceData d{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1}, {}};
    DataSurface sf(d);
    OwnedCurve line(2, {0, 0, 1, 1}, {0, 0, 0.5, 1, 1, -0.5});
    const CsResult r = cvsf_full(line.get(), sf.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.hits.size(), 1u);
    const double x = 0.5 * (std::sqrt(3.0) - 1.0);
    EXPECT_NEAR(r.hits[0].t, x, 1e-9);
    EXPECT_NEAR(r.hits[0].u, x, 1e-9);
    EXPECT_NEAR(r.hits[0].v, x, 1e-9);
}

// The saddle z = k x y over [-1, 1]^2: the bilinear 2 x 2 patch (order 2)
// or n x n poles at the Greville points, exact since x y lies in the spline
// space, so x = 2 u - 1 and y = 2 v - 1 on it.
SurfaceData saddle(int order, int n, double k) {
    SurfaceData d{order, order, n, n, {}, {}, {}, {}};
    const int spans = n - order + 1;
    for (int i = 0; i < n + order; ++i)
        d.u_knots.push_back(std::clamp(i - order + 1, 0, spans) / double(spans));
    d.v_knots = d.u_knots;
    std::vector<double> g(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 1; j < order; ++j)
            g[i] += d.u_knots[i + j];
        g[i] = 2.0 * g[i] / (order - 1) - 1.0;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            d.cartesian.insert(d.cartesian.end(), {g[i], g[j], k * g[i] * g[j]});
    return d;
}

// Where the line p + s d meets z = k x y over [-1, 1]^2: the roots in [0, 1]
// of k dx dy s^2 + (k (px dy + py dx) - dz) s + k px py - pz = 0.
std::vector<std::array<double, 3>> line_on_saddle(const double* p, const double* d, double k) {
    const double A = k * d[0] * d[1], B = k * (p[0] * d[1] + p[1] * d[0]) - d[2], C = k * p[0] * p[1] - p[2];
    const double disc = std::sqrt(B * B - 4 * A * C);
    std::vector<std::array<double, 3>> out;
    for (double sg : {(-B - disc) / (2 * A), (-B + disc) / (2 * A)})
        if (sg >= 0 && sg <= 1) out.push_back({p[0] + sg * d[0], p[1] + sg * d[1], p[2] + sg * d[2]});
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
        return (a[0] - p[0]) * d[0] + (a[1] - p[1]) * d[1] < (b[0] - p[0]) * d[0] + (b[1] - p[1]) * d[1];
    });
    return out;
}

// A line, or a cubic along it (poles at uneven fractions, inner ones lifted
// by `bow`), meeting a saddle twice within one chord and one patch: on the
// bilinear patch, on a low one that counts as flat, along a line parallel to
// that one's mean plane, and on a bicubic saddle whose flat grid patches and
// nearly straight chords are never refined.
TEST(CurveSurfaceIntersection, ChordCrossingATwistedPatchTwiceGivesBothHits) {
    struct Case {
        const char* name;
        int order, n;
        double k, p[3], d[3], bow;
    };
    const Case cases[] = {
        {"bilinear, line", 2, 2, 1.0, {-0.9, -0.7, 0.3}, {1.7, 1.6, -0.2}, 0.0},
        {"low bilinear, line", 2, 2, 0.02, {-0.9, -0.8, 0.004}, {1.8, 1.65, 0.002}, 0.0},
        {"low bilinear, level line", 2, 2, 0.02, {-0.9, -0.8, 0.005}, {1.8, 1.65, 0.0}, 0.0},
        {"bicubic, straight cubic", 4, 6, 1.0, {-0.95, -0.85, 0.02}, {1.9, 1.75, 0.01}, 0.0},
        {"bicubic, bowed cubic", 4, 6, 1.0, {-0.95, -0.85, 0.02}, {1.9, 1.75, 0.01}, 0.004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSurface sf(saddle(c.order, c.n, c.k));
        std::vector<double> knots{0, 0, 1, 1}, poles;
        const std::vector<double> f =
            c.order == 2 ? std::vector<double>{0, 1} : std::vector<double>{0, 0.2, 0.7, 1};
        if (c.order == 4) knots = {0, 0, 0, 0, 1, 1, 1, 1};
        for (size_t i = 0; i < f.size(); ++i) {
            const double lift = (i == 0 || i + 1 == f.size()) ? 0.0 : c.bow;
            poles.insert(poles.end(),
                         {c.p[0] + f[i] * c.d[0], c.p[1] + f[i] * c.d[1], c.p[2] + f[i] * c.d[2] + lift});
        }
        OwnedCurve cv(c.order, knots, poles);
        const CsResult r = cvsf_full(cv.get(), sf.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.hits.size(), 2u);
        if (r.hits.size() != 2u) continue;
        expect_on_both(cv.get(), sf.get(), r);
        if (c.bow == 0.0) {
            // Straight: the closed form, to 1e-5: Newton stops once curve and
            // surface are within 1e-7, and the shallowest of these crossings
            // meets the surface at a sine of about 0.014.
            const auto exact = line_on_saddle(c.p, c.d, c.k);
            ASSERT_EQ(exact.size(), 2u);
            for (size_t h = 0; h < 2; ++h) {
                EXPECT_LT(distance(r.hits[h].p, exact[h].data()), 1e-5) << "hit " << h;
                EXPECT_NEAR(r.hits[h].u, 0.5 * (exact[h][0] + 1.0), 1e-5) << "hit " << h;
                EXPECT_NEAR(r.hits[h].v, 0.5 * (exact[h][1] + 1.0), 1e-5) << "hit " << h;
            }
        }
        // SISL finds nothing on the bilinear patch; it gets the same saddle
        // with its degree raised (the same parametrisation).
        DataSurface raised(saddle(4, 4, c.k));
        const OracleHits s = sisl_cvsf(cv.get(), c.order == 2 ? raised.get() : sf.get());
        ASSERT_TRUE(s.ok);
        expect_same_parameters(r, s, "SISL");
        const OracleHits o = occt_cvsf(cv.get(), sf.get());
        ASSERT_TRUE(o.ok);
        expect_same_parameters(r, o, "OpenCASCADE");
    }
}

// A flat bicubic over [0, 3]^2.
SurfaceData flat_field(int n) {
    std::mt19937 rng(1);
    SurfaceData d = height_field(rng, n, false, 0.0);
    for (double& c : d.cartesian)
        c *= 3.0 / (n - 1);
    return d;
}

// An order-2 zigzag of n poles from x0 to x1 about z = 0 at heights +-h.
CurveData zigzag(int n, double x0, double x1, double y0, double y1, double h) {
    CurveData c{2, {0}, {}, {}};
    for (int i = 0; i < n; ++i) {
        c.knots.push_back(double(i) / (n - 1));
        const double f = double(i) / (n - 1);
        c.cartesian.insert(c.cartesian.end(), {x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, (i % 2 ? h : -h)});
    }
    c.knots.push_back(1.0);
    return c;
}

TEST(CurveSurfaceIntersection, PlanarSurfaceKeepsOnlyHitsInsideTheRanges) {
    DataSurface sf(flat_field(4));
    sf->planar = TRUE;
    // 150 poles: the plane intersection's room above the local arrays.
    const CurveData zc = zigzag(150, 0.1, 2.9, 0.2, 2.7, 1.0);
    OwnedCurve cv(2, zc.knots, zc.cartesian);
    const CsResult full = cvsf_full(cv.get(), sf.get());
    ASSERT_EQ(full.rc, 0);
    ASSERT_EQ(full.hits.size(), 149u);
    expect_on_both(cv.get(), sf.get(), full);
    const CsResult few = cvsf_full(cv.get(), sf.get(), 1, 10);
    EXPECT_EQ(few.alloc, 1);
    EXPECT_EQ(few.hits.size(), 149u);
    const double tr[2] = {0.1, 0.9}, ur[2] = {0.5, 2.0}, vr[2] = {0.0, 1.8};
    const CsResult part = cvsf(cv.get(), sf.get(), tr, ur, vr);
    ASSERT_EQ(part.rc, 0);
    size_t inside = 0;
    for (const CsHit& h : full.hits)
        inside += h.t > tr[0] && h.t < tr[1] && h.u > ur[0] && h.u < ur[1] && h.v > vr[0] && h.v < vr[1];
    EXPECT_GT(inside, 10u);
    EXPECT_EQ(part.hits.size(), inside);
    for (const CsHit& h : part.hits)
        EXPECT_TRUE(h.t >= tr[0] && h.t <= tr[1] && h.u >= ur[0] && h.u <= ur[1] && h.v >= vr[0] &&
                    h.v <= vr[1]);
    // A curve lying in the plane: its overlap is no hit.
    OwnedCurve in_plane(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0.2, 0.3, 0, 1.5, 2.8, 0, 2.0, 0.1, 0, 2.9, 2.9, 0});
    const CsResult none = cvsf_full(in_plane.get(), sf.get());
    EXPECT_EQ(none.rc, 0);
    EXPECT_TRUE(none.hits.empty());
}

// A sphere of radius 2 about the origin, poles on the z axis.
SurfaceData sphere2() {
    const double c[3] = {0, 0, 0}, x[3] = {0, 0, -1}, y[3] = {1, 0, 0}, a[3] = {0, 0, 1};
    return revolve(arc_profile(c, x, y, 2.0, M_PI), c, a, 2 * M_PI);
}

TEST(CurveSurfaceIntersection, TangentLineGivesOneHit) {
    DataSurface sf(sphere2());
    const double al = 0.7, be = 0.3;
    const double P[3] = {2 * std::cos(al) * std::cos(be), 2 * std::sin(al) * std::cos(be), 2 * std::sin(be)};
    const double d[3] = {-std::sin(al), std::cos(al), 0.0};
    std::vector<double> pts;
    for (int k = -1; k <= 1; ++k)
        pts.insert(pts.end(), {P[0] + 2 * k * d[0], P[1] + 2 * k * d[1], P[2] + 2 * k * d[2]});
    OwnedCurve line(3, {0, 0, 0, 1, 1, 1}, pts);
    const CsResult r = cvsf_full(line.get(), sf.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.hits.size(), 1u);
    expect_on_both(line.get(), sf.get(), r);
    // Along a tangent the crossing is only known to sqrt(dist_tol).
    EXPECT_NEAR(r.hits[0].t, 0.5, 1e-3);
    EXPECT_LT(distance(r.hits[0].p, P), 2e-3);
}

// A cubic looping through itself at X = (2.5, 2.5, 0) on a surface flat
// around X: both passes cross there.
TEST(CurveSurfaceIntersection, SelfCrossingAtTheSurfaceIsTwoHitsUnlessMergedByDistance) {
    SurfaceData d = flat_field(7);
    for (double& c : d.cartesian)
        c *= 5.0 / 3.0;
    d.cartesian[2] = 0.8; // bends a far corner: not a plane
    DataSurface sf(d);
    const double B[4][2] = {{1.5, -1}, {4.5, 1.5}, {0.5, 1.5}, {3.5, -1}};
    auto bez = [&](double t, double* out) {
        const double b[4] = {(1 - t) * (1 - t) * (1 - t), 3 * t * (1 - t) * (1 - t), 3 * t * t * (1 - t),
                             t * t * t};
        out[0] = out[1] = 0;
        for (int k = 0; k < 4; ++k)
            out[0] += b[k] * B[k][0], out[1] += b[k] * B[k][1];
    };
    // The double point: the closest pair of separated parameters.
    double best = 1e9, s0 = 0, s1 = 0;
    for (int i = 0; i <= 400; ++i)
        for (int j = i + 40; j <= 400; ++j) {
            double p[2], q[2];
            bez(i / 400.0, p);
            bez(j / 400.0, q);
            const double dd = std::hypot(p[0] - q[0], p[1] - q[1]);
            if (dd < best) best = dd, s0 = i / 400.0, s1 = j / 400.0;
        }
    for (int it = 0; it < 50; ++it) { // Newton on B(s0) - B(s1) = 0
        double p[2], q[2], pa[2], qb[2];
        const double h = 1e-7;
        bez(s0, p), bez(s1, q), bez(s0 + h, pa), bez(s1 + h, qb);
        const double J[2][2] = {{(pa[0] - p[0]) / h, -(qb[0] - q[0]) / h},
                                {(pa[1] - p[1]) / h, -(qb[1] - q[1]) / h}};
        const double F[2] = {p[0] - q[0], p[1] - q[1]}, det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
        s0 -= (J[1][1] * F[0] - J[0][1] * F[1]) / det;
        s1 -= (J[0][0] * F[1] - J[1][0] * F[0]) / det;
    }
    double X[2];
    bez(s0, X);
    std::vector<double> pts;
    for (const auto& b : B)
        pts.insert(pts.end(), {b[0] - X[0] + 2.5, 2.5, b[1] - X[1]});
    OwnedCurve cv(4, {0, 0, 0, 0, 1, 1, 1, 1}, pts);
    const CsResult two = cvsf_full(cv.get(), sf.get(), 0);
    ASSERT_EQ(two.rc, 0);
    ASSERT_EQ(two.hits.size(), 2u);
    EXPECT_NEAR(two.hits[0].t, s0, 1e-6);
    EXPECT_NEAR(two.hits[1].t, s1, 1e-6);
    EXPECT_LT(distance(two.hits[0].p, two.hits[1].p), 1e-6);
    const CsResult one = cvsf_full(cv.get(), sf.get(), 1);
    ASSERT_EQ(one.rc, 0);
    EXPECT_EQ(one.hits.size(), 1u);
}

TEST(CurveSurfaceIntersection, RangesAreCheckedAndClampedIntoTheKnots) {
    std::mt19937 rng(3);
    DataSurface sf(height_field(rng, 6, false));
    const CurveData cd = crossing_curve(rng, 8, 0.2, 4.8, 2.0);
    OwnedCurve cv(cd.order, cd.knots, cd.cartesian);
    const CsResult full = cvsf_full(cv.get(), sf.get());
    ASSERT_EQ(full.rc, 0);
    ASSERT_FALSE(full.hits.empty());
    // Ranges reaching beyond the knots: the same hits.
    const double wt[2] = {-3, 4}, wu[2] = {-10, 10}, wv[2] = {-1, 3.5};
    const CsResult wide = cvsf(cv.get(), sf.get(), wt, wu, wv);
    ASSERT_EQ(wide.rc, 0);
    ASSERT_EQ(wide.hits.size(), full.hits.size());
    for (size_t k = 0; k < full.hits.size(); ++k)
        EXPECT_NEAR(wide.hits[k].t, full.hits[k].t, 1e-9);
    // The search on its own clamps them too.
    int32_t n = -1, rc = -1;
    int16_t al = -1;
    std::vector<double> pb(300), tb(100), uvb(200);
    double *p = nullptr, *t = nullptr, *uv = nullptr;
    BScvsfnpint(cv.get(), sf.get(), wt, wu, wv, 100, pb.data(), tb.data(), uvb.data(), 1, &n, &al, &p, &t,
                &uv, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(al, 0);
    ASSERT_EQ(n, static_cast<int32_t>(full.hits.size()));
    for (int32_t k = 0; k < n; ++k)
        EXPECT_NEAR(tb[k], full.hits[k].t, 1e-9);
    // A reversed range.
    const auto U = urange_of(sf.get()), V = vrange_of(sf.get());
    const double rt[2] = {0.8, 0.2}, ft[2] = {0, 1}, ru[2] = {U[1], U[0]};
    BSdbginit();
    EXPECT_EQ(cvsf(cv.get(), sf.get(), rt, U.data(), V.data()).rc, BSINARG);
    EXPECT_EQ(cvsf(cv.get(), sf.get(), ft, ru, V.data()).rc, BSINARG);
    EXPECT_EQ(trace_names().back(), "BScvsfintrg");
    // Boxes apart: nothing, no work.
    std::vector<double> far = cd.cartesian;
    for (size_t i = 0; i < far.size(); i += 3)
        far[i] += 100.0;
    OwnedCurve away(cd.order, cd.knots, far);
    const CsResult none = cvsf_full(away.get(), sf.get());
    EXPECT_EQ(none.rc, 0);
    EXPECT_TRUE(none.hits.empty());
}

// Above every local room: 450 curve nodes, 110 x 95 grid points and
// patches, 449 hits (more than 400, and more than the caller's 100).
TEST(CurveSurfaceIntersection, LargeInputsCrossTheLocalRooms) {
    std::mt19937 rng(8);
    SurfaceData d = height_field(rng, 110, false);
    d.nv = 95;
    d.v_knots.resize(95 + 4);
    for (int k = 0; k < 99; ++k)
        d.v_knots[k] = std::clamp(k - 3, 0, 92);
    d.cartesian.resize(3 * 110 * 95);
    for (size_t i = 2; i < d.cartesian.size(); i += 3)
        d.cartesian[i] *= 0.3;
    DataSurface sf(d);
    const CurveData zc = zigzag(450, 0.5, 108.5, 3.0, 90.0, 1.0);
    OwnedCurve cv(2, zc.knots, zc.cartesian);
    const std::vector<double> table(BSparameters, BSparameters + BSNUMTOLS);
    const CsResult r = cvsf_full(cv.get(), sf.get(), 1, 100);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.alloc, 1);
    EXPECT_EQ(r.hits.size(), 449u);
    expect_on_both(cv.get(), sf.get(), r);
    EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), table);
}

// Three diagonal legs over a flat 50 x 50 field meet every patch: more than
// the 5000 entries of the candidate table.
TEST(CurveSurfaceIntersection, FullCandidateTableGives44) {
    SurfaceData d = flat_field(50);
    DataSurface sf(d);
    OwnedCurve cv(2, {0, 0, 1, 2, 3, 3}, {0.01, 0.01, 0, 2.99, 2.99, 0, 0.01, 0.01, 0, 2.99, 2.99, 0});
    const std::vector<double> table(BSparameters, BSparameters + BSNUMTOLS);
    BSdbginit();
    const CsResult r = cvsf_full(cv.get(), sf.get());
    EXPECT_EQ(r.rc, 44);
    EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), table);
    const auto names = trace_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "BScvsfpchtb"), names.end());
    EXPECT_EQ(names.back(), "BScvsfintrg");
}

} // namespace

namespace {

// The frame follows the longest major direction, only when it is off every
// axis; with both surface directions the frame is spanned by them.
TEST(CurveSurfaceFrame, FollowsTheLongestOffAxisMajorDirection) {
    std::mt19937 rng(12);
    double M[9];
    oblique_rotation(M);
    SurfaceData flat = height_field(rng, 6, false, 0.05);
    DataSurface level(flat);
    SurfaceData tilted = flat;
    tilted.cartesian = turned(flat.cartesian, M);
    DataSurface turned_sf(tilted);
    DataSurface folded(height_field(rng, 6, false, 3.0));
    // Short straight curves along x and along an oblique direction.
    const double D[3] = {0.6, 0.48, 0.64};
    OwnedCurve along_x(3, {0, 0, 0, 1, 1, 1}, {0, 1, 0, 0.5, 1, 0, 1, 1, 0});
    OwnedCurve oblique(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, D[0], D[1], D[2], 2 * D[0], 2 * D[1], 2 * D[2]});
    struct Case {
        const char* what;
        BScurve* cv;
        BSsurface* sf;
        int16_t rotate;
        int row;           // row of F expected along ...
        const double* dir; // ... this unit direction (null: not checked)
    };
    double du[3] = {M[0], M[3], M[6]}; // the turned field's u direction (x turned)
    const Case cases[] = {
        {"axis-aligned field, short curve", along_x.get(), level.get(), 0, 0, nullptr},
        {"turned field wins over a short curve", along_x.get(), turned_sf.get(), 1, 0, du},
        {"folded surface, oblique curve", oblique.get(), folded.get(), 1, 2, D},
        {"folded surface, curve along x", along_x.get(), folded.get(), 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t rotate = -1;
        double F[9];
        int32_t rc = -1;
        EXPECT_EQ(BSfxcvsfdir(c.cv, c.sf, &rotate, F, &rc), 0);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(rotate, c.rotate);
        if (c.dir) {
            const double dot =
                F[3 * c.row] * c.dir[0] + F[3 * c.row + 1] * c.dir[1] + F[3 * c.row + 2] * c.dir[2];
            EXPECT_GT(std::fabs(dot), 0.999);
        }
    }
}

} // namespace
