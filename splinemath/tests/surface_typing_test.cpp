// Typing of B-spline surfaces as primitives: exact constructions in the
// library's standard rational forms get their type, range and the key
// dimensions of their construction; near misses, other weight layouts and
// degenerate profiles do not.
#include "support/primitives.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace splinemath_test;

constexpr double kTol = 1e-9; // exact constructions: rounding only

// A tilted frame: origin O, unit axis A, unit radial direction E (A . E = 0).
const double kO[3] = {0.5, -1.0, 2.0};
const double kA[3] = {0.0, 0.6, 0.8};
const double kE[3] = {1.0, 0.0, 0.0};
const double kB[3] = {0.0, 0.8, -0.6}; // A x E

// O + r E + h A (+ s B).
std::vector<double> at(double r, double h, double s = 0.0) {
    return {kO[0] + r * kE[0] + h * kA[0] + s * kB[0], kO[1] + r * kE[1] + h * kA[1] + s * kB[1],
            kO[2] + r * kE[2] + h * kA[2] + s * kB[2]};
}

double deg(double d) {
    return d * M_PI / 180.0;
}

// The meridian arc of a sphere of radius r about O: from the north pole
// through E (sweep pi reaches the south pole).
Profile meridian(double r, double sweep, double start_lat = M_PI / 2) {
    const double x[3] = {std::cos(start_lat) * kE[0] + std::sin(start_lat) * kA[0],
                         std::cos(start_lat) * kE[1] + std::sin(start_lat) * kA[1],
                         std::cos(start_lat) * kE[2] + std::sin(start_lat) * kA[2]};
    const double y[3] = {std::sin(start_lat) * kE[0] - std::cos(start_lat) * kA[0],
                         std::sin(start_lat) * kE[1] - std::cos(start_lat) * kA[1],
                         std::sin(start_lat) * kE[2] - std::cos(start_lat) * kA[2]};
    return arc_profile(kO, x, y, r, sweep);
}

// The tube circle of a torus: centre O + R E, radius r, from E towards A.
Profile tube(double R, double r, double sweep) {
    const std::vector<double> c = at(R, 0);
    return arc_profile(c.data(), kE, kA, r, sweep);
}

SurfaceData turn(const Profile& p, double sweep, bool rot_in_u = false) {
    return revolve(p, kO, kA, sweep, rot_in_u);
}

// Types d in a fresh record; the record's profile is freed on destruction.
struct Typed {
    explicit Typed(const SurfaceData& d, std::function<void(BSsurface*)> edit = {}) : sf(d) {
        if (edit) edit(sf.get());
        g.surf = sf.get();
        g.props_done = -1;
        result = BSsftgeomsf(&g, 0.0, &rc);
    }
    ~Typed() {
        int32_t r = 0;
        if (g.profile) BSfreecv(&r, g.profile);
    }
    DataSurface sf;
    BSgeomsf g{};
    int32_t rc = -99, result = -99;
};

void set_planar(BSsurface* sf) {
    sf->planar = TRUE;
}

// A 3 x 2 rectangle in the E, B plane; skew moves the far edge along E.
SurfaceData rectangle(double skew, bool rational) {
    SurfaceData d{2, 2, 2, 2, {0, 0, 3, 3}, {-1, -1, 1, 1}, {}, {}};
    for (auto p : {at(0, 0), at(3, 0), at(skew, 0, 2), at(3 + skew, 0, 2)})
        d.cartesian.insert(d.cartesian.end(), p.begin(), p.end());
    if (rational) d.weights.assign(4, 1.0);
    return d;
}

struct Expect {
    const char* name;
    SurfaceData data;
    int16_t type;
    double dim0, dim1; // dimension checks (negative: not checked)
    std::function<void(BSsurface*)> edit = {};
};

