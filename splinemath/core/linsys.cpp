// Dense LU, the knot-removal elimination, Householder least squares and the
// knot-insertion matrix.
#include "splinemath/bs_linsys.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/linsys_detail.h"

#include <cmath>
#include <cstring>
#include <utility>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace splinemath::detail {

// Solves and reduces dense systems held row by row in the caller's arrays, which are overwritten.
// The reflection of one column is shared by BShshldtran, which only reduces, and BShousehld, which
// also tests the rank and substitutes back. BSsolve needs the factors of a successful BSdecomp and
// a right side that went through the same row swaps. BSmod_gauss eliminates a two-diagonal system
// with one extra column from both ends, and BSinsrt_mat builds the matrix taking coarse poles to
// fine ones.
double householder_column(int32_t m, int32_t n, int32_t nrhs, double* A, double* B, int32_t k,
                          double zero_tol) {
    double s = 0.0;
    for (int32_t i = k; i < m; ++i)
        s += A[i * n + k] * A[i * n + k];
    double& akk = A[k * n + k];
    // c gets the sign opposite to the diagonal, so that akk - c adds magnitudes and loses no
    // digits.
    double sigma = std::fabs(akk) >= zero_tol ? (akk > 0.0 ? -1.0 : 1.0) : 1.0;
    double c = sigma * std::sqrt(s);
    // D is half the squared length of the reflection vector. The column (3, 4) gives s = 25, c =
    // -5 and D = 40, with the vector (8, 4).
    double D = s - c * akk;
    // The column then stays as it is and the divisions by D are avoided. The negated test also
    // catches NaN.
    if (!(std::fabs(D) > zero_tol)) return c;
    akk -= c;
    for (int32_t j = k + 1; j < n; ++j) {
        double t = 0.0;
        for (int32_t i = k; i < m; ++i)
            t += A[i * n + k] * A[i * n + j];
        t /= D;
        for (int32_t i = k; i < m; ++i)
            A[i * n + j] -= t * A[i * n + k];
    }
    for (int32_t j = 0; j < nrhs; ++j) {
        double t = 0.0;
        for (int32_t i = k; i < m; ++i)
            t += A[i * n + k] * B[i * nrhs + j];
        t /= D;
        for (int32_t i = k; i < m; ++i)
            B[i * nrhs + j] -= t * A[i * n + k];
    }
    // Only the diagonal is replaced. The entries below it keep the tail of the reflection vector,
    // not zeros, so readers must use the upper triangle alone.
    akk = c;
    return c;
}

} // namespace splinemath::detail

BSboolean BSdecomp(int32_t* rc, int32_t* n_, double* A, int16_t* permute, double* rhs) {
    *rc = 0;
    RcLog log(rc, "BSdecomp");
    const int32_t n = *n_;
    const double tiny = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    auto a = [A, n](int32_t i, int32_t j) -> double& { return A[i * n + j]; };
    for (int32_t i = 0; i < n; ++i) {
        // Rows above the diagonal are finished first, since the pivot candidates computed next use
        // them. Row 0 needs no correction.
        for (int32_t j = 1; j < i; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < j; ++k)
                sum += a(j, k) * a(k, i);
            a(j, i) -= sum;
        }
        for (int32_t j = i; j < n; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < i; ++k)
                sum += a(j, k) * a(k, i);
            a(j, i) -= sum;
        }
        int32_t p = n - 1;
        // Going upwards with >= picks the topmost of equal candidates, so a tie with row i causes
        // no swap.
        for (int32_t j = n - 2; j >= i; --j)
            if (std::fabs(a(j, i)) >= std::fabs(a(p, i))) p = j;
        if (!(std::fabs(a(p, i)) >= tiny)) {
            *rc = BSFAIL;
            return FALSE;
        }
        if (p != i) {
            // Whole rows are swapped, including the multipliers already stored on the left, so
            // both factors keep the same row order.
            for (int32_t k = 0; k < n; ++k)
                std::swap(a(p, k), a(i, k));
            // The swaps are recorded nowhere else: a right side meant for BSsolve has to be passed
            // in here with *permute equal to 1.
            if (*permute == 1) std::swap(rhs[p], rhs[i]);
        }
        for (int32_t k = i + 1; k < n; ++k)
            a(k, i) /= a(i, i);
    }
    return TRUE;
}

