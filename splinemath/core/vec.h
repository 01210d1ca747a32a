// Inline vector kernels for the library's own hot loops. The exported BS
// routines are thin wrappers over these, so a caller inside the library gets
// the same arithmetic (and the same rounding) without a call through the
// dynamic symbol table.
#pragma once

#include "splinemath/bs_tolerance.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace splinemath::detail {

// y, z, x: the summation order the library has always used, kept so that
// results agree to the last bit with the exported BSdotp.
inline double dot3(const double* a, const double* b) {
    return a[1] * b[1] + a[2] * b[2] + a[0] * b[0];
}

// Through locals, so out may alias a or b.
inline void cross3(const double* a, const double* b, double* out) {
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

inline double lensq3(const double* v) {
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}
inline double len3(const double* v) {
    return std::sqrt(lensq3(v));
}

// out = p1 - p0.
inline void sub3(double* out, const double* p0, const double* p1) {
    out[0] = p1[0] - p0[0];
    out[1] = p1[1] - p0[1];
    out[2] = p1[2] - p0[2];
}

inline double distsq3(const double* p, const double* q) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}
inline double dist3(const double* p, const double* q) {
    return std::sqrt(distsq3(p, q));
}

// Squared distance of the weighted poles p/wp and q/wq.
inline double wdistsq3(const double* p, double wp, const double* q, double wq) {
    const double dx = p[0] / wp - q[0] / wq, dy = p[1] / wp - q[1] / wq, dz = p[2] / wp - q[2] / wq;
    return dx * dx + dy * dy + dz * dz;
}

// Point k of an array, divided by its weight when weights is not null.
inline void point_at(const double* points, const double* weights, int32_t k, double* out) {
    const double* p = points + 3 * static_cast<long>(k);
    if (weights) {
        const double w = weights[k];
        out[0] = p[0] / w;
        out[1] = p[1] / w;
        out[2] = p[2] / w;
    } else {
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

// Parameter of the point at fraction f of the way from pole j to pole j + 1
// of an order-2 curve (weights null when it is not rational). A rational
// segment does not run linearly in its parameter: the point at local
// parameter s is at fraction s w1 / ((1 - s) w0 + s w1), inverted here.
inline double segment_parameter(const double* knots, const double* weights, int32_t j, double f) {
    double s = f;
    if (weights) {
        const double w0 = weights[j], w1 = weights[j + 1], den = f * w0 + (1.0 - f) * w1;
        if (den != 0.0) s = f * w0 / den;
    }
    return knots[j + 1] + (knots[j + 2] - knots[j + 1]) * s;
}

// The box of n >= 1 points (divided by their weights when weights is not
// null): the work of BSbx2.
inline void points_box(const double* points, const double* weights, int32_t n, double* min, double* max) {
    double p[3];
    point_at(points, weights, 0, p);
    for (int k = 0; k < 3; ++k)
        min[k] = max[k] = p[k];
    for (int32_t i = 1; i < n; ++i) {
        point_at(points, weights, i, p);
        // Without branches on the data (the same bounds: a NaN after the
        // first point is passed over, one in it stays).
        for (int k = 0; k < 3; ++k) {
            min[k] = p[k] < min[k] ? p[k] : min[k];
            max[k] = max[k] < p[k] ? p[k] : max[k];
        }
    }
}

// Normalises v; false (v unchanged) when its squared length is not above the
// smallest normal double, where the division would lose all precision.
inline bool normalize3(double* v) {
    const double s = v[0] * v[0] + v[2] * v[2] + v[1] * v[1];
    if (s <= DBL_MIN) return false;
    const double len = std::sqrt(s);
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return true;
}

// The BSnorvec contract for internal callers: rc = 0, or -6 logged as
// "BSnorvec" (the caller then logs under its own name).
inline bool norvec(int32_t* rc, double* v) {
    *rc = 0;
    if (normalize3(v)) return true;
    *rc = -6;
    BSdbgrc(-6, "BSnorvec");
    return false;
}

// World to local: out = scale * M * (p - origin); out may alias p.
inline void to_local(const double* origin, const double* m, double scale, const double* p, double* out) {
    const double d0 = p[0] - origin[0], d1 = p[1] - origin[1], d2 = p[2] - origin[2];
    const double x = scale * (m[0] * d0 + m[1] * d1 + m[2] * d2);
    const double y = scale * (m[3] * d0 + m[4] * d1 + m[5] * d2);
    const double z = scale * (m[6] * d0 + m[7] * d1 + m[8] * d2);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Local to world: out = transpose(M) * p / scale + origin; out may alias p.
inline void to_world(const double* origin, const double* m, double scale, const double* p, double* out) {
    const double x = (m[0] * p[0] + m[3] * p[1] + m[6] * p[2]) / scale + origin[0];
    const double y = (m[1] * p[0] + m[4] * p[1] + m[7] * p[2]) / scale + origin[1];
    const double z = (m[2] * p[0] + m[5] * p[1] + m[8] * p[2]) / scale + origin[2];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

} // namespace splinemath::detail
