// Points on exact primitives map back to the parameters they were evaluated
// at; points off the surface or outside the range get the right status.
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <functional>
#include <random>

namespace {

using namespace splinemath_test;

const double kO[3] = {1, -2, 0.5};
const double kZ[3] = {0, 0, 1};
const double kX[3] = {1, 0, 0};

using ParamsFn = std::function<void(BSgeomsf*, int32_t, double*, int16_t, double*, int16_t*, int32_t*)>;

struct Primitive {
    const char* name;
    SurfaceData data;
    int16_t type;
    ParamsFn params;
};

ParamsFn plane_fn() {
    return [](BSgeomsf* g, int32_t n, double* p, int16_t, double* uv, int16_t* st, int32_t* rc) {
        BSprptsrcpl(g, n, p, uv, st, rc);
    };
}
ParamsFn cyl_fn() {
    return [](BSgeomsf* g, int32_t n, double* p, int16_t a, double* uv, int16_t* st, int32_t* rc) {
        BSprptscyl(g, n, p, a, uv, st, rc);
    };
}
ParamsFn tor_fn() {
    return [](BSgeomsf* g, int32_t n, double* p, int16_t a, double* uv, int16_t* st, int32_t* rc) {
        BSprptstor(g, n, p, a, uv, st, rc);
    };
}

ParamsFn cone_fn() {
    return [](BSgeomsf* g, int32_t n, double* p, int16_t a, double* uv, int16_t* st, int32_t* rc) {
        BSprptscone(g, &n, p, a, uv, st, rc);
    };
}

ParamsFn sph_fn() {
    return [](BSgeomsf* g, int32_t n, double* p, int16_t a, double* uv, int16_t* st, int32_t* rc) {
        BSprptssph(g, &n, p, a, uv, st, rc);
    };
}

std::vector<Primitive> primitives() {
    const double pc[3] = {kO[0] + 4, kO[1], kO[2]};
    auto line = line_profile({kO[0] + 2, kO[1], kO[2]}, {kO[0] + 2, kO[1], kO[2] + 3});
    std::vector<Primitive> v;
    v.push_back({"plane", {2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 1, 4, 1, 1, 2, 3, 1, 5, 3, 1}, {}}, 0,
                 plane_fn()});
    v.push_back({"cylinder", revolve(line, kO, kZ, 2 * M_PI, true), 2, cyl_fn()});
    v.push_back({"cylinder, circles in v", revolve(line, kO, kZ, 2 * M_PI), 2, cyl_fn()});
    v.push_back({"partial cylinder", revolve(line, kO, kZ, 200 * M_PI / 180, true), 4, cyl_fn()});
    v.push_back({"torus", revolve(arc_profile(pc, kX, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI), 6, tor_fn()});
    v.push_back({"torus, rotation in u", revolve(arc_profile(pc, kX, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI, true),
                 6, tor_fn()});
    v.push_back({"partial torus", revolve(arc_profile(pc, kX, kZ, 1.0, 1.5), kO, kZ, 2.5), 7, tor_fn()});
    auto slant = line_profile({kO[0] + 1, kO[1], kO[2]}, {kO[0] + 3, kO[1], kO[2] + 2});
    v.push_back({"cone", revolve(slant, kO, kZ, 2 * M_PI, true), 3, cone_fn()});
    v.push_back({"partial cone, circles in v", revolve(slant, kO, kZ, 2.0), 5, cone_fn()});
    const double north[3] = {0, 0, 1}, lat[3] = {std::cos(1.0), 0, std::sin(1.0)},
                 down[3] = {std::sin(1.0), 0, -std::cos(1.0)};
    v.push_back({"sphere", revolve(arc_profile(kO, north, kX, 1.5, M_PI), kO, kZ, 2 * M_PI), 1, sph_fn()});
    v.push_back({"partial sphere", revolve(arc_profile(kO, lat, down, 1.5, 1.8), kO, kZ, 2.2), 8, sph_fn()});
    return v;
}

BSgeomsf record(DataSurface& sf, int16_t type) {
    BSgeomsf g{};
    g.type = type;
    g.bounded = 1;
    g.surf = sf.get();
    return g;
}

struct Call {
    std::vector<double> uv;
    std::vector<int16_t> status;
    std::vector<double> points; // as the routine left them
    int32_t rc = -99;
};

Call run(const Primitive& pr, BSgeomsf* g, std::vector<double> pts, int16_t angles = 0) {
    Call c;
    const int32_t n = static_cast<int32_t>(pts.size() / 3);
    c.uv.assign(2 * n, -7.0);
    c.status.assign(n, -7);
    pr.params(g, n, pts.data(), angles, c.uv.data(), c.status.data(), &c.rc);
    c.points = pts;
    return c;
}

std::vector<double> eval(BSsurface* sf, double u, double v) {
    return eval_point(sf, u, v);
}

TEST(PrimitiveParameters, RandomSurfacePointsMapBack) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> t(0.02, 0.98);
    for (const Primitive& pr : primitives()) {
        SCOPED_TRACE(pr.name);
        DataSurface sf(pr.data);
        BSgeomsf g = record(sf, pr.type);
        for (int k = 0; k < 40; ++k) {
            const double u = t(rng), v = t(rng);
            const Call c = run(pr, &g, eval(sf.get(), u, v));
            ASSERT_EQ(c.rc, 0);
            EXPECT_EQ(g.props_done, 1);
            EXPECT_EQ(c.status[0], 2) << u << " " << v;
            // Parameters come from angles and lengths: rounding only.
            EXPECT_NEAR(c.uv[0], u, 1e-9);
            EXPECT_NEAR(c.uv[1], v, 1e-9);
        }
    }
}

TEST(PrimitiveParameters, OffTheSurfaceAndOutsideTheRange) {
    for (const Primitive& pr : primitives()) {
        SCOPED_TRACE(pr.name);
        DataSurface sf(pr.data);
        BSgeomsf g = record(sf, pr.type);
        // Moved off along the normal: inside the range, off the surface.
        double d[9];
        int32_t rc = 0;
        BSsfeval(sf.get(), 0.3, 0.4, 1, d, &rc);
        double n[3] = {d[4] * d[8] - d[5] * d[7], d[5] * d[6] - d[3] * d[8], d[3] * d[7] - d[4] * d[6]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        std::vector<double> off = {d[0] + 0.01 * n[0] / len, d[1] + 0.01 * n[1] / len, d[2] + 0.01 * n[2] / len};
        Call c = run(pr, &g, off);
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.status[0], 1);
        EXPECT_NEAR(c.uv[0], 0.3, 1e-6);
        EXPECT_NEAR(c.uv[1], 0.4, 1e-6);
    }
    // Beyond the top of a cylinder, on its axis, and past a partial sweep.
    auto ps = primitives();
    for (int i : {1, 3}) {
        DataSurface sf(ps[i].data);
        BSgeomsf g = record(sf, ps[i].type);
        const double a = i == 3 ? 250 * M_PI / 180 : 0.3;
        Call c = run(ps[i], &g,
                     {kO[0] + 2, kO[1], kO[2] + 3.5, kO[0], kO[1], kO[2] + 1,
                      kO[0] + 2 * std::cos(a), kO[1] + 2 * std::sin(a), kO[2] + 1});
        ASSERT_EQ(c.rc, 0);
        EXPECT_EQ(c.status[0], 0);
        EXPECT_EQ(c.status[1], 0);
        EXPECT_EQ(c.status[2], i == 3 ? 0 : 2);
    }
}

TEST(PrimitiveParameters, AnglesAndSeams) {
    auto ps = primitives();
    DataSurface sf(ps[1].data);
    BSgeomsf g = record(sf, 2);
    // On the seam, then points whose u decreases from the end of the range:
    // the seam point takes the last knot (2 pi with angles).
    std::vector<double> pts;
    for (double u : {0.0, 0.9, 0.8}) {
        auto p = eval(sf.get(), u, 0.5);
        pts.insert(pts.end(), p.begin(), p.end());
    }
    Call c = run(ps[1], &g, pts);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.uv[0], 1.0);
    c = run(ps[1], &g, pts, 1);
    EXPECT_NEAR(c.uv[0], 2 * M_PI, 1e-12);
    EXPECT_NEAR(c.uv[2], 0.9 * 2 * M_PI, 0.2); // an angle, not a parameter
    // A full torus closed in u: the same rule on its profile direction.
    DataSurface tor(ps[4].data);
    tor->u_phy_closed = 1;
    BSgeomsf t{};
    t.type = 6;
    t.surf = tor.get();
    pts.clear();
    for (double u : {0.0, 0.9, 0.8}) {
        auto p = eval(tor.get(), u, 0.3);
        pts.insert(pts.end(), p.begin(), p.end());
    }
    c = run(ps[4], &t, pts);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.uv[0], 1.0);
    EXPECT_NEAR(c.uv[1], 0.3, 1e-9);
}

