// Eigenvalues and eigenvectors of 3 x 3 matrices, and the axis of a conic.
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/vec.h"

#include <cmath>
#include <utility>

using splinemath::detail::RcLog;
namespace dt = splinemath::detail;

namespace {

// A vanishing pivot means a larger null space than the multiplicity says;
// taking the quotient as 0 still gives a null vector.
double quotient(double a, double b) {
    return b == 0.0 ? 0.0 : a / b;
}

// Square root that keeps the sign, so 4 gives 2 and -4 gives -2; BSeig3x3 compares eigenvalues on
// this scale.
double signed_root(double v) {
    return v <= 0.0 ? -std::sqrt(std::fabs(v)) : std::sqrt(v);
}

} // namespace

// M is read row by row. A nearly diagonal matrix gives its diagonal directly, any other the roots
// of its characteristic polynomial; the values come back in descending order of magnitude. count
// stays 0 on failure, though values may already be written.
void BSeigval3x3(double* M, int32_t* count, double* values, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSeigval3x3");
    const double m00 = M[0], m01 = M[1], m02 = M[2], m10 = M[3], m11 = M[4], m12 = M[5], m20 = M[6],
                 m21 = M[7], m22 = M[8];
    // The threshold is relative to the largest diagonal entry. An all-zero diagonal makes h 0, and
    // the h > 0 test then sends the matrix to the polynomial.
    const double h = 1e-10 * std::fmax(std::fabs(m00), std::fmax(std::fabs(m11), std::fabs(m22)));
    if (h > 0.0 && std::fabs(m01) < h && std::fabs(m02) < h && std::fabs(m10) < h && std::fabs(m12) < h &&
        std::fabs(m20) < h && std::fabs(m21) < h) {
        values[0] = m00;
        values[1] = m11;
        values[2] = m22;
    } else {
        const double h2 = h * h;
        double coef[4];
        coef[3] = 1.0;
        // Coefficients are stored by ascending power: minus the trace, the sum of the principal 2
        // x 2 minors, then minus the determinant. The rows (2,1,0), (1,2,0), (0,0,3) give 1, -7,
        // 15, -9, whose roots are 3, 3 and 1.
        coef[2] = -(m00 + m11 + m22);
        double c1 = m00 * m22 - m01 * m10 - m02 * m20 + m00 * m11 - m21 * m12 + m22 * m11;
        coef[1] = std::fabs(c1) < 10.0 * h2 ? 0.0 : c1;
        const double b0 = m21 * m12 - m22 * m11, b1 = m10 * m22 - m20 * m12, b2 = m20 * m11 - m21 * m10;
        double c0 = 0.0;
        // Cofactors that are only rounding noise are dropped before they are multiplied by an
        // entry of the first row.
        if (!(std::fabs(b0) < 20.0 * h2)) c0 += m00 * b0;
        if (!(std::fabs(b1) < 20.0 * h2)) c0 += m01 * b1;
        if (!(std::fabs(b2) < 20.0 * h2)) c0 += m02 * b2;
        coef[0] = std::fabs(c0) < 1e-12 ? 0.0 : c0;
        int16_t degree = 3;
        double re[3], im[3];
        if (!BSrpoly(rc, coef, &degree, re, im)) return;
        values[0] = re[0];
        values[1] = re[1];
        values[2] = re[2];
    }
    // Bubble sort by magnitude: 1, 2, 3 becomes 2, 3, 1, then 3, 2, 1, and the third pass finds
    // nothing to do. A NaN fails every comparison, so it is still being exchanged in pass 3 and
    // ends in BSINARG.
    for (int pass = 1;; ++pass) {
        bool exchanged = false;
        for (int i = 0; i < 2; ++i)
            if (!(std::fabs(values[i]) >= std::fabs(values[i + 1]))) {
                std::swap(values[i], values[i + 1]);
                exchanged = true;
            }
        if (!exchanged) break;
        if (pass == 3) { // three values need two passes and a check
            *rc = BSINARG;
            return;
        }
    }
    *count = 3;
}

