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
        const double* d = v.data();
        const int n = count();
        for (int i = 0; i + 1 < n; ++i) {
            const double *a = d + 3 * i, *b = a + 3;
            if ((a[1] > p[1]) != (b[1] > p[1])) {
                const double x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
                if (x > p[0]) in = !in;
            }
        }
        return in;
    }
    // Whether p lies within tol of the outline in the plan; runs of 32 edges
    // whose box lies farther away are passed over.
    bool within(const double* p, double tol) const {
        const int edges = count() - 1;
        if (boxes_.empty())
            for (int first = 0; first < edges; first += 32) {
                std::array<double, 4> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
                for (int i = first; i <= std::min(edges, first + 32); ++i)
                    for (int c = 0; c < 2; ++c) {
                        box[c] = std::min(box[c], v[3 * i + c]);
                        box[2 + c] = std::max(box[2 + c], v[3 * i + c]);
                    }
                boxes_.push_back(box);
            }
        const double* d = v.data();
        for (size_t r = 0; r < boxes_.size(); ++r) {
            const double* box = boxes_[r].data();
            if (p[0] < box[0] - tol || p[0] > box[2] + tol || p[1] < box[1] - tol || p[1] > box[3] + tol)
                continue;
            const int first = static_cast<int>(32 * r), last = std::min(edges, first + 32);
            for (int i = first; i < last; ++i)
                if (plan_segment_distance(p, d + 3 * i, d + 3 * i + 3) < tol) return true;
        }
        return false;
    }

  private:
    mutable std::vector<std::array<double, 4>> boxes_;
};

// The independent answer: 0, 1 or 2, and whether it is fragile (a sample
// near the prism's boundary that neither a mix of inside and outside samples
// nor a clear crossing settles).
struct FenceAnswer {
    int position = 0;
    bool fragile = false;
};

// The closed boundary curve of a curve fence as a dense polygon.
inline Outline outline_of(const BScurve* boundary, int count = 1000) {
    Outline o;
    const double a = boundary->knots[boundary->order - 1], b = boundary->knots[boundary->num_poles];
    o.v = curve_samples(boundary, a, b, count);
    for (size_t i = 2; i < o.v.size(); i += 3)
        o.v[i] = 0;
    o.v.insert(o.v.end(), o.v.begin(), o.v.begin() + 3);
    return o;
}

// With a boundary curve given, wall crossings are the plan crossings of the
// curve with it (SISL's s1857) within the height; the outline is then the
// boundary's dense polygon.
inline FenceAnswer fence_answer(const BScurve* world_curve, const Frame& frame, const Outline& outline,
                                double depth, const BScurve* boundary = nullptr, int samples = 1001) {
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
        const bool at_height = l[2] > zmin - near && l[2] < zmax + near;
        const bool at_face = std::fabs(l[2] - zmin) < near || std::fabs(l[2] - zmax) < near;
        const bool near_plan = (at_height || at_face) && outline.within(l, near);
        const bool near_wall = near_plan && at_height;
        const bool near_face = (plan_in || near_plan) && at_face;
        close = close || near_wall || near_face;
    }
    // Crossings of the wall planes on their edges within the height, and of
    // the face planes inside the outline.
    bool crossing = false;
    const int nv = boundary ? 1 : outline.count();
    if (boundary) {
        // The curve's plan in fence coordinates.
        const int n = world_curve->num_poles;
        std::vector<double> cart(3 * n), w;
        for (int i = 0; i < n; ++i) {
            const double wi = world_curve->rational ? world_curve->weights[i] : 1.0;
            const double p[3] = {world_curve->poles[3 * i] / wi, world_curve->poles[3 * i + 1] / wi,
                                 world_curve->poles[3 * i + 2] / wi};
            frame.to_local(p, &cart[3 * i]);
            cart[3 * i + 2] = 0;
            if (world_curve->rational) w.push_back(wi);
        }
        OwnedCurve plan(world_curve->order,
                        std::vector<double>(world_curve->knots, world_curve->knots + world_curve->num_knots),
                        cart, w);
        auto r = sisl_curve_curve(plan.get(), boundary, 1e-9);
        std::vector<double> pars;
        for (auto& h : r.hits)
            pars.push_back(h[0]);
        for (auto& o : r.overs)
            pars.insert(pars.end(), {o[0], o[1]});
        for (double u : pars) {
            double l[3];
            local_at(u, l);
            crossing = crossing || (zmin - tol <= l[2] && l[2] <= zmax + tol);
        }
    }
    // A curve fence of no depth has no faces to cross.
    const int planes = boundary && depth == 0 ? nv - 1 : nv + 1;
    for (int e = 0; e < planes && !crossing; ++e) {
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
                crossing = crossing || outline.contains(l) || outline.within(l, tol);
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
