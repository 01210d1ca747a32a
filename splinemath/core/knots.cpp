// Knot vectors and spans: span search, multiple knots, nodes, normalisation
// and the knot vectors of degree raising and refinement.
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/eval.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

double knot_tol() {
    return BSparameters[BSTOLKNOT];
}

void move_doubles(double* to, const double* from, int32_t n) {
    if (n > 0 && to != from) std::memmove(to, from, static_cast<std::size_t>(n) * sizeof(double));
}

// Runs of exactly k - 1 equal interior knots (BSfindmkts).
int32_t multiple_knots(int32_t k, int32_t n, const double* t, double tol, double* values, int32_t* indices) {
    int32_t count = 0;
    // A single span has no interior knots; order 1 would read past the end.
    if (k < 2 || n <= k) return 0;
    int32_t run = 1;
    // The run length counts neighbours closer than tol and is tested when the next knot differs.
    // For k = 4 and knots 0 0 0 0 1 1 1 2 2 2 2 the run closes at j = 6 with length 3, and j - k +
    // 2 = 4 is the index of its first knot. The last comparison reads t[n + 1], which exists from
    // order 2 on.
    for (int32_t j = k; j <= n; ++j) {
        if (std::fabs(t[j + 1] - t[j]) < tol) {
            ++run;
            continue;
        }
        if (run == k - 1) {
            values[count] = t[j];
            indices[count] = j - k + 2;
            ++count;
        }
        run = 1;
    }
    return count;
}

// Node i is the mean of the k - 1 knots t[i + 1] .. t[i + k - 1], and extra evenly spaced values
// go between neighbouring nodes. The output holds n + (n - 1) * extra values, so 4 nodes with
// extra = 2 need room for 10.
int32_t nodes(int32_t k, int32_t num_knots, const double* t, int32_t extra, int32_t* count, double* out) {
    *count = 0;
    if (k < 2) return 2;
    const int32_t n = num_knots - k;
    if (n < k || extra < 0) return -2;
    const double ktol = knot_tol();
    WorkArray<double, 100> node(static_cast<std::size_t>(n));
    WorkArray<double, 100> mval(static_cast<std::size_t>(num_knots));
    WorkArray<int32_t, 100> midx(static_cast<std::size_t>(num_knots));
    if (!node.ok() || !mval.ok() || !midx.ok()) return BSNOSTKMEMORY;
    const int32_t nm = multiple_knots(k, n, t, k * ktol, mval.data(), midx.data());
    int32_t next = 0;
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (int32_t j = i + 1; j <= i + k - 1; ++j)
            sum += t[j];
        node[i] = sum / (k - 1);
        // The walk moves on at the node before each multiple knot whether or
        // not it snapped; staying would leave every later knot unsnapped.
        if (next < nm && i == midx[next] - 1) {
            // The node before index midx averages exactly the k - 1 knots of that run, so it
            // should equal the knot; snapping removes the rounding left by the sum and division.
            if (std::fabs(node[i] - t[midx[next]]) < ktol) node[i] = t[midx[next]];
            ++next;
        }
    }
    // The end nodes are snapped to the active range for the same reason, and before the
    // subdivision below uses them.
    if (std::fabs(node[0] - t[k - 1]) < ktol) node[0] = t[k - 1];
    if (std::fabs(node[n - 1] - t[n]) < ktol) node[n - 1] = t[n];
    int32_t c = 0;
    out[c++] = node[0];
    for (int32_t i = 1; i < n; ++i) {
        const double prev = node[i - 1], step = (node[i] - prev) / (extra + 1);
        for (int32_t j = 1; j <= extra; ++j)
            out[c++] = prev + j * step;
        out[c++] = node[i];
    }
    *count = c;
    return 0;
}

// Keeps values[first..last] (moved to the front) and, with ends, puts lo in
// front and hi behind them.
int32_t keep_range(double* v, int32_t first, int32_t last, bool ends, double lo, double hi) {
    const int32_t kept = last >= first ? last - first + 1 : 0;
    // The move comes before the ends are written, since v[0] may still hold a value to keep. With
    // ends the result can be two longer than the input, so the array needs that spare room.
    move_doubles(v + (ends ? 1 : 0), v + first, kept);
    if (!ends) return kept;
    v[0] = lo;
    v[kept + 1] = hi;
    return kept + 2;
}

int32_t check_vector(int32_t k, int32_t n) {
    return (k < 1 || n < k) ? -2 : 0;
}

} // namespace

