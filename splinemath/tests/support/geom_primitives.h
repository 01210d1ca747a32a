// Test support: whole and partial planes, cylinders, cones, spheres and tori
// in the library's standard rational form about a tilted axis, with their
// defining dimensions, a closed-form test of whether a point lies on the
// described patch, and geometric surface records for them.
#pragma once

#include "support/primitives.h"

#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace splinemath_test {

using Vec3 = std::array<double, 3>;

// The frame of every primitive: origin O, axis A, reference X, Y = A x X.
struct PrimFrame {
    Vec3 O{1.0, -2.0, 0.5};
    Vec3 A{1.0 / 3, 2.0 / 3, 2.0 / 3};
    Vec3 X{2.0 / 3, 1.0 / 3, -2.0 / 3};
    Vec3 Y{-2.0 / 3, 2.0 / 3, -1.0 / 3};
    Vec3 at(double x, double y, double z) const {
        return {O[0] + x * X[0] + y * Y[0] + z * A[0], O[1] + x * X[1] + y * Y[1] + z * A[1],
                O[2] + x * X[2] + y * Y[2] + z * A[2]};
    }
    Vec3 local(const double* p) const {
        const double d[3] = {p[0] - O[0], p[1] - O[1], p[2] - O[2]};
        auto dot = [&](const Vec3& v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
        return {dot(X), dot(Y), dot(A)};
    }
};

enum class PrimKind { plane, cylinder, cone, sphere, torus };

struct GeomPrimitive {
    std::string name;
    PrimKind kind;
    int16_t type;
    SurfaceData data;
    double sweep = 2 * M_PI;                  // about the axis
    double r0 = 0, r1 = 0, h = 0;             // cylinder, cone (radii at heights 0 and h); plane edges r0, r1
    double R = 0, rho = 0;                    // sphere radius R; torus radii
    double lat0 = -M_PI / 2, lat1 = M_PI / 2; // sphere latitudes
    double profile_sweep = 2 * M_PI;          // torus profile arc from X towards A