TEST(PrimitiveParameters, FailedPropertiesAndBadArguments) {
    SurfaceData flat{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, std::vector<double>(12, 1.0), {}};
    DataSurface sf(flat);
    BSgeomsf g{};
    g.surf = sf.get();
    double p[3] = {1, 1, 1}, uv[2] = {5, 5};
    int16_t st = 5;
    int32_t rc = 0;
    BSprptsrcpl(&g, 1, p, uv, &st, &rc);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(uv[0], 0.0);
    BSprptscyl(&g, -1, p, 0, uv, &st, &rc);
    EXPECT_EQ(rc, -2);
    g.surf = nullptr;
    BSprptstor(&g, 1, p, 0, uv, &st, &rc);
    EXPECT_EQ(rc, 3);
}

TEST(ConeParameters, EveryApexPointGetsARotation) {
    // Apex at the top (the pnt[1] end), line parameter up: orientation 1.
    const double apex[3] = {kO[0], kO[1], kO[2] + 2};
    DataSurface sf(revolve(line_profile({kO[0] + 2, kO[1], kO[2]}, {apex[0], apex[1], apex[2]}), kO, kZ,
                           2 * M_PI, true));
    BSgeomsf g = record(sf, 3);
    std::vector<double> pts;
    auto add = [&](const std::vector<double>& p) { pts.insert(pts.end(), p.begin(), p.end()); };
    // Through the apex in the middle of the sequence.
    add(eval(sf.get(), 0.2, 0.6));
    add({apex[0], apex[1], apex[2] + 1e-8});
    add(eval(sf.get(), 0.7, 0.6));
    Call c = run(primitives()[7], &g, pts);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(g.apex_end, 1);
    EXPECT_EQ(c.status[1], 2);
    EXPECT_NEAR(c.uv[2], 0.2, 1e-9); // not the mark 10
    EXPECT_EQ(c.uv[3], 1.0);
    EXPECT_NEAR(c.points[3 + 2], apex[2], 1e-12); // replaced by the apex (was 1e-8 above)
    // Five points climbing a helix-like path whose last one is the apex:
    // its rotation continues the trend of the two before it.
    pts.clear();
    for (int k = 0; k < 4; ++k)
        add(eval(sf.get(), 0.1 + 0.05 * k, 0.2 + 0.2 * k));
    add({apex[0], apex[1], apex[2]});
    c = run(primitives()[7], &g, pts);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.status[4], 2);
    EXPECT_NEAR(c.uv[8], 0.3, 1e-9);
    EXPECT_EQ(c.uv[9], 1.0);
    EXPECT_NEAR(c.points[14], apex[2], 1e-12);
    // A single apex point: the start of the rotation.
    c = run(primitives()[7], &g, {apex[0], apex[1], apex[2] + 1e-8});
    EXPECT_EQ(c.status[0], 2);
    EXPECT_EQ(c.uv[0], 0.0);
    EXPECT_EQ(c.points[2], apex[2] + 1e-8); // a single point stays as given
    // On the axis between the circles: no place on the surface.
    c = run(primitives()[7], &g, {kO[0], kO[1], kO[2] + 1});
    EXPECT_EQ(c.status[0], 0);
}

