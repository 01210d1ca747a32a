// Polar decomposition of affine matrices (Shoemake's method, in double
// precision): scaled Newton iteration for the orthogonal factor, Jacobi
// rotations for the stretch, and the stretch rotation snuggled toward the
// simplest equivalent one.
#include "groundwork_affine.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

using Mat = double[3][3];
// The scalar part w comes last, and the brace initialisers below depend on that order: {0, 0, 0,
// 1} is the identity.
struct Quat {
    double x, y, z, w;
};

constexpr double sqrt_half = 0.7071067811865476;
// Relative size of the last Newton step at which polar_decomp stops. The iteration converges
// quadratically, so the error left after such a step is far smaller than the step.
constexpr double tolerance = 1e-6;

double norm_one(const Mat& m) { // largest column sum
    double best = 0;
    for (int j = 0; j < 3; ++j) {
        const double s = std::fabs(m[0][j]) + std::fabs(m[1][j]) + std::fabs(m[2][j]);
        if (s > best) best = s;
    }
    return best;
}

double norm_inf(const Mat& m) { // largest row sum
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        const double s = std::fabs(m[i][0]) + std::fabs(m[i][1]) + std::fabs(m[i][2]);
        if (s > best) best = s;
    }
    return best;
}

// out must not overlap a or b, because its elements are written while the inputs are still being
// read.
void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Row i is the cross product of the other two rows, so its dot product with row i of m is the
// determinant. Divided by that determinant it is the inverse transpose, but it also exists for a
// singular m.
void adjoint_transpose(const Mat& m, Mat& out) {
    cross(m[1], m[2], out[0]);
    cross(m[2], m[0], out[1]);
    cross(m[0], m[1], out[2]);
}

void identity(Mat& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0 : 0.0;
}

// The column of the largest element, or -1 for a zero matrix.
int max_column(const Mat& m) {
    // The strict comparison keeps the first of equal elements and never picks a NaN.
    double best = 0;
    int col = -1;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j]) > best) {
                best = std::fabs(m[i][j]);
                col = j;
            }
    return col;
}

// The Householder vector u that reflects v onto the z axis (H = I - u u^T).
void make_reflector(const double* v, double* u) {
    // v must not be zero, or the scale below divides by zero; callers check with max_column first.
    // v and u may be the same array, since the length is taken before anything is written.
    const double s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    u[0] = v[0];
    u[1] = v[1];
    // Adding the length with the sign of v[2] avoids cancellation, so v lands on the negative side
    // when v[2] is positive. For v = (0, 0, 2), u becomes (0, 0, 4), is scaled to (0, 0, 1.414),
    // and the reflection gives (0, 0, -2).
    u[2] = v[2] + (v[2] < 0 ? -s : s);
    const double n = std::sqrt(2.0 / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]));
    for (int i = 0; i < 3; ++i)
        u[i] *= n;
}

void reflect_columns(Mat& m, const double* u) { // H m: each column reflected
    for (int i = 0; i < 3; ++i) {
        const double s = u[0] * m[0][i] + u[1] * m[1][i] + u[2] * m[2][i];
        for (int j = 0; j < 3; ++j)
            m[j][i] -= u[j] * s;
    }
}

void reflect_rows(Mat& m, const double* u) { // m H: each row reflected
    for (int i = 0; i < 3; ++i) {
        const double s = u[0] * m[i][0] + u[1] * m[i][1] + u[2] * m[i][2];
        for (int j = 0; j < 3; ++j)
            m[i][j] -= u[j] * s;
    }
}

