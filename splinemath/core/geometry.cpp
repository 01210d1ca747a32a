// Feet on lines, closest points of two lines, boxes of poles, rotation about
// an axis and the frame of a rigid motion between two placements.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr double kEps = 2.220446049250313e-15;

// The cosine and sine of the last angle, so that turning many points by one
// angle computes them once. A flag says whether they are valid: no angle is
// reserved as "none yet".
struct RotationCache {
    bool valid = false;
    double angle = 0.0;
    double cos = 0.0;
    double sin = 0.0;
};
RotationCache rotation_cache;

// One Householder step on column entries x[0..len-1]: returns alpha (the new
// leading entry) and whether the reflection (vector v, divisor beta) applies.
struct Reflection {
    double alpha;
    double beta;
    double v[3];
    bool apply;
};

Reflection reflect(const double* x, int len) {
    Reflection h{};
    double s = 0.0;
    for (int i = 0; i < len; ++i)
        s += x[i] * x[i];
    const double sigma = std::sqrt(s);
    h.alpha = x[0] >= kEps ? -sigma : sigma;
    h.beta = s - x[0] * h.alpha;
    h.apply = std::fabs(h.beta) > kEps;
    h.v[0] = x[0] - h.alpha;
    for (int i = 1; i < len; ++i)
        h.v[i] = x[i];
    return h;
}

void apply_reflection(const Reflection& h, double* y, int len) {
    double d = 0.0;
    for (int i = 0; i < len; ++i)
        d += h.v[i] * y[i];
    const double f = d / h.beta;
    for (int i = 0; i < len; ++i)
        y[i] -= f * h.v[i];
}

// Least-squares (s, t) of [u0 | -u1] (s, t) = w by two reflections. Returns
// 0, -1 (a vanishing reflection) or -5 (a vanishing last diagonal element).
int32_t lines_lsq(const double* u0, const double* u1, const double* w, double* s, double* t) {
    double c0[3] = {u0[0], u0[1], u0[2]};
    double c1[3] = {-u1[0], -u1[1], -u1[2]};
    double b[3] = {w[0], w[1], w[2]};

    Reflection h0 = reflect(c0, 3);
    if (std::fabs(h0.alpha) < kEps) return -1;
    double r00 = c0[0];
    if (h0.apply) {
        apply_reflection(h0, c1, 3);
        apply_reflection(h0, b, 3);
        r00 = h0.alpha;
    }
    Reflection h1 = reflect(c1 + 1, 2);
    if (std::fabs(h1.alpha) < kEps) return -1;
    double r11 = c1[1];
    if (h1.apply) {
        apply_reflection(h1, b + 1, 2);
        r11 = h1.alpha;
    }
    if (std::fabs(r11) < 2.220446049250313e-16) return -5;
    *t = b[1] / r11;
    *s = (b[0] - c1[0] * *t) / r00;
    return 0;
}

} // namespace

