// Knot vector and nodes refined around a parameter, for shape modification.
#include "splinemath/bs_knots.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/eval.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Halves every active span of at least ktol; the end value then closes the
// vector k - 1 times. Works from the top down so that it can stay in place.
int32_t halve_spans(int32_t k, int32_t c, double* t, double ktol) {
    int32_t h = 0;
    for (int32_t i = k - 1; i < c; ++i)
        if (t[i + 1] - t[i] >= ktol) ++h;
    const double end = t[c];
    for (int32_t j = c + h + 1; j <= c + h + k - 1; ++j)
        t[j] = end;
    int32_t j = c + h;
    for (int32_t i = c; i >= k; --i) {
        const double a = t[i - 1], b = t[i];
        t[j--] = b;
        if (b - a >= ktol) t[j--] = 0.5 * (a + b);
    }
    return c + h;
}

// Divides every active span longer than the mean (plus ktol) into the
// fewest equal parts no longer than the mean.
int32_t even_out_spans(int32_t k, int32_t c, double* t, double ktol) {
    int32_t spans = c - k + 1;
    for (int32_t i = k; i < c; ++i)
        if (t[i + 1] - t[i] < ktol) --spans;
    const double mean = (t[c] - t[k - 1]) / spans;
    int32_t i = k - 1;
    while (i < c) {
        const double a = t[i], len = t[i + 1] - a;
        if (!(len > mean + ktol)) {
            ++i;
            continue;
        }
        int32_t q = 2;
        while (len / q > mean)
            ++q;
        std::memmove(t + i + q, t + i + 1, static_cast<std::size_t>(c + k - 1 - i) * sizeof(double));
        for (int32_t j = 1; j < q; ++j)
            t[i + j] = a + j * (len / q);
        c += q - 1;
        i += q;
    }
    return c;
}

} // namespace

extern "C" {

void BSinsparkts(int16_t order, int32_t num_knots, const double* knots, double u, BSboolean end_drop,
                 int32_t* num_nodes, double* nodes, int32_t* new_num_knots, double* new_knots,
                 int32_t* u_index, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSinsparkts");
    const int32_t k = order;
    if (k < 2) {
        *rc = 2;
        return;
    }
    const int32_t n = num_knots - k;
    const double* t = knots;
    const double ktol = BSparameters[BSTOLKNOT];
    for (int32_t i = k - 1; i <= n && n >= k; ++i)
        if (std::fabs(u - t[i]) <= ktol) {
            u = t[i];
            break;
        }
    int32_t s = 0;
    // A u outside the active range would be inserted out of order.
    if (n < k || !(u >= t[k - 1] && u <= t[n])) {
        *rc = -2;
        return;
    }
    if ((*rc = find_span(k, n, t, u, &s))) {
        BSdbgrc(*rc, "BSfindspn");
        return;
    }
    double* nk = new_knots;
    std::memcpy(nk, t, static_cast<std::size_t>(s + 1) * sizeof(double));
    int32_t w = s + 1, from = s + 1, c = n;
    const bool at_end = std::fabs(u - t[k - 1]) <= ktol || std::fabs(u - t[n]) <= ktol;
    const bool inside = !at_end && std::fabs(u - t[s]) >= ktol && std::fabs(t[s + 1] - u) >= ktol;
    if (inside && k % 2 == 0) {
        nk[w++] = u;
        c = n + 1;
    } else if (inside) {
        nk[w++] = 0.5 * (t[s] + u);
        nk[w++] = 0.5 * (t[s + 1] + u);
        c = n + 2;
    } else if (k % 2 == 1 && !at_end && std::fabs(t[s + 2] - t[s + 1]) > ktol) {
        // u on the simple knot t[s + 1]: the knot gives way to two midpoints.
        nk[w++] = 0.5 * (t[s] + u);
        nk[w++] = 0.5 * (t[s + 2] + u);
        from = s + 2;
        c = n + 1;
    }
    std::memcpy(nk + w, t + from, static_cast<std::size_t>(num_knots - from) * sizeof(double));
    if (k != 2) {
        c = halve_spans(k, c, nk, ktol);
        c = even_out_spans(k, c, nk, ktol);
    }
    *new_num_knots = c + k;
    nodes[0] = t[k - 1];
    for (int32_t i = 1; i + 1 < c; ++i) {
        double sum = 0.0;
        for (int32_t j = i + 1; j <= i + k - 1; ++j)
            sum += nk[j];
        nodes[i] = sum / (k - 1);
    }
    nodes[c - 1] = t[n];
    if (end_drop) {
        const int32_t h = (k - 1) / 2;
        const int32_t inner = c - 2 * h - 2 > 0 ? c - 2 * h - 2 : 0;
        std::memmove(nodes + 1, nodes + h + 1, static_cast<std::size_t>(inner) * sizeof(double));
        nodes[inner + 1] = t[n];
        c = inner + 2;
    }
    int32_t idx = 1;
    if (std::fabs(nodes[0] - u) <= ktol) {
        idx = 0;
    } else if (std::fabs(nodes[c - 1] - u) <= ktol) {
        idx = c - 1;
    } else {
        double best = 0.0;
        for (int32_t i = 1; i + 1 < c; ++i) {
            const double d = std::fabs(nodes[i] - u);
            if (i == 1 || d < best) best = d, idx = i;
        }
    }
    nodes[idx] = u;
    *u_index = idx;
    *num_nodes = c;
}

} // extern "C"
