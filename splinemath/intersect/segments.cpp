// Intersection of two straight segments in space and in the plane.
#include "splinemath/bs_segments.h"

#include "core/detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr double kTiny = 2.220446049250313e-15;  // lengths, parallelism, column norms
constexpr double kPivot = 2.220446049250313e-16; // the solver's last pivot

template <int D> double dot(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < D; ++k)
        s += a[k] * b[k];
    return s;
}
template <int D> double dsq(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < D; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

// Views on the caller's arrays. pts, fa and fb need room for two hits even when fewer are
// reported, because points and fractions are written there before a hit is certain.
struct Out {
    int32_t* n;
    double* pts;
    double* fa;
    double* fb;
};

template <int D> void midpoint(const double* p, const double* q, double* out) {
    for (int k = 0; k < D; ++k)
        out[k] = 0.5 * (p[k] + q[k]);
}

// Projects q on the segment p0 + u d (unit d, length l); counts a coincidence
// unless it repeats point 0. fixed_first: q is an end of a (its fraction on a
// is known) rather than of b.
template <int D>
void project_end(const double* q, const double* p0, const double* d, double l, double sqtol, bool q_on_b,
                 double q_frac, Out& o) {
    double diff[D], foot[D];
    for (int k = 0; k < D; ++k)
        diff[k] = q[k] - p0[k];
    // d has unit length, so u is a distance along the segment. With p0 = (0,0), l = 4 and q =
    // (6,0), u is clamped from 6 to 4 and the foot is (4,0), 2 away from q.
    const double u = std::clamp(dot<D>(d, diff), 0.0, l);
    for (int k = 0; k < D; ++k)
        foot[k] = p0[k] + u * d[k];
    const int32_t slot = *o.n;
    (q_on_b ? o.fa : o.fb)[slot] = u / l;
    if (dsq<D>(q, foot) >= sqtol) return;
    double* pt = o.pts + D * slot;
    midpoint<D>(foot, q, pt);
    // Segments that touch end to end give the same point twice: for 0..4 and 4..7 on one line, b0
    // on a and later a1 on b both land on 4, and the second is dropped.
    if (slot == 1 && dsq<D>(pt, o.pts) < sqtol) return;
    (q_on_b ? o.fb : o.fa)[slot] = q_frac;
    ++*o.n;
}

// An overlap is bounded by two of the four ends. The ends of a are tried only while fewer than two
// points are known, which also keeps the slot at 0 or 1.
template <int D>
void parallel_branch(const double* a0, const double* a1, const double* b0, const double* b1, const double* da,
                     const double* db, double la, double lb, double sqtol, Out& o) {
    project_end<D>(b0, a0, da, la, sqtol, true, 0.0, o);
    project_end<D>(b1, a0, da, la, sqtol, true, 1.0, o);
    if (*o.n < 2) project_end<D>(a0, b0, db, lb, sqtol, false, 0.0, o);
    if (*o.n < 2) project_end<D>(a1, b0, db, lb, sqtol, false, 1.0, o);
}

// Puts two hits in rising order along a, whatever the direction of b. For a from 0 to 4 and b from
// 3 to 1 the fractions on a come as 0.75, 0.25 and leave as 0.25, 0.75, while those on b turn from
// 0, 1 to 1, 0.
template <int D> void order_pair(Out& o) {
    if (*o.n != 2 || o.fa[1] >= o.fa[0]) return;
    for (int k = 0; k < D; ++k)
        std::swap(o.pts[k], o.pts[D + k]);
    std::swap(o.fa[0], o.fa[1]);
    std::swap(o.fb[0], o.fb[1]);
}

// A segment that is a point p, against the segment q0 q1.
template <int D>
void point_against(const double* p, const double* q0, const double* q1, bool p_is_a, Out& o) {
    double d[D], diff[D], foot[D];
    for (int k = 0; k < D; ++k) {
        d[k] = q1[k] - q0[k];
        diff[k] = p[k] - q0[k];
    }
    const double l2 = dot<D>(d, d);
    // Here d is not normalised, so dividing by its squared length gives the fraction directly: p =
    // (3,1) against (0,0)-(4,0) gives 12 / 16 = 0.75. If both segments are points, t = 0 compares
    // with q0.
    const double t = l2 > 0 ? std::clamp(dot<D>(d, diff) / l2, 0.0, 1.0) : 0.0;
    for (int k = 0; k < D; ++k)
        foot[k] = q0[k] + t * d[k];
    if (dsq<D>(p, foot) >= BSparameters[BSTOLSQDIST]) return;
    midpoint<D>(p, foot, o.pts);
    o.fa[0] = p_is_a ? 0.0 : t;
    o.fb[0] = p_is_a ? t : 0.0;
    *o.n = 1;
}

// True means the case is settled here, hit or not. False guarantees that both lengths are at least
// kTiny, which the later divisions by la and lb depend on.
template <int D> bool degenerate(const double* a, const double* b, Out& o) {
    const double la = std::sqrt(dsq<D>(a, a + D)), lb = std::sqrt(dsq<D>(b, b + D));
    if (la >= kTiny && lb >= kTiny) return false;
    if (la < kTiny)
        point_against<D>(a, b, b + D, true, o);
    else
        point_against<D>(b, a, a + D, false, o);
    return true;
}

void closest_or_parallel3(const double* a, const double* b, bool try_crossing_always, Out& o, int32_t* rc);

} // namespace