// Orthogonal factor q of m, rank 1 or 0 (m is overwritten). The two
// reflections bring m to a single element at [2][2]; the free axes get
// signs that keep q a rotation.
void rank1_factor(Mat& m, Mat& q) {
    identity(q);
    const int col = max_column(m);
    if (col < 0) return;
    double v1[3] = {m[0][col], m[1][col], m[2][col]};
    make_reflector(v1, v1);
    reflect_columns(m, v1);
    // With rank 1, the first reflection has emptied rows 0 and 1, so row 2 holds all that is left
    // of m.
    double v2[3] = {m[2][0], m[2][1], m[2][2]};
    make_reflector(v2, v2);
    reflect_rows(m, v2);
    if (m[2][2] < 0) q[1][1] = q[2][2] = -1.0;
    // A reflection is its own inverse, so applying both to q carries the factor back to the
    // original axes. Two of them leave the sign of the determinant as it was.
    reflect_columns(q, v1);
    reflect_rows(q, v2);
}

// Orthogonal factor q of m, rank 2 or less, from its adjoint transpose.
// The reflections leave a 2 x 2 block; when its polar factor is a
// reflection, the free third axis is flipped so that q stays a rotation.
void rank2_factor(Mat& m, const Mat& adjT, Mat& q) {
    const int col = max_column(adjT);
    if (col < 0) {
        rank1_factor(m, q);
        return;
    }
    // For rank 2, a nonzero column of the adjoint transpose is perpendicular to the columns of m.
    // Turning it onto z empties row 2 of m, and the cross product of the other two rows then gives
    // the reflection that empties column 2.
    double v1[3] = {adjT[0][col], adjT[1][col], adjT[2][col]};
    make_reflector(v1, v1);
    reflect_columns(m, v1);
    double v2[3];
    cross(m[0], m[1], v2);
    make_reflector(v2, v2);
    reflect_rows(m, v2);
    const double w = m[0][0], x = m[0][1], y = m[1][0], z = m[1][1];
    identity(q);
    // The sign of the block's determinant decides between a rotation and a reflection. The block
    // diag(2, 1) gives c = 3, s = 0 and so the identity; diag(1, -2) gives c = -3, scaled to -1,
    // and so diag(1, -1).
    if (w * z > x * y) {
        double c = z + w, s = y - x;
        const double d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[0][0] = q[1][1] = c;
        q[1][0] = s;
        q[0][1] = -s;
    } else {
        double c = z - w, s = y + x;
        const double d = std::sqrt(c * c + s * s);
        c /= d;
        s /= d;
        q[1][1] = c;
        q[0][0] = -c;
        q[0][1] = q[1][0] = s;
        q[2][2] = -1.0;
    }
    reflect_columns(q, v1);
    reflect_rows(q, v2);
}

// m = q s; returns the determinant of m (0 for a singular m).
double polar_decomp(const Mat& m, Mat& q, Mat& s) {
    Mat mk, adjT, e;
    // The iteration runs on the transpose, so mk ends as the transpose of q and can be multiplied
    // straight onto m to get s.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mk[i][j] = m[j][i];
    double m_one = norm_one(mk), m_inf = norm_inf(mk), det = 0;
    for (;;) {
        adjoint_transpose(mk, adjT);
        det = mk[0][0] * adjT[0][0] + mk[0][1] * adjT[0][1] + mk[0][2] * adjT[0][2];
        // adjoint_transpose needs no division, so an exactly singular matrix is caught here before
        // det is used as a divisor. The factor needs its own array because rank2_factor uses mk as
        // scratch space.
        if (det == 0.0) {
            Mat factor;
            rank2_factor(mk, adjT, factor);
            std::memcpy(mk, factor, sizeof mk);
            break;
        }
        const double a_one = norm_one(adjT), a_inf = norm_inf(adjT);
        const double gamma = std::sqrt(std::sqrt((a_one * a_inf) / (m_one * m_inf)) / std::fabs(det));
        const double g1 = gamma * 0.5, g2 = 0.5 / (gamma * det);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                e[i][j] = mk[i][j];
                mk[i][j] = g1 * mk[i][j] + g2 * adjT[i][j];
                e[i][j] -= mk[i][j];
            }
        const double e_one = norm_one(e);
        m_one = norm_one(mk);
        m_inf = norm_inf(mk);
        // Written as a negation so that a NaN on either side also ends the loop.
        if (!(e_one > m_one * tolerance)) break;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q[i][j] = mk[j][i];
    for (int i = 0; i < 3; ++i) // s = q^T m
        for (int j = 0; j < 3; ++j)
            s[i][j] = mk[i][0] * m[0][j] + mk[i][1] * m[1][j] + mk[i][2] * m[2][j];
    // Averages out rounding differences, since spectral_decomp reads just one element of each
    // symmetric pair.
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            s[i][j] = s[j][i] = 0.5 * (s[i][j] + s[j][i]);
    // det was taken from the last iterate, so after convergence its size is near 1. The steps keep
    // the sign, which is what decomp_affine uses.
    return det;
}

