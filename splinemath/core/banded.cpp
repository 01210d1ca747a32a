// Banded least squares: the equations arrive block by block and are folded
// into a triangular factor by Householder reflections.
#include "splinemath/bs_linsys.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/linsys_detail.h"

#include <cmath>
#include <cstddef>
#include <cstring>

using splinemath::detail::RcLog;

namespace {

double* row_of(double* a, int32_t width, int32_t r) {
    return a + static_cast<std::ptrdiff_t>(r) * width;
}

// The rules every band layout must keep so that no row or column index goes
// outside what the caller stored.
bool layout_ok(int32_t nblocks, const int32_t* rows, int32_t nb, const int32_t* first_col) {
    if (nblocks < 1 || nb < 1 || first_col[0] != 0) return false;
    for (int32_t i = 0; i < nblocks; ++i) {
        if (rows && rows[i] < 0) return false;
        if (i > 0 && first_col[i] < first_col[i - 1]) return false;
    }
    return true;
}

// A step of more than nb leaves variables in no equation at all.
bool steps_within_band(int32_t nblocks, int32_t nb, const int32_t* first_col) {
    for (int32_t i = 1; i < nblocks; ++i)
        if (first_col[i] - first_col[i - 1] > nb) return false;
    return true;
}

// Moves rows from .. to - 1 to a band origin delta variables further right.
void shift_left(double* G, int32_t nb, int32_t from, int32_t to, int32_t delta) {
    const int32_t keep = delta < nb ? nb - delta : 0;
    for (int32_t r = from; r < to; ++r) {
        double* g = row_of(G, nb, r);
        for (int32_t c = 0; c < keep; ++c)
            g[c] = g[c + delta];
        for (int32_t c = keep; c < nb; ++c)
            g[c] = 0.0;
    }
}

// Clears the reflection vectors that would otherwise land left of the
// diagonal once the rows move to the next block's origin.
void clear_below_diagonal(double* G, int32_t nb, int32_t f, int32_t next_f, int32_t end) {
    for (int32_t j = next_f; j < end; ++j) {
        double* g = row_of(G, nb, j);
        const int32_t stop = j - f < nb ? j - f : nb;
        for (int32_t c = next_f - f; c < stop; ++c)
            g[c] = 0.0;
    }
}

// Back substitution through the factor rows 0 .. N - 1; the first nextra
// entries of each rhs row multiply the extra variables stored in rows N ..
// N + nextra - 1. Returns 0 or -1 for a diagonal below zero_tol.
int32_t back_substitute(const double* G, int32_t nblocks, int32_t nb, const int32_t* first_col, int32_t width,
                        int32_t nextra, double* rhs) {
    const double zero_tol = BSparameters[BSTOLZERO];
    const int32_t N = first_col[nblocks - 1] + nb;
    int32_t block = nblocks - 1;
    for (int32_t j = N - 1; j >= 0; --j) {
        while (first_col[block] > j)
            --block;
        const int32_t origin = first_col[block], k = j - origin;
        const double* g = G + static_cast<std::ptrdiff_t>(j) * nb;
        if (!(std::fabs(g[k]) >= zero_tol)) return BSFAIL;
        double* b = row_of(rhs, width, j);
        for (int32_t col = nextra; col < width; ++col) {
            double x = b[col];
            for (int32_t e = 0; e < nextra; ++e)
                x -= b[e] * row_of(rhs, width, N + e)[col];
            for (int32_t c = k + 1; c < nb; ++c)
                x -= g[c] * row_of(rhs, width, origin + c)[col];
            b[col] = x / g[k];
        }
    }
    return 0;
}

} // namespace

