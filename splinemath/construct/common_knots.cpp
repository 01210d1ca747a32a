// One common knot vector for several curves by exact knot insertion.
#include "splinemath/bs_fit.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"

#include "construct/removal_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::TolGuard;
using splinemath::detail::WorkArray;

namespace {

double* copy_doubles(const double* src, int32_t count) {
    double* p = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * count));
    if (p) std::memcpy(p, src, sizeof(double) * static_cast<std::size_t>(count));
    return p;
}

// Working records for one knot replacement of a curve of n poles that
// gains `extra` copies: the curve with the new copies, the curve with the
// old ones removed, and that curve refined again.
struct Replacement {
    WorkArray<double, 120> ip, wp, rp, ik, wk, rk;
    WorkArray<double, 40> iw, ww, rw;
    Replacement(int32_t n, int32_t k, int32_t extra, bool rational)
        : ip(static_cast<std::size_t>(3 * (n + extra))), wp(static_cast<std::size_t>(3 * (n + extra))),
          rp(static_cast<std::size_t>(3 * (n + extra))), ik(static_cast<std::size_t>(n + extra + k)),
          wk(static_cast<std::size_t>(n + extra + k)), rk(static_cast<std::size_t>(n + extra + k)),
          iw(rational ? static_cast<std::size_t>(n + extra) : 0),
          ww(rational ? static_cast<std::size_t>(n + extra) : 0),
          rw(rational ? static_cast<std::size_t>(n + extra) : 0) {}
    bool ok() const {
        return ip.ok() && wp.ok() && rp.ok() && ik.ok() && wk.ok() && rk.ok() && iw.ok() && ww.ok() &&
               rw.ok();
    }
};

// Gives curve x the value a in place of its knots lo .. hi (indices, all
// within the cluster) when the curve then stays within dist_tol of itself:
// a is inserted (exactly) as often as the old knots that differ from it,
// those are removed one by one, and the result, refined back onto the
// knots with both, is compared pole by pole with the curve with a inserted.
// x keeps its counts; it is left alone when the shape would change more.
// Returns 0 or 33.
int32_t replace_knots(BScurve& x, int32_t lo, int32_t hi, double a, double same) {
    const int32_t k = x.order, n = x.num_poles;
    int32_t extra = 0;
    for (int32_t i = lo; i <= hi; ++i)
        if (std::fabs(x.knots[i] - a) > same) ++extra;
    if (extra == 0 || hi - lo + 1 > k - 1) return 0;
    Replacement w(n, k, extra, x.rational != 0);
    if (!w.ok()) return BSNOSTKMEMORY;
    // The knots with both the old values and a.
    int32_t j = 0;
    bool placed = false;
    for (int32_t i = 0; i < x.num_knots; ++i) {
        if (!placed && i >= lo && x.knots[i] > a) {
            for (int32_t c = 0; c < extra; ++c)
                w.ik[static_cast<std::size_t>(j++)] = a;
            placed = true;
        }
        w.ik[static_cast<std::size_t>(j++)] = x.knots[i];
        if (!placed && i == hi) {
            for (int32_t c = 0; c < extra; ++c)
                w.ik[static_cast<std::size_t>(j++)] = a;
            placed = true;
        }
    }
    BScurve with{}, without{}, back{};
    with.poles = w.ip.data(), with.knots = w.ik.data(), with.weights = x.rational ? w.iw.data() : nullptr;
    without.poles = w.wp.data(), without.knots = w.wk.data(),
    without.weights = x.rational ? w.ww.data() : nullptr;
    back.poles = w.rp.data(), back.knots = w.rk.data(), back.weights = x.rational ? w.rw.data() : nullptr;
    int32_t rc = 0;
    BSadd_kts(&x, n + extra, w.ik.data(), &with, &rc);
    if (rc != 0) return 0;
    BScv_copy(&rc, &with, &without);
    if (rc != 0) return 0;
    // Remove the old values, the last first, each at the end of its run.
    for (int32_t c = 0; c < extra; ++c) {
        int32_t r = -1;
        for (int32_t i = lo; i <= hi + extra - c; ++i)
            if (std::fabs(without.knots[i] - a) > same) r = i;
        if (r < 0) return 0;
        int32_t f = 0, l = 0;
        splinemath::detail::knot_run(without.knots, r, same, k, without.num_poles - 1, &f, &l);
        if (splinemath::detail::remove_knot_copy(&without, l, l - f + 1, nullptr, &without) != 0) return 0;
    }
    BSadd_kts(&without, with.num_poles, with.knots, &back, &rc);
    if (rc != 0 || !(splinemath::detail::shape_bound(with, back) <= BSparameters[BSTOLDIST])) return 0;
    std::memcpy(x.poles, without.poles, sizeof(double) * 3 * static_cast<std::size_t>(n));
    if (x.rational) std::memcpy(x.weights, without.weights, sizeof(double) * static_cast<std::size_t>(n));
    std::memcpy(x.knots, without.knots, sizeof(double) * static_cast<std::size_t>(x.num_knots));
    return 0;
}

} // namespace