TEST(SphereParameters, PolesTakeTheirRotationFromTheSequence) {
    const Primitive sphere = primitives()[9];
    DataSurface sf(sphere.data);
    BSgeomsf g = record(sf, 1);
    const double north[3] = {kO[0], kO[1], kO[2] + 1.5}, south[3] = {kO[0], kO[1], kO[2] - 1.5};
    Call c = run(sphere, &g, {north[0], north[1], north[2] + 1e-8});
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.status[0], 2);
    EXPECT_EQ(c.uv[0], 0.0);
    EXPECT_EQ(c.uv[1], 0.0);
    EXPECT_EQ(c.points[2], north[2] + 1e-8); // one point stays as given
    // Down a spiral to the south pole: the rotation keeps its rate per
    // meridian step, 0.1 per 0.1, over the last step of 0.3.
    std::vector<double> pts;
    for (int k = 0; k < 3; ++k) {
        auto p = eval(sf.get(), 0.5 + 0.1 * k, 0.1 + 0.1 * k);
        pts.insert(pts.end(), p.begin(), p.end());
    }
    pts.insert(pts.end(), {south[0], south[1], south[2] + 5e-7});
    c = run(sphere, &g, pts);
    ASSERT_EQ(c.rc, 0);
    EXPECT_EQ(c.status[3], 2);
    EXPECT_NEAR(c.uv[6], 1.0, 1e-9);
    EXPECT_NEAR(c.uv[7], 0.6, 1e-9);
    EXPECT_NEAR(c.points[11], south[2], 1e-12);
    // The centre of a full sphere is on no place of it.
    c = run(sphere, &g, {kO[0], kO[1], kO[2]});
    EXPECT_EQ(c.status[0], 0);
    EXPECT_EQ(c.uv[0], 0.5);
}

} // namespace