void BSbndhshold(double* G, int32_t nblocks, int32_t* rows, int32_t nb, int32_t* first_col, int32_t nrhs,
                 double* rhs, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSbndhshold");
    if (nrhs < 0 || !layout_ok(nblocks, rows, nb, first_col)) {
        *rc = BSINARG;
        return;
    }
    const int32_t N = first_col[nblocks - 1] + nb;
    long long total = 0;
    for (int32_t i = 0; i < nblocks; ++i)
        total += rows[i];
    if (total < N) {
        *rc = BSINARG;
        return;
    }
    if (!steps_within_band(nblocks, nb, first_col)) {
        *rc = BSFAIL;
        return;
    }
    const double zero_tol = BSparameters[BSTOLZERO];
    // A reflection is left out only for a column that is zero to rounding:
    // the entries of a skipped column stay below the diagonal and are
    // cleared when the band moves on, so a small but real column (basis
    // values near 1e-7 square to below zero_tol) must still be reflected.
    const double skip_tol = zero_tol * zero_tol;
    int32_t end = 0, stored = 0; // working rows; input rows taken so far
    for (int32_t i = 0; i < nblocks; ++i) {
        const int32_t f = first_col[i];
        // Fewer working rows than the variables left behind: those cannot all
        // be determined.
        if (f > end) {
            *rc = BSFAIL;
            return;
        }
        if (i > 0 && f > first_col[i - 1]) shift_left(G, nb, f, end, f - first_col[i - 1]);
        if (stored != end && rows[i] > 0) {
            std::memmove(row_of(G, nb, end), row_of(G, nb, stored),
                         sizeof(double) * static_cast<std::size_t>(rows[i]) * static_cast<std::size_t>(nb));
            if (nrhs > 0)
                std::memmove(row_of(rhs, nrhs, end), row_of(rhs, nrhs, stored),
                             sizeof(double) * static_cast<std::size_t>(rows[i]) *
                                 static_cast<std::size_t>(nrhs));
        }
        stored += rows[i];
        end += rows[i];
        const int32_t m = end - f;
        for (int32_t k = 0; k < (m < nb ? m : nb); ++k)
            splinemath::detail::householder_column(m, nb, nrhs, row_of(G, nb, f), row_of(rhs, nrhs, f), k,
                                                   skip_tol);
        if (m > nb + nrhs) end = f + nb + nrhs;
        if (i + 1 < nblocks) clear_below_diagonal(G, nb, f, first_col[i + 1], end);
    }
    if (end < N) {
        *rc = BSFAIL;
        return;
    }
    *rc = back_substitute(G, nblocks, nb, first_col, nrhs, 0, rhs);
}

void BSbndhshdtr(double* G, int32_t nblocks, int32_t* rows, int32_t nb, int32_t* first_col, int32_t width,
                 double* rhs, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSbndhshdtr");
    if (width < 0 || !layout_ok(nblocks, rows, nb, first_col)) {
        *rc = BSINARG;
        return;
    }
    const double skip_tol = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    int32_t end = 0;
    for (int32_t i = 0; i < nblocks; ++i) {
        const int32_t f = first_col[i];
        if (i > 0 && f > first_col[i - 1]) shift_left(G, nb, f, end, f - first_col[i - 1]);
        end += rows[i];
        const int32_t m = end - f;
        for (int32_t k = 0; k < (m < nb ? m : nb); ++k)
            splinemath::detail::householder_column(m, nb, width, row_of(G, nb, f), row_of(rhs, width, f), k,
                                                   skip_tol);
        if (i + 1 < nblocks) clear_below_diagonal(G, nb, f, first_col[i + 1], end);
    }
}

void BSbndhsback(double* G, int32_t nblocks, int32_t nb, int32_t* first_col, int32_t width, int32_t nextra,
                 double* rhs, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSbndhsback");
    if (nextra < 0 || width < nextra || !layout_ok(nblocks, nullptr, nb, first_col)) {
        *rc = BSINARG;
        return;
    }
    if (!steps_within_band(nblocks, nb, first_col)) {
        *rc = BSFAIL;
        return;
    }
    *rc = back_substitute(G, nblocks, nb, first_col, width, nextra, rhs);
}