TEST(SurfaceTyping, StandardPrimitivesGetTheirTypeRangeAndDimensions) {
    const double r = 1.5, h = 2.0, R = 4.0;
    const Expect cases[] = {
        {"rectangle", rectangle(0, false), 0, 3.0, 2.0, set_planar},
        {"cylinder", turn(line_profile(at(r, 0), at(r, h)), 2 * M_PI), 2, r, h},
        {"cylinder, rotation in u", turn(line_profile(at(r, h), at(r, 0)), 2 * M_PI, true), 2, r, h},
        {"cylinder 90 (3 poles)", turn(line_profile(at(r, 0), at(r, h)), deg(90)), 4, r, h},
        {"cylinder 200 (5 poles)", turn(line_profile(at(r, 0), at(r, h)), deg(200), true), 4, r, h},
        {"cylinder 300 (7 poles)", turn(line_profile(at(r, 0), at(r, h)), deg(300)), 4, r, h},
        {"cone", turn(line_profile(at(1, 0), at(2, 1)), 2 * M_PI), 3, 1.0, 2.0},
        {"cone, rotation in u", turn(line_profile(at(2, 1), at(1, 0)), 2 * M_PI, true), 3, -1, -1},
        {"cone from the apex", turn(line_profile(at(0, 0), at(1, 1)), 2 * M_PI), 3, -1, -1},
        {"partial cone 100", turn(line_profile(at(1, 0), at(2, 1)), deg(100)), 5, 1.0, 2.0},
        {"partial cone to the apex 250", turn(line_profile(at(2, 0), at(0, 2)), deg(250), true), 5, -1, -1},
        {"sphere", turn(meridian(r, M_PI), 2 * M_PI), 1, r, -1},
        {"sphere rotated 150", turn(meridian(r, M_PI), deg(150)), 8, r, -1},
        {"sphere band", turn(meridian(r, deg(100), deg(50)), 2 * M_PI), 8, r, -1},
        {"sphere cap, 5 by 5", turn(meridian(r, deg(150)), deg(200)), 8, r, -1},
        {"sphere, rotation in u", turn(meridian(r, M_PI), 2 * M_PI, true), 1, r, -1},
        {"sphere rotated 150, rotation in u", turn(meridian(r, M_PI), deg(150), true), 8, r, -1},
        {"sphere band, rotation in u", turn(meridian(r, deg(100), deg(50)), 2 * M_PI, true), 8, r, -1},
        {"torus", turn(tube(R, 1.0, 2 * M_PI), 2 * M_PI), 6, 1.0, R},
        {"torus, rotation in u", turn(tube(R, 1.0, 2 * M_PI), 2 * M_PI, true), 6, 1.0, R},
        {"partial torus", turn(tube(R, 1.0, deg(90)), deg(120)), 7, 1.0, R},
        {"torus swept 200", turn(tube(R, 1.0, 2 * M_PI), deg(200), true), 7, 1.0, R},
        {"torus, tube arc 300", turn(tube(R, 1.0, deg(300)), 2 * M_PI), 7, 1.0, R},
    };
    for (const Expect& k : cases) {
        SCOPED_TRACE(k.name);
        Typed t(k.data, k.edit);
        ASSERT_EQ(t.rc, 0);
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.g.type, k.type);
        EXPECT_EQ(t.g.bounded, 1);
        EXPECT_EQ(t.g.u_min, k.data.u_knots[k.data.u_order - 1]);
        EXPECT_EQ(t.g.u_max, k.data.u_knots[k.data.nu]);
        EXPECT_EQ(t.g.v_min, k.data.v_knots[k.data.v_order - 1]);
        EXPECT_EQ(t.g.v_max, k.data.v_knots[k.data.nv]);
        EXPECT_EQ(t.g.props_done, 1);
        const bool keeps_profile = k.type == 6 || k.type == 7;
        EXPECT_EQ(t.g.profile != nullptr, keeps_profile);
        if (k.dim0 >= 0) {
            // Cone radii in either order: the description may start at the
            // other end.
            const double lo = std::min(t.g.dim[0], t.g.dim[1]), hi = std::max(t.g.dim[0], t.g.dim[1]);
            if (k.type == 3 || k.type == 5) {
                EXPECT_NEAR(lo, k.dim0, kTol);
                EXPECT_NEAR(hi, k.dim1, kTol);
            } else {
                EXPECT_NEAR(t.g.dim[0], k.dim0, kTol);
                if (k.dim1 >= 0) {
                    EXPECT_NEAR(t.g.dim[1], k.dim1, kTol);
                }
            }
        }
        if (k.type == 1 || k.type == 8 || k.type == 6 || k.type == 7) {
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(t.g.pnt[0][c], kO[c], kTol) << "centre";
        }
    }
}