void BSrefktspol(int32_t ncurves, double** poles, int16_t rational, double** weights, double** knots,
                 int16_t order, const int32_t* num_poles, double** new_poles, double** new_weights,
                 double** common_knots, int32_t* common_num_poles, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrefktspol");
    if (!poles || !knots || !num_poles || !new_poles || !common_knots || !common_num_poles ||
        (rational && (!weights || !new_weights))) {
        *rc = BSNULL;
        return;
    }
    *common_knots = nullptr;
    *common_num_poles = 0;
    for (int32_t c = 0; c < ncurves; ++c) {
        new_poles[c] = nullptr;
        if (new_weights) new_weights[c] = nullptr;
    }
    if (order < 1 || order > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (ncurves < 1) {
        *rc = BSINARG;
        return;
    }
    const int32_t k = order;
    for (int32_t c = 0; c < ncurves; ++c) {
        if (!poles[c] || !knots[c] || (rational && !weights[c])) {
            *rc = BSNULL;
            return;
        }
        if (num_poles[c] < k) {
            *rc = BSINARG;
            return;
        }
    }
    // The merge tolerance: the largest knot tolerance of the curves.
    double merge_tol = 0.0;
    for (int32_t c = 0; c < ncurves; ++c) {
        double kt = 0.0;
        BScvkttol2(order, knots[c], num_poles[c], poles[c], rational ? weights[c] : nullptr, &kt, rc);
        if (*rc) return;
        merge_tol = std::max(merge_tol, kt);
    }
    // One knot vector can only hold curves of one range and one set of end
    // knots.
    for (int32_t c = 1; c < ncurves; ++c)
        for (int32_t i = 0; i < k; ++i)
            if (std::fabs(knots[c][i] - knots[0][i]) > merge_tol ||
                std::fabs(knots[c][num_poles[c] + i] - knots[0][num_poles[0] + i]) > merge_tol) {
                *rc = BSINARG;
                return;
            }
    WorkArray<BScurve, 100> cv(static_cast<std::size_t>(ncurves));
    WorkArray<int32_t, 100> next(static_cast<std::size_t>(ncurves));
    if (!cv.ok() || !next.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t made = 0; // curves whose working knot copy exists
    struct Release {
        WorkArray<BScurve, 100>& cv;
        int32_t& made;
        ~Release() {
            for (int32_t c = 0; c < made; ++c)
                BSdbgfree(cv[static_cast<std::size_t>(c)].knots);
        }
    } release{cv, made};
    for (int32_t c = 0; c < ncurves; ++c) {
        BScurve& x = cv[static_cast<std::size_t>(c)];
        x = BScurve{};
        x.order = order;
        x.num_poles = num_poles[c];
        x.num_knots = num_poles[c] + k;
        x.rational = rational ? TRUE : FALSE;
        x.non_uniform = TRUE;
        x.poles = new_poles[c] = copy_doubles(poles[c], 3 * num_poles[c]);
        if (!x.poles) {
            *rc = BSNOMEMORY;
            return;
        }
        if (rational) {
            x.weights = new_weights[c] = copy_doubles(weights[c], num_poles[c]);
            if (!x.weights) {
                *rc = BSNOMEMORY;
                return;
            }
        }
        x.knots = copy_doubles(knots[c], num_poles[c] + k);
        if (!x.knots) {
            *rc = BSNOMEMORY;
            return;
        }
        ++made;
        next[static_cast<std::size_t>(c)] = k;
    }
    // Knots that differ by rounding only are one knot.
    const double same = 1e-15 * std::max(1.0, std::fabs(knots[0][k - 1]) + std::fabs(knots[0][num_poles[0]]));
    TolGuard guard(rc, BSTOLKNOT, same);
    if (*rc) return;
    // Interior knots of all curves that follow each other within the merge
    // tolerance form a cluster: every curve takes the cluster's mean in place
    // of its knots there where that keeps its shape within dist_tol.
    int64_t total = 0;
    for (int32_t c = 0; c < ncurves; ++c)
        total += num_poles[c] - k;
    WorkArray<double, 500> all(static_cast<std::size_t>(total));
    if (!all.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    std::size_t count = 0;
    for (int32_t c = 0; c < ncurves; ++c)
        for (int32_t i = k; i < num_poles[c]; ++i)
            all[count++] = knots[c][i];
    std::sort(all.data(), all.data() + count);
    for (std::size_t i = 0; i < count;) {
        std::size_t j = i + 1;
        while (j < count && all[j] - all[j - 1] < merge_tol)
            ++j;
        const double lo = all[i], hi = all[j - 1];
        i = j;
        if (hi - lo <= same) continue;
        // The mean of the values the curves offer, one per curve.
        double a = 0.0;
        int32_t offers = 0;
        for (int32_t c = 0; c < ncurves; ++c) {
            const BScurve& x = cv[static_cast<std::size_t>(c)];
            double sum = 0.0;
            int32_t m = 0;
            for (int32_t t = k; t < x.num_poles; ++t)
                if (x.knots[t] >= lo && x.knots[t] <= hi) sum += x.knots[t], ++m;
            if (m > 0) a += sum / m, ++offers;
        }
        a /= offers;
        for (int32_t c = 0; c < ncurves; ++c) {
            BScurve& x = cv[static_cast<std::size_t>(c)];
            int32_t first = -1, last = -1;
            for (int32_t t = k; t < x.num_poles; ++t)
                if (x.knots[t] >= lo && x.knots[t] <= hi) {
                    if (first < 0) first = t;
                    last = t;
                }
            if (first < 0) continue;
            *rc = replace_knots(x, first, last, a, same);
            if (*rc) return;
        }
    }
    // What is left apart, a value kept where the mean would have changed a
    // curve included, is inserted exactly into the curves that lack it.
    for (;;) {
        bool any = false;
        double v = 0.0;
        for (int32_t c = 0; c < ncurves; ++c) {
            const BScurve& x = cv[static_cast<std::size_t>(c)];
            const int32_t t = next[static_cast<std::size_t>(c)];
            if (t < x.num_poles && (!any || x.knots[t] < v)) {
                v = x.knots[t];
                any = true;
            }
        }
        if (!any) break;
        int32_t mult = 1;
        for (int32_t c = 0; c < ncurves; ++c) {
            const BScurve& x = cv[static_cast<std::size_t>(c)];
            int32_t s = 0;
            for (int32_t t = next[static_cast<std::size_t>(c)];
                 t < x.num_poles && std::fabs(x.knots[t] - v) <= same; ++t)
                ++s;
            mult = std::max(mult, s);
        }
        for (int32_t c = 0; c < ncurves; ++c) {
            BScurve& x = cv[static_cast<std::size_t>(c)];
            BSadd_kt(rc, &x, &v, &mult);
            new_poles[c] = x.poles;
            if (rational) new_weights[c] = x.weights;
            if (*rc) return;
            next[static_cast<std::size_t>(c)] += mult;
        }
    }
    const BScurve& last = cv[static_cast<std::size_t>(ncurves - 1)];
    *common_num_poles = cv[0].num_poles;
    *common_knots = copy_doubles(last.knots, last.num_knots);
    if (!*common_knots) *rc = BSNOSTKMEMORY;
}