extern "C" {

BSboolean BSfindspn(int32_t* rc, const int16_t* order, const int32_t* num_poles, const double* knots,
                    const double* u, int32_t* span) {
    *rc = 0;
    RcLog log(rc, "BSfindspn");
    *span = -10000;
    // A rejected vector leaves the span at -10000, which cannot be mistaken for an index.
    if ((*rc = check_vector(*order, *num_poles))) return FALSE;
    *rc = find_span(*order, *num_poles, knots, *u, span);
    return *rc == 0 ? TRUE : FALSE;
}

void BSadjpar(const double* knots, int16_t order, int32_t num_poles, double* u, int32_t* rc) {
    *rc = 0;
    if (*u < knots[order - 1]) *u = knots[order - 1];
    if (*u > knots[num_poles]) *u = knots[num_poles];
}

// An order below 2 or a vector with a single span yields a count of 0, not an error code.
BSboolean BSfindmkts(int32_t* rc, const int16_t* order, const int32_t* num_poles, const double* knots,
                     const double* tol, int32_t* count, double* values, int32_t* indices) {
    *rc = 0;
    *count = multiple_knots(*order, *num_poles, knots, *tol, values, indices);
    return TRUE;
}

BSboolean BSgetmult(int32_t* rc, const int16_t* order, const int32_t* last_pole, const double* knots,
                    int32_t* num_distinct, double* values, int32_t* mults) {
    *rc = 0;
    const double ktol = knot_tol();
    int32_t d = 0;
    values[0] = knots[0];
    mults[0] = 1;
    const int32_t last = *order + *last_pole; // index of the last knot
    for (int32_t i = 0; i < last; ++i) {
        // Each knot is compared with its neighbour, not with the first of its run, and the run is
        // represented by its first knot. For 0 0 0 1 2 2 2 the values are 0, 1, 2 and the
        // multiplicities 3, 1, 3.
        if (std::fabs(knots[i] - knots[i + 1]) <= ktol) {
            ++mults[d];
        } else {
            ++d;
            values[d] = knots[i + 1];
            mults[d] = 1;
        }
    }
    *num_distinct = d + 1;
    return TRUE;
}

void BSnodevals(int16_t order, int32_t num_knots, const double* knots, int32_t extra, int32_t* count,
                double* values, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSnodevals");
    *rc = nodes(order, num_knots, knots, extra, count, values);
}

void BSnodvalrg(int16_t order, BSboolean end_flag, int32_t num_knots, const double* knots, int32_t extra,
                double margin, BSboolean range_flag, const double* range, int32_t* count, double* values,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSnodvalrg");
    *count = 0;
    // The margins taken off both ends must leave an open interval: range 0 to 1 with margin 0.5 is
    // refused. The negated comparison also refuses NaN.
    if (range_flag && !(range[1] - range[0] > 2.0 * margin)) {
        *rc = -2;
        return;
    }
    int32_t c = 0;
    if ((*rc = nodes(order, num_knots, knots, extra, &c, values))) {
        BSdbgrc(*rc, "BSnodevals");
        return;
    }
    const int32_t k = order, n = num_knots - order;
    // On an unclamped vector nodes can fall outside the active range, and they are trimmed here
    // with both limits included. Only odd orders get the range ends added.
    if (end_flag) {
        const double a = knots[k - 1], b = knots[n];
        int32_t f = 0, l = c - 1;
        while (f < c && values[f] < a)
            ++f;
        while (l > 0 && values[l] > b)
            --l;
        c = keep_range(values, f, l, k % 2 == 1, a, b);
    }
    if (range_flag) {
        // Here the limits are excluded: range 0 to 1 with margin 0.1 drops nodes up to 0.1 and
        // from 0.9 on, then 0 and 1 themselves are put at the ends. This runs on the list already
        // trimmed above.
        const double a = range[0] + margin, b = range[1] - margin;
        int32_t f = 0, l = c - 1;
        while (f < c && !(values[f] > a))
            ++f;
        while (l > 0 && !(values[l] < b))
            --l;
        c = keep_range(values, f, l, true, range[0], range[1]);
    }
    *count = c;
}

BSboolean BSnorkts(int32_t* rc, const int16_t* order, const int32_t* num_poles, double* knots) {
    *rc = 0;
    RcLog log(rc, "BSnorkts");
    const int32_t k = *order, n = *num_poles;
    // Maps the active range to [0, 1], so 2 2 4 6 6 of order 2 becomes 0 0 0.5 1 1. The shift is
    // copied first because the loop overwrites knots[k - 1]; len is copied below for the same
    // reason, as knots[n] is itself divided.
    const double shift = knots[k - 1];
    for (int32_t i = 0; i < n + k; ++i)
        knots[i] -= shift;
    const double len = knots[n];
    const double zt = zero_tol();
    if (std::fabs(len) < zt * zt) {
        *rc = -2;
        return FALSE;
    }
    for (int32_t i = 0; i < n + k; ++i)
        knots[i] /= len;
    return TRUE;
}

void BSscale_par(int32_t num, double* values, double a, double b, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSscale_par");
    if (num < 2 || values[num - 1] == values[0]) {
        *rc = -2;
        return;
    }
    // Both old ends are saved before anything is overwritten, and the new ends are assigned
    // directly so that they equal a and b without rounding. Values 2, 3, 6 sent to 0 and 1 become
    // 0, 0.25, 1.
    const double f = values[0], l = values[num - 1];
    const double scale = (b - a) / (l - f);
    for (int32_t i = 1; i < num - 1; ++i)
        values[i] = a + (values[i] - f) * scale;
    values[0] = a;
    values[num - 1] = b;
}

// Every distinct knot gains new_degree - degree in multiplicity. Raising degree 2 to 3 turns 0 0 0
// 1 2 2 2 into 0 0 0 0 1 1 2 2 2 2, and the last pole index goes from 3 to 10 - 3 - 2 = 5.
void BSnewktr(int16_t degree, int32_t last_pole, BSboolean fixed_room, int16_t new_degree, double** knots,
              int32_t* new_last_pole, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSnewktr");
    const int32_t raise = new_degree - degree;
    if (degree < 0 || raise < 0 || last_pole < 0) {
        *rc = -2;
        return;
    }
    const int32_t nk = degree + last_pole + 2;
    WorkArray<double, 34> value(static_cast<std::size_t>(nk));
    WorkArray<int32_t, 34> mult(static_cast<std::size_t>(nk));
    if (!value.ok() || !mult.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t distinct = 0, rc2 = 0;
    const int16_t order = static_cast<int16_t>(degree + 1);
    BSgetmult(&rc2, &order, &last_pole, *knots, &distinct, value.data(), mult.data());
    const int64_t total = static_cast<int64_t>(raise) * distinct + nk;
    // With fixed_room the caller's array must already hold total knots. Otherwise it is regrown,
    // with the byte count kept within 32 bits, and *knots changes only on success. The distinct
    // values were copied out beforehand, so the array can be rewritten from the front.
    if (!fixed_room) {
        void* grown =
            total * 8 <= 0x7FFFFFFF ? BSdbgralloc(*knots, static_cast<int32_t>(total * 8)) : nullptr;
        if (!grown) {
            *rc = BSNOMEMORY;
            return;
        }
        *knots = static_cast<double*>(grown);
    }
    double* t = *knots;
    int32_t w = 0;
    for (int32_t i = 0; i < distinct; ++i)
        for (int32_t j = 0; j < mult[i] + raise; ++j)
            t[w++] = value[i];
    *new_last_pole = w - new_degree - 2;
}

void BScvndegspn(const BScurve* curve, int32_t* count, int32_t* spans, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvndegspn");
    *count = 0;
    const int32_t k = curve->order, n = curve->num_poles;
    if ((*rc = check_vector(k, n))) return;
    const double* t = curve->knots;
    const double ktol = knot_tol();
    int32_t c = 0;
    // The first active span is listed without a length test, so a valid curve reports at least
    // one. For order 3 and knots 0 0 0 1 1 2 2 2 the list is 2, 4; span 3 is empty.
    spans[c++] = k - 1;
    for (int32_t s = k; s < n; ++s)
        if (t[s + 1] - t[s] > ktol) spans[c++] = s;
    *count = c;
}

void BSfndspnarr(int16_t order, int32_t num_poles, int32_t num_params, const double* params,
                 const double* knots, int32_t* spans, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndspnarr");
    if ((*rc = check_vector(order, num_poles))) return;
    int32_t s = 0;
    for (int32_t i = 0; i < num_params; ++i) {
        // Only the first parameter is searched from scratch; each later search is handed the span
        // found just before it, so the results depend on the order of params.
        s = i == 0 ? first_span_right(order, num_poles, knots, params[0])
                   : next_span_left(num_poles, knots, s, params[i]);
        spans[i] = s;
    }
}

void BSinspararr(int32_t num, const double* params, const int32_t* extra, int32_t* count, double* out,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSinspararr");
    *count = 0;
    // All counts are checked before any output is written, and a count of -1 would make the
    // divisor below zero.
    for (int32_t i = 0; i + 1 < num; ++i)
        if (extra[i] < 0) {
            *rc = -2;
            return;
        }
    int32_t c = 0;
    for (int32_t i = 0; i + 1 < num; ++i) {
        // Parameters 0, 1, 3 with extra 1, 0 give 0, 0.5, 1, 3. The output runs ahead of the input
        // as soon as values are inserted, so out must not share storage with params.
        const double a = params[i], step = (params[i + 1] - a) / (extra[i] + 1);
        out[c++] = a;
        for (int32_t j = 1; j <= extra[i]; ++j)
            out[c++] = a + j * step;
    }
    // Each interval writes only its start, so the last parameter is added here; an empty input
    // yields a count of 0.
    if (num > 0) out[c++] = params[num - 1];
    *count = c;
}

} // extern "C"