// Weights scaled by lambda^k along the arc: the same shape, another layout.
SurfaceData relayout(SurfaceData d, bool along_u, double lambda) {
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i)
            d.weights[i + j * d.nu] *= std::pow(lambda, along_u ? i : j);
    return d;
}

// Weights of a 5-pole arc along u (along_u) or v scaled by 1, lambda,
// lambda^2, lambda, 1: each segment reparametrised, the ends kept at 1.
SurfaceData relayout5(SurfaceData d, bool along_u, double lambda) {
    const double f[5] = {1, lambda, lambda * lambda, lambda, 1};
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i)
            d.weights[i + j * d.nu] *= f[along_u ? i : j];
    return d;
}

// Poles of line i of the line direction (u) moved by off.
SurfaceData shift_line(SurfaceData d, int i, const std::vector<double>& off) {
    for (int j = 0; j < d.nv; ++j)
        for (int c = 0; c < 3; ++c)
            d.cartesian[3 * (i + j * d.nu) + c] += off[c];
    return d;
}

TEST(SurfaceTyping, NearMissesAndDegenerateProfilesStayGeneral) {
    const double r = 1.5, h = 2.0;
    const SurfaceData cyl90 = turn(line_profile(at(r, 0), at(r, h)), deg(90));
    const Expect cases[] = {
        {"parallelogram", rectangle(0.5, false), 97, -1, -1, set_planar},
        {"rational rectangle", rectangle(0, true), 97, -1, -1, set_planar},
        {"rectangle without its planar flag", rectangle(0, false), 97, -1, -1},
        {"cylinder swept at an angle",
         shift_line(turn(line_profile(at(r, 0), at(r, h)), 2 * M_PI), 1, {0.3, 0, 0}), 97, -1, -1},
        {"partial cylinder, other weights", relayout(cyl90, false, 1.3), 97, -1, -1},
        {"partial cone, other weights",
         relayout(turn(line_profile(at(1, 0), at(2, 1)), deg(100)), false, 0.8), 99, -1, -1},
        {"segment skew to the axis", turn(line_profile(at(1, 0, -1), at(1, 1, 1)), 2 * M_PI), 98, -1, -1},
        // Concentric circles in one plane are a revolution whether or not the flag says planar.
        {"flat ring", turn(line_profile(at(1, 0), at(2, 0)), 2 * M_PI), 98, -1, -1, set_planar},
        {"flat ring, rotation in u", turn(line_profile(at(2, 0), at(1, 0)), deg(100), true), 98, -1, -1,
         set_planar},
        {"flat ring without its planar flag", turn(line_profile(at(1, 0), at(2, 0)), 2 * M_PI), 98, -1, -1},
        {"flat ring without its planar flag, rotation in u",
         turn(line_profile(at(1, 0), at(2, 0)), 2 * M_PI, true), 98, -1, -1},
        {"arc crossing the axis", turn(meridian(r, deg(270)), 2 * M_PI), 98, -1, -1},
        {"partial sphere, other meridian weights",
         relayout5(turn(meridian(r, deg(150), deg(75)), deg(120)), true, 1.2), 98, -1, -1},
        {"circle touching the axis", turn(tube(1.0, 1.0, 2 * M_PI), 2 * M_PI), 98, -1, -1},
        {"circle crossing the axis", turn(tube(1.0, 1.5, 2 * M_PI), 2 * M_PI), 98, -1, -1},
        {"partial torus, other tube weights", relayout5(turn(tube(4.0, 1.0, deg(200)), deg(120)), true, 1.4),
         98, -1, -1},
        {"partial cylinder, other arc weights",
         relayout5(turn(line_profile(at(r, 0), at(r, h)), deg(200)), false, 1.3), 97, -1, -1},
    };
    for (const Expect& k : cases) {
        SCOPED_TRACE(k.name);
        Typed t(k.data, k.edit);
        ASSERT_EQ(t.rc, 0);
        EXPECT_EQ(t.g.type, k.type);
        EXPECT_EQ(t.g.props_done, k.type == 99 ? -1 : 1);
    }
    // One pole moved off any primitive.
    std::mt19937 rng(26);
    const SurfaceData exact[] = {cyl90, turn(line_profile(at(1, 0), at(2, 1)), 2 * M_PI),
                                 turn(meridian(r, M_PI), deg(150)), turn(tube(4.0, 1.0, 2 * M_PI), 2 * M_PI)};
    std::uniform_real_distribution<double> off(-1e-3, 1e-3);
    for (const SurfaceData& e : exact)
        for (int trial = 0; trial < 4; ++trial) {
            SurfaceData d = e;
            const int k = std::uniform_int_distribution<int>(0, d.nu * d.nv - 1)(rng);
            for (int c = 0; c < 3; ++c)
                d.cartesian[3 * k + c] += off(rng) + (c == 0 ? 2e-4 : 0.0);
            SCOPED_TRACE(testing::Message() << "pole " << k << " of " << d.nu << " x " << d.nv);
            Typed t(d);
            ASSERT_EQ(t.rc, 0);
            EXPECT_TRUE(t.g.type == 97 || t.g.type == 98 || t.g.type == 99) << t.g.type;
        }
}