namespace splinemath::detail {

// Least squares [c1, c2] (s, t) = r for a 3 x 2 system by two Householder
// reflections; overwrites its arguments. 0, -1 (a vanishing column) or -5 (a
// vanishing last pivot).
int32_t BSxlnlnlsq(double* c1, double* c2, double* r, double* s, double* t) {
    auto sgn = [](double x) { return std::fabs(x) < kTiny || x >= 0 ? 1.0 : -1.0; };
    const double n1 = std::sqrt(c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2]);
    const double sigma = -sgn(c1[0]) * n1;
    if (std::fabs(sigma) < kTiny) return BSFAIL;
    // h is half the squared length of the reflector, which is c1 with sigma taken from its first
    // entry. For c1 = (3,4,0): n1 = 5, sigma = -5, h = 25 + 15 = 40, and the reflector (8,4,0) has
    // squared length 80.
    const double h = n1 * n1 - c1[0] * sigma;
    if (std::fabs(h) > kTiny) {
        c1[0] -= sigma;
        const double fx = (c1[0] * c2[0] + c1[1] * c2[1] + c1[2] * c2[2]) / h;
        const double fr = (c1[0] * r[0] + c1[1] * r[1] + c1[2] * r[2]) / h;
        for (int k = 0; k < 3; ++k) {
            c2[k] -= fx * c1[k];
            r[k] -= fr * c1[k];
        }
        c1[0] = sigma;
    }
    const double n2 = std::sqrt(c2[1] * c2[1] + c2[2] * c2[2]);
    const double sigma2 = -sgn(c2[1]) * n2;
    // After the first reflection, c2[1] and c2[2] hold the part of c2 at right angles to c1. For
    // unit columns n2 is the sine of their angle, so parallel directions end here.
    if (std::fabs(sigma2) < kTiny) return BSFAIL;
    const double h2 = n2 * n2 - c2[1] * sigma2;
    if (std::fabs(h2) > kTiny) {
        const double v1 = c2[1] - sigma2, v2 = c2[2];
        const double fr = (v1 * r[1] + v2 * r[2]) / h2;
        r[1] -= fr * v1;
        r[2] -= fr * v2;
        c2[1] = sigma2;
    }
    // A skipped second reflection leaves c2[1] unreduced, so it can vanish although n2 passed: (0,
    // 1e-10) has h2 = 1e-20 and a zero pivot. s and t are then not written.
    if (std::fabs(c2[1]) < kPivot) return BSDIVZERO;
    *t = r[1] / c2[1];
    *s = (r[0] - *t * c2[0]) / c1[0];
    return 0;
}

} // namespace splinemath::detail