// S = U diag(k) U^T by cyclic Jacobi rotations.
void spectral_decomp(const Mat& s, Mat& u, double k[3]) {
    static const int next[3] = {1, 2, 0};
    identity(u);
    double diag[3] = {s[0][0], s[1][1], s[2][2]};
    double off[3] = {s[1][2], s[2][0], s[0][1]}; // off[i]: the element without index i
    // Twenty sweeps are a cap; the loop normally ends sooner, when the off-diagonal elements have
    // become exactly zero.
    for (int sweep = 20; sweep > 0; --sweep) {
        if (std::fabs(off[0]) + std::fabs(off[1]) + std::fabs(off[2]) == 0.0) break;
        for (int i = 2; i >= 0; --i) {
            // The rotation in the plane of p and q clears off[i], the element at row p, column q:
            // i = 2 gives p = 0, q = 1.
            const int p = next[i], q = next[p];
            const double abs_off = std::fabs(off[i]);
            if (!(abs_off > 0.0)) continue;
            const double g = 100.0 * abs_off, h = diag[q] - diag[p], abs_h = std::fabs(h);
            double t;
            // When the off-diagonal element is negligible beside h, the tangent is just their
            // ratio, which avoids squaring a huge theta.
            if (abs_h + g == abs_h) {
                t = off[i] / h;
            } else {
                const double theta = 0.5 * h / off[i];
                // Takes the smaller root, so the turn is at most 45 degrees. With both diagonals 2
                // and the element 1, theta is 0 and t is 1, and the diagonals become 1 and 3.
                t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                if (theta < 0.0) t = -t;
            }
            const double c = 1.0 / std::sqrt(t * t + 1.0), sn = t * c, tau = sn / (c + 1.0);
            const double ta = t * off[i];
            off[i] = 0.0;
            diag[p] -= ta;
            diag[q] += ta;
            // Both updates need the values from before the rotation, so off[q] is saved before it
            // changes.
            const double off_q = off[q];
            off[q] -= sn * (off[p] + tau * off[q]);
            off[p] += sn * (off_q - tau * off[p]);
            for (int j = 2; j >= 0; --j) {
                const double a = u[j][p], b = u[j][q];
                u[j][p] -= sn * (b + tau * a);
                u[j][q] += sn * (a - tau * b);
            }
        }
    }
    k[0] = diag[0];
    k[1] = diag[1];
    k[2] = diag[2];
}

// m must be a rotation, which is why decomp_affine negates a reflecting q first. With a trace of
// zero or more, the root is at least 1 and the division is harmless.
Quat from_matrix(const Mat& m) {
    Quat r;
    const double tr = m[0][0] + m[1][1] + m[2][2];
    if (tr >= 0.0) {
        double s = std::sqrt(tr + 1.0);
        r.w = s * 0.5;
        s = 0.5 / s;
        r.x = (m[2][1] - m[1][2]) * s;
        r.y = (m[0][2] - m[2][0]) * s;
        r.z = (m[1][0] - m[0][1]) * s;
        return r;
    }
    // The largest diagonal element gives the largest of x, y, z (at least 1/2).
    int h = 0;
    if (m[1][1] > m[0][0]) h = 1;
    if (m[2][2] > m[h][h]) h = 2;
    const int i = h, j = (h + 1) % 3, k = (h + 2) % 3;
    double c[3];
    // diag(1, -1, -1) has trace -1 and comes here with i = 0: s is 2, c[0] is 1 and the rest are
    // 0, a half turn about x.
    double s = std::sqrt((m[i][i] - (m[j][j] + m[k][k])) + 1.0);
    c[i] = s * 0.5;
    s = 0.5 / s;
    c[j] = (m[i][j] + m[j][i]) * s;
    c[k] = (m[k][i] + m[i][k]) * s;
    r.w = (m[k][j] - m[j][k]) * s;
    r.x = c[0];
    r.y = c[1];
    r.z = c[2];
    return r;
}

