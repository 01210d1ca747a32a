// Knot vectors spaced by the chord lengths between points, for curves and
// averaged over the rows and columns of a grid for surfaces.
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"

#include <cstddef>

using namespace splinemath::detail;

namespace {

// Knots order - 1 .. num of a direction are the mean of the rows' knots; the
// ends repeat the spacing of the other end (periodic) or are 0 and 1.
void average_knots(const double* rows, int32_t nrows, int32_t stride, int16_t order, int32_t num,
                   BSboolean periodic, double* knots) {
    for (int32_t i = order - 1; i <= num; ++i) {
        double s = 0.0;
        for (int32_t j = 0; j < nrows; ++j)
            s += rows[static_cast<long>(j) * stride + i];
        knots[i] = s / nrows;
    }
    for (int32_t l = 0; l <= order - 2; ++l) {
        if (periodic) {
            knots[order - 2 - l] = knots[order - 1] - (knots[num] - knots[num - 1 - l]);
            knots[num + 1 + l] = knots[order + l] - knots[order - 1] + knots[num];
        } else {
            knots[order - 2 - l] = 0.0;
            knots[num + 1 + l] = 1.0;
        }
    }
}

} // namespace

extern "C" {

BSboolean BSchrdlkts(int32_t* rc, const int32_t* n, const double* points, const int16_t* order,
                     const BSboolean* periodic, double* knots) {
    *rc = 0;
    RcLog log(rc, "BSchrdlkts");
    const int32_t np = *n;
    const int16_t k = *order;
    // Order 1 would read chords before the first and past the last point.
    if (k < 2 || np < k) {
        *rc = BSINARG;
        return FALSE;
    }
    if (np == k) {
        for (int32_t i = 0; i < 2 * np; ++i)
            knots[i] = *periodic ? i - (k - 1) : (i < k ? 0.0 : 1.0);
        return TRUE;
    }

    // c[i]: chord from point i - 1 to point i; t[i]: their running sum.
    ScratchArray<double> work(2L * np);
    if (!work.get()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    double* c = work.get();
    double* t = c + np;
    const double dtol = BSparameters[BSTOLDIST];
    c[0] = 0.0;
    t[0] = 0.0;
    for (int32_t i = 1; i < np; ++i) {
        double d = dist3(points + 3L * i, points + 3L * (i - 1));
        if (d < dtol) d = 2.0 * dtol;
        c[i] = d;
        t[i] = t[i - 1] + d;
    }

    const bool even = k % 2 == 0;
    const int32_t h = even ? k / 2 : (k - 1) / 2;
    if (!*periodic) {
        for (int32_t i = 0; i < k; ++i)
            knots[i] = 0.0;
        for (int32_t j = 0; j <= np - k - 1; ++j)
            knots[k + j] = even ? t[h + j] : (t[h + j] + t[h + j + 1]) / 2.0;
        for (int32_t i = np; i < np + k; ++i)
            knots[i] = t[np - 1];
    } else {
        knots[k - 1] = 0.0;
        for (int32_t m = 1; m <= np - k + 1; ++m)
            knots[k - 1 + m] = knots[k - 2 + m] + (even ? c[h - 1 + m] : (c[h + m - 1] + c[h + m]) / 2.0);
        for (int32_t l = 0; l <= k - 2; ++l) {
            knots[k - 2 - l] = knots[np - 1 - l] - knots[np];
            knots[np + 1 + l] = knots[np] + knots[k + l];
        }
    }
    return BSnorkts(rc, order, n, knots);
}

void BSchrdlskts(int16_t u_order, int16_t v_order, int32_t u_num, int32_t v_num, BSboolean u_periodic,
                 BSboolean v_periodic, const double* points, double* u_knots, double* v_knots, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchrdlskts");
    // No row or no column has no knots to average.
    if (u_num < 1 || v_num < 1) {
        *rc = BSINARG;
        return;
    }
    {
        const int32_t stride = u_num + u_order;
        ScratchArray<double> rows(static_cast<long>(v_num) * stride);
        if (!rows.get()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t j = 0; j < v_num; ++j)
            if (!BSchrdlkts(rc, &u_num, points + 3L * u_num * j, &u_order, &u_periodic,
                            rows.get() + static_cast<long>(j) * stride))
                return;
        average_knots(rows.get(), v_num, stride, u_order, u_num, u_periodic, u_knots);
    }
    const int32_t stride = v_num + v_order;
    ScratchArray<double> cols(static_cast<long>(u_num) * stride);
    ScratchArray<double> column(3L * v_num);
    if (!cols.get() || !column.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < u_num; ++i) {
        for (int32_t j = 0; j < v_num; ++j)
            for (int c = 0; c < 3; ++c)
                column.get()[3L * j + c] = points[3 * (static_cast<long>(u_num) * j + i) + c];
        if (!BSchrdlkts(rc, &v_num, column.get(), &v_order, &v_periodic,
                        cols.get() + static_cast<long>(i) * stride))
            return;
    }
    average_knots(cols.get(), u_num, stride, v_order, v_num, v_periodic, v_knots);
}

} // extern "C"