namespace {

void closest_or_parallel3(const double* a, const double* b, bool try_crossing_always, Out& o, int32_t* rc) {
    const double* a0 = a;
    const double* a1 = a + 3;
    const double* b0 = b;
    const double* b1 = b + 3;
    double da[3], db[3], w[3];
    for (int k = 0; k < 3; ++k) {
        da[k] = a1[k] - a0[k];
        db[k] = b1[k] - b0[k];
        w[k] = b0[k] - a0[k];
    }
    const double la = std::sqrt(dot<3>(da, da)), lb = std::sqrt(dot<3>(db, db));
    for (int k = 0; k < 3; ++k) {
        da[k] /= la;
        db[k] /= lb;
    }
    const double c = dot<3>(da, db);
    const double sqtol = BSparameters[BSTOLSQDIST];
    // c * c - 1 is minus the squared sine, so the directions count as parallel below an angle of
    // about 4.7e-8 radians. With the flag set the solver is tried at any angle.
    if (try_crossing_always || std::fabs(c * c - 1.0) >= kTiny) {
        double c1[3] = {da[0], da[1], da[2]}, c2[3] = {-db[0], -db[1], -db[2]}, r[3] = {w[0], w[1], w[2]};
        double s = 0, t = 0;
        const int32_t code = BSxlnlnlsq(c1, c2, r, &s, &t);
        if (code != 0 && code != BSDIVZERO) {
            *rc = code;
            return;
        }
        if (code == 0) {
            s = std::clamp(s, 0.0, la);
            t = std::clamp(t, 0.0, lb);
            double* pa = o.pts;
            double* pb = o.pts + 3;
            for (int k = 0; k < 3; ++k) {
                pa[k] = a0[k] + s * da[k];
                pb[k] = b0[k] + t * db[k];
            }
            if (dsq<3>(pa, pb) < sqtol) {
                // pa is the target itself; this works because each coordinate is read before it is
                // replaced and pb lies behind it.
                midpoint<3>(pa, pb, o.pts);
                o.fa[0] = s / la;
                o.fb[0] = t / lb;
                *o.n = 1;
            }
            return;
        }
    }
    parallel_branch<3>(a0, a1, b0, b1, da, db, la, lb, sqtol, o);
    order_pair<3>(o);
}

} // namespace

extern "C" {

void BSxlnlnopt(const double* a, const double* b, int16_t option, int32_t* n, double* points, double* frac_a,
                double* frac_b, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxlnlnopt");
    Out o{n, points, frac_a, frac_b};
    if (degenerate<3>(a, b, o)) return;
    closest_or_parallel3(a, b, option != 0, o, rc);
}

void BSxlnln(const double* a, const double* b, int32_t* n, double* points, double* frac_a, double* frac_b,
             int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxlnln");
    Out o{n, points, frac_a, frac_b};
    if (degenerate<3>(a, b, o)) return;
    closest_or_parallel3(a, b, false, o, rc);
}

void BSxlnln2d(const double* a, const double* b, int32_t* n, double* points, double* frac_a, double* frac_b,
               int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxlnln2d");
    Out o{n, points, frac_a, frac_b};
    if (degenerate<2>(a, b, o)) return;
    const double* a0 = a;
    const double* a1 = a + 2;
    const double* b0 = b;
    const double* b1 = b + 2;
    double da[2] = {a1[0] - a0[0], a1[1] - a0[1]}, db[2] = {b1[0] - b0[0], b1[1] - b0[1]};
    const double w[2] = {b0[0] - a0[0], b0[1] - a0[1]};
    const double la = std::sqrt(dot<2>(da, da)), lb = std::sqrt(dot<2>(db, db));
    for (int k = 0; k < 2; ++k) {
        da[k] /= la;
        db[k] /= lb;
    }
    const double sqtol = BSparameters[BSTOLSQDIST];
    // Cramer's rule for s da - t db = w. For a = (0,0)-(4,0) and b = (1,-1)-(1,1): det = -1, s =
    // 1, t = 1, which gives the fractions 0.25 and 0.5.
    const double det = db[0] * da[1] - db[1] * da[0];
    // det is the sine itself, not its square, so the plane version still treats far smaller angles
    // as crossings than the default test in space does.
    if (std::fabs(det) >= kTiny) {
        const double s = std::clamp((db[0] * w[1] - db[1] * w[0]) / det, 0.0, la);
        const double t = std::clamp((da[0] * w[1] - da[1] * w[0]) / det, 0.0, lb);
        double* pa = points;
        double* pb = points + 2;
        for (int k = 0; k < 2; ++k) {
            pa[k] = a0[k] + s * da[k];
            pb[k] = b0[k] + t * db[k];
        }
        if (dsq<2>(pa, pb) < sqtol) {
            midpoint<2>(pa, pb, points);
            frac_a[0] = s / la;
            frac_b[0] = t / lb;
            *n = 1;
        }
        return;
    }
    parallel_branch<2>(a0, a1, b0, b1, da, db, la, lb, sqtol, o);
    order_pair<2>(o);
}

} // extern "C"