// The product stands for l after r, matching the matrix product of the two rotations.
Quat mul(const Quat& l, const Quat& r) {
    return {l.w * r.x + l.x * r.w + l.y * r.z - l.z * r.y, l.w * r.y + l.y * r.w + l.z * r.x - l.x * r.z,
            l.w * r.z + l.z * r.w + l.x * r.y - l.y * r.x, l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z};
}

Quat conj(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// Forward turns (a, b, c) into (b, c, a), backward into (c, a, b).
void cycle(double a[3], bool forward) {
    if (forward) {
        const double t = a[0];
        a[0] = a[1];
        a[1] = a[2];
        a[2] = t;
    } else {
        const double t = a[2];
        a[2] = a[1];
        a[1] = a[0];
        a[0] = t;
    }
}

// The quaternion p that turns u toward the simplest rotation with the same
// stretch (u p), permuting and re-signing k to match.
Quat snuggle(Quat q, double k[3]) {
    // The factors are compared exactly. Where two are equal, the axes may turn freely in their
    // plane, so that case is handled apart from three distinct factors.
    int turn = -1; // the axis of the distinct factor when two are equal; 3: all equal
    if (k[0] == k[1])
        turn = k[0] == k[2] ? 3 : 2;
    else if (k[0] == k[2])
        turn = 1;
    else if (k[1] == k[2])
        turn = 0;
    if (turn >= 0) {
        static const Quat x_to_z = {0, sqrt_half, 0, sqrt_half}, y_to_z = {sqrt_half, 0, 0, sqrt_half};
        static const Quat ppmm = {0.5, 0.5, -0.5, -0.5}, pppp = {0.5, 0.5, 0.5, 0.5};
        static const Quat mpmm = {-0.5, 0.5, -0.5, -0.5}, pppm = {0.5, 0.5, 0.5, -0.5};
        static const Quat q0001 = {0, 0, 0, 1}, q1000 = {1, 0, 0, 0};
        Quat to_z;
        switch (turn) {
        case 3:
            // A uniform stretch has no preferred axes, so the inverse of q makes the product the
            // identity.
            return conj(q);
        case 0:
            q = mul(q, to_z = x_to_z);
            std::swap(k[0], k[2]);
            break;
        case 1:
            q = mul(q, to_z = y_to_z);
            std::swap(k[1], k[2]);
            break;
        default:
            to_z = q0001;
            break;
        }
        q = conj(q);
        double mag[3] = {q.z * q.z + q.w * q.w - 0.5, q.x * q.z - q.y * q.w, q.y * q.z + q.x * q.w};
        bool neg[3];
        for (int i = 0; i < 3; ++i)
            if ((neg[i] = mag[i] < 0.0)) mag[i] = -mag[i];
        int win;
        if (mag[0] > mag[1])
            win = mag[0] > mag[2] ? 0 : 2;
        else
            win = mag[1] > mag[2] ? 1 : 2;
        Quat p;
        switch (win) {
        case 0:
            p = neg[0] ? q1000 : q0001;
            break;
        case 1:
            p = neg[1] ? ppmm : pppp;
            cycle(k, true);
            break;
        default:
            p = neg[2] ? mpmm : pppm;
            cycle(k, false);
            break;
        }
        const Quat qp = mul(q, p);
        const double t = std::sqrt(mag[win] + 0.5);
        // The added turn about z leaves the stretch alone, because the two equal factors lie on x
        // and y by now.
        p = mul(p, Quat{0.0, 0.0, -qp.z / t, qp.w / t});
        return mul(to_z, conj(p));
    }
    double qa[4] = {q.x, q.y, q.z, q.w}, pa[4] = {0, 0, 0, 0};
    bool neg[4];
    bool parity = false;
    for (int i = 0; i < 4; ++i) {
        if ((neg[i] = qa[i] < 0.0)) qa[i] = -qa[i];
        parity ^= neg[i];
    }
    // The two largest components: hi the largest, lo the next.
    int lo = qa[0] > qa[1] ? 0 : 1, hi = qa[2] > qa[3] ? 2 : 3;
    if (qa[lo] > qa[hi]) {
        if (qa[lo ^ 1] > qa[hi]) {
            hi = lo;
            lo ^= 1;
        } else {
            std::swap(hi, lo);
        }
    } else if (qa[hi ^ 1] > qa[lo]) {
        lo = hi ^ 1;
    }
    // Dot products of q with the nearest candidate of three kinds: third turns, quarter turns, and
    // half turns or the identity. The largest wins. For (0.1, 0.1, 0.7, 0.7) they are 0.8, 0.99
    // and 0.7, so a quarter turn about z is chosen and k[0] and k[1] change places.
    const double all = (qa[0] + qa[1] + qa[2] + qa[3]) * 0.5;
    const double two = (qa[hi] + qa[lo]) * sqrt_half;
    const double big = qa[hi];
    auto sgn = [](bool n, double v) { return n ? -v : v; };
    if (all > two && all > big) {
        for (int i = 0; i < 4; ++i)
            pa[i] = sgn(neg[i], 0.5);
        cycle(k, parity);
    } else if (!(all > two) && two > big) {
        pa[hi] = sgn(neg[hi], sqrt_half);
        pa[lo] = sgn(neg[lo], sqrt_half);
        if (lo > hi) std::swap(hi, lo);
        // With w among the two components, the turn is about axis lo, so the factors to swap are
        // those of the other two axes.
        if (hi == 3) {
            static const int other[3] = {1, 2, 0};
            hi = other[lo];
            lo = 3 - hi - lo;
        }
        std::swap(k[hi], k[lo]);
    } else {
        pa[hi] = sgn(neg[hi], 1.0);
    }
    return {-pa[0], -pa[1], -pa[2], pa[3]};
}

} // namespace

