// Test support: fence frames and an independent answer to "where does this
// curve lie against the fence prism": dense samples of the curve (SISL's
// evaluation), each tested against the prism's height and by even-odd ray
// casting against the outline, and SISL's s1850 for crossings of the side
// walls and faces that fall between samples.
#pragma once

#include "support/owned_curves.h"
#include "support/sisl_intersections.h"

#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace splinemath_test {

// A fence frame: world = A local + t, A a rotation.
struct Frame {
    double A[3][3];
    double t[3];

    // Rotation by angle about a unit axis, then translation.
    static Frame make(const double* axis, double angle, const double* t) {
        const double c = std::cos(angle), s = std::sin(angle), C = 1 - c;
        const double x = axis[0], y = axis[1], z = axis[2];
        Frame f{{{c + x * x * C, x * y * C - z * s, x * z * C + y * s},
                 {y * x * C + z * s, c + y * y * C, y * z * C - x * s},
                 {z * x * C - y * s, z * y * C + x * s, c + z * z * C}},
                {t[0], t[1], t[2]}};
        return f;
    }
    void matrix(double* m) const {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[4 * r + c] = A[r][c];
            m[4 * r + 3] = t[r];
        }
        m[12] = m[13] = m[14] = 0;
        m[15] = 1;
    }
    void to_world(const double* l, double* w) const {
        for (int r = 0; r < 3; ++r)
            w[r] = A[r][0] * l[0] + A[r][1] * l[1] + A[r][2] * l[2] + t[r];
    }
    void dir_to_world(const double* l, double* w) const {
        for (int r = 0; r < 3; ++r)
            w[r] = A[r][0] * l[0] + A[r][1] * l[1] + A[r][2] * l[2];
    }
    void to_local(const double* w, double* l) const {
        const double d[3] = {w[0] - t[0], w[1] - t[1], w[2] - t[2]};
        for (int c = 0; c < 3; ++c)
            l[c] = A[0][c] * d[0] + A[1][c] * d[1] + A[2][c] * d[2];
    }
    // Cartesian fence-local points to world points.
    std::vector<double> points_to_world(const std::vector<double>& local) const {
        std::vector<double> out(local.size());
        for (size_t i = 0; i < local.size(); i += 3)
            to_world(&local[i], &out[i]);
        return out;
    }
};

// Plan distance from (x, y) to the segment a b.
inline double plan_segment_distance(const double* p, const double* a, const double* b) {
    const double dx = b[0] - a[0], dy = b[1] - a[1], L = dx * dx + dy * dy;
    double s = L > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / L : 0;
    s = std::clamp(s, 0.0, 1.0);
    return std::hypot(p[0] - a[0] - s * dx, p[1] - a[1] - s * dy);
}

// The outline as a closed polygon in the plan (vertices, the last repeating
// the first).
struct Outline {
    std::vector<double> v;
    int count() const { return static_cast<int>(v.size() / 3); }
    // Even-odd ray casting along +x.
    bool contains(const double* p) const {
        bool in = false;
        for (int i = 0; i + 1 < count(); ++i) {
            const double *a = &v[3 * i], *b = &v[3 * i + 3];
            if ((a[1] > p[1]) != (b[1] > p[1])) {
                const double x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                if (x > p[0]) in = !in;
            }
        }
        return in;
    }
    double distance(const double* p) const {
        double d = INFINITY;
        for (int i = 0; i + 1 < count(); ++i)
            d = std::min(d, plan_segment_distance(p, &v[3 * i], &v[3 * i + 3]));
        return d;
    }
};

// The independent answer: 0, 1 or 2, and whether it is fragile (a sample
// near the prism's boundary that neither a mix of inside and outside samples
// nor a clear crossing settles).
struct FenceAnswer {
    int position = 0;
    bool fragile = false;
};

inline FenceAnswer fence_answer(const BScurve* world_curve, const Frame& frame, const Outline& outline,
                                double depth, int samples = 2001) {
    const double zmin = std::min(0.0, depth), zmax = std::max(0.0, depth), tol = 1e-6, near = 1e-4;
    SISLCurve* sc = to_sisl(world_curve);
    const double a = world_curve->knots[world_curve->order - 1],
                 b = world_curve->knots[world_curve->num_poles];
    auto local_at = [&](double u, double* l) {
        int left = 0, stat = 0;
        double w[3];
        s1227(sc, 0, u, &left, w, &stat);
        frame.to_local(w, l);
    };
    bool any_in = false, any_out = false, close = false;
    for (int i = 0; i < samples; ++i) {
        double l[3];
        local_at(a + (b - a) * i / (samples - 1), l);
        const bool plan_in = outline.contains(l), height_in = zmin - tol <= l[2] && l[2] <= zmax + tol;
        (plan_in && height_in ? any_in : any_out) = true;
        const double dplan = outline.distance(l);
        const bool near_wall = dplan < near && l[2] > zmin - near && l[2] < zmax + near;
        const bool near_face =
            (plan_in || dplan < near) && (std::fabs(l[2] - zmin) < near || std::fabs(l[2] - zmax) < near);
        close = close || near_wall || near_face;
    }
    // Crossings of the wall planes on their edges within the height, and of
    // the face planes inside the outline.
    bool crossing = false;
    const int nv = outline.count();
    for (int e = 0; e + 2 <= nv + 1 && !crossing; ++e) {
        double P[3], N[3];
        if (e < nv - 1) {
            const double *v0 = &outline.v[3 * e], *v1 = v0 + 3;
            const double n[3] = {v1[1] - v0[1], -(v1[0] - v0[0]), 0};
            frame.to_world(v0, P);
            frame.dir_to_world(n, N);
        } else {
            const double o[3] = {outline.v[0], outline.v[1], e == nv - 1 ? depth : 0.0}, z[3] = {0, 0, 1};
            frame.to_world(o, P);
            frame.dir_to_world(z, N);
        }
        auto r = sisl_curve_plane(world_curve, P, N, 1e-9);
        for (auto& h : r.hits) {
            double l[3];
            local_at(h[0], l);
            if (e < nv - 1) {
                crossing =
                    crossing || (zmin - tol <= l[2] && l[2] <= zmax + tol &&
                                 plan_segment_distance(l, &outline.v[3 * e], &outline.v[3 * e + 3]) < tol);
            } else {
                crossing = crossing || outline.contains(l) || outline.distance(l) < tol;
            }
        }
    }
    freeCurve(sc);
    FenceAnswer ans;
    ans.position = (crossing || (any_in && any_out)) ? 2 : (any_in ? 1 : 0);
    ans.fragile = close && !(any_in && any_out);
    return ans;
}

} // namespace splinemath_test
