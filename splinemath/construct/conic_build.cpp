// Conic arcs from points and tangent lines, and the conic bridge of an
// outside offset corner.
#include "splinemath/bs_conicbuild.h"

#include "construct/arc_support.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

void copy3(double* out, const double* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// out = p + s v.
void along(double* out, const double* p, double s, const double* v) {
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] + s * v[k];
}

void negate(double* v) {
    for (int k = 0; k < 3; ++k)
        v[k] = -v[k];
}

double cross_len(const double* a, const double* b) {
    double c[3];
    cross3(a, b, c);
    return len3(c);
}

// Twice the area of the triangle p, q, r.
double area2(const double* p, const double* q, const double* r) {
    double a[3], b[3];
    sub3(a, p, q);
    sub3(b, p, r);
    return cross_len(a, b);
}

} // namespace

extern "C" {

// Finds a second point on the tangent at pm of the conic through p0, p1 and pm with the tangent
// lines p0-t0 and p1-t1. By Pascal's theorem each of the three tangents meets the chord of the
// other two points on one common line, so X1 and X2 fix that line and its meeting with p0-p1 lies
// on the wanted tangent.
BSboolean BScotan32(int32_t* rc, const double* p0, const double* p1, const double* pm, const double* t0,
                    const double* t1, double* out) {
    *rc = 0;
    RcLog log(rc, "BScotan32");
    // The absent intersections are part of the construction, not failures.
    int32_t r1 = 0, r2 = 0, r3 = 0;
    double X1[3], X2[3];
    const bool has1 = BSxln(&r1, p1, pm, p0, t0, X1) != 0;
    const bool has2 = BSxln(&r2, pm, p0, p1, t1, X2) != 0;
    if (has1 && has2) {
        // When X1-X2 runs parallel to p0-p1, so does the tangent at pm. For p0 = (-1,0), p1 =
        // (1,0), pm = (0,1) with vertical end tangents, X1 = (-1,2), X2 = (1,2) and out = (2,1).
        if (!BSxln(&r3, p0, p1, X1, X2, out))
            for (int k = 0; k < 3; ++k)
                out[k] = pm[k] + (p1[k] - p0[k]);
        return TRUE;
    }
    if (has1 || has2) {
        // One intersection lies at infinity, so the common line passes through the other one in
        // the direction of the chord that has none.
        const double* X = has2 ? X2 : X1;
        const double* from = has2 ? p1 : p0;
        double far[3];
        for (int k = 0; k < 3; ++k)
            far[k] = X[k] + (from[k] - pm[k]);
        if (!BSxln(&r3, p0, p1, X, far, out)) {
            *rc = BSFAIL;
            return FALSE;
        }
        return TRUE;
    }
    // With both intersections at infinity the common line is at infinity too, which makes the
    // tangent at pm parallel to p0-p1.
    for (int k = 0; k < 3; ++k)
        out[k] = pm[k] + (p0[k] - p1[k]);
    return TRUE;
}

// Classifies the conic that touches p0-t0 and p1-t1 and passes through q: 6 for a parabola, 7 for
// a hyperbola, 8 for an ellipse, and 0 with *rc set on failure.
int16_t BSgenus(int32_t* rc, const double* p0, const double* p1, const double* q, const double* t0,
                const double* t1) {
    *rc = 0;
    RcLog log(rc, "BSgenus");
    double d0[3], d1[3];
    sub3(d0, p0, t0);
    sub3(d1, p1, t1);
    if (!normalize3(d0) || !normalize3(d1)) {
        *rc = BSINARG;
        return 0;
    }
    // Two points on one branch of a conic can have parallel tangents only on an ellipse, so q is
    // not consulted here.
    if (std::fabs(std::fabs(dot3(d0, d1)) - 1.0) < BSparameters[BSTOLANGLE]) return 8;
    int16_t parallel = 0;
    double dist = 0.0, c0[3], c1[3], X[3];
    BSlldist(rc, p0, p1, d0, d1, &parallel, &dist, c0, c1);
    if (*rc != 0) return 0;
    for (int k = 0; k < 3; ++k)
        X[k] = 0.5 * (c0[k] + c1[k]);
    double qp0[3], p1p0[3], Xp0[3], qX[3], Xp1[3], v1[3], v2[3], v3[3];
    sub3(qp0, p0, q);
    sub3(p1p0, p0, p1);
    sub3(Xp0, p0, X);
    sub3(qX, X, q);
    sub3(Xp1, p1, X);
    // The three products are twice the areas that q forms with the sides of the triangle p0, X,
    // p1.
    cross3(qp0, p1p0, v1);
    cross3(qp0, Xp0, v2);
    cross3(qX, Xp1, v3);
    const double l2 = len3(v2), l3 = len3(v3), dtol = BSparameters[BSTOLDIST];
    // |c2| is the distance of q from the tangent at p0 times |X - p0|, |c3|
    // likewise at p1: q on a tangent, or the tangents meeting at an end,
    // leave the ratio without a value.
    if (!(l2 > dtol * len3(Xp0)) || !(l3 > dtol * len3(Xp1))) {
        *rc = BSINARG;
        return 0;
    }
    // This ratio equals 4 w1^2 / (w0 w2) for the arc's weights, so 4 marks the parabola. On the
    // unit circle with p0 = (1,0), p1 = (0,1), q = (0.6,0.8) the areas are 0.4, 0.4 and 0.2, and r
    // = 0.16 / 0.08 = 2 gives 8.
    const double r = lensq3(v1) / (l2 * l3);
    if (std::fabs(r - 4.0) < BSparameters[BSTOLFINE]) return 6;
    return r >= 4.0 ? 7 : 8;
}

// Tells whether the three points can lie on one branch: a tangent to a hyperbola separates its two
// branches, so the other two points must lie on the same side of each end tangent. A point on a
// tangent gives FALSE. Only the lines matter, not which way t0 and t1 point.
BSboolean BSbranch(int32_t* rc, const double* p0, const double* p1, const double* pm, const double* t0,
                   const double* t1) {
    *rc = 0;
    double v[3], e[3], u[3], f[3], g[3], a[3], b[3];
    sub3(v, pm, p1);
    sub3(e, p1, t1);
    sub3(u, p0, p1);
    sub3(f, p0, t0);
    sub3(g, pm, p0);
    cross3(u, e, a);
    cross3(v, e, b);
    if (!(dot3(a, b) > 0.0)) return FALSE;
    // The first test compared p0 and pm about the tangent at p1; this one compares p1 and pm about
    // the tangent at p0.
    cross3(u, f, a);
    cross3(f, g, b);
    return dot3(a, b) > 0.0 ? TRUE : FALSE;
}

// Picks the two points, as indices with *i < *j, that can end an arc containing all the others.
// tans[k] is a second point on the tangent at pts[k].
BSboolean BSmaxext(int32_t* rc, const int32_t* n, const double* const* pts, const double* const* tans,
                   int32_t* i, int32_t* j) {
    *rc = 0;
    RcLog log(rc, "BSmaxext");
    if (!n || *n < 3) {
        *rc = BSINARG;
        return FALSE;
    }
    const int32_t count = *n;
    // A failed classification returns 0, which matches no kind below and ends in BSFAIL; its own
    // code stays in grc.
    int32_t grc = 0;
    const int16_t kind = BSgenus(&grc, pts[0], pts[1], pts[2], tans[0], tans[1]);
    WorkArray<const double*, 100> others(static_cast<std::size_t>(count));
    if (!others.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    int32_t src = 0;
    if (kind == 8) {
        if (count > 3) {
            int32_t m = 0;
            for (int32_t q = 2; q < count; ++q)
                others[m++] = pts[q];
            if (!BSssln(&src, pts[0], pts[1], &m, others.data())) {
                *rc = 28;
                return FALSE;
            }
        }
        *i = 0;
        *j = 1;
        return TRUE;
    }
    if (kind != 6 && kind != 7) {
        *rc = BSFAIL;
        return FALSE;
    }
    const double dtol = BSparameters[BSTOLDIST];
    for (int32_t b = 1; b < count; ++b) {
        for (int32_t a = 0; a < b; ++a) {
            int32_t m = 0;
            for (int32_t q = 0; q < count; ++q)
                if (q != a && q != b) others[m++] = pts[q];
            const double *A = pts[a], *B = pts[b];
            // The side test needs at least two remaining points; a single one cannot disagree with
            // itself.
            if (m > 1 && !BSssln(&src, B, A, &m, others.data())) continue;
            // A pair whose tangents do not meet cannot end the arc; a later
            // pair may.
            double X[3];
            if (!BSxln(&src, B, tans[b], A, tans[a], X)) continue;
            // Q lies in the triangle B, X, A exactly when its three partial areas add up to the
            // whole. For B = (0,0), A = (2,0), X = (0,2) the whole is 4: Q = (0.5,0.5) gives 1 + 1
            // + 2 = 4, while Q = (2,2) gives 12.
            const double whole = area2(B, X, A);
            bool inside = true;
            for (int32_t q = 0; q < m && inside; ++q) {
                const double* Q = others[q];
                const double parts = area2(B, Q, A) + area2(B, X, Q) + area2(A, Q, X);
                inside = std::fabs(whole - parts) <= dtol;
            }
            if (inside) {
                *i = a;
                *j = b;
                return TRUE;
            }
        }
    }
    *rc = BSFAIL;
    return FALSE;
}

// Resets the record to an empty quadratic. Weights are not demanded here, because a parabola does
// without them; BSconicgen4 asks for them once the kind is known.
BSboolean BSconicgen0(int32_t* rc, BScurve* curve) {
    *rc = 0;
    RcLog log(rc, "BSconicgen0");
    if (!curve || !curve->poles || !curve->knots) {
        *rc = BSINARG;
        return FALSE;
    }
    curve->order = 3;
    curve->periodic = 0;
    curve->non_uniform = 1;
    curve->num_poles = 0;
    curve->num_knots = 0;
    curve->planar = 1;
    curve->phy_closed = 0;
    curve->num_boundaries = 0;
    curve->boundaries = nullptr;
    return TRUE;
}

// Splits an arc with tangent intersection t at its shoulder point s, giving two halves that share
// the value rho2. It needs rho below 1; rho may be negative, which describes the far arc of an
// ellipse. For rho = 0.5, rho2 is again 0.5, and for rho = -0.5 it is 1 / (1 + sqrt(3)), about
// 0.366.
BSboolean BSrhosplit1(int32_t* rc, const double* p0, const double* t, const double* p1, const double* rho,
                      double* a0, double* a1, double* s, double* s2, double* b1, double* b2, double* rho2) {
    *rc = 0;
    const double r = *rho;
    for (int k = 0; k < 3; ++k) {
        const double x = (1.0 - r) * p0[k] + r * t[k], y = (1.0 - r) * p1[k] + r * t[k];
        a1[k] = x;
        b1[k] = y;
        s[k] = s2[k] = 0.5 * (x + y);
        a0[k] = p0[k];
        b2[k] = p1[k];
    }
    *rho2 = 1.0 / (std::sqrt(2.0 * (1.0 - r)) + 1.0);
    return TRUE;
}

// The split for parallel end tangents, where no intersection exists: lambda * v leads from each
// end to its inner pole. The constant is the rho2 of BSrhosplit1 at rho = 0. For p0 = (1,0), p1 =
// (-1,0), v = (0,1), lambda = 1 the inner poles are (1,1) and (-1,1), and s = (0,1).
BSboolean BSrhosplit2(int32_t* rc, const double* p0, const double* p1, const double* v, const double* lambda,
                      double* a0, double* a1, double* s, double* s2, double* b1, double* b2, double* rho2) {
    *rc = 0;
    const double l = *lambda;
    for (int k = 0; k < 3; ++k) {
        const double x = p0[k] + l * v[k], y = p1[k] + l * v[k];
        a1[k] = x;
        b1[k] = y;
        s[k] = s2[k] = 0.5 * (x + y);
        a0[k] = p0[k];
        b2[k] = p1[k];
    }
    *rho2 = 0.41421356237309503;
    return TRUE;
}

// Fills the curve from a prepared polygon and settles its kind. *segs = 1 uses p0, t, p1 with rho;
// *segs = 3 uses the five split points with rho2, which makes two spans joined at s. The first
// three points must not be collinear, since they give the normal.
BSboolean BSconicgen4(int32_t* rc, BScurve* curve, const int32_t* segs, int32_t* kind, const double* rho,
                      const double* rho2, const double* p0, const double* t, const double* p1,
                      const double* a0, const double* a1, const double* s, const double* b1, const double* b2,
                      double* normal) {
    *rc = 0;
    RcLog log(rc, "BSconicgen4");
    if (!curve || !curve->poles || !curve->knots) {
        *rc = BSNULL;
        return FALSE;
    }
    double w[5];
    const double* Q[5];
    int32_t np = 0;
    if (*segs == 1) {
        np = 3;
        Q[0] = p0, Q[1] = t, Q[2] = p1;
        w[0] = w[2] = 1.0 - *rho;
        w[1] = *rho;
    } else if (*segs == 3) {
        np = 5;
        Q[0] = a0, Q[1] = a1, Q[2] = s, Q[3] = b1, Q[4] = b2;
        w[0] = w[2] = w[4] = 1.0 - *rho2;
        w[1] = w[3] = *rho2;
    } else {
        *rc = BSINARG;
        return FALSE;
    }
    double leg01[3], leg02[3], leg12[3];
    sub3(leg01, Q[0], Q[1]);
    sub3(leg02, Q[0], Q[2]);
    sub3(leg12, Q[2], Q[1]);
    const double L1 = len3(leg01), L2 = len3(leg02), L3 = len3(leg12);
    double nrm[3];
    cross3(leg01, leg02, nrm);
    if (!norvec(rc, nrm)) return FALSE;
    copy3(normal, nrm);

    // v compares the end weights with the middle one: 1 is a parabola, less a hyperbola, more an
    // ellipse or circle. With rho = 0.5 all weights are equal and the curve is stored without
    // rational form.
    const double v = w[0] * w[2] / (w[1] * w[1]), fine = BSparameters[BSTOLFINE];
    int32_t k = 8;
    if (std::fabs(v - 1.0) < fine) {
        k = 6;
    } else if (v < 1.0 + fine) {
        k = 7;
    } else {
        // On a circular arc the legs are equal and the middle weight is the cosine of half the
        // turning angle, which makes g equal to 1. For a quarter of the unit circle v = 2, L2^2 =
        // 2, L1 = L3 = 1, so g = 4 / 4.
        const double g = v * L2 * L2 / (4.0 * L1 * L3);
        if (std::fabs(g - 1.0) < 100.0 * fine) k = 9;
    }
    const bool rational = k != 6;
    if (rational && !curve->weights) {
        *rc = BSNULL;
        return FALSE;
    }
    curve->order = 3;
    curve->num_poles = np;
    curve->num_knots = np + 3;
    curve->rational = rational ? 1 : 0;
    static const double one_seg[6] = {0, 0, 0, 1, 1, 1}, two_seg[8] = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
    const double* knots = np == 3 ? one_seg : two_seg;
    for (int32_t i = 0; i < np + 3; ++i)
        curve->knots[i] = knots[i];
    for (int32_t i = 0; i < np; ++i) {
        // Poles are stored multiplied by their weights. A parabola gets factor 1, and its weight
        // array, if there is one, is filled with ones.
        const double f = rational ? w[i] : 1.0;
        for (int c = 0; c < 3; ++c)
            curve->poles[3 * i + c] = Q[i][c] * f;
        if (curve->weights) curve->weights[i] = f;
    }
    *kind = k;
    if (k == 8 || k == 9) {
        // The weights above only estimate the kind; the arc is rebuilt from
        // what the conic's properties say it is.
        int32_t type = 0;
        double centre[3], a = 0.0, b = 0.0, f1[3], f2[3], v1[3], v2[3], m1[3], m2[3];
        BSconicprp(curve, &type, centre, &a, &b, f1, f2, v1, v2, m1, m2, rc);
        if (*rc != 0) return FALSE;
        LocalArc arc;
        double unit[3];
        if (type == 9) {
            double start[3], end[3];
            point_at(curve->poles, curve->weights, 0, start);
            point_at(curve->poles, curve->weights, np - 1, end);
            if (!BSprepcarc(rc, start, centre, end, nrm, &arc.cv, unit, nullptr)) return FALSE;
            if (!BScv_copy(rc, &arc.cv, curve)) return FALSE;
        } else if (type == 8) {
            // The ellipse arc is built as a circular one: in the frame of its axes y is stretched
            // by a / b, an arc is made about the origin, and y is shrunk back. With a = 2 and b =
            // 1, the point (0,1) goes to (0,2) on the circle of radius 2.
            double M[9];
            const int16_t right = 1;
            const double scale = 1.0;
            if (!BSlocalcord(rc, centre, v1, m1, &right, M)) return FALSE;
            LocalArc local;
            if (!BScvoton(rc, centre, M, &scale, curve, &local.cv)) return FALSE;
            double start[3], end[3], apex[3], n[3];
            point_at(local.cv.poles, local.cv.weights, 0, start);
            point_at(local.cv.poles, local.cv.weights, np - 1, end);
            point_at(local.cv.poles, local.cv.weights, 1, apex);
            // The second pole lies on the tangent at the start, so this product gives the sense of
            // travel. Stretching y by a positive factor does not reverse it, so it can be taken
            // beforehand.
            cross3(start, apex, n);
            if (!norvec(rc, n)) return FALSE;
            start[1] *= a / b;
            end[1] *= a / b;
            static const double origin[3] = {0.0, 0.0, 0.0};
            if (!BSprepcarc(rc, start, origin, end, n, &arc.cv, unit, nullptr)) return FALSE;
            // Scaling one coordinate is linear, so it can be applied to the weighted poles while
            // the weights stay as they are.
            for (int32_t i = 0; i < arc.cv.num_poles; ++i)
                arc.cv.poles[3 * i + 1] *= b / a;
            if (!BScvntoo(rc, centre, M, &scale, &arc.cv, curve)) return FALSE;
        }
        curve->num_boundaries = 0;
        curve->boundaries = nullptr;
        *kind = type;
    }
    if (curve->rational) {
        BSchgcvewts(curve, curve, rc);
        if (*rc != 0) return FALSE;
    }
    return TRUE;
}

// Builds the arc from p0 to p1 that touches p0-t0 and p1-t1 and passes through q. It finds rho
// from areas, chooses one or two spans, and leaves the curve itself to BSconicgen4.
BSboolean BSconicgen3(int32_t* rc, const double* p0, const double* p1, const double* t0, const double* t1,
                      const double* q, BScurve* curve, double* normal, int32_t* kind) {
    *rc = 0;
    RcLog log(rc, "BSconicgen3");
    const double tol = BSparameters[BSTOLDIST];
    const BSboolean planar = BSpoint3(rc, p0, p1, t0, t1);
    if (*rc != 0) return FALSE;
    if (!planar) {
        *rc = BSINARG;
        return FALSE;
    }
    int32_t r0 = 0;
    if (!BSconicgen0(&r0, curve)) {
        *rc = BSFAIL;
        return FALSE;
    }
    double d0[3], d1[3], a[3], b[3], c[3], N0[3], N1[3];
    sub3(d0, p0, t0);
    sub3(d1, p1, t1);
    sub3(a, q, p0);
    sub3(b, q, p1);
    sub3(c, p0, p1);
    cross3(c, d0, N0);
    cross3(c, d1, N1);
    // Both tangents made to point to one side of the chord.
    if (dot3(N0, N1) < 0.0) {
        negate(d1);
        negate(N1);
    }
    double x1[3], x2[3], x3[3];
    cross3(b, d1, x1);
    cross3(a, b, x2);
    cross3(d0, a, x3);
    // e1 is positive when q and p0 lie on the same side of the tangent at p1, and e2 when q and p1
    // do about the tangent at p0. A small x2 means that q is on the chord.
    const double e1 = dot3(x1, N1), e2 = dot3(x3, N0);
    if (e1 * e2 < 0.0 || (e1 < 0.0 && e2 < 0.0) || len3(x2) < tol) {
        *rc = BSINARG;
        return FALSE;
    }
    double k[3];
    cross3(d0, d1, k);
    // The sign of h tells whether q lies on the side of the chord to which d0 points.
    double h = dot3(N0, x2);
    const double sine = len3(k) / (len3(d0) * len3(d1));
    int32_t segs = 3;
    double rho = 0.0, rho2 = 0.0, T[3] = {0, 0, 0};
    double A0[3], A1[3], S[3], S2[3], B1[3], B2[3];
    if (sine < tol) {
        if (h < 0.0) negate(d0);
        double bd0[3];
        cross3(b, d0, bd0);
        // The length of d0 cancels in lambda * d0, so the tangent vector need not be a unit
        // vector. For p0 = (-1,0), p1 = (1,0), q = (0.6,0.8), d0 = (0,1) it is 1.6 / (2 * sqrt(1.6
        // * 0.4)) = 1, the half circle.
        const double lambda = len3(x2) / (2.0 * std::sqrt(len3(x3) * len3(bd0)));
        int32_t r = 0;
        BSrhosplit2(&r, p0, p1, d0, &lambda, A0, A1, S, S2, B1, B2, &rho2);
    } else {
        // Directions from the ends towards the tangent intersection.
        if (dot3(N0, k) < 0.0) {
            negate(d0);
            negate(d1);
            negate(N0);
            // h was formed with the old N0, so it must change sign with it. N1 may keep its sign,
            // as only its length is used from here on.
            h = -h;
        }
        // s and u are the steps along d0 and d1 from each end to the tangent intersection T. For
        // p0 = (1,0), p1 = (0,1), T = (1,1), q = (0.6,0.8) and unit directions, F = 0.4 and rho =
        // 0.4 / (0.4 + 2 * sqrt(0.2 * 0.4)), about 0.414.
        const double lk = len3(k), s = len3(N1) / lk, u = len3(N0) / lk;
        const double F = len3(x2) / s;
        rho = F / (F + 2.0 * std::sqrt(u / s) * std::sqrt(len3(x1) * len3(x3)));
        // Snapping to 0.5 makes the weights exactly equal, so that BSconicgen4 sees a parabola.
        if (std::fabs(0.5 - rho) < 1e-7) rho = 0.5;
        // Only an ellipse has an arc on the far side of the chord.
        if (h < 0.0 && rho > 0.5 - 1e-7) {
            *rc = BSINARG;
            return FALSE;
        }
        // This negates the middle weight relative to the ends, which selects the complementary
        // arc: rho = 0.25 has the ratio 1/3 and becomes -0.5 with the ratio -1/3.
        if (h < 0.0) rho = rho / (2.0 * rho - 1.0);
        if (sine > 0.1) {
            along(T, p0, s, d0);
            if (h >= 0.0) {
                segs = 1;
            } else {
                // As a single span the far arc would need a negative middle weight; split in two,
                // it has only positive ones.
                int32_t r = 0;
                BSrhosplit1(&r, p0, T, p1, &rho, A0, A1, S, S2, B1, B2, &rho2);
            }
        } else {
            // T lies far away: the halves are formed without it.
            copy3(A0, p0);
            copy3(B2, p1);
            // These are the points BSrhosplit1 would give, reached by a short step from each end
            // instead of through the distant T. T stays zero and is not read, since segs is still
            // 3.
            along(A1, p0, rho * s, d0);
            along(B1, p1, rho * u, d1);
            for (int i = 0; i < 3; ++i)
                S[i] = 0.5 * (A1[i] + B1[i]);
            rho2 = 1.0 / (1.0 + std::sqrt(2.0 * (1.0 - rho)));
        }
    }
    int32_t r4 = 0;
    if (!BSconicgen4(&r4, curve, &segs, kind, &rho, &rho2, p0, T, p1, A0, A1, S, B1, B2, normal)) {
        *rc = BSFAIL;
        return FALSE;
    }
    return TRUE;
}

// Builds a conic through three points with tangents given at p0 and p1. The arc's ends are the
// pair chosen by BSmaxext, so pm may become an end and p0 or p1 an inner point.
BSboolean BSconic32(int32_t* rc, const double* p0, const double* pm, const double* p1, const double* t0,
                    const double* t1, BScurve* curve, double* normal, int32_t* kind) {
    *rc = 0;
    RcLog log(rc, "BSconic32");
    const double* triples[5][3] = {{p0, p1, pm}, {p0, p1, t0}, {p0, p1, t1}, {p0, pm, t0}, {p1, pm, t1}};
    for (const auto& tr : triples) {
        const BSboolean collinear = BScollin(rc, tr[0], tr[1], tr[2]);
        if (*rc != 0) return FALSE;
        if (collinear) {
            *rc = BSINARG;
            return FALSE;
        }
    }
    // Testing each tangent point against p0, p1, pm is enough only because the loop above has
    // shown that these three span a plane.
    for (const double* tp : {t0, t1}) {
        const BSboolean plane = BSpoint3(rc, p0, p1, pm, tp);
        if (*rc != 0) return FALSE;
        if (!plane) {
            *rc = BSINARG;
            return FALSE;
        }
    }
    int32_t r = 0;
    double tm[3];
    if (!BSbranch(&r, p0, p1, pm, t0, t1) || !BScotan32(&r, p0, p1, pm, t0, t1, tm)) {
        *rc = BSINARG;
        return FALSE;
    }
    const double* pts[3] = {p0, p1, pm};
    const double* tans[3] = {t0, t1, tm};
    const int32_t n = 3;
    int32_t i = 0, j = 0;
    if (!BSmaxext(rc, &n, pts, tans, &i, &j)) {
        if (*rc == 0) *rc = BSFAIL;
        return FALSE;
    }
    // The indices 0, 1, 2 add up to 3, so this is the remaining point: i = 0, j = 2 leaves 1.
    const int32_t third = 3 - i - j;
    if (!BSconicgen3(&r, pts[i], pts[j], tans[i], tans[j], pts[third], curve, normal, kind)) {
        *rc = BSFAIL;
        return FALSE;
    }
    return TRUE;
}

// Joins p0 to p1 by a conic whose end tangents both pass through x. The missing fifth condition is
// a point Q chosen between the chord and x on the ray from c, and BSconic32 does the rest. The
// outcome is reported through *rc alone.
void BStransconc(const double* p0, const double* x, const double* p1, const double* c, BScurve* curve,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStransconc");
    const double tol = BSparameters[BSTOLZERO];
    double u[3], v[3], w[3];
    sub3(u, c, p0);
    sub3(v, c, p1);
    sub3(w, c, x);
    const double l1 = len3(u), l2 = len3(v), l3 = len3(w);
    // x at the corner leaves no direction for the further point.
    if (!(l3 > tol)) {
        *rc = BSINARG;
        return;
    }
    for (double* vec : {u, v, w})
        if (len3(vec) > tol) normalize3(vec);
    double Q[3];
    if (!(l1 > tol) || !(l2 > tol)) {
        // With c at an end there are no angles to use. The shares 5/7, 1/7, 1/7 put Q near x and
        // give the ratio of BSgenus the value 25, a hyperbola.
        for (int k = 0; k < 3; ++k)
            Q[k] = (5.0 * x[k] + p1[k] + p0[k]) / 7.0;
    } else {
        // Rounding can push the product of two unit vectors just past 1, where acos would return
        // NaN.
        const double alpha = std::acos(std::clamp(dot3(u, w), -1.0, 1.0));
        const double beta = std::acos(std::clamp(dot3(w, v), -1.0, 1.0));
        if (!(alpha + beta > 0.0)) {
            *rc = BSINARG;
            return;
        }
        // The distance of Q from c passes from l1 to l2 in proportion to the angle. For c = (0,0),
        // p0 = (1,0), p1 = (0,1), x = (1,1) it is 1, which puts Q on the circle about c.
        double d = l1 + (l2 - l1) * alpha / (alpha + beta);
        double seg_a[2][3], seg_b[2][3], pts[2][3], pars[2], dist = 0.0;
        copy3(seg_a[0], c), copy3(seg_a[1], x);
        copy3(seg_b[0], p0), copy3(seg_b[1], p1);
        int32_t kase = 0;
        const int16_t rel = BSdistll(rc, seg_a, seg_b, &kase, &dist, pts, pars);
        if (*rc != 0) return;
        if (rel == 4 || rel == 0) {
            *rc = BSINARG;
            return;
        }
        double M[3];
        for (int k = 0; k < 3; ++k)
            M[k] = 0.5 * (pts[0][k] + pts[1][k]);
        // Q must lie strictly between the chord point M and x. Otherwise it is set one fifth of
        // the way in from the bound it reached: with e = 1 and l3 = 2, d = 3 becomes 1.8 and d =
        // 0.5 becomes 1.2.
        const double e = dist3(c, M);
        if (d >= l3)
            d = (4.0 * l3 + e) / 5.0;
        else if (d <= e)
            d = (4.0 * e + l3) / 5.0;
        along(Q, c, d, w);
    }
    double t1[3], normal[3];
    // Mirroring x in p1 gives another point on the same tangent line, beyond the end of the arc.
    for (int k = 0; k < 3; ++k)
        t1[k] = 2.0 * p1[k] - x[k];
    int32_t kind = 0;
    BSconic32(rc, p0, Q, p1, x, t1, curve, normal, &kind);
}

} // extern "C"
