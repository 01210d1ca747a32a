// Curve/plane and plane/plane intersection.
#include "splinemath/bs_planeint.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_sort.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// Intersects a curve with a plane, and two planes with each other. For the curve, the signed
// distances of its poles become the coefficients of a scalar spline, whose zeros and zero
// stretches are then cleaned of duplicates, completed with curve ends lying on the plane, and
// sorted into isolated hits and overlaps. The plane pair is solved directly from the two plane
// equations. Distances are measured along unit normals: the curve routine normalises its normal
// itself, while the plane routine uses both as they are passed in.
double plane_dist(const double* p, const double* B, const double* N) {
    double d[3];
    sub3(d, B, p);
    return std::fabs(dot3(N, d));
}

} // namespace

extern "C" {

// TRUE means the computation ran to its end, even with no hit at all; FALSE goes with an error.
// The caller's N is normalised in place.
BSboolean BSpl_cv_int(int32_t* rc, BScurve* curve, const double* B, double* N, int32_t* n_int, double* points,
                      double* params, int32_t* n_over, double* over_start, double* over_end) {
    *rc = 0;
    RcLog log(rc, "BSpl_cv_int");
    *n_int = *n_over = 0;
    if (!norvec(rc, N)) return FALSE;
    if ((*rc = check_curve_record(curve)) != 0) return FALSE;
    if (curve->order > 16) {
        *rc = BSINVORDER;
        return FALSE;
    }
    double kt = 0.0;
    if ((*rc = curve_knot_tol(curve, &kt)) != 0) return FALSE;
    TolGuard fine(rc, BSTOLFINE, kt);
    if (!fine.ok()) return FALSE;
    const double dtol = BSparameters[BSTOLDIST], dsq = BSparameters[BSTOLSQDIST];
    const int32_t k = curve->order, np = curve->num_poles, spans = np - k + 1;
    // The curve's range runs from knots[k-1] to knots[np]: with order 4 and 6 poles that is
    // knots[3] to knots[6], three spans.
    const double u0 = curve->knots[k - 1], u1 = curve->knots[np];
    double ps[3], pe[3];
    BScveval(curve, u0, 0, ps, rc);
    if (*rc) return FALSE;
    BScveval(curve, u1, 0, pe, rc);
    if (*rc) return FALSE;
    const bool start_on = plane_dist(ps, B, N) < dtol, end_on = plane_dist(pe, B, N) < dtol;
    // Two poles make a straight segment, so two ends in the plane put the whole of it there and no
    // zero search is needed.
    if (np == 2 && start_on && end_on) {
        over_start[0] = curve->knots[1];
        over_end[0] = curve->knots[2];
        *n_over = 1;
        return TRUE;
    }
    WorkArray<double, 100> coef(static_cast<size_t>(np));
    // A span of degree k-1 has at most k-1 isolated zeros; the extra 2 leaves space for the curve
    // ends appended later. A cubic with three spans gets 14 slots.
    const size_t room = static_cast<size_t>(spans) * k + 2;
    WorkArray<double, 100> roots(room), os(room), oe(room), hp(room), hpt(3 * room);
    WorkArray<int32_t, 100> tags(room);
    WorkArray<char, 100> keep(room);
    if (!coef.ok() || !roots.ok() || !os.ok() || !oe.ok() || !hp.ok() || !hpt.ok() || !tags.ok() || !keep.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    for (int32_t i = 0; i < np; ++i) {
        const double* p = curve->poles + 3 * static_cast<int64_t>(i);
        const double w = curve->rational ? curve->weights[i] : 1.0;
        // Rational poles are held already multiplied by their weight, so B is scaled to match. A
        // pole at (1,0,0) with weight 2 is stored as (2,0,0), and with B = (1,0,0) it gives 2 -
        // 2*1 = 0, as it should.
        const double d[3] = {p[0] - w * B[0], p[1] - w * B[1], p[2] - w * B[2]};
        coef[i] = dot3(N, d);
    }
    int16_t degree = static_cast<int16_t>(k - 1);
    int32_t ns = spans, last = np - 1, nr = 0, no = 0;
    if (!BSbzeroes(rc, &degree, &ns, coef.data(), &last, curve->knots, &nr, roots.data(), &no, os.data(), oe.data()))
        return FALSE;

    // Roots come span by span, not necessarily ascending within a span.
    std::sort(roots.data(), roots.data() + nr);
    // Zeros that stand for an overlap end, the seam twice or a later zero.
    int32_t nh = 0;
    for (int32_t i = 0; i < nr; ++i) {
        const double z = roots[i];
        bool drop = false;
        // An overlap already reports its two ends, so a zero within kt of either one would be
        // listed twice.
        for (int32_t o = 0; o < no && !drop; ++o)
            drop = std::fabs(z - os[o]) <= kt || std::fabs(z - oe[o]) <= kt;
        // On a closed curve the first and last parameter are the same point; the zero at u0 stays
        // and the one at u1 goes.
        if (!drop && i == nr - 1 && nr > 1 && curve->phy_closed && std::fabs(roots[0] - u0) <= kt &&
            std::fabs(z - u1) <= kt)
            drop = true;
        double pz[3];
        BScveval(curve, z, 0, pz, rc);
        if (*rc) return FALSE;
        // Of a cluster the last zero survives. Within kt the parameters alone decide; between kt
        // and 10 kt the points must also coincide, so that distinct crossings lying close together
        // are both kept.
        for (int32_t j = i + 1; j < nr && !drop; ++j) {
            const double d = std::fabs(roots[j] - z);
            if (d <= kt) {
                drop = true;
            } else if (d <= 10.0 * kt) {
                double pj[3];
                BScveval(curve, roots[j], 0, pj, rc);
                if (*rc) return FALSE;
                drop = distsq3(pz, pj) < dsq;
            }
        }
        if (drop) continue;
        hp[nh] = z;
        std::copy(pz, pz + 3, &hpt[3 * static_cast<size_t>(nh)]);
        ++nh;
    }
    // End points on the plane that no hit or overlap end stands for.
    auto near_found = [&](const double* p, int32_t hits) {
        for (int32_t h = 0; h < hits; ++h)
            if (distsq3(p, &hpt[3 * static_cast<size_t>(h)]) < dsq) return true;
        for (int32_t o = 0; o < no; ++o) {
            double q[3];
            for (double u : {os[o], oe[o]}) {
                BScveval(curve, u, 0, q, rc);
                if (distsq3(p, q) < dsq) return true;
            }
        }
        return false;
    };
    const int32_t zero_hits = nh;
    const bool add_start = start_on && !near_found(ps, zero_hits);
    if (*rc) return FALSE;
    // On a curve whose ends coincide the start already stands for both, so the end is not added
    // again.
    const bool add_end = end_on && !near_found(pe, zero_hits) && !(add_start && distsq3(ps, pe) < dsq);
    if (*rc) return FALSE;
    if (add_start) {
        hp[nh] = u0;
        std::copy(ps, ps + 3, &hpt[3 * static_cast<size_t>(nh)]);
        ++nh;
    }
    if (add_end) {
        hp[nh] = u1;
        std::copy(pe, pe + 3, &hpt[3 * static_cast<size_t>(nh)]);
        ++nh;
    }
    for (int32_t h = 0; h < nh; ++h)
        keep[h] = 1;
    if (nh > 0) {
        // The appended ends broke the ascending order. From here on the hits are read through
        // tags, and hp and hpt keep their places.
        BStagsort(rc, &nh, hp.data(), tags.data());
        if (*rc) return FALSE;
    }
    // Neighbouring hits whose middle lies in the plane bound a stretch.
    for (int32_t s = 0; s + 1 < nh; ++s) {
        const int32_t a = tags[s], b = tags[s + 1];
        double pm[3];
        BScveval(curve, 0.5 * (hp[a] + hp[b]), 0, pm, rc);
        if (*rc) return FALSE;
        if (plane_dist(pm, B, N) < dtol) {
            os[no] = hp[a];
            oe[no] = hp[b];
            ++no;
            keep[a] = keep[b] = 0;
            // Skips the partner as well, so a hit bounds at most one stretch: after hits 0 and 1
            // pair up, the next pair tried is 2 and 3.
            ++s;
        }
    }
    for (int32_t s = 0; s < nh; ++s) {
        const int32_t h = tags[s];
        if (!keep[h]) continue;
        params[*n_int] = hp[h];
        std::copy(&hpt[3 * static_cast<size_t>(h)], &hpt[3 * static_cast<size_t>(h)] + 3, points + 3 * *n_int);
        ++*n_int;
    }
    // tags is reused for the overlaps, which is possible only now that the hits have been written
    // out.
    if (no > 0) {
        BStagsort(rc, &no, os.data(), tags.data());
        if (*rc) return FALSE;
    }
    for (int32_t o = 0; o < no; ++o) {
        // Start and end are fetched through the same tag, so they stay paired.
        over_start[o] = os[tags[o]];
        over_end[o] = oe[tags[o]];
    }
    *n_over = no;
    return TRUE;
}

// kind becomes 3 for parallel separate planes, 4 for coinciding ones and 5 for a proper line. The
// line outputs are written only for 5.
void BSpl_pl(const double* P1, const double* N1, const double* P2, const double* N2, int32_t* kind,
             double* line_point, double* line_dir, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpl_pl");
    double d[3];
    cross3(N1, N2, d);
    const double len = len3(d);
    // For unit normals this length is the sine of the angle between the planes, so opposed normals
    // count as parallel too.
    if (len < BSparameters[BSTOLPARALLEL]) {
        double w[3];
        sub3(w, P2, P1);
        *kind = std::fabs(dot3(w, N1)) < BSparameters[BSTOLDIST] ? 4 : 3;
        return;
    }
    *kind = 5;
    const double d1 = dot3(N1, P1), d2 = dot3(N2, P2);
    const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
    // Takes the largest component of the direction. It is the divisor below, and being at least
    // len/sqrt(3) it cannot be close to zero once the parallel test has passed. The line then also
    // reaches the value 1 in that coordinate.
    const int i = ax >= ay && ax >= az ? 0 : (az > ay ? 2 : 1);
    const int j = (i + 1) % 3, m = (i + 2) % 3;
    // Coordinate i is 1; the other two from both plane equations, with the
    // direction's component i (N1_j N2_m - N1_m N2_j) as determinant.
    const double r1 = d1 - N1[i], r2 = d2 - N2[i];
    line_point[i] = 1.0;
    // Example: the planes x = 2 and y = 3 with normals (1,0,0) and (0,1,0) give d = (0,0,1), so i
    // = 2, j = 0, m = 1, r1 = 2, r2 = 3 and the point (2,3,1).
    line_point[j] = (r1 * N2[m] - r2 * N1[m]) / d[i];
    line_point[m] = (N1[j] * r2 - N2[j] * r1) / d[i];
    for (int c = 0; c < 3; ++c)
        line_dir[c] = d[c] / len;
}

} // extern "C"
