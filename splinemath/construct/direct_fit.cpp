// Direct fitting of a curve: the interpolating span count, end condition 2
// and the two tangent codes, planar points fitted in their plane.
#include "splinemath/bs_fit.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_vector.h"

#include "construct/fit_detail.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace splinemath::detail {

void fit_in_plane(int32_t n, const double* points, const double* normal, const double* params, const int32_t* spans,
                  int16_t order, int32_t num_poles, const double* knots, int16_t periodic, int32_t c0, int32_t c1,
                  const double* v0, const double* v1, double* matrix, double* rhs, double* solution, double* poles,
                  int32_t* rc) {
    *rc = 0;
    // The points are moved into a frame centred on their average with the plane's normal as z
    // axis. Fitting there with z set to zero keeps small offsets from the plane out of the curve.
    WorkArray<double, 300> local(static_cast<std::size_t>(3 * n));
    if (!local.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double avg[3], zero[3] = {0, 0, 0}, z[3] = {0, 0, 1}, origin[3], M[9], scale = 1.0;
    BSavgpts(rc, n, points, nullptr, avg);
    if (!BStrans1(rc, avg, normal, zero, z, origin, M, &scale)) return;
    BSptsoldtnw(origin, M, scale, n, FALSE, points, nullptr, local.data(), rc);
    for (int32_t i = 0; i < n; ++i)
        local[static_cast<std::size_t>(3 * i + 2)] = 0.0;
    double f0[3] = {0, 0, 0}, f1[3] = {0, 0, 0};
    // Code 1 carries a direction, so it is mapped with a zero origin and is not shifted. Code -1
    // carries a point and needs the real origin. Other codes leave the zero vector in place.
    auto frame_vec = [&](int32_t code, const double* v, double* out) {
        if (code == 1)
            BSptoldtnw(rc, zero, M, &scale, v, out);
        else if (code == -1)
            BSptoldtnw(rc, origin, M, &scale, v, out);
        out[2] = 0.0;
    };
    // A periodic fit has no ends, so its codes and vectors are ignored and f0 and f1 stay zero.
    if (!periodic) {
        frame_vec(c0, v0, f0);
        frame_vec(c1, v1, f1);
    }
    BSfitratpts(n, local.data(), nullptr, params, spans, order, num_poles, knots, 3, 2, periodic, 2, c0, c1, f0, f1,
                0, 0, 0.0, 0.0, 0.0, 0.0, matrix, rhs, solution, poles, nullptr, rc);
    if (*rc) return;
    // Maps the poles back to space in place, with the same frame that was used for the points.
    BSptsnwtold(origin, M, scale, num_poles, FALSE, poles, nullptr, poles, rc);
}

} // namespace splinemath::detail

