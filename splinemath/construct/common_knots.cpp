// One common knot vector for several curves by exact knot insertion.
#include "splinemath/bs_fit.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"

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

} // namespace

void BSrefktspol(int32_t ncurves, double** poles, int16_t rational, double** weights, double** knots, int16_t order,
                 const int32_t* num_poles, double** new_poles, double** new_weights, double** common_knots,
                 int32_t* common_num_poles, int32_t* rc) {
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
    // Knots that differ by rounding only are one knot; anything further
    // apart is a knot of its own, inserted exactly into the curves that lack
    // it, so no curve changes its shape.
    const double same = 1e-15 * std::max(1.0, std::fabs(knots[0][k - 1]) + std::fabs(knots[0][num_poles[0]]));
    TolGuard guard(rc, BSTOLKNOT, same);
    if (*rc) return;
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
            for (int32_t t = next[static_cast<std::size_t>(c)]; t < x.num_poles && std::fabs(x.knots[t] - v) <= same;
                 ++t)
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
