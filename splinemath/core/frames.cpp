// Local coordinate frames, orthonormal bases, the angle of a point about an
// axis and the side of a point relative to a line.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
// Ten times the double machine epsilon, the margin for a cosine that should be exactly 0 or 1.
constexpr double kEps = 2.220446049250313e-15;

inline void set3(double* v, double x, double y, double z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// Weighted poles are unweighted, mapped and weighted again, so that a
// rational pole keeps its weight through the change of frame.
template <bool ToLocal>
void map_points(const double* origin, const double* m, double scale, int32_t n, BSboolean weighted,
                const double* points, const double* weights, double* out) {
    for (int32_t k = 0; k < n; ++k) {
        // Widened before use, since 3 * k would overflow 32 bits from about 715 million points.
        const int64_t i = 3 * static_cast<int64_t>(k);
        if (weighted) {
            const double w = weights[k];
            // The local copy is complete before out is written, so out may be the same array as
            // points.
            double p[3] = {points[i] / w, points[i + 1] / w, points[i + 2] / w};
            if constexpr (ToLocal) {
                // The weight travels with the scale, so the result comes out already weighted.
                // This relies on to_local applying the scale as a plain factor of its result.
                to_local(origin, m, scale * w, p, out + i);
            } else {
                // Here the weight cannot join the scale: the origin is part of the world point and
                // has to be weighted too, so the finished point is multiplied.
                to_world(origin, m, scale, p, p);
                set3(out + i, w * p[0], w * p[1], w * p[2]);
            }
        } else if constexpr (ToLocal) {
            to_local(origin, m, scale, points + i, out + i);
        } else {
            to_world(origin, m, scale, points + i, out + i);
        }
    }
}

} // namespace

