// End tangents of fits of order 5 and above, carried by an auxiliary curve
// of order 4 or 3 whose raised end spans give the poles next to the ends.
#include "splinemath/bs_degree.h"
#include "splinemath/bs_fit.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_split.h"

#include "construct/fit_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cstddef>

using splinemath::detail::WorkArray;

namespace splinemath::detail {

namespace {

// A raised copy of span `span` of aux (or of the whole aux curve when span
// is negative) into room for order poles and 3 order + 2 knots; false with
// rc set on failure.
bool raised(BScurve* aux, int32_t span, int16_t order, double* poles, double* knots, BScurve* out, int32_t* rc) {
    *out = BScurve{};
    out->poles = poles;
    out->knots = knots;
    if (span >= 0) {
        const BSboolean no = FALSE;
        if (!BSextrcvspn(rc, &span, aux, out, &no, &no)) return false;
    } else {
        out->order = aux->order;
        out->num_poles = aux->num_poles;
        out->num_knots = aux->num_knots;
        std::copy(aux->poles, aux->poles + 3 * aux->num_poles, poles);
        std::copy(aux->knots, aux->knots + aux->num_knots, knots);
    }
    const int16_t degree = static_cast<int16_t>(order - 1), mode = 1;
    return BSupthedegr(rc, out, &degree, &mode) != 0;
}

} // namespace

void BSfittanhi(int32_t n, const double* points, const double* weights, const double* params,
                const int32_t* spans, int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                int32_t ncoords, int32_t c0, int32_t c1, const double* dir0, const double* dir1, double pw0,
                double pw1, double* matrix, double* rhs, double* poles, int32_t* rc) {
    *rc = 0;
    const int32_t k = order, m = num_poles, h = (k - 1) / 2;
    int16_t e = k % 2 == 0 ? 4 : 3;
    const bool inner_knots = m - k > 1;
    // Distinct values of the active range, for the auxiliary knots.
    WorkArray<double, 100> distinct(static_cast<std::size_t>(m - k + 2));
    WorkArray<int32_t, 100> aux_spans(static_cast<std::size_t>(n));
    if (!distinct.ok() || !aux_spans.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t ndistinct = 0;
    if (inner_knots) {
        const double tol = BSparameters[BSTOLKNOT];
        for (int32_t i = k - 1; i <= m; ++i)
            if (ndistinct == 0 || knots[i] - distinct[static_cast<std::size_t>(ndistinct - 1)] > tol)
                distinct[static_cast<std::size_t>(ndistinct++)] = knots[i];
        distinct[static_cast<std::size_t>(ndistinct - 1)] = knots[m];
        if (e + ndistinct - 2 < 4) e = 4;
    } else if (m - (k - e) < 4) {
        e = 4;
    }
    const int32_t aux_m = inner_knots ? e + ndistinct - 2 : m - (k - e);
    WorkArray<double, 100> aux_knots(static_cast<std::size_t>(aux_m + e)),
        aux_poles(static_cast<std::size_t>(3 * aux_m));
    if (!aux_knots.ok() || !aux_poles.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* t = aux_knots.data();
    if (inner_knots) {
        for (int32_t i = 0; i < e; ++i) {
            t[i] = distinct[0];
            t[aux_m + i] = distinct[static_cast<std::size_t>(ndistinct - 1)];
        }
        for (int32_t i = 1; i < ndistinct - 1; ++i)
            t[e - 1 + i] = distinct[static_cast<std::size_t>(i)];
        BSfndspnarr(e, aux_m, n, params, t, aux_spans.data(), rc);
        if (*rc) return;
    } else {
        std::copy(knots + (k - e), knots + (k - e) + aux_m + e, t);
        for (int32_t i = 0; i < n; ++i)
            aux_spans[static_cast<std::size_t>(i)] = std::clamp<int32_t>(spans[i] - (k - e), e - 1, aux_m - 1);
    }
    // Auxiliary end condition 2: end points, tangent poles, natural ties.
    double* A = aux_poles.data();
    std::fill(A, A + 3 * aux_m, 0.0);
    for (int32_t c = 0; c < dim; ++c) {
        A[c] = poles[c];
        A[static_cast<std::ptrdiff_t>(aux_m - 1) * dim + c] = poles[static_cast<std::ptrdiff_t>(m - 1) * dim + c];
    }
    // A given pole (code -1) is put where raising the auxiliary curve
    // brings it back exactly, so that the poles fitted around it keep the
    // fit through the points.
    const double stretch = static_cast<double>(k - 1) / (e - 1);
    double* A1 = A + dim;
    double* Am = A + static_cast<std::ptrdiff_t>(aux_m - 2) * dim;
    const double* Aend = A + static_cast<std::ptrdiff_t>(aux_m - 1) * dim;
    if (c0 == -1)
        for (int32_t c = 0; c < dim; ++c)
            A1[c] = A[c] + stretch * (dir0[c] - A[c]);
    else if (c0 != 3)
        BSfndtnpol2(n, points, weights, params, e, aux_m, t, dim, c0, 0, pw0, dir0, A1, rc);
    if (*rc) return;
    if (c1 == -1)
        for (int32_t c = 0; c < dim; ++c)
            Am[c] = Aend[c] + stretch * (dir1[c] - Aend[c]);
    else if (c1 != 3)
        BSfndtnpol2(n, points, weights, params, e, aux_m, t, dim, c1, 1, pw1, dir1, Am, rc);
    if (*rc) return;
    if (n > 2) {
        BSnpftwcns2(n, points, params, aux_spans.data(), e, aux_m, t, dim, ncoords, natural_type(c0, c1), matrix, rhs,
                    A, rc);
        if (*rc) return;
    }
    // Widen to three coordinates (in place, from the last pole down).
    if (dim < 3)
        for (int32_t i = aux_m - 1; i >= 0; --i) {
            double p[3] = {0, 0, 0};
            for (int32_t c = 0; c < dim; ++c)
                p[c] = A[static_cast<std::ptrdiff_t>(i) * dim + c];
            std::copy(p, p + 3, A + 3 * i);
        }
    BScurve aux{};
    aux.order = e;
    aux.num_poles = aux_m;
    aux.num_knots = aux_m + e;
    aux.poles = A;
    aux.knots = t;
    aux.non_uniform = 1;
    double first_poles[3 * 64], first_knots[3 * 16 + 8], last_poles[3 * 64], last_knots[3 * 16 + 8];
    BScurve lo{}, hi{};
    const bool by_spans = inner_knots;
    if (!raised(&aux, by_spans ? e - 1 : -1, order, first_poles, first_knots, &lo, rc)) return;
    if (!raised(&aux, by_spans ? aux_m - 1 : -1, order, last_poles, last_knots, &hi, rc)) return;
    for (int32_t i = 1; i <= h; ++i)
        for (int32_t c = 0; c < dim; ++c) {
            poles[static_cast<std::ptrdiff_t>(i) * dim + c] = lo.poles[3 * i + c];
            poles[static_cast<std::ptrdiff_t>(m - 1 - i) * dim + c] = hi.poles[3 * (hi.num_poles - 1 - i) + c];
        }
    if (n > 2 && m - 2 * (h + 1) > 0)
        BSnpftwcns2(n, points, params, spans, order, m, knots, dim, ncoords, 4, matrix, rhs, poles, rc);
}

} // namespace splinemath::detail