TEST(SurfaceTyping, SegmentParallelToTheAxisIsACylinderNotAnApexlessCone) {
    // The top circle is wider by 9e-7: the surface is no longer a translate
    // of its profile (the 7-pole circle's middle poles differ by 1.8e-6), but
    // the boundary radii agree within dist_tol.
    SurfaceData d = turn(line_profile(at(1.0, 0), at(1.0 + 9e-7, 2.0)), 2 * M_PI);
    Typed full(d);
    ASSERT_EQ(full.rc, 0);
    EXPECT_EQ(full.g.type, 2);
    EXPECT_EQ(full.g.props_done, 1);
    EXPECT_EQ(full.g.profile, nullptr);
    EXPECT_NEAR(full.g.dim[0], 1.0, 1e-6);
    EXPECT_NEAR(full.g.dim[1], 2.0, 1e-6);
    Typed part(turn(line_profile(at(1.0, 0), at(1.0 + 9e-7, 2.0)), deg(100)));
    ASSERT_EQ(part.rc, 0);
    EXPECT_EQ(part.g.type, 4);
    EXPECT_NEAR(part.g.dim[2], deg(100), 1e-9);
    // With another weight layout it is no surface of revolution at all.
    Typed other(relayout(turn(line_profile(at(1.0, 0), at(1.0 + 9e-7, 2.0)), deg(100)), false, 1.3));
    ASSERT_EQ(other.rc, 0);
    EXPECT_EQ(other.g.type, 99);
}

TEST(SurfaceTyping, GeneralSurfaceGetsRangeAndKeepsItsPropertiesFlag) {
    std::mt19937 rng(7);
    Typed t(random_surface_data(rng, 3, 4, 5, 6, true));
    ASSERT_EQ(t.rc, 0);
    EXPECT_EQ(t.g.type, 99);
    EXPECT_EQ(t.g.bounded, 1);
    EXPECT_EQ(t.g.props_done, -1);
    EXPECT_EQ(t.g.u_min, 0.0);
    EXPECT_EQ(t.g.u_max, 2.0);
    EXPECT_EQ(t.g.v_min, -1.0);
    EXPECT_EQ(t.g.v_max, 3.0);
}