extern "C" {

BSboolean BSptoldtnw(int32_t* rc, const double* origin, const double* M, const double* scale, const double* p,
                     double* out) {
    *rc = 0;
    to_local(origin, M, *scale, p, out);
    return TRUE;
}

BSboolean BSptnwtold(int32_t* rc, const double* origin, const double* M, const double* scale, const double* p,
                     double* out) {
    *rc = 0;
    to_world(origin, M, *scale, p, out);
    return TRUE;
}

// weights is read only when weighted is set, so it may be null otherwise. No step of the mapping
// reports an error; rc is always 0.
void BSptsoldtnw(const double* origin, const double* M, double scale, int32_t n, BSboolean weighted,
                 const double* points, const double* weights, double* out, int32_t* rc) {
    *rc = 0;
    map_points<true>(origin, M, scale, n, weighted, points, weights, out);
}

void BSptsnwtold(const double* origin, const double* M, double scale, int32_t n, BSboolean weighted,
                 const double* points, const double* weights, double* out, int32_t* rc) {
    *rc = 0;
    map_points<false>(origin, M, scale, n, weighted, points, weights, out);
}

// Builds a right-handed orthonormal frame with w = n x u from any v that norvec accepts.
// Directions along a coordinate axis get exact unit vectors from a table, whose entries keep the
// same handedness; for example n = (-1, 0, 0), u = (0, 0, 1) gives w = (0, 1, 0).
BSboolean BSbasisvect(int32_t* rc, const double* v, double* n, double* u, double* w) {
    *rc = 0;
    RcLog log(rc, "BSbasisvect");
    set3(n, v[0], v[1], v[2]);
    if (!norvec(rc, n)) return FALSE;

    // Compared with components of the unit vector, so the length of v has no influence on which
    // branch is taken.
    constexpr double t = 1e-15;
    if (std::fabs(n[1]) < t && std::fabs(n[2]) < t) {
        if (n[0] > 0.0) {
            set3(n, 1, 0, 0), set3(u, 0, 1, 0), set3(w, 0, 0, 1);
        } else {
            set3(n, -1, 0, 0), set3(u, 0, 0, 1), set3(w, 0, 1, 0);
        }
        return TRUE;
    }
    if (std::fabs(n[0]) < t && std::fabs(n[2]) < t) {
        if (n[1] > 0.0) {
            set3(n, 0, 1, 0), set3(u, 0, 0, 1), set3(w, 1, 0, 0);
        } else {
            set3(n, 0, -1, 0), set3(u, 1, 0, 0), set3(w, 0, 0, 1);
        }
        return TRUE;
    }
    if (std::fabs(n[0]) < t && std::fabs(n[1]) < t) {
        if (n[2] > 0.0) {
            set3(n, 0, 0, 1), set3(u, 1, 0, 0), set3(w, 0, 1, 0);
        } else {
            set3(n, 0, 0, -1), set3(u, 0, 1, 0), set3(w, 1, 0, 0);
        }
        return TRUE;
    }

    // u gets its zero at the smallest component of n; the other two make it
    // perpendicular to n.
    const double ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    // z0 is the smallest component, i the middle one and j the largest, with differences within t
    // treated as ties. For n = (0.6, 0, 0.8) this gives z0 = 1, i = 0, j = 2, hence u = (0.8, 0,
    // -0.6) and w = (0, 1, 0).
    int z0, i, j;
    if (ay - t > ax) {
        if (az - t > ay)
            z0 = 0, i = 1, j = 2;
        else if (az - t <= ax)
            z0 = 2, i = 0, j = 1;
        else
            z0 = 0, i = 2, j = 1;
    } else {
        if (az < ay - t)
            z0 = 2, i = 1, j = 0;
        else if (ax - t <= az)
            z0 = 1, i = 0, j = 2;
        else
            z0 = 1, i = 2, j = 0;
    }
    // Dropping the smallest component of a unit vector leaves at least two thirds of its squared
    // length, so r is never near zero.
    const double r = std::sqrt(n[i] * n[i] + n[j] * n[j]);
    u[z0] = 0.0;
    u[i] = n[j] / r;
    u[j] = -n[i] / r;
    cross3(n, u, w);
    return TRUE;
}

// n must already have unit length; it is not normalized here. The coordinate axis k with the
// smallest component of n is projected onto the plane perpendicular to n, which keeps u well away
// from zero length before the division. For n = (0, 0, 1), k stays 0, so u = (1, 0, 0) and w = (0,
// 1, 0).
void BSvectnuv(const double* n, double* u, double* w) {
    int k = 0;
    if (std::fabs(n[0]) > std::fabs(n[1])) k = 1;
    if (std::fabs(n[2]) < std::fabs(n[k])) k = 2;
    const double nk = n[k];
    for (int c = 0; c < 3; ++c)
        u[c] = (c == k ? 1.0 : 0.0) - nk * n[c];
    const double len = len3(u);
    for (int c = 0; c < 3; ++c)
        u[c] /= len;
    cross3(n, u, w);
}

void BSangqdofpt(BSboolean compute_axes, const double* origin, const double* x_axis, const double* y_axis,
                 const double* /*z_axis*/, const double* point, int16_t* quadrant, double* angle,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSangqdofpt");
    const double r = dist3(point, origin);
    // Turns the distance tolerance into an angular one: at radius 10 a sideways offset of
    // BSTOLDIST is a tenth of that in angle. Inside radius 1 it is held at BSTOLDIST, so it does
    // not grow towards the origin.
    const double tol = r < 1.0 ? BSparameters[BSTOLDIST] : BSparameters[BSTOLDIST] / r;

    double x[3], y[3], v[3];
    // With compute_axes the two axis arguments are points, and the directions are taken between
    // them and origin. Otherwise they are used as directions unchanged and must be unit vectors,
    // since the dot products below are read as cosines.
    if (compute_axes) {
        sub3(x, origin, x_axis);
        if (!norvec(rc, x)) return;
        sub3(y, origin, y_axis);
        if (!norvec(rc, y)) return;
    } else {
        set3(x, x_axis[0], x_axis[1], x_axis[2]);
        set3(y, y_axis[0], y_axis[1], y_axis[2]);
    }
    sub3(v, origin, point);
    if (!norvec(rc, v)) return;
    const double cx = dot3(x, v), cy = dot3(y, v);

    // The angle is found in the first quadrant from |cx| and unfolded below by the signs. The test
    // near 1 also catches a cosine rounded slightly above 1, for which acos would return NaN.
    const double acx = std::fabs(cx);
    double a;
    if (acx < kEps)
        a = kHalfPi;
    else if (std::fabs(1.0 - acx) < kEps)
        a = 0.0;
    else
        a = std::acos(acx);

    // Directions within tol of an axis are snapped first and count to the quadrant they open: 0 to
    // 1, pi/2 to 2, pi to 3, 3pi/2 to 4. The rest go by sign: cx = -0.5, cy = -0.866 has a = pi/3,
    // so quadrant 3 and angle 4pi/3.
    int16_t q;
    double ang;
    if (std::fabs(cy) <= tol && cx < 0.0)
        q = 3, ang = kPi;
    else if (std::fabs(cy) <= tol)
        q = 1, ang = 0.0;
    else if (acx <= tol && cy < 0.0)
        q = 4, ang = kThreeHalfPi;
    else if (acx <= tol)
        q = 2, ang = kHalfPi;
    else if (cx >= 0.0 && cy >= 0.0)
        q = 1, ang = a;
    else if (cx >= 0.0)
        q = 4, ang = 2.0 * kPi - a;
    else if (cy >= 0.0)
        q = 2, ang = kPi - a;
    else
        q = 3, ang = kPi + a;
    *quadrant = q;
    *angle = ang;
}

// Works in the plane of coordinates first and second: side is 1 to the left of p0 to p1, 2 to the
// right, 0 on the line, and is written only on success. Swapping the indices swaps left and right;
// equal indices always give 0.
BSboolean BSlftorrght(int32_t* rc, const double* p0, const double* p1, const double* point,
                      const int32_t* first, const int32_t* second, int32_t* side) {
    *rc = 0;
    RcLog log(rc, "BSlftorrght");
    const int32_t a = *first, b = *second;
    // The indices select coordinates of 3-double points; anything else would
    // read outside them.
    if (a < 0 || a > 2 || b < 0 || b > 2) {
        *rc = -2;
        return FALSE;
    }
    const double zt = BSparameters[BSTOLZERO];
    const double dx = p1[a] - p0[a], dy = p1[b] - p0[b];
    const double dd = dx * dx + dy * dy;
    if (dd < zt * zt) {
        *rc = -6;
        return FALSE;
    }
    // Measured from p1, so a point coinciding with p1 has no direction and fails with -6, although
    // it lies on the line.
    const double qx = point[a] - p1[a], qy = point[b] - p1[b];
    const double qq = qx * qx + qy * qy;
    if (qq < zt * zt) {
        *rc = -6;
        return FALSE;
    }
    // The sine of the angle between the line and the direction to the point, so the test is
    // angular and independent of both lengths. From (0, 0) to (1, 0) with point (1, 1), s is 1 and
    // side is 1.
    const double s = (dx * qy - dy * qx) / (std::sqrt(dd) * std::sqrt(qq));
    const double at = BSparameters[BSTOLANGLE];
    *side = s > at ? 1 : (s < -at ? 2 : 0);
    return TRUE;
}

} // extern "C"