void BSeigvcm3x3(double* M, double eigenvalue, int32_t multiplicity, int32_t* count, double* vectors,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSeigvcm3x3");
    if (multiplicity == 3) {
        for (int i = 0; i < 9; ++i)
            vectors[i] = i % 4 == 0 ? 1.0 : 0.0;
        *count = 3;
        return;
    }
    if (multiplicity != 1 && multiplicity != 2) {
        *rc = BSINARG;
        return;
    }
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = M[3 * r + c] - (r == c ? eigenvalue : 0.0);
    int perm[3] = {0, 1, 2}; // the component that each column stands for
    // Moves the largest entry of the block from (k, k) down to (k, k).
    auto pivot = [&](int k) {
        int pr = k, pc = k;
        for (int r = k; r < 3; ++r)
            for (int c = k; c < 3; ++c)
                if (std::fabs(a[r][c]) > std::fabs(a[pr][pc])) pr = r, pc = c;
        // Exchanging rows leaves the null space alone, but exchanging columns reorders the
        // unknowns, so only the latter is recorded in perm.
        if (pr != k) std::swap(a[pr], a[k]);
        if (pc != k) {
            for (int r = 0; r < 3; ++r)
                std::swap(a[r][pc], a[r][k]);
            std::swap(perm[pc], perm[k]);
        }
    };
    pivot(0);
    for (int r = 1; r < 3; ++r) {
        const double f = quotient(a[r][0], a[0][0]);
        for (int c = 0; c < 3; ++c)
            a[r][c] -= f * a[0][c];
    }
    pivot(1);
    double* v0 = vectors;
    // With multiplicity 2 only row 0 still constrains the vector. Setting one free component to -1
    // and the other to 0 leaves a[0][1] / a[0][0], or a[0][2] / a[0][0], for the pivot component.
    if (multiplicity == 2) {
        double* v1 = vectors + 3;
        v0[perm[0]] = quotient(a[0][1], a[0][0]);
        v0[perm[1]] = -1.0;
        v0[perm[2]] = 0.0;
        v1[perm[0]] = quotient(a[0][2], a[0][0]);
        v1[perm[1]] = 0.0;
        v1[perm[2]] = -1.0;
        *count = 2;
        return;
    }
    // Both factors are taken before the loop, which overwrites the entries they come from. Column
    // 1 is cleared above and below its pivot, so each remaining unknown is one quotient.
    const double f2 = quotient(a[2][1], a[1][1]), f0 = quotient(a[0][1], a[1][1]);
    for (int c = 0; c < 3; ++c) {
        a[2][c] -= f2 * a[1][c];
        a[0][c] -= f0 * a[1][c];
    }
    v0[perm[0]] = quotient(a[0][2], a[0][0]);
    v0[perm[1]] = quotient(a[1][2], a[1][1]);
    v0[perm[2]] = -1.0;
    if (!dt::norvec(rc, v0)) return;
    *count = 1;
}

