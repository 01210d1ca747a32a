// Bezier spans and distance bounds for span searches.
#include "analysis/span_bounds.h"

#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinemath::detail {

bool bezier_hpoles(const BScurve* cv, int32_t s, double (*out)[4]) {
    const int k = cv->order, p = k - 1;
    if (k < 1 || k > kMaxOrder) return false;
    const double* t = cv->knots;
    const double a = t[s], b = t[s + 1];
    if (!(b - a >= BSparameters[BSTOLZERO])) return false;
    double inv[kMaxOrder][kMaxOrder];
    for (int r = 1; r <= p; ++r)
        for (int j = r; j <= p; ++j) {
            const double den = t[j + 1 + s - r] - t[j + s - p];
            inv[r][j] = den > 0.0 ? 1.0 / den : 0.0;
        }
    const double* P = cv->poles + 3 * static_cast<long>(s - p);
    const double* W = cv->rational ? cv->weights + (s - p) : nullptr;
    // Pole i takes p - i levels at a, then i at b. The levels at a are
    // shared: level r of them is kept in A[r] (entries r .. p).
    double A[kMaxOrder][kMaxOrder][4];
    for (int j = 0; j <= p; ++j) {
        A[0][j][0] = P[3 * j], A[0][j][1] = P[3 * j + 1], A[0][j][2] = P[3 * j + 2];
        A[0][j][3] = W ? W[j] : 1.0;
    }
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double al = (a - t[j + s - p]) * inv[r][j];
            for (int c = 0; c < 4; ++c)
                A[r][j][c] = (1.0 - al) * A[r - 1][j - 1][c] + al * A[r - 1][j][c];
        }
    for (int i = 0; i <= p; ++i) {
        const int from = p - i;
        double d[kMaxOrder][4];
        std::memcpy(d, A[from], sizeof(double) * 4 * (p + 1));
        for (int r = from + 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const double al = (b - t[j + s - p]) * inv[r][j];
                for (int c = 0; c < 4; ++c)
                    d[j][c] = (1.0 - al) * d[j - 1][c] + al * d[j][c];
            }
        std::memcpy(out[i], d[p], sizeof d[p]);
    }
    return true;
}

namespace {

constexpr int kDepth = 6;

// A distance below which no evaluated point of a piece lies, from the box
// of its points q (n of them) and from the chord of its end points less
// the points' largest distance from that chord.
double piece_bound(const double (*q)[3], int n, const double* R, double pad) {
    double lo[3], hi[3];
    for (int c = 0; c < 3; ++c)
        lo[c] = hi[c] = q[0][c];
    for (int i = 1; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            lo[c] = std::min(lo[c], q[i][c]), hi[c] = std::max(hi[c], q[i][c]);
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double g = std::max(lo[c] - R[c], R[c] - hi[c]);
        if (g > 0.0) s += g * g;
    }
    double bound = std::sqrt(s);
    // Every point of the piece lies within the points' largest distance of
    // the chord, the chord being convex.
    double v[3];
    sub3(v, q[0], q[n - 1]);
    const double vv = lensq3(v);
    auto to_chord = [&](const double* x) {
        double w[3];
        sub3(w, q[0], x);
        double f = vv > 0.0 ? dot3(w, v) / vv : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        double off[3];
        for (int c = 0; c < 3; ++c)
            off[c] = w[c] - f * v[c];
        return len3(off);
    };
    const double at_R = to_chord(R);
    if (at_R > bound) {
        double spread = 0.0;
        for (int i = 1; i + 1 < n; ++i)
            spread = std::max(spread, to_chord(q[i]));
        bound = std::max(bound, at_R - spread);
    }
    const double d = (bound - pad) * (1.0 - 1e-9);
    return d > 0.0 ? d : 0.0;
}

} // namespace

bool span_may_be_nearer(const BScurve* cv, int32_t s, const double* R, double reach) {
    const int n = cv->order;
    // A stack of pieces: each split replaces the top by its two halves.
    double stack[kDepth + 2][kMaxOrder][4];
    int depth[kDepth + 2];
    if (!bezier_hpoles(cv, s, stack[0])) return true;
    double scale = std::max({std::fabs(R[0]), std::fabs(R[1]), std::fabs(R[2])});
    const double* P = cv->poles + 3 * static_cast<long>(s - n + 1);
    const double* W = cv->rational ? cv->weights + (s - n + 1) : nullptr;
    for (int i = 0; i < n; ++i) {
        if (!(stack[0][i][3] > 0.0)) return true;
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, std::fabs(P[3 * i + c] / (W ? W[i] : 1.0)));
    }
    // Room for the rounding of the poles, of an evaluated point and of its
    // distance.
    const double pad = 1e-11 * (1.0 + scale);
    int top = 0;
    depth[0] = 0;
    while (top >= 0) {
        double(*h)[4] = stack[top];
        double q[kMaxOrder][3];
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                q[i][c] = W ? h[i][c] / h[i][3] : h[i][c];
        // The end poles lie on the curve: one within reach settles it
        // without descending to the last level.
        if (dist3(q[0], R) < reach - pad || dist3(q[n - 1], R) < reach - pad) return true;
        if (piece_bound(q, n, R, pad) >= reach) {
            --top;
            continue;
        }
        if (depth[top] == kDepth) return true;
        // de Casteljau at one half: the left half goes on top of the right.
        double(*left)[4] = stack[top + 1];
        std::memcpy(left[0], h[0], sizeof h[0]);
        for (int r = 1; r < n; ++r) {
            for (int i = 0; i < n - r; ++i)
                for (int c = 0; c < 4; ++c)
                    h[i][c] = 0.5 * (h[i][c] + h[i + 1][c]);
            std::memcpy(left[r], h[0], sizeof h[0]);
        }
        // h now holds the right half.
        depth[top] = depth[top + 1] = depth[top] + 1;
        ++top;
    }
    return false;
}

} // namespace splinemath::detail