TEST(SurfaceTyping, RetypingNeverLeavesAStaleProfile) {
    // Each typing of a surface of revolution attaches a profile; a second
    // typing of any surface frees it (the suite's leak check would see it).
    DataSurface hyper(turn(line_profile(at(1, 0, -1), at(1, 1, 1)), 2 * M_PI));
    DataSurface cyl(turn(line_profile(at(1, 0), at(1, 2)), 2 * M_PI));
    std::mt19937 rng(3);
    DataSurface general(random_surface_data(rng, 3, 3, 4, 4, false));
    BSgeomsf g{};
    int32_t rc = -1;
    g.surf = hyper.get();
    BSsftgeomsf(&g, 0.0, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(g.type, 98);
    const BScurve* first = g.profile;
    ASSERT_NE(first, nullptr);
    const int32_t blocks = BSlist_al.count;
    BSsftgeomsf(&g, 0.0, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(g.type, 98);
    EXPECT_EQ(BSlist_al.count, blocks) << "the first profile must go before the second is made";
    for (BSsurface* next : {cyl.get(), general.get()}) {
        g.surf = next;
        BSsftgeomsf(&g, 0.0, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(g.profile, nullptr) << "type " << g.type;
        g.surf = hyper.get();
        BSsftgeomsf(&g, 0.0, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(g.profile, nullptr);
    }
    int32_t r2 = 0;
    BSfreecv(&r2, g.profile);
}

TEST(SurfaceTyping, MissingOrBadSurfaceGivesACodeAndTheTrace) {
    BSgeomsf g{};
    int32_t rc = 0;
    BSdbginit();
    EXPECT_EQ(BSsftgeomsf(&g, 0.0, &rc), 3);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(BSsftgeomsf(nullptr, 0.0, &rc), 3);
    ASSERT_GE(BSerrcount, 2);
    EXPECT_EQ(trace_names().back(), "BSsftgeomsf");
    DataSurface cyl(turn(line_profile(at(1, 0), at(1, 2)), 2 * M_PI));
    g.surf = cyl.get();
    cyl->u_order = 17;
    EXPECT_EQ(BSsftgeomsf(&g, 0.0, &rc), 2);
    cyl->u_order = 2;
    cyl->u_num_poles = 1;
    EXPECT_EQ(BSsftgeomsf(&g, 0.0, &rc), -2);
    cyl->u_num_poles = 2;
    double* w = cyl->weights;
    cyl->weights = nullptr;
    EXPECT_EQ(BSsftgeomsf(&g, 0.0, &rc), 3);
    cyl->weights = w;
    EXPECT_EQ(BSsftgeomsf(&g, 0.0, &rc), 0);
    EXPECT_EQ(g.type, 2);
}

TEST(SurfaceTyping, WeightPatternsOfTheLibrarysArcs) {
    // A 5-pole arc (weights 1, c, 1, c, 1) in the long direction, swept along
    // a line; a non-rational surface (no weights) counts as all ones.
    const double c = std::cos(M_PI / 6);
    const double w2x5[] = {1, 1, c, c, 1, 1, c, c, 1, 1};       // u line, v arc
    const double w5x2[] = {1, c, 1, c, 1, 1, c, 1, c, 1};       // u arc, v line
    const double bad[] = {1, c, 1, c, 1, 1, c, 1, c * 1.01, 1}; // one odd weight off
    struct Case2 {
        const double* w;
        int32_t nu, nv;
        int16_t want;
    } cases2[] = {{w2x5, 2, 5, 1},    {w5x2, 5, 2, 1},    {w5x2, 2, 5, 0},
                  {bad, 5, 2, 0},     {nullptr, 2, 3, 1}, {nullptr, 7, 2, 1},
                  {nullptr, 2, 4, 0}, {nullptr, 2, 2, 0}, {nullptr, 3, 3, 0}};
    for (const Case2& k : cases2) {
        int16_t got = -1;
        BSsftgmw2(k.w, k.nu, k.nv, 1e-12, &got);
        EXPECT_EQ(got, k.want) << k.nu << " x " << k.nv;
    }
    // Arcs in both directions: 3 x 5 of tube arc weights a (u) times circle
    // weights b (v); inner weights are not read.
    const double a = std::cos(M_PI / 4), b = std::cos(M_PI / 3);
    double w3x5[15];
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 3; ++i)
            w3x5[i + 3 * j] = (i % 2 ? a : 1.0) * (j % 2 ? b : 1.0);
    int16_t got = -1;
    BSsftgmw3(w3x5, 3, 5, 1e-12, &got);
    EXPECT_EQ(got, 1);
    w3x5[4] = 7.0; // the middle pole of row 1
    BSsftgmw3(w3x5, 3, 5, 1e-12, &got);
    EXPECT_EQ(got, 1);
    w3x5[5] *= 1.001; // column 2, row 1: on the last column
    BSsftgmw3(w3x5, 3, 5, 1e-12, &got);
    EXPECT_EQ(got, 0);
    BSsftgmw3(w3x5, 3, 5, 0.01, &got);
    EXPECT_EQ(got, 1);
    BSsftgmw3(nullptr, 7, 3, 1e-12, &got);
    EXPECT_EQ(got, 1);
    BSsftgmw3(nullptr, 7, 2, 1e-12, &got);
    EXPECT_EQ(got, 0);
    BSsftgmw3(nullptr, 4, 5, 1e-12, &got);
    EXPECT_EQ(got, 0);
}

using Hit = std::array<double, 3>;

// Hits of the segment p0 p1 with the typed record, through BSxlngmsf.
std::vector<Hit> record_hits(BSgeomsf* g, const double* p0, const double* p1) {
    double pts[3 * 8], uv[2 * 8];
    double *apts = nullptr, *auv = nullptr;
    int16_t alloc = 0;
    int32_t n = 0, rc = 0;
    BSxlngmsf(g, p0, p1, 0, 8, pts, uv, &alloc, &n, &apts, &auv, &rc);
    std::vector<Hit> out;
    if (rc == -12) return out;
    EXPECT_EQ(rc, 0);
    const double* p = alloc ? apts : pts;
    for (int32_t i = 0; i < n && rc == 0; ++i)
        out.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
    if (apts) BSdbgfree(apts);
    if (auv) BSdbgfree(auv);
    return out;
}

// Hits of the same segment with the B-spline surface, through BScvsfintrg.
std::vector<Hit> spline_hits(BSsurface* sf, const double* p0, const double* p1) {
    double poles[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]}, knots[4] = {0, 0, 1, 1};
    BScurve line{};
    line.order = 2;
    line.num_poles = 2;
    line.num_knots = 4;
    line.poles = poles;
    line.knots = knots;
    const double cr[2] = {0, 1};
    const double ur[2] = {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles]};
    const double vr[2] = {sf->v_knots[sf->v_order - 1], sf->v_knots[sf->v_num_poles]};
    double pts[3 * 8], par[8], uv[2 * 8];
    double *apts = nullptr, *apar = nullptr, *auv = nullptr;
    int16_t alloc = 0, over_alloc = 0;
    int32_t n = 0, n_over = 0, rc = 0;
    BScvsfintrg(&line, sf, cr, ur, vr, 8, pts, par, uv, 0, nullptr, nullptr, nullptr, 1, &n, &n_over, &alloc,
                &over_alloc, &apts, &apar, &auv, nullptr, nullptr, nullptr, &rc);
    EXPECT_EQ(rc, 0);
    std::vector<Hit> out;
    const double* p = alloc ? apts : pts;
    for (int32_t i = 0; i < n && rc == 0; ++i)
        out.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
    if (alloc) {
        BSdbgfree(apts);
        BSdbgfree(apar);
        BSdbgfree(auv);
    }
    return out;
}

// Every hit of a has a hit of b within tol.
bool covered(const std::vector<Hit>& a, const std::vector<Hit>& b, double tol) {
    for (const Hit& h : a) {
        bool found = false;
        for (const Hit& k : b)
            found |= distance(h.data(), k.data()) < tol;
        if (!found) return false;
    }
    return true;
}

TEST(SurfaceTyping, TypedRecordsDescribeTheirSurfaces) {
    // Random segments through the surface's region meet the typed record
    // (closed form) where they meet the B-spline surface itself.
    const double R = 4.0;
    const SurfaceData surfaces[] = {
        rectangle(0, false),
        turn(line_profile(at(1.5, 0), at(1.5, 2)), 2 * M_PI),
        turn(line_profile(at(1.5, 2), at(1.5, 0)), deg(200), true),
        turn(line_profile(at(1, 0), at(2, 1)), 2 * M_PI),
        turn(line_profile(at(2, 1), at(0, 3)), deg(250), true),
        turn(meridian(1.5, M_PI), 2 * M_PI),
        turn(meridian(1.5, deg(100), deg(50)), deg(150)),
        turn(tube(R, 1.0, 2 * M_PI), 2 * M_PI),
        turn(tube(R, 1.0, deg(200)), deg(120), true),
    };
    std::mt19937 rng(112);
    std::uniform_real_distribution<double> box(-5.0, 5.0), unit(-1.0, 1.0);
    for (const SurfaceData& d : surfaces) {
        Typed t(d, set_planar);
        ASSERT_EQ(t.rc, 0);
        SCOPED_TRACE(testing::Message() << "type " << t.g.type);
        ASSERT_LT(t.g.type, 97);
        int lines_with_hits = 0;
        for (int trial = 0; trial < 40; ++trial) {
            double dir[3] = {unit(rng), unit(rng), unit(rng)};
            const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            double p0[3], p1[3];
            for (int c = 0; c < 3; ++c) {
                const double mid = kO[c] + 0.5 * box(rng);
                p0[c] = mid - 12.0 * dir[c] / len;
                p1[c] = mid + 12.0 * dir[c] / len;
            }
            const std::vector<Hit> a = record_hits(&t.g, p0, p1), b = spline_hits(t.sf.get(), p0, p1);
            SCOPED_TRACE(testing::Message() << "line " << trial);
            EXPECT_EQ(a.size(), b.size());
            EXPECT_TRUE(covered(a, b, 1e-6));
            EXPECT_TRUE(covered(b, a, 1e-6));
            lines_with_hits += !a.empty();
        }
        EXPECT_GT(lines_with_hits, 5);
    }
}

} // namespace