extern "C" {

BSboolean BSproj0(int32_t* rc, const double* point, const double* line, double* foot) {
    *rc = 0;
    RcLog log(rc, "BSproj0");
    const double* L0 = line;
    const double* L1 = line + 3;
    // Through locals, so that foot may be the point itself.
    double d[3];
    sub3(d, L0, L1);
    double q[3];
    sub3(q, L0, point);
    const double a = dot3(q, d);
    const double dd = dot3(d, d);
    if (dd < BSparameters[BSTOLZERO]) {
        foot[0] = L0[0], foot[1] = L0[1], foot[2] = L0[2];
        *rc = -15;
        return FALSE;
    }
    const double f = a / dd;
    foot[0] = L0[0] + f * d[0];
    foot[1] = L0[1] + f * d[1];
    foot[2] = L0[2] + f * d[2];
    return TRUE;
}

BSboolean BSlldist(int32_t* rc, const double* point0, const double* point1, const double* dir0,
                   const double* dir1, int16_t* parallel, double* dist, double* closest0, double* closest1) {
    *rc = 0;
    RcLog log(rc, "BSlldist");
    const double l0 = len3(dir0), l1 = len3(dir1);
    if (l0 < kEps || l1 < kEps) {
        *rc = -6;
        return TRUE;
    }
    const double u0[3] = {dir0[0] / l0, dir0[1] / l0, dir0[2] / l0};
    const double u1[3] = {dir1[0] / l1, dir1[1] / l1, dir1[2] / l1};
    const double c = dot3(u0, u1);
    double w[3];
    sub3(w, point0, point1);

    bool par = std::fabs(1.0 - c * c) < kEps;
    double s = 0.0, t = 0.0;
    if (!par) {
        const int32_t code = lines_lsq(u0, u1, w, &s, &t);
        if (code == -5) {
            par = true;
        } else if (code != 0) {
            *parallel = 0;
            *rc = code;
            return TRUE;
        }
    }
    double c0[3], c1[3];
    if (par) {
        s = 0.5 * dot3(w, u0);
        t = 0.5 * dot3(w, u1);
        for (int k = 0; k < 3; ++k) {
            c0[k] = point0[k] + s * u0[k];
            c1[k] = point1[k] - t * u1[k];
        }
    } else {
        for (int k = 0; k < 3; ++k) {
            c0[k] = point0[k] + s * u0[k];
            c1[k] = point1[k] + t * u1[k];
        }
    }
    *parallel = par ? 1 : 0;
    for (int k = 0; k < 3; ++k) {
        closest0[k] = c0[k];
        closest1[k] = c1[k];
    }
    *dist = dist3(c0, c1);
    return TRUE;
}

BSboolean BSbx2(int32_t* rc, const int32_t* n, const double* poles, const double* weights, double* min,
                double* max) {
    *rc = 0;
    if (*n < 1) return TRUE;
    points_box(poles, weights, *n, min, max);
    return TRUE;
}

BSboolean BSroto(int32_t* rc, const double* A, const double* B, const int16_t* direction, const double* angle,
                 const double* point, double* out) {
    *rc = 0;
    RcLog log(rc, "BSroto");
    const double line[6] = {A[0], A[1], A[2], B[0], B[1], B[2]};
    double F[3];
    if (!BSproj0(rc, point, line, F)) return FALSE;
    double a[3];
    if (*direction)
        sub3(a, A, B);
    else
        sub3(a, B, A);
    if (!norvec(rc, a)) return FALSE;
    double r1[3], r2[3];
    sub3(r1, F, point);
    cross3(a, r1, r2);

    if (!rotation_cache.valid || rotation_cache.angle != *angle) {
        rotation_cache.angle = *angle;
        rotation_cache.cos = std::cos(*angle);
        rotation_cache.sin = std::sin(*angle);
        rotation_cache.valid = true;
    }
    const double c = rotation_cache.cos, s = rotation_cache.sin;
    for (int k = 0; k < 3; ++k)
        out[k] = F[k] + c * r1[k] + s * r2[k];
    return TRUE;
}

BSboolean BStrans1(int32_t* rc, const double* P, const double* D, const double* Q, const double* E,
                   double* origin, double* M, double* scale) {
    *rc = 0;
    RcLog log(rc, "BStrans1");
    for (int k = 0; k < 3; ++k)
        origin[k] = 0.0;
    for (int k = 0; k < 9; ++k)
        M[k] = 0.0;
    double e[3][3], f[3][3];
    int32_t rc2 = 0;
    if (!BSbasisvect(&rc2, D, e[0], e[1], e[2]) || !BSbasisvect(&rc2, E, f[0], f[1], f[2])) {
        *rc = BSNOMEMORY; // the code callers have always tested for a zero direction
        return FALSE;
    }
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            M[3 * r + k] = f[0][r] * e[0][k] + f[1][r] * e[1][k] + f[2][r] * e[2][k];
    for (int k = 0; k < 3; ++k)
        origin[k] = P[k] - (M[k] * Q[0] + M[3 + k] * Q[1] + M[6 + k] * Q[2]);
    *scale = 1.0;
    return TRUE;
}

} // extern "C"
