// The linear systems of a fit: open curves as banded least squares with
// fixed and natural ends, periodic curves densely or as a band with the
// seam's columns carried beside the right-hand sides.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_fit.h"
#include "splinemath/bs_linsys.h"

#include "construct/fit_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

// Builds the linear systems that turn the points of a fit into poles: one row of basis values per
// point, solved by least squares. The open solver reads the poles fixed at the ends from the
// caller's pole array, so these must be filled in first; it moves their share to the right-hand
// sides and solves a band for the others. The two periodic solvers share one layout check and one
// step that spreads the distinct poles over the pole array, and differ in using a full matrix or a
// band with a narrow border. Spans are checked before any row is built, because they index the
// poles directly.
bool spans_ok(const int32_t* spans, int32_t first, int32_t count, int16_t order, int32_t num_poles) {
    for (int32_t r = first; r < first + count; ++r)
        if (spans[r] < order - 1 || spans[r] > num_poles - 1) return false;
    return true;
}

// Poles fixed at each end by an open system type, or -1 for no such type.
int32_t fixed_per_end(int32_t type, int16_t order) {
    switch (type) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    // Order 6 gives 5 / 2 + 1 = 3 poles per end, order 7 gives 4.
    case 4: return (order - 1) / 2 + 1;
    // The pole beside a tied end counts as fixed because it is no unknown of the band; it is
    // computed from its neighbour once the band is solved. At the untied end of types 5 and 6 the
    // caller supplies that pole.
    case 5:
    case 6:
    case 7: return 2;
    default: return -1;
    }
}

} // namespace