namespace {

TEST(SurfaceTyping, SphereInEitherDirectionMeetsALineAtTheClosedFormPoints) {
    // A line through the centre along d meets the sphere at O +- r d; the
    // partial sphere (rotation 150) holds only O + r d, d towards the middle
    // of its patch. The parameters given back are the surface's own: they
    // evaluate to the points.
    const double r = 1.5;
    for (bool rot_in_u : {false, true})
        for (double sweep : {2 * M_PI, deg(150)}) {
            SCOPED_TRACE(testing::Message() << "rotation in u " << rot_in_u << ", sweep " << sweep);
            Typed t(turn(meridian(r, M_PI), sweep, rot_in_u));
            ASSERT_EQ(t.rc, 0);
            const bool full = sweep > 6.0;
            ASSERT_EQ(t.g.type, full ? 1 : 8);
            EXPECT_EQ(t.g.uv_swapped, rot_in_u ? 1 : 0);
            EXPECT_NEAR(t.g.dim[0], r, kTol);
            double d[3] = {0.3, -0.5, 0.8};
            if (!full) {
                const std::vector<double> mid =
                    eval_point(t.sf.get(), 0.5 * (t.g.u_min + t.g.u_max), 0.5 * (t.g.v_min + t.g.v_max));
                for (int c = 0; c < 3; ++c)
                    d[c] = mid[c] - kO[c];
            }
            const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            double p0[3], p1[3];
            std::vector<Hit> want;
            for (int c = 0; c < 3; ++c) {
                d[c] /= n;
                p0[c] = kO[c] - 3 * d[c];
                p1[c] = kO[c] + 3 * d[c];
            }
            for (double s : {-1.0, 1.0})
                if (full || s > 0)
                    want.push_back({kO[0] + s * r * d[0], kO[1] + s * r * d[1], kO[2] + s * r * d[2]});
            double pts[3 * 4], uv[2 * 4];
            double *apts = nullptr, *auv = nullptr;
            int16_t alloc = 0;
            int32_t count = 0, rc = 0;
            BSxlngmsf(&t.g, p0, p1, 0, 4, pts, uv, &alloc, &count, &apts, &auv, &rc);
            ASSERT_EQ(rc, 0);
            ASSERT_EQ(alloc, 0);
            ASSERT_EQ(count, static_cast<int32_t>(want.size()));
            std::vector<Hit> got;
            for (int32_t k = 0; k < count; ++k) {
                got.push_back({pts[3 * k], pts[3 * k + 1], pts[3 * k + 2]});
                const std::vector<double> back = eval_point(t.sf.get(), uv[2 * k], uv[2 * k + 1]);
                EXPECT_LT(distance(back.data(), pts + 3 * k), 1e-9)
                    << "hit " << k << " at (" << uv[2 * k] << ", " << uv[2 * k + 1] << ")";
            }
            EXPECT_TRUE(covered(want, got, 1e-12));
            EXPECT_TRUE(covered(got, want, 1e-12));
        }
}

} // namespace