// Vector i starts at vectors + 3 * i and belongs to values[i]. M itself is not changed, and count
// stays 0 unless everything succeeds.
void BSeig3x3(double* M, int32_t* count, double* values, double* vectors, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSeig3x3");
    double work[9];
    double largest = 0.0;
    for (int i = 0; i < 9; ++i)
        largest = std::fmax(largest, std::fabs(M[i]));
    // Scaling the matrix scales the eigenvalues but not the eigenvector directions, so only the
    // values have to be multiplied back at the end.
    const bool scaled = largest > 1e12;
    for (int i = 0; i < 9; ++i)
        work[i] = scaled ? M[i] * 1e-12 : M[i];

    int32_t nvalues = 0;
    BSeigval3x3(work, &nvalues, values, rc);
    if (*rc) return;
    if (nvalues == 3) {
        if (std::fabs(values[2]) < 1e-10) {
            values[2] = 0.0;
        } else if (values[2] < 0.0 && std::fabs(values[2]) < 1e-8) {
            // A slightly negative last value is folded into its neighbour, which keeps the sum: 4,
            // 1, -5e-9 becomes 4, 0.999999995, 0.
            values[1] += values[2];
            values[2] = 0.0;
        }
    }
    // Groups of equal values: (first index, multiplicity).
    int first[3] = {0, 0, 0}, mult[3] = {1, 0, 0}, groups = 1;
    const double tol = BSparameters[BSTOLDIST];
    // Neighbours are compared by signed root. With a tolerance below 1, the values 9, 4, 4 have
    // roots 3, 2, 2 and form the groups (0, 1) and (1, 2).
    for (int i = 0; i < 2; ++i) {
        if (std::fabs(signed_root(values[i]) - signed_root(values[i + 1])) > tol) {
            first[groups] = i + 1;
            mult[groups] = 1;
            ++groups;
        } else if (i == 0) {
            values[0] = values[1] = 0.5 * (std::fabs(values[0]) + std::fabs(values[1]));
            mult[0] = 2;
        } else if (mult[0] == 2) {
            values[2] = values[1];
            mult[0] = 3;
        } else {
            values[1] = values[2] = 0.5 * (std::fabs(values[1]) + std::fabs(values[2]));
            ++mult[groups - 1];
        }
    }
    const bool double_first = groups == 2 && mult[0] == 2;
    for (int g = 0; g < groups; ++g) {
        if (double_first && g == 1) break; // the cross product of the pair below
        int32_t got = 0;
        // The elimination must use work, because values are still in its scaled units here.
        BSeigvcm3x3(work, values[first[g]], mult[g], &got, vectors + 3 * first[g], rc);
        if (*rc) return;
    }
    double* v0 = vectors;
    double* v1 = vectors + 3;
    double* v2 = vectors + 6;
    double c[3];
    if (groups == 2) {
        if (double_first) {
            dt::cross3(v0, v1, v2);
        } else {
            // The pair only spans a plane, so one of its vectors is replaced by a cross product
            // with v0 to make it perpendicular to the other. If v0 and v1 are too nearly parallel,
            // v0 and v2 are tried instead.
            dt::cross3(v0, v1, c);
            if (dt::lensq3(c) >= BSparameters[BSTOLSQANGLE]) {
                v2[0] = c[0], v2[1] = c[1], v2[2] = c[2];
            } else {
                dt::cross3(v0, v2, c);
                if (!(dt::lensq3(c) >= BSparameters[BSTOLSQANGLE])) {
                    *rc = BSFAIL;
                    return;
                }
                v1[0] = c[0], v1[1] = c[1], v1[2] = c[2];
            }
        }
    } else if (groups == 3) {
        dt::cross3(v0, v1, c);
        const double d = dt::dot3(c, v2);
        // The sign of the triple product gives the handedness: x, y, -z has d = -1, and v2 is
        // flipped to z. When d is too small, v2 lies almost in the plane of v0 and v1 and is
        // rebuilt from their cross product.
        if (std::fabs(d) >= BSparameters[BSTOLANGLE]) {
            if (d < 0.0)
                for (int i = 0; i < 3; ++i)
                    v2[i] = -v2[i];
        } else {
            const double s = d < 0.0 ? -1.0 : 1.0;
            for (int i = 0; i < 3; ++i)
                v2[i] = s * c[i];
        }
    }
    if (scaled)
        for (int i = 0; i < 3; ++i)
            values[i] *= 1e12;
    *count = nvalues;
}

// When t1 * t1 equals t2 * t3, the pairs (t1, t2) and (t3, t1) have the same direction, so either
// can serve. The result is scaled so that AA*e0*e0 + 2*AB*e0*e1 + BB*e1*e1 is 1.
BSboolean BSeigcon(int32_t* rc, double AA, double AB, double BB, double q, double G, double lambda,
                   double* e0, double* e1) {
    *rc = 0;
    const double t1 = (2.0 * q - 1.0) * G - lambda * AB;
    const double t2 = lambda * AA - 2.0 * q * G;
    const double t3 = lambda * BB - 2.0 * q * G;
    double a = t1, b = t2;
    // Taking the pair with the larger of t2 and t3 avoids a vanishing one. AA = 4, AB = 0, BB = 1,
    // q = 0.5, G = 4, lambda = 1 give t1 = t2 = 0 and t3 = -3; the pair (-3, 0) has r = 6 and
    // yields (-0.5, 0).
    if (std::fabs(t2) < std::fabs(t3)) a = t3, b = t1;
    const double r = std::sqrt(AA * a * a + 2.0 * AB * a * b + BB * b * b);
    // No direction can be formed here; the caller gets (0, 0) with TRUE and rc 0.
    if (r == 0.0) {
        *e0 = *e1 = 0.0;
        return TRUE;
    }
    *e0 = a / r;
    *e1 = b / r;
    return TRUE;
}
