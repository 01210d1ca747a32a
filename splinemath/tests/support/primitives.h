// Test support: planes, cylinders, cones, spheres and tori in the library's
// standard form, built in closed form by revolving a profile: circular
// directions as rational quadratic arcs of at most 120 degrees a segment,
// knots from 0 to 1.
#pragma once

#include "support/owned_surface.h"

#include <cmath>
#include <vector>

namespace splinemath_test {

struct Profile {
    int order;
    std::vector<double> knots, points, weights; // Cartesian points
};

inline int arc_segments(double sweep) {
    return std::max(1, static_cast<int>(std::ceil(sweep / (2.0 * M_PI / 3.0) - 1e-12)));
}

inline std::vector<double> arc_knots(int segments) {
    std::vector<double> k(3, 0.0);
    for (int s = 1; s < segments; ++s)
        k.insert(k.end(), 2, static_cast<double>(s) / segments);
    k.insert(k.end(), 3, 1.0);
    return k;
}

// Straight profile from a to b.
inline Profile line_profile(const std::vector<double>& a, const std::vector<double>& b) {
    Profile p{2, {0, 0, 1, 1}, a, {1, 1}};
    p.points.insert(p.points.end(), b.begin(), b.end());
    return p;
}

// Arc of radius r about c from direction x towards direction y (unit,
// perpendicular), over sweep radians.
inline Profile arc_profile(const double* c, const double* x, const double* y, double r, double sweep) {
    const int n = arc_segments(sweep);
    const double phi = sweep / n, w = std::cos(phi / 2);
    Profile p{3, arc_knots(n), {}, {}};
    for (int k = 0; k <= 2 * n; ++k) {
        const double a = k * phi / 2, s = (k % 2) ? r / w : r;
        for (int i = 0; i < 3; ++i)
            p.points.push_back(c[i] + s * (std::cos(a) * x[i] + std::sin(a) * y[i]));
        p.weights.push_back((k % 2) ? w : 1.0);
    }
    return p;
}

// The profile turned about the axis (point o, unit direction a) by sweep,
// counter-clockwise about a; the rotation runs in v, or in u when asked.
inline SurfaceData revolve(const Profile& pr, const double* o, const double* a, double sweep,
                           bool rotation_in_u = false) {
    const int np = static_cast<int>(pr.weights.size());
    const int n = arc_segments(sweep), nc = 2 * n + 1;
    const double phi = sweep / n, wm = std::cos(phi / 2);
    SurfaceData d;
    d.u_order = rotation_in_u ? 3 : pr.order;
    d.v_order = rotation_in_u ? pr.order : 3;
    d.nu = rotation_in_u ? nc : np;
    d.nv = rotation_in_u ? np : nc;
    d.u_knots = rotation_in_u ? arc_knots(n) : pr.knots;
    d.v_knots = rotation_in_u ? pr.knots : arc_knots(n);
    d.cartesian.assign(3 * d.nu * d.nv, 0.0);
    d.weights.assign(d.nu * d.nv, 0.0);
    for (int i = 0; i < np; ++i) {
        const double* P = &pr.points[3 * i];
        double t = 0, F[3], R[3], T[3];
        for (int c = 0; c < 3; ++c)
            t += (P[c] - o[c]) * a[c];
        for (int c = 0; c < 3; ++c)
            F[c] = o[c] + t * a[c], R[c] = P[c] - F[c];
        T[0] = a[1] * R[2] - a[2] * R[1], T[1] = a[2] * R[0] - a[0] * R[2], T[2] = a[0] * R[1] - a[1] * R[0];
        for (int k = 0; k < nc; ++k) {
            const double ang = k * phi / 2, s = (k % 2) ? 1.0 / wm : 1.0;
            const int idx = rotation_in_u ? k + i * d.nu : i + k * d.nu;
            for (int c = 0; c < 3; ++c)
                d.cartesian[3 * idx + c] = F[c] + s * (std::cos(ang) * R[c] + std::sin(ang) * T[c]);
            d.weights[idx] = pr.weights[i] * ((k % 2) ? wm : 1.0);
        }
    }
    return d;
}

// Point of the surface at (u, v).
inline std::vector<double> eval_point(const BSsurface* sf, double u, double v) {
    std::vector<double> p(3);
    int32_t rc = 0;
    BSsfeval(sf, u, v, 0, p.data(), &rc);
    return p;
}

} // namespace splinemath_test
