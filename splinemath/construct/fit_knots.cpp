// Parameters, knots and spans of a fit, and the sizes of its work arrays.
#include "splinemath/bs_fit.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"

#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

// Each row is measured by its cumulative lengths, scaled to 0..1, and the rows are averaged.
// Cumulative lengths 1 and 4 on three points give the parameters 0, 0.25, 1. Rows no longer than
// the distance tolerance are left out of both averages, since dividing by their length would be
// meaningless.
void BSavgprsfft(int32_t nrows, int32_t n, const double* points, const double* weights, int32_t stride,
                 int32_t ncoords, int16_t, double* avg_length, double* params, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSavgprsfft");
    if (nrows < 1 || n < 2 || ncoords < 1 || ncoords > stride) {
        *rc = BSINARG;
        return;
    }
    WorkArray<double, 100> cum(static_cast<std::size_t>(n - 1));
    if (!cum.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double dist_tol = BSparameters[BSTOLDIST];
    bool fixed = false; // the first row answered chord lengths, or a restart
    int32_t mode = 2;
    double total = 0.0;
    int32_t degenerate = 0;
    for (int32_t j = 0; j < n; ++j)
        params[j] = 0.0;
    for (int32_t r = 0; r < nrows; ++r) {
        // BScumdstopt may change mode, so it is set again for each row until chord lengths (mode
        // 0) are settled; from then on the 0 is kept.
        if (!fixed) mode = 2;
        const double* row = points + static_cast<std::ptrdiff_t>(r) * n * stride;
        const double* w = weights ? weights + static_cast<std::ptrdiff_t>(r) * n : nullptr;
        BScumdstopt(n, row, w, stride, ncoords, &mode, cum.data(), rc);
        if (*rc) return;
        if (r == 0) {
            if (mode == 0) fixed = true;
        } else if (!fixed && mode == 0) {
            // A later row needs chord lengths: every row uses them.
            fixed = true;
            total = 0.0;
            degenerate = 0;
            for (int32_t j = 0; j < n; ++j)
                params[j] = 0.0;
            // The loop increment brings r back to 0. Everything summed so far is cleared first,
            // because it was measured in another mode and would mix two parametrisations in one
            // average.
            r = -1;
            continue;
        }
        // cum holds n - 1 values, the first belonging to point 1, so parameter j reads entry j - 1
        // and the last entry is the full length.
        const double L = cum[static_cast<std::size_t>(n - 2)];
        if (L > dist_tol) {
            total += L;
            for (int32_t j = 1; j < n - 1; ++j)
                params[j] += cum[static_cast<std::size_t>(j - 1)] / L;
        } else if (nrows == 1) {
            // A single short row gets uniform parameters and does not count as degenerate, so used
            // stays 1 and the average length comes out as 0.
            for (int32_t j = 1; j < n - 1; ++j)
                params[j] = static_cast<double>(j) / (n - 1);
        } else {
            ++degenerate;
        }
    }
    const int32_t used = nrows - degenerate;
    if (used == 0) {
        // Every row degenerate: uniform parameters, no length.
        for (int32_t j = 1; j < n - 1; ++j)
            params[j] = static_cast<double>(j) / (n - 1);
        *avg_length = 0.0;
    } else {
        if (nrows > 1)
            for (int32_t j = 1; j < n - 1; ++j)
                params[j] /= used;
        *avg_length = total / used;
    }
    // The loops fill only the inner parameters; the ends are set exactly, free of rounding.
    params[0] = 0.0;
    params[n - 1] = 1.0;
}

void BSkts_f_fit(int16_t order, int16_t periodic, int32_t method, double knot_tol, int32_t m, int32_t n,
                 const double* u, int32_t* num_knots, double* t, int32_t* spans, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSkts_f_fit");
    if (order < 1) {
        *rc = BSINVORDER;
        return;
    }
    if (method != 4 || m < 1 || n < 2 || (m == 1 && periodic)) {
        *rc = BSINARG;
        return;
    }
    const int32_t k = order;
    // A single span has no inner knots: k-fold knots at both ends, and every parameter in span k -
    // 1.
    if (m == 1) {
        for (int32_t i = 0; i < k; ++i) {
            t[i] = u[0];
            t[k + i] = u[n - 1];
        }
        for (int32_t i = 0; i < n; ++i)
            spans[i] = k - 1;
        *num_knots = 2 * k;
        return;
    }
    const int32_t num_poles = m + k - 1;
    const bool odd = k % 2 == 1;
    // The span count at which the knots can follow the parameters one by one. Even orders put them
    // on the parameters, odd orders between them, which takes one span more on an open curve: with
    // n = 5, order 4 has 4 spans and order 3 has 5.
    const int32_t interpolating = periodic ? n - 1 : n - 1 + (odd ? 1 : 0);
    int32_t searched = n; // parameters given to the span search
    if (m == interpolating && !periodic && !odd) {
        t[k - 1] = u[0];
        for (int32_t i = 1; i <= n - 2; ++i)
            t[k - 1 + i] = u[i];
        t[k + n - 2] = u[n - 1];
    } else if (m == interpolating && !periodic && odd && n >= 3) {
        t[k - 1] = u[0];
        // With u = 0, 0.25, 0.5, 0.75, 1 and order 3 the inner knots are 0.167, 0.375, 0.625 and
        // 0.833: midpoints, except that the outer two lie two thirds of the way from the end to
        // the next parameter.
        t[k] = (u[0] + 2.0 * u[1]) / 3.0;
        for (int32_t i = 1; i <= n - 3; ++i)
            t[k + i] = (u[i] + u[i + 1]) / 2.0;
        t[k + n - 2] = (2.0 * u[n - 2] + u[n - 1]) / 3.0;
        t[k + n - 1] = u[n - 1];
    } else if (m == interpolating && periodic && !odd) {
        for (int32_t i = 0; i < n; ++i)
            t[k - 1 + i] = u[i];
    } else {
        t[k - 1] = u[0];
        t[k - 1 + m] = u[n - 1];
        // Spreads the inner knots evenly over the parameter index, so they follow the density of
        // the data. With n = 6 and m = 2 the one inner knot has x = 2.5, halfway between u[2] and
        // u[3].
        const double ratio = static_cast<double>(n - 1) / m;
        for (int32_t j = 1; j < m; ++j) {
            const double x = j * ratio;
            int32_t i = static_cast<int32_t>(x);
            if (i > n - 2) i = n - 2;
            const double f = x - i;
            t[k - 1 + j] = (1.0 - f) * u[i] + f * u[i + 1];
        }
        if (periodic && m == n - 1) {
            // Knots half way between the parameters, the range shifted back
            // by half the last gap so that one period stays covered.
            const double last_gap = t[k - 1 + m] - t[k - 2 + m];
            // Runs downwards so that t[i - 1] is still the old value. Knots 0, 0.25, 0.5, 1 become
            // -0.25, 0.125, 0.375, 0.75, again a range of length 1.
            for (int32_t i = k - 1 + m; i >= k; --i)
                t[i] = (t[i] + t[i - 1]) / 2.0;
            t[k - 1] -= last_gap / 2.0;
            searched = n - 1;
        }
    }
    if (periodic) {
        const double period = t[k - 1 + m] - t[k - 1];
        // The ascending order matters when m < k - 1: later steps read knots that earlier steps of
        // this loop wrote.
        for (int32_t i = 0; i <= k - 2; ++i) {
            t[k - 2 - i] = t[k + m - 2 - i] - period;
            t[k + m + i] = t[k + i] + period;
        }
    } else {
        for (int32_t i = 0; i <= k - 2; ++i) {
            t[i] = u[0];
            t[k + m + i] = u[n - 1];
        }
    }
    *num_knots = m + 2 * k - 1;
    BSfndspnarr(order, num_poles, searched, u, t, spans, rc);
    if (*rc) return;
    // The repeat of the first point lies past the shifted range: its span is
    // the last one, so that no span index leaves the curve.
    if (searched < n) spans[n - 1] = num_poles - 1;
    // Only the first and last spans are tested. Knots and spans are already written when BSFAIL is
    // returned.
    if (std::fabs(t[k] - t[k - 1]) < knot_tol || std::fabs(t[k - 1 + m] - t[k - 2 + m]) < knot_tol)
        *rc = BSFAIL;
}

void BSktsprsfft(int32_t n, const double* points, const double* weights, int16_t order, int16_t periodic,
                 int32_t m, const int16_t* given, double* params, int32_t* num_knots, double* knots,
                 int32_t* spans, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSktsprsfft");
    if (!given) {
        *rc = BSNULL;
        return;
    }
    double knot_tol = BSparameters[BSTOLKNOT];
    if (!given[0]) {
        double length = 0.0;
        BSavgprsfft(1, n, points, weights, 3, 3, order, &length, params, rc);
        if (*rc) return;
        // The parameters run over 0..1, so a tolerance on lengths shrinks with the curve: length
        // 10 leaves a tenth of it. Shorter curves, and parameters given by the caller, keep it
        // unchanged.
        if (length >= 1.0) knot_tol /= length;
    }
    // New knots bring their spans with them, whatever given[2] says; given knots need only the
    // span search.
    if (!given[1]) {
        BSkts_f_fit(order, periodic, 4, knot_tol, m, n, params, num_knots, knots, spans, rc);
    } else if (!given[2]) {
        if (*num_knots < 2 * order) {
            *rc = BSINARG;
            return;
        }
        BSfndspnarr(order, *num_knots - order, n, params, knots, spans, rc);
    }
}

// An open fit needs order columns, as a point meets only that many basis functions. Non-rational
// fits with an end condition drop two rows, the end points being poles already. A periodic fit
// drops the repeated last point and the order - 1 repeated poles: order 4 with 10 poles has 7
// columns.
void BSftmatsz(int16_t rational, int32_t n, int32_t num_poles, int16_t order, int16_t periodic,
               int32_t end_condition, int32_t* rows, int32_t* cols, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSftmatsz");
    if (periodic) {
        *rows = n - 1;
        *cols = num_poles - order + 1;
        return;
    }
    if (end_condition < 0 || end_condition > 4) {
        // Callers size their arrays from these: never leave them unwritten.
        *rows = 0;
        *cols = 0;
        *rc = BSINARG;
        return;
    }
    *cols = order;
    *rows = rational || end_condition == 0 ? n : n - 2;
}