extern "C" void decomp_affine(const double matrix[4][4], AffineParts* parts) {
    // A null argument leaves the parts untouched.
    if (!matrix || !parts) return;
    // The translation is the last column, so points are column vectors. The bottom row isn't read.
    parts->t[0] = matrix[0][3];
    parts->t[1] = matrix[1][3];
    parts->t[2] = matrix[2][3];
    parts->t[3] = 0.0;
    Mat a, q, s, u;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a[i][j] = matrix[i][j];
    const double det = polar_decomp(a, q, s);
    parts->f = 1.0;
    if (det < 0.0) {
        // Negating q makes it a rotation, and f carries the sign, so the product of f, q and s is
        // still the matrix. For -2I this gives f = -1, an identity q and three factors of 2.
        for (auto& row : q)
            for (double& v : row)
                v = -v;
        parts->f = -1.0;
    }
    const Quat rq = from_matrix(q);
    parts->q[0] = rq.x;
    parts->q[1] = rq.y;
    parts->q[2] = rq.z;
    parts->q[3] = rq.w;
    double k[3];
    spectral_decomp(s, u, k);
    const Quat p = from_matrix(u);
    // snuggle reorders k to match the turned axes, so k is copied to the parts after this call.
    const Quat ru = mul(p, snuggle(p, k));
    parts->u[0] = ru.x;
    parts->u[1] = ru.y;
    parts->u[2] = ru.z;
    parts->u[3] = ru.w;
    parts->k[0] = k[0];
    parts->k[1] = k[1];
    parts->k[2] = k[2];
    parts->k[3] = 1.0;
}