void BSdirfitcv(int32_t n, const double* points, int16_t order, int32_t c0, int32_t c1, int16_t periodic,
                double* v0, double* v1, BScurve* curve, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSdirfitcv");
    if (!points || !curve || !curve->poles || !curve->knots) {
        *rc = BSNULL;
        return;
    }
    if (order > 16) {
        *rc = BSINVORDER;
        return;
    }
    curve->weights = nullptr;
    double normal[3];
    // Order 2 is plain interpolation by line segments. End codes play no part, and the result is
    // marked as not periodic even if that was requested.
    if (order == 2) {
        if (n < 2) {
            *rc = BSINARG;
            return;
        }
        BSlininter(rc, &n, points, curve, normal);
        curve->periodic = FALSE;
        return;
    }
    const double zt = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    // The squared distance between the first and last points. The guard on n avoids reading before
    // the array when there are no points.
    const double d = n >= 1 ? distsq3(points, points + 3 * (n - 1)) : 0.0;
    // A periodic fit needs at least four points, with the last one repeating the first within the
    // tolerance; an open fit needs three.
    if (order < 2 || (!periodic && n < 3) || (periodic && (n < 4 || d > BSparameters[BSTOLSQDIST]))) {
        *rc = BSINARG;
        return;
    }
    const bool reads_codes = !periodic;
    // Vectors are required only for codes 1 and -1. The negated length test also refuses a
    // direction containing NaN.
    if (reads_codes && (!valid_code(c0) || !valid_code(c1) || ((c0 == 1 || c0 == -1) && !v0) ||
                        ((c1 == 1 || c1 == -1) && !v1) || (c0 == 1 && !(len3(v0) >= zt)) ||
                        (c1 == 1 && !(len3(v1) >= zt)))) {
        *rc = BSINARG;
        return;
    }
    const int32_t k = order;
    curve->order = order;
    curve->rational = FALSE;
    curve->boundaries = nullptr;
    curve->num_boundaries = 0;
    curve->periodic = periodic ? TRUE : FALSE;
    curve->phy_closed = periodic || d < BSparameters[BSTOLSQDIST] ? TRUE : FALSE;
    WorkArray<double, 100> params(static_cast<std::size_t>(n));
    WorkArray<int32_t, 100> spans(static_cast<std::size_t>(n));
    if (!params.ok() || !spans.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Ten points give 9 for order 4 and 10 for order 5; a periodic fit uses 9 for both.
    const int32_t m = periodic ? n - 1 : n - 1 + k % 2;
    const int16_t none[3] = {0, 0, 0};
    BSktsprsfft(n, points, nullptr, order, periodic, m, none, params.data(), &curve->num_knots, curve->knots,
                spans.data(), rc);
    if (*rc) return;
    // The pole count follows from the knots that were just built, so the caller's arrays must be
    // large enough before the count is known.
    const int32_t np = curve->num_knots - k;
    curve->num_poles = np;
    curve->non_uniform = k >= np ? FALSE : TRUE;
    int32_t cls = 0;
    BSptlnplan(n, FALSE, points, nullptr, &cls, normal, rc);
    if (*rc) return;
    // The points are treated as one: the curve stays at their average, and no system is solved.
    if (cls == 1) {
        double avg[3];
        BSavgpts(rc, n, points, nullptr, avg);
        BSptcvgen(avg, order, FALSE, curve, rc);
        return;
    }
    int32_t rows = 0, cols = 0;
    BSftmatsz(FALSE, n, np, order, periodic, 2, &rows, &cols, rc);
    if (*rc) return;
    rows = std::max<int32_t>(rows, 1);
    // A periodic system with few poles is stored at full width, otherwise k columns per row
    // suffice. For order 4 the change comes at 12 poles.
    const int32_t mat_cols = periodic && np < 3 * k ? std::max<int32_t>(cols, k) : k;
    WorkArray<double, 10000> matrix(static_cast<std::size_t>(rows) * static_cast<std::size_t>(mat_cols));
    WorkArray<double, 300> rhs(static_cast<std::size_t>(rows) * static_cast<std::size_t>(periodic ? k + 2 : 3));
    WorkArray<double, 300> psol(static_cast<std::size_t>(std::max<int32_t>(cols, 1)) * 3);
    if (!matrix.ok() || !rhs.ok() || !psol.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double* endp[2] = {points, points + 3 * (n - 1)};
    // Planar points alone do not make a planar curve: an end condition that leaves the plane
    // changes cls to 4, which selects the fit in space.
    if (cls == 3 && reads_codes) {
        const int32_t codes[2] = {c0, c1};
        double* vecs[2] = {v0, v1};
        for (int e = 0; e < 2 && cls == 3; ++e) {
            double dir[3];
            if (codes[e] == 1) {
                // Normalises the caller's vector in place, so v0 or v1 comes back with unit
                // length.
                if (!norvec(rc, vecs[e])) return;
                std::copy(vecs[e], vecs[e] + 3, dir);
            } else if (codes[e] == -1) {
                // For code -1 the direction runs from the end point to the given point. If the two
                // coincide there is no direction to test, and the plane is kept.
                sub3(dir, endp[e], vecs[e]);
                if (!normalize3(dir)) continue;
            } else {
                continue;
            }
            if (std::fabs(dot3(dir, normal)) > BSparameters[BSTOLANGLE]) cls = 4;
        }
    }
    curve->planar = cls == 3 ? TRUE : FALSE;
    if (cls != 3) {
        BSfitratpts(n, points, nullptr, params.data(), spans.data(), order, np, curve->knots, 3, 3, periodic, 2, c0,
                    c1, v0, v1, 0, 0, 0.0, 0.0, 0.0, 0.0, matrix.data(), rhs.data(), psol.data(), curve->poles,
                    nullptr, rc);
        if (*rc) return;
    } else {
        fit_in_plane(n, points, normal, params.data(), spans.data(), order, np, curve->knots, periodic, c0, c1, v0, v1,
                     matrix.data(), rhs.data(), psol.data(), curve->poles, rc);
        if (*rc) return;
    }
    // The end points agree only within the tolerance, so the first and last poles are both set to
    // their mean and the curve closes exactly. End values 1.0 and 1.0002 both become 1.0001.
    if (!periodic && curve->phy_closed) {
        double* last = curve->poles + 3 * (np - 1);
        for (int c = 0; c < 3; ++c)
            curve->poles[c] = last[c] = (curve->poles[c] + last[c]) / 2.0;
    }
    // This can come after the fit because shifting and scaling all knots together leaves the poles
    // valid.
    if (periodic && k % 2 == 1) {
        const int16_t ord = curve->order;
        BSnorkts(rc, &ord, &np, curve->knots);
    }
}
