// Classification of point sets as one point, a line, a plane or a spatial
// set, with the fitted direction or normal and the deviation from the fit.
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"
#include "core/vec.h"

#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;
namespace dt = splinemath::detail;

namespace {

constexpr int32_t kCoincident = 1, kCollinear = 2, kCoplanar = 3, kSpatial = 4;

void copy3(const double* from, double* to) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// Squared distance of r from the line through the origin along unit e.
double off_line_sq(const double* r, const double* e) {
    const double t = dt::dot3(r, e);
    const double d[3] = {r[0] - t * e[0], r[1] - t * e[1], r[2] - t * e[2]};
    return dt::lensq3(d);
}

// Largest squared distance of the points from the line through z along unit e,
// or the first one found above stop (a caller that only compares with stop).
double max_off_line_sq(const double* pts, int32_t m, const double* z, const double* e,
                       double stop = INFINITY) {
    double worst = 0.0;
    for (int32_t i = 0; i < m; ++i) {
        double r[3];
        dt::sub3(r, pts + 3 * i, z);
        // As fmax: a NaN distance is passed over.
        const double o = off_line_sq(r, e);
        worst = o > worst ? o : worst;
        if (worst > stop) break;
    }
    return worst;
}

// Unit (q - p) into out; false with rc set when q = p.
bool unit_diff(int32_t* rc, const double* p, const double* q, double* out) {
    dt::sub3(out, p, q);
    return dt::norvec(rc, out);
}

// Three points: a line when two coincide or the middle one lies on the line
// through the outer ones, a plane otherwise.
void classify_three(int32_t* rc, const double* q, int32_t* cls, double* point, double* vector) {
    const double sqtol = BSparameters[BSTOLSQDIST];
    const double* q0 = q;
    const double* q1 = q + 3;
    const double* q2 = q + 6;
    if (dt::distsq3(q0, q1) < sqtol) {
        *cls = kCollinear;
        unit_diff(rc, q0, q2, vector);
        return;
    }
    if (dt::distsq3(q0, q2) < sqtol || dt::distsq3(q1, q2) < sqtol) {
        *cls = kCollinear;
        unit_diff(rc, q0, q1, vector);
        return;
    }
    double dir[3];
    dt::sub3(dir, q0, q2);
    int32_t tags[3];
    BSsrtptslnv(3, q, FALSE, nullptr, dir, tags, rc);
    if (*rc) return;
    const double* first = q + 3 * tags[0];
    const double* middle = q + 3 * tags[1];
    const double* last = q + 3 * tags[2];
    double dist = 0.0;
    if (!BSdistptli(rc, middle, first, last, &dist)) return;
    if (dist < BSparameters[BSTOLDIST]) {
        *cls = kCollinear;
        unit_diff(rc, first, last, vector);
        return;
    }
    *cls = kCoplanar;
    copy3(q0, point);
    double a[3], b[3];
    if (!unit_diff(rc, q0, q1, a) || !unit_diff(rc, q0, q2, b)) return;
    dt::cross3(a, b, vector);
    dt::norvec(rc, vector);
}

// Four distinct points: the normal from four cross products of their unit
// differences; true when all four lie within dist_tol of the plane through z.
bool fast_plane(int32_t* rc, const double* p, const double* z, double* vector) {
    double u10[3], u20[3], u21[3], u30[3], u31[3], u32[3];
    if (!unit_diff(rc, p, p + 3, u10) || !unit_diff(rc, p, p + 6, u20) || !unit_diff(rc, p + 3, p + 6, u21) ||
        !unit_diff(rc, p, p + 9, u30) || !unit_diff(rc, p + 3, p + 9, u31) ||
        !unit_diff(rc, p + 6, p + 9, u32))
        return false;
    double n[4][3];
    dt::cross3(u10, u20, n[0]);
    dt::cross3(u10, u30, n[1]);
    dt::cross3(u20, u32, n[2]);
    dt::cross3(u31, u32, n[3]);
    for (auto& v : n)
        if (dt::lensq3(v) < BSparameters[BSTOLSQANGLE]) return false;
    double sum[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 4; ++k) {
        if (!dt::norvec(rc, n[k])) return false;
        const double s = k > 0 && dt::dot3(n[k], n[0]) < 0.0 ? -1.0 : 1.0;
        for (int i = 0; i < 3; ++i)
            sum[i] += s * n[k][i];
    }
    for (double& v : sum)
        v *= 0.25;
    if (!dt::norvec(rc, sum)) return false;
    copy3(sum, vector);
    for (int k = 0; k < 4; ++k) {
        double r[3];
        dt::sub3(r, p + 3 * k, z);
        if (!(std::fabs(dt::dot3(r, sum)) < BSparameters[BSTOLDIST])) return false;
    }
    return true;
}

} // namespace