BSboolean BSsolve(int32_t* rc, int32_t* n_, double* LU, double* b) {
    *rc = 0;
    const int32_t n = *n_;
    // The lower factor has an implied unit diagonal, so this pass does not divide; the stored
    // diagonal belongs to the upper factor.
    for (int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int32_t k = 0; k < j; ++k)
            sum += LU[j * n + k] * b[k];
        b[j] -= sum;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        double sum = 0.0;
        for (int32_t k = i + 1; k < n; ++k)
            sum += LU[i * n + k] * b[k];
        b[i] = (b[i] - sum) / LU[i * n + i];
    }
    return TRUE;
}

// Row r reads beta[r-1] x[r-1] + alpha[r] x[r] + gamma[r] u = R[r], for n - 1 unknowns x and the
// extra unknown u, each with d components. On full success R holds x in rows 0 to n - 2 and u in
// row n - 1; gamma is overwritten.
void BSmod_gauss(double* alpha, double* beta, double* gamma, int16_t error_only, double* R, int32_t n,
                 int32_t d, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmod_gauss");
    if (n < 2 || d < 1) {
        *rc = BSINARG;
        return;
    }
    int32_t s = n - 1;
    // s splits the work: rows above it are eliminated downwards dividing by alpha, rows from it on
    // upwards dividing by beta. With n = 5 and alpha 1, 0.8, 0.3, 0.1, s is 2 and rows 1 and 2
    // meet in the middle.
    for (int32_t r = 1; r <= n - 2; ++r)
        if (alpha[r] < 0.5) {
            s = r;
            break;
        }
    // Every divisor but the final determinant is input: refuse before any change.
    for (int32_t r = 0; r <= s - 2; ++r)
        if (alpha[r] == 0.0) *rc = BSDIVZERO;
    for (int32_t r = s; r <= n - 2; ++r)
        if (beta[r] == 0.0) *rc = BSDIVZERO;
    if (!error_only && beta[n - 2] == 0.0) *rc = BSDIVZERO;
    if (*rc) return;

    WorkArray<double, 10> saved(static_cast<std::size_t>(d));
    if (!saved.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    auto row = [R, d](int32_t r) { return R + static_cast<std::ptrdiff_t>(r) * d; };
    // Row n - 1 is about to receive u, but its original values are still needed for x[n-2] at the
    // end.
    std::memcpy(saved.data(), row(n - 1), sizeof(double) * static_cast<std::size_t>(d));

    for (int32_t r = 0; r <= s - 2; ++r) {
        double h = beta[r] / alpha[r];
        gamma[r + 1] -= h * gamma[r];
        for (int32_t c = 0; c < d; ++c)
            row(r + 1)[c] -= h * row(r)[c];
    }
    for (int32_t r = n - 2; r >= s; --r) {
        double h = alpha[r] / beta[r];
        gamma[r] -= h * gamma[r + 1];
        for (int32_t c = 0; c < d; ++c)
            row(r)[c] -= h * row(r + 1)[c];
    }
    const double a = alpha[s - 1], b = beta[s - 1], ga = gamma[s - 1], gb = gamma[s];
    const double g = ga * b - a * gb;
    // Unlike the divisor checks above, this comes after gamma and R have been changed.
    if (g == 0.0) {
        *rc = BSDIVZERO;
        return;
    }
    for (int32_t c = 0; c < d; ++c) {
        // Both values are read before writing, because row s is row n - 1 when s is n - 1.
        double r0 = row(s - 1)[c], r1 = row(s)[c];
        row(n - 1)[c] = (b * r0 - a * r1) / g;
        row(s - 1)[c] = (ga * r1 - gb * r0) / g;
    }
    // Only u and row s - 1 are solved at this point; the other rows hold intermediate values.
    if (error_only) return;
    const double* u = row(n - 1);
    for (int32_t r = 0; r <= s - 2; ++r)
        for (int32_t c = 0; c < d; ++c)
            row(r)[c] = (row(r)[c] - gamma[r] * u[c]) / alpha[r];
    // Below the split each row yields the unknown before it, so results move up one row. Ascending
    // order reads each row before it is overwritten.
    for (int32_t r = s + 1; r <= n - 2; ++r)
        for (int32_t c = 0; c < d; ++c)
            row(r - 1)[c] = (row(r)[c] - gamma[r] * u[c]) / beta[r - 1];
    for (int32_t c = 0; c < d; ++c)
        row(n - 2)[c] = (saved[c] - gamma[n - 1] * u[c]) / beta[n - 2];
}

void BShshldtran(int32_t m, int32_t n, int32_t nrhs, double* A, double* B, int32_t* rc) {
    *rc = 0;
    const double zero_tol = BSparameters[BSTOLZERO];
    const int32_t cols = m < n ? m : n;
    for (int32_t k = 0; k < cols; ++k)
        splinemath::detail::householder_column(m, n, nrhs, A, B, k, zero_tol);
}

BSboolean BShousehld(int32_t* rc, int32_t* m_, int32_t* n_, double* A, int32_t* nrhs_, double* B, double* X) {
    *rc = 0;
    RcLog log(rc, "BShousehld");
    const int32_t m = *m_, n = *n_, nrhs = *nrhs_;
    // The back substitution reads n rows of A and B.
    if (n < 1 || m < n || nrhs < 0) {
        *rc = BSINARG;
        return FALSE;
    }
    const double zero_tol = BSparameters[BSTOLZERO];
    for (int32_t k = 0; k < n; ++k) {
        double s = 0.0;
        for (int32_t i = k; i < m; ++i)
            s += A[i * n + k] * A[i * n + k];
        // What remains of the column is negligible, so the columns are dependent within the
        // tolerance. A and B are already partly reduced.
        if (!(std::sqrt(s) >= zero_tol)) {
            *rc = BSFAIL;
            return FALSE;
        }
        splinemath::detail::householder_column(m, n, nrhs, A, B, k, zero_tol);
    }
    // Only the top n rows take part; any further rows of B keep the part that the columns of A
    // cannot reproduce.
    for (int32_t r = 0; r < nrhs; ++r) {
        X[(n - 1) * nrhs + r] = B[(n - 1) * nrhs + r] / A[(n - 1) * n + n - 1];
        for (int32_t i = n - 2; i >= 0; --i) {
            double sum = B[i * nrhs + r];
            for (int32_t j = i + 1; j < n; ++j)
                sum -= A[i * n + j] * X[j * nrhs + r];
            X[i * nrhs + r] = sum / A[i * n + i];
        }
    }
    return TRUE;
}

void BSinsrt_mat(int16_t k, int32_t n, double* coarse, int32_t m, double* fine, double* A, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSinsrt_mat");
    if (k < 1 || k > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (n < k || m < 1) {
        *rc = BSINARG;
        return;
    }
    std::memset(A, 0, sizeof(double) * static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
    const long long bytes = static_cast<long long>(n) * static_cast<long long>(sizeof(double));
    double* N =
        bytes <= 0x7FFFFFFF ? static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(bytes))) : nullptr;
    if (!N) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t j = k - 1;
    for (int32_t i = 0; i < m && *rc == 0; ++i) {
        // The search resumes from the last span because the fine knots are expected in ascending
        // order. If no span matches, j stays where it was.
        for (int32_t jj = j; jj <= n - 1; ++jj)
            if (coarse[jj] <= fine[i] && fine[i] < coarse[jj + 1]) {
                j = jj;
                break;
            }
        N[0] = 1.0;
        for (int32_t l = 1; l <= k - 1 && *rc == 0; ++l) {
            // Each level takes the next fine knot instead of one fixed parameter. For k = 2,
            // coarse 0 0 1 1 and fine 0 0 0.5 1 1, row 1 uses x = 0.5 and becomes (0.5, 0.5), the
            // midpoint of two poles.
            const double x = fine[i + l];
            double saved = 0.0;
            for (int32_t r = 0; r <= l - 1; ++r) {
                const double right = coarse[j + 1 + r] - x, left = x - coarse[j + 1 - l + r];
                const double den = right + left;
                if (den == 0.0) {
                    *rc = BSDIVZERO;
                    break;
                }
                const double temp = N[r] / den;
                // Each N[r] is split between two neighbours in shares that add up to it, so a
                // row's sum stays 1.
                N[r] = saved + right * temp;
                saved = left * temp;
            }
            N[l] = saved;
        }
        if (*rc == 0)
            for (int32_t r = 0; r < k; ++r)
                A[static_cast<std::ptrdiff_t>(i) * n + j - k + 1 + r] = N[r];
    }
    // Errors inside the loops only set rc and let them run out, so this release is always reached.
    BSdbgsfree(N);
}