// matrix takes rows * w values and rhs rows * ncoords; both are scratch and get overwritten. Free
// and tied poles are written, with zeros in the coordinates from ncoords up to dim, while the
// other fixed poles are only read.
void BSnpftwcns2(int32_t n, const double* points, const double* params, const int32_t* spans, int16_t order,
                 int32_t num_poles, const double* knots, int32_t dim, int32_t ncoords, int32_t type,
                 double* matrix, double* rhs, double* poles, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSnpftwcns2");
    const int32_t fixed = fixed_per_end(type, order);
    if (fixed < 0 || order < 1 || dim < 1 || ncoords < 1 || ncoords > dim || n < (type == 0 ? 1 : 2)) {
        *rc = BSINARG;
        return;
    }
    const int32_t k = order, m = num_poles;
    // With fixed ends the first and last points get no row, since the end poles already settle
    // them: ten points leave eight rows, starting at point 1.
    const int32_t rows = type == 0 ? n : n - 2, first_point = type == 0 ? 0 : 1;
    const int32_t free_poles = m - 2 * fixed;
    // Fewer rows than free poles could not determine them. For types 5 to 7 a non-negative
    // free_poles also means at least four poles, which keeps poles 2 and m - 3, read by the ties,
    // inside the array.
    if (free_poles < 0 || (rows == 0 && free_poles == 0) || rows < free_poles || m < k ||
        !spans_ok(spans, first_point, rows, order, m)) {
        *rc = BSINARG;
        return;
    }
    const bool tie_start = type == 5 || type == 7, tie_end = type == 6 || type == 7;
    double r0 = 0.0, r1 = 0.0;
    if ((tie_start || tie_end) && (k < 2 || !splinemath::detail::natural_ratios(knots, m, &r0, &r1))) {
        *rc = BSINARG;
        return;
    }
    const double* P0 = poles;
    const double* Pm = poles + static_cast<std::ptrdiff_t>(m - 1) * dim;
    if (free_poles > 0) {
        const int32_t w = std::min<int32_t>(k, free_poles);
        WorkArray<int32_t, 200> block_rows(static_cast<std::size_t>(rows)), first_col(static_cast<std::size_t>(rows));
        if (!block_rows.ok() || !first_col.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        // The first free-pole column of a row's span: the band may not
        // reach past the last free pole.
        auto column_of = [&](int32_t span) {
            // With order 4, eight poles and one fixed per end, span 7 starts at pole 4, is pulled
            // back to 3 and yields column 2, so the band of width 4 ends on the last free column,
            // 5. Span 3 yields -1, raised to 0.
            int32_t first = span - k + 1;
            if (m - first - w < fixed) first = m - w - fixed;
            return std::max<int32_t>(first - fixed, 0);
        };
        int32_t nblocks = 0;
        double N[100];
        for (int32_t r = 0; r < rows; ++r) {
            const int32_t p = r + first_point, s = spans[p];
            // Consecutive rows with the same span form one block and share its first column.
            if (r == 0 || s != spans[p - 1]) {
                first_col[static_cast<std::size_t>(nblocks)] = column_of(s);
                block_rows[static_cast<std::size_t>(nblocks)] = 0;
                ++nblocks;
            }
            ++block_rows[static_cast<std::size_t>(nblocks - 1)];
            const int32_t c0 = first_col[static_cast<std::size_t>(nblocks - 1)];
            BSmansf0(rc, k, knots, s, params[p], N);
            if (*rc) return;
            double* row = matrix + static_cast<std::ptrdiff_t>(r) * w;
            double* b = rhs + static_cast<std::ptrdiff_t>(r) * ncoords;
            std::fill(row, row + w, 0.0);
            for (int32_t c = 0; c < ncoords; ++c)
                b[c] = points[static_cast<std::ptrdiff_t>(p) * dim + c];
            // Each pole of the span: a free pole enters the band, a tied
            // pole passes its share to its partner and to the end point, a
            // fixed pole moves to the right-hand side.
            for (int32_t i = 0; i < k; ++i) {
                int32_t j = s - k + 1 + i;
                double v = N[i];
                if (v == 0.0) continue;
                // Pole 1 stands for (1 - r0) * P0 + r0 * pole 2. With r0 = 0.5 and v = 0.4, the
                // right-hand side loses 0.2 * P0 and 0.2 goes to pole 2. The row is summed with +=
                // below because pole 2 may bring a basis value of its own.
                if (tie_start && j == 1) {
                    for (int32_t c = 0; c < ncoords; ++c)
                        b[c] -= (1.0 - r0) * v * P0[c];
                    v *= r0;
                    j = 2;
                } else if (tie_end && j == m - 2) {
                    for (int32_t c = 0; c < ncoords; ++c)
                        b[c] -= (1.0 - r1) * v * Pm[c];
                    v *= r1;
                    j = m - 3;
                }
                if (j >= fixed && j < m - fixed) {
                    row[j - fixed - c0] += v;
                } else {
                    const double* P = poles + static_cast<std::ptrdiff_t>(j) * dim;
                    for (int32_t c = 0; c < ncoords; ++c)
                        b[c] -= v * P[c];
                }
            }
        }
        // Free poles that no row reaches leave the band system singular.
        if (first_col[0] != 0 || first_col[static_cast<std::size_t>(nblocks - 1)] + w != free_poles) {
            *rc = BSFAIL;
            return;
        }
        BSbndhshold(matrix, nblocks, block_rows.data(), w, first_col.data(), ncoords, rhs, rc);
        if (*rc) return;
        // The solve leaves the free poles in the first free_poles rows of rhs.
        for (int32_t i = 0; i < free_poles; ++i) {
            double* P = poles + static_cast<std::ptrdiff_t>(fixed + i) * dim;
            for (int32_t c = 0; c < dim; ++c)
                P[c] = c < ncoords ? rhs[static_cast<std::ptrdiff_t>(i) * ncoords + c] : 0.0;
        }
    }
    // The tied poles. With no free pole both ties of a four-pole curve meet
    // and are solved together.
    double* Q1 = poles + dim;
    double* Qm = poles + static_cast<std::ptrdiff_t>(m - 2) * dim;
    const double* Q2 = poles + 2 * dim;
    const double* Qm3 = poles + static_cast<std::ptrdiff_t>(m - 3) * dim;
    if (tie_start && tie_end && free_poles == 0) {
        // Here Q1 = (1 - r0) * P0 + r0 * Qm and Qm = (1 - r1) * Pm + r1 * Q1; putting the second
        // into the first gives the division by 1 - r0 * r1. With both ratios 0.5, P0 = 0 and Pm =
        // 3, Q1 is 0.75 / 0.75 = 1 and Qm is 1.5 + 0.5 = 2.
        const double den = 1.0 - r0 * r1;
        for (int32_t c = 0; c < dim; ++c) {
            if (c >= ncoords) {
                Q1[c] = Qm[c] = 0.0;
                continue;
            }
            const double a = ((1.0 - r0) * P0[c] + r0 * (1.0 - r1) * Pm[c]) / den;
            Q1[c] = a;
            Qm[c] = (1.0 - r1) * Pm[c] + r1 * a;
        }
        return;
    }
    // This has to follow the storing of the free poles, since Q2 and Qm3 are read from the pole
    // array. With four poles and a single tie, the neighbour read is the pole supplied beside the
    // other end.
    if (tie_start)
        for (int32_t c = 0; c < dim; ++c)
            Q1[c] = c < ncoords ? P0[c] + r0 * (Q2[c] - P0[c]) : 0.0;
    if (tie_end)
        for (int32_t c = 0; c < dim; ++c)
            Qm[c] = c < ncoords ? Pm[c] + r1 * (Qm3[c] - Pm[c]) : 0.0;
}

namespace {

// The rows leave out one end point, the first for even orders and the last for odd ones, so the
// closing point is not counted twice. The last order - 1 poles repeat the first ones: order 4 with
// 10 poles has 7 distinct.
struct PeriodicRows {
    int32_t rows, first_point, distinct;
};

// The checks both periodic solvers share; false with rc set.
bool periodic_layout(int32_t n, const int32_t* spans, int16_t order, int32_t num_poles, int32_t dim,
                     int32_t ncoords, PeriodicRows* out, int32_t* rc) {
    out->rows = n - 1;
    out->first_point = order % 2 == 0 ? 1 : 0;
    out->distinct = num_poles - order + 1;
    if (order < 1 || dim < 1 || ncoords < 1 || ncoords > dim || out->rows < 1 || out->distinct < 1 ||
        out->rows < out->distinct || !spans_ok(spans, out->first_point, out->rows, order, num_poles)) {
        *rc = BSINARG;
        return false;
    }
    return true;
}

// Pole j of a periodic curve is distinct pole j mod u.
void place_periodic(const double* solution, int32_t u, int32_t num_poles, int32_t dim, int32_t ncoords,
                    double* poles) {
    for (int32_t j = 0; j < num_poles; ++j) {
        // With u = 7, poles 7, 8 and 9 take the values of poles 0, 1 and 2.
        const double* S = solution + static_cast<std::ptrdiff_t>(j % u) * ncoords;
        double* P = poles + static_cast<std::ptrdiff_t>(j) * dim;
        for (int32_t c = 0; c < dim; ++c)
            P[c] = c < ncoords ? S[c] : 0.0;
    }
}

} // namespace

// Solves for all distinct poles at once, so matrix needs (n - 1) * u values. It has no lower limit
// on u beyond 1, unlike the band solver.
void BSperiodfit(int32_t n, const double* points, const double* params, const int32_t* spans, int16_t order,
                 int32_t num_poles, const double* knots, int32_t dim, int32_t ncoords, double* matrix, double* rhs,
                 double* solution, double* poles, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSperiodfit");
    PeriodicRows L;
    if (!periodic_layout(n, spans, order, num_poles, dim, ncoords, &L, rc)) return;
    const int32_t k = order, u = L.distinct;
    double N[100];
    std::fill(matrix, matrix + static_cast<std::ptrdiff_t>(L.rows) * u, 0.0);
    for (int32_t r = 0; r < L.rows; ++r) {
        const int32_t p = r + L.first_point, s = spans[p];
        BSmansf0(rc, k, knots, s, params[p], N);
        if (*rc) return;
        // The sum matters when u is below the order: with order 4 and u = 2, span 3 hits columns
        // 0, 1, 0, 1, and plain assignment would lose half the basis values.
        for (int32_t i = 0; i < k; ++i)
            matrix[static_cast<std::ptrdiff_t>(r) * u + (s - k + 1 + i) % u] += N[i];
        for (int32_t c = 0; c < ncoords; ++c)
            rhs[static_cast<std::ptrdiff_t>(r) * ncoords + c] = points[static_cast<std::ptrdiff_t>(p) * dim + c];
    }
    int32_t rows = L.rows, cols = u, nrhs = ncoords;
    if (!BShousehld(rc, &rows, &cols, matrix, &nrhs, rhs, solution)) return;
    place_periodic(solution, u, num_poles, dim, ncoords, poles);
}

void BSprftwbsol(int32_t n, const double* points, const double* params, const int32_t* spans, int16_t order,
                 int32_t num_poles, const double* knots, int32_t dim, int32_t ncoords, double* matrix, double* rhs,
                 double* solution, double* poles, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprftwbsol");
    PeriodicRows L;
    if (!periodic_layout(n, spans, order, num_poles, dim, ncoords, &L, rc)) return;
    const int32_t k = order, u = L.distinct;
    // Spans end at num_poles - 1 = u + k - 2, so v is at most k - 1. This limit therefore leaves
    // nband at k or more, which the band width and the clamp of the first column need.
    if (u < 2 * k - 1) {
        *rc = BSINARG;
        return;
    }
    // Distinct pole j is column j; the rows that reach past pole u - 1 wrap
    // onto the first columns, which become the extra columns (at most
    // order - 1) carried beside the right-hand sides, so that every other
    // column of a row stays inside one band of width order.
    int32_t v = 0;
    for (int32_t r = 0; r < L.rows; ++r)
        v = std::max(v, spans[r + L.first_point] - u + 1);
    const int32_t nband = u - v, w = k, width = v + ncoords;
    WorkArray<int32_t, 100> block_rows(static_cast<std::size_t>(L.rows)), first_col(static_cast<std::size_t>(L.rows));
    if (!block_rows.ok() || !first_col.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t nblocks = 0;
    double N[100];
    for (int32_t r = 0; r < L.rows; ++r) {
        const int32_t p = r + L.first_point, s = spans[p];
        if (r == 0 || s != spans[p - 1]) {
            // With order 4, u = 7 and v = 3 there are four band columns. Span 9 covers poles 6 to
            // 9: pole 6 is band column 3, and poles 7 to 9 wrap to border columns 0 to 2. The
            // unclamped start 3 would push the band past its end, so it becomes 0.
            first_col[static_cast<std::size_t>(nblocks)] = std::clamp<int32_t>(s - k + 1 - v, 0, nband - w);
            block_rows[static_cast<std::size_t>(nblocks)] = 0;
            ++nblocks;
        }
        ++block_rows[static_cast<std::size_t>(nblocks - 1)];
        const int32_t c0 = first_col[static_cast<std::size_t>(nblocks - 1)];
        BSmansf0(rc, k, knots, s, params[p], N);
        if (*rc) return;
        double* row = matrix + static_cast<std::ptrdiff_t>(r) * w;
        double* b = rhs + static_cast<std::ptrdiff_t>(r) * width;
        std::fill(row, row + w, 0.0);
        std::fill(b, b + v, 0.0);
        for (int32_t c = 0; c < ncoords; ++c)
            b[v + c] = points[static_cast<std::ptrdiff_t>(p) * dim + c];
        for (int32_t i = 0; i < k; ++i) {
            const int32_t col = (s - k + 1 + i) % u;
            if (col < v)
                b[col] += N[i];
            else
                row[col - v - c0] += N[i];
        }
    }
    if (first_col[0] != 0 || first_col[static_cast<std::size_t>(nblocks - 1)] + w != nband) {
        *rc = BSFAIL;
        return;
    }
    // The border columns go through the same row operations as the coordinates, so both stay
    // consistent with the triangle.
    BSbndhshdtr(matrix, nblocks, block_rows.data(), w, first_col.data(), width, rhs, rc);
    if (*rc) return;
    if (v > 0) {
        // The rows below the triangle hold the wrap columns alone.
        int32_t mrows = L.rows - nband, cols = v, nrhs = ncoords;
        WorkArray<double, 10000> dense(static_cast<std::size_t>(mrows) * static_cast<std::size_t>(width));
        if (!dense.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        double* A = dense.data();
        double* B = A + static_cast<std::ptrdiff_t>(mrows) * v;
        for (int32_t r = 0; r < mrows; ++r) {
            const double* src = rhs + static_cast<std::ptrdiff_t>(nband + r) * width;
            std::memcpy(A + static_cast<std::ptrdiff_t>(r) * v, src, sizeof(double) * static_cast<std::size_t>(v));
            std::memcpy(B + static_cast<std::ptrdiff_t>(r) * ncoords, src + v,
                        sizeof(double) * static_cast<std::size_t>(ncoords));
        }
        if (!BShousehld(rc, &mrows, &cols, A, &nrhs, B, solution)) return;
        // The border poles go back into the rows just under the triangle, in the coordinate
        // columns, so that the back substitution can take their share off the band rows.
        for (int32_t e = 0; e < v; ++e)
            for (int32_t c = 0; c < ncoords; ++c)
                rhs[static_cast<std::ptrdiff_t>(nband + e) * width + v + c] =
                    solution[static_cast<std::ptrdiff_t>(e) * ncoords + c];
    }
    BSbndhsback(matrix, nblocks, w, first_col.data(), width, v, rhs, rc);
    if (*rc) return;
    // Border poles are distinct poles 0 to v - 1 and already in place; band column c is distinct
    // pole v + c.
    for (int32_t c = 0; c < nband; ++c)
        for (int32_t j = 0; j < ncoords; ++j)
            solution[static_cast<std::ptrdiff_t>(v + c) * ncoords + j] =
                rhs[static_cast<std::ptrdiff_t>(c) * width + v + j];
    place_periodic(solution, u, num_poles, dim, ncoords, poles);
}