    // Signed distance-like margin of point to the patch's edges: positive
    // inside, negative outside; infinite when nothing bounds it. With
    // `infinite` the cylinder and cone are not cut by their end planes.
    double margin(const double* p, bool infinite = false) const;
};

inline double angle_of(double x, double y) {
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * M_PI : a;
}

// Arc length of the angle a to the edges of [0, sweep] (negative outside).
inline double sweep_margin(double a, double sweep, double radius) {
    if (sweep >= 2 * M_PI - 1e-12) return HUGE_VAL;
    if (a <= sweep) return radius * std::min(a, sweep - a);
    return -radius * std::min(a - sweep, 2 * M_PI - a);
}

inline double GeomPrimitive::margin(const double* p, bool infinite) const {
    const PrimFrame f;
    const Vec3 q = f.local(p);
    const double rad = std::hypot(q[0], q[1]), a = angle_of(q[0], q[1]);
    switch (kind) {
    case PrimKind::plane:
        if (type == -1) return HUGE_VAL;
        return std::min({q[0], r0 - q[0], q[1], r1 - q[1]});
    case PrimKind::cylinder:
    case PrimKind::cone: {
        const double s = sweep_margin(a, sweep, rad);
        return infinite ? s : std::min(s, std::min(q[2], h - q[2]));
    }
    case PrimKind::sphere: {
        const double lat = std::asin(std::clamp(q[2] / R, -1.0, 1.0));
        const double m =
            lat0 <= -M_PI / 2 && lat1 >= M_PI / 2 ? HUGE_VAL : R * std::min(lat - lat0, lat1 - lat);
        return std::min(m, sweep_margin(a, sweep, rad));
    }
    case PrimKind::torus:
        return std::min(sweep_margin(a, sweep, rad),
                        sweep_margin(angle_of(rad - R, q[2]), profile_sweep, rho));
    }
    return HUGE_VAL;
}

inline std::vector<double> vec(const Vec3& v) {
    return {v[0], v[1], v[2]};
}

inline std::vector<GeomPrimitive> geom_primitives() {
    const PrimFrame f;
    std::vector<GeomPrimitive> v;
    {
        GeomPrimitive p{"rectangle", PrimKind::plane, 0, {}};
        p.r0 = 3, p.r1 = 2;
        p.data = {2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {}, {}};
        for (const Vec3& c : {f.at(0, 0, 0), f.at(3, 0, 0), f.at(0, 2, 0), f.at(3, 2, 0)})
            p.data.cartesian.insert(p.data.cartesian.end(), c.begin(), c.end());
        v.push_back(p);
        p.name = "caller's plane";
        p.type = -1;
        v.push_back(p);
    }
    auto cylinder = [&](const char* name, double sweep, bool in_u) {
        GeomPrimitive p{name, PrimKind::cylinder, int16_t(sweep < 2 * M_PI ? 4 : 2), {}};
        p.sweep = sweep, p.r0 = p.r1 = 2, p.h = 3;
        p.data = revolve(line_profile(vec(f.at(2, 0, 0)), vec(f.at(2, 0, 3))), f.O.data(), f.A.data(), sweep,
                         in_u);
        v.push_back(p);
    };
    cylinder("cylinder", 2 * M_PI, true);
    cylinder("partial cylinder, circles in v", 200 * M_PI / 180, false);
    auto cone = [&](const char* name, double r0, double r1, double sweep, bool in_u) {
        GeomPrimitive p{name, PrimKind::cone, int16_t(sweep < 2 * M_PI ? 5 : 3), {}};
        p.sweep = sweep, p.r0 = r0, p.r1 = r1, p.h = 3;
        p.data = revolve(line_profile(vec(f.at(r0, 0, 0)), vec(f.at(r1, 0, 3))), f.O.data(), f.A.data(),
                         sweep, in_u);
        v.push_back(p);
    };
    cone("cone", 1.0, 2.5, 2 * M_PI, true);
    cone("partial cone, circles in v", 2.5, 1.0, 2.0, false);
    cone("cone with its apex", 0.0, 2.0, 2 * M_PI, true);
    {
        GeomPrimitive p{"sphere", PrimKind::sphere, 1, {}};
        p.R = 1.5;
        p.data = revolve(arc_profile(f.O.data(), f.A.data(), f.X.data(), 1.5, M_PI), f.O.data(), f.A.data(),
                         2 * M_PI);
        v.push_back(p);
        p.name = "partial sphere", p.type = 8, p.sweep = 2.2, p.lat0 = -0.8, p.lat1 = 1.0;
        const Vec3 lat = f.at(std::cos(1.0), 0, std::sin(1.0)), down = f.at(std::sin(1.0), 0, -std::cos(1.0));
        double l[3], d[3];
        for (int i = 0; i < 3; ++i)
            l[i] = lat[i] - f.O[i], d[i] = down[i] - f.O[i];
        p.data = revolve(arc_profile(f.O.data(), l, d, 1.5, 1.8), f.O.data(), f.A.data(), 2.2);
        v.push_back(p);
    }
    auto torus = [&](const char* name, double profile_sweep, double sweep, bool in_u) {
        GeomPrimitive p{name, PrimKind::torus, int16_t(sweep < 2 * M_PI ? 7 : 6), {}};
        p.R = 4, p.rho = 1, p.sweep = sweep, p.profile_sweep = profile_sweep;
        const Vec3 pc = f.at(4, 0, 0);
        p.data = revolve(arc_profile(pc.data(), f.X.data(), f.A.data(), 1.0, profile_sweep), f.O.data(),
                         f.A.data(), sweep, in_u);
        v.push_back(p);
    };
    torus("torus", 2 * M_PI, 2 * M_PI, false);
    torus("partial torus, rotation in u", 1.5, 2.5, true);
    return v;
}

// The primitive of that name.
inline const GeomPrimitive& geom_primitive(const std::string& name) {
    static const std::vector<GeomPrimitive> all = geom_primitives();
    for (const GeomPrimitive& p : all)
        if (p.name == name) return p;
    throw std::runtime_error("no primitive " + name);
}

inline Vec3 unit(const Vec3& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

// A record of the primitive's surface, its range the surface's knot range.
inline BSgeomsf geom_record(const GeomPrimitive& p, BSsurface* sf, int16_t bounded) {
    BSgeomsf g{};
    g.type = p.type;
    g.bounded = bounded;
    g.u_min = sf->u_knots[sf->u_order - 1];
    g.u_max = sf->u_knots[sf->u_num_poles];
    g.v_min = sf->v_knots[sf->v_order - 1];
    g.v_max = sf->v_knots[sf->v_num_poles];
    g.surf = sf;
    if (p.type == -1) {
        const PrimFrame f;
        for (int i = 0; i < 3; ++i)
            g.pnt[0][i] = f.O[i], g.axis[i] = f.A[i];
    }
    return g;
}

} // namespace splinemath_test
