// In-place knot insertion kernels shared by the curve, surface and Bezier
// routines. A "point" is pw doubles (3 for a pole, 3 * u_num_poles for a
// whole pole row inserted in v, 1 for one coordinate) with ww weights beside
// it in a second array (1, u_num_poles, or none). PW, WW > 0 fix the widths
// at compile time; 0 takes them at run time.
#pragma once

#include <cstdint>
#include <cstring>

namespace splinemath::detail {

struct PointWidth {
    int32_t pw; // doubles per point
    int32_t ww; // weights per point (W null when there are none)
};

inline constexpr PointWidth kPole{3, 1};

// Point dst (i or i - 1) becomes a P[i] + (1 - a) P[i - 1], weights alike.
template <int PW, int WW>
inline void blend_point(double* P, double* W, PointWidth w, int32_t dst, int32_t i, double a) {
    const int32_t pw = PW > 0 ? PW : w.pw, ww = WW > 0 ? WW : w.ww;
    const double b = 1.0 - a;
    const double* hi = P + int64_t{pw} * i;
    const double* lo = hi - pw;
    double* d = P + int64_t{pw} * dst;
    for (int32_t c = 0; c < pw; ++c)
        d[c] = a * hi[c] + b * lo[c];
    if (W) {
        const double* whi = W + int64_t{ww} * i;
        const double* wlo = whi - ww;
        double* wd = W + int64_t{ww} * dst;
        for (int32_t c = 0; c < ww; ++c)
            wd[c] = a * whi[c] + b * wlo[c];
    }
}

// Boehm's multiple insertion of u, r times, after the gap of r points above
// point k has been opened (points k + 1 .. k + r are free). s is the
// existing multiplicity of u, p the degree, t the old knot vector: every
// level works on the old knots, so no intermediate vector is built.
template <int PW, int WW>
inline void insert_levels(double* P, double* W, PointWidth w, int32_t k, int32_t r, int32_t s, int32_t p,
                          const double* t, double u) {
    const int32_t pw = PW > 0 ? PW : w.pw, ww = WW > 0 ? WW : w.ww;
    for (int32_t f = 1; f <= r; ++f) {
        const int64_t to = k + r - f + 1;
        std::memcpy(P + pw * to, P + int64_t{pw} * k, sizeof(double) * pw);
        if (W) std::memcpy(W + ww * to, W + int64_t{ww} * k, sizeof(double) * ww);
        for (int32_t i = k; i >= k - p + f + s; --i) {
            const double a = (u - t[i]) / (t[i + p + 1 - f] - t[i]);
            blend_point<PW, WW>(P, W, w, i, i, a);
        }
    }
}

// Opens a gap of r points above point k in an array of n points that has
// room for n + r.
inline void open_gap(double* P, double* W, PointWidth w, int32_t n, int32_t k, int32_t r) {
    const int64_t tail = n - k - 1;
    if (tail <= 0) return;
    std::memmove(P + int64_t{w.pw} * (k + 1 + r), P + int64_t{w.pw} * (k + 1), sizeof(double) * w.pw * tail);
    if (W)
        std::memmove(W + int64_t{w.ww} * (k + 1 + r), W + int64_t{w.ww} * (k + 1),
                     sizeof(double) * w.ww * tail);
}

// The same gap, copying from an old array of n points of width doubles into
// a new one.
inline void copy_with_gap(const double* from, double* to, int32_t width, int32_t n, int32_t k, int32_t r) {
    std::memcpy(to, from, sizeof(double) * width * (k + 1));
    if (n - k - 1 > 0)
        std::memcpy(to + int64_t{width} * (k + 1 + r), from + int64_t{width} * (k + 1),
                    sizeof(double) * width * (n - k - 1));
}

// Knots t[k + 1] .. t[nk - 1] move up by r and t[k + 1] .. t[k + r] become u.
inline void insert_knot_values(double* t, int32_t nk, int32_t k, int32_t r, double u) {
    if (nk - k - 1 > 0) std::memmove(t + k + 1 + r, t + k + 1, sizeof(double) * (nk - k - 1));
    for (int32_t i = 1; i <= r; ++i)
        t[k + i] = u;
}

// End insertion of u at knot position index of a vector of n points, degree
// p and n + p + 1 knots: the outermost point and knot at that end are
// dropped, so nothing grows. Only 0 .. p - 1 (start) and n .. n + p - 1
// (end) are end positions. The points of every row are blended on the old
// knots before end_insert_knots moves them.
inline bool is_end_index(int32_t n, int32_t p, int32_t index) {
    return (index >= 0 && index <= p - 1) || (index >= n && index <= n + p - 1);
}

template <int PW, int WW>
inline void end_insert_points(double* P, double* W, PointWidth w, int32_t n, int32_t p, const double* t,
                              double u, int32_t index) {
    if (index <= p - 1) {
        for (int32_t i = 1; i <= index; ++i)
            blend_point<PW, WW>(P, W, w, i - 1, i, (u - t[i]) / (t[i + p] - t[i]));
    } else {
        for (int32_t i = n - 1; i >= index - p + 1; --i)
            blend_point<PW, WW>(P, W, w, i, i, (u - t[i]) / (t[i + p] - t[i]));
    }
}

inline void end_insert_knots(double* t, int32_t n, int32_t p, double u, int32_t index) {
    if (index <= p - 1) {
        for (int32_t i = 0; i < index; ++i)
            t[i] = t[i + 1];
        t[index] = u;
    } else {
        for (int32_t i = n + p; i >= index + 2; --i)
            t[i] = t[i - 1];
        t[index + 1] = u;
    }
}

} // namespace splinemath::detail