void BSlsqptlnpl(int32_t n, double* points, double* weights, int32_t maxclass, int32_t* cls, double* point,
                 double* vector, double* deviation, int32_t* rc) {
    *cls = 0;
    *rc = 0;
    RcLog log(rc, "BSlsqptlnpl");
    if (maxclass < 1 || maxclass > 4 || n < 1) {
        *rc = BSINARG;
        return;
    }
    *deviation = 0.0;
    const double sqtol = BSparameters[BSTOLSQDIST];

    double z[3] = {0.0, 0.0, 0.0};
    for (int32_t i = 0; i < n; ++i) {
        double p[3];
        dt::point_at(points, weights, i, p);
        for (int k = 0; k < 3; ++k)
            z[k] += p[k];
    }
    for (double& v : z)
        v /= n;
    copy3(z, point);

    double worst = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        double p[3];
        dt::point_at(points, weights, i, p);
        const double q = dt::distsq3(p, z);
        worst = q > worst ? q : worst;
    }
    if (!(worst > sqtol)) {
        *cls = kCoincident;
        return;
    }
    if (maxclass == 1) {
        *cls = kSpatial;
        *deviation = std::sqrt(worst);
        return;
    }

    WorkArray<double, 100> work(3 * static_cast<std::size_t>(n));
    if (!work.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* w = work.data();
    for (int32_t i = 0; i < n; ++i)
        dt::point_at(points, weights, i, w + 3 * i);
    int32_t m = n;

    if (n == 4) {
        const double t = 0.1 * sqtol;
        double orig[12];
        for (int i = 0; i < 12; ++i)
            orig[i] = w[i];
        m = 1;
        for (int i = 1; i < 4; ++i) {
            bool keep = true;
            for (int j = 0; j < i; ++j)
                if (!(dt::distsq3(orig + 3 * i, orig + 3 * j) > t)) keep = false;
            if (keep) copy3(orig + 3 * i, w + 3 * m++);
        }
    }
    if (m == 2) {
        *cls = kCollinear;
        copy3(w, point);
        unit_diff(rc, w, w + 3, vector);
        return;
    }
    if (m == 3) {
        classify_three(rc, w, cls, point, vector);
        return;
    }
    if (m == 4 && maxclass >= 3) {
        if (fast_plane(rc, w, z, vector)) {
            *cls = kCoplanar;
            return;
        }
        if (*rc) return;
    }

    double S[9] = {};
    for (int32_t i = 0; i < m; ++i) {
        double d[3];
        dt::sub3(d, z, w + 3 * i);
        // d[r] * d[c] equals d[c] * d[r]: the upper half is summed, then mirrored.
        for (int r = 0; r < 3; ++r)
            for (int c = r; c < 3; ++c)
                S[3 * r + c] += d[r] * d[c];
    }
    S[3] = S[1];
    S[6] = S[2];
    S[7] = S[5];
    int32_t count = 0;
    double values[3], ev[9];
    BSeig3x3(S, &count, values, ev, rc);
    if (*rc) return;
    if (count == 0) {
        *rc = BSFAIL;
        return;
    }
    // The vectors of a double value (and their cross product) come back
    // unscaled; distances below need unit vectors.
    for (int k = 0; k < 3; ++k)
        if (!dt::norvec(rc, ev + 3 * k)) return;
    copy3(ev, vector);

    if (maxclass == 2) {
        int best = 0;
        double best_l = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double* v = ev + 3 * k;
            const double l = (1 - v[0] * v[0]) * S[0] + (1 - v[1] * v[1]) * S[4] + (1 - v[2] * v[2]) * S[8] -
                             2 * (v[0] * v[1] * S[1] + v[0] * v[2] * S[2] + v[1] * v[2] * S[5]);
            if (k == 0 || l < best_l) best = k, best_l = l;
        }
        const double* e = ev + 3 * best;
        const double off = max_off_line_sq(w, m, z, e);
        if (off > sqtol) {
            *cls = kSpatial;
            *deviation = std::sqrt(off);
        } else {
            *cls = kCollinear;
        }
        copy3(e, vector);
        return;
    }

    int best = 0;
    double best_q = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double* v = ev + 3 * k;
        double sv[3];
        for (int r = 0; r < 3; ++r)
            sv[r] = S[3 * r] * v[0] + S[3 * r + 1] * v[1] + S[3 * r + 2] * v[2];
        const double q = dt::dot3(v, sv);
        if (k == 0 || q < best_q) best = k, best_q = q;
    }
    const int others[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int k : others[best]) {
        const double* f = ev + 3 * k;
        if (!(max_off_line_sq(w, m, z, f, sqtol) > sqtol)) {
            *cls = kCollinear;
            copy3(f, vector);
            return;
        }
    }
    const double* e = ev + 3 * best;
    double above = 0.0, below = 0.0;
    bool flat = true;
    for (int32_t i = 0; i < m; ++i) {
        double r[3];
        dt::sub3(r, z, w + 3 * i);
        const double s = dt::dot3(e, r);
        above = std::fmax(above, s);
        below = std::fmax(below, -s);
        if (!(std::fabs(s) <= BSparameters[BSTOLDIST])) flat = false;
    }
    copy3(e, vector);
    if (flat) {
        *cls = kCoplanar;
    } else {
        *cls = kSpatial;
        *deviation = maxclass == 3 ? std::fmax(above, below) : above + below;
    }
}
