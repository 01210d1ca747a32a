// Direct fitting of a surface: every row fitted as a curve, the rows given
// one knot vector, then every column of row poles fitted across the rows.
#include "splinemath/bs_fit.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_sfsplit.h"
#include "splinemath/bs_vector.h"

#include "construct/fit_detail.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

// The work arrays of one family of fits (rows or columns).
struct FitWork {
    WorkArray<double, 10000> matrix;
    WorkArray<double, 300> rhs;
    WorkArray<double, 300> solution;
    // Failure is reported only through rc, and rc is left alone on success, so it must be 0 before
    // construction and has to be tested before the arrays are used.
    FitWork(int32_t count, int32_t num_poles, int16_t order, int16_t periodic, int32_t* rc)
        : matrix(size(count, num_poles, order, periodic, 0)), rhs(size(count, num_poles, order, periodic, 1)),
          solution(size(count, num_poles, order, periodic, 2)) {
        if (!matrix.ok() || !rhs.ok() || !solution.ok()) *rc = BSNOSTKMEMORY;
    }
    // The index which selects the array: 0 matrix, 1 right-hand side, 2 solution. The solution has
    // one row per unknown, the other two one per equation. The floor of 1 keeps each array
    // non-empty when a count comes back 0.
    static std::size_t size(int32_t count, int32_t num_poles, int16_t order, int16_t periodic, int which) {
        int32_t rows = 0, cols = 0, rc = 0;
        BSftmatsz(FALSE, count, num_poles, order, periodic, 2, &rows, &cols, &rc);
        rows = std::max<int32_t>(rows, 1);
        cols = std::max<int32_t>(cols, 1);
        // At one parameter no more than order basis functions differ from zero, so order columns
        // hold a matrix row. A periodic fit with few poles gets the full width instead: order 4
        // with 10 poles has 10 < 12, so the width is max(cols, 4).
        const int32_t mat_cols = periodic && num_poles < 3 * order ? std::max<int32_t>(cols, order) : order;
        const int32_t widths[3] = {mat_cols, periodic ? order + 2 : 3, 3};
        return static_cast<std::size_t>(which == 2 ? cols : rows) * static_cast<std::size_t>(widths[which]);
    }
};

// One row or column of points fitted with end condition 2 and codes 0:
// coincident points give every pole at `single`, planar ones are fitted in
// their plane.
void fit_sequence(int32_t n, const double* points, const double* params, const int32_t* spans, int16_t order,
                  int32_t num_poles, const double* knots, int16_t periodic, const double* single, FitWork& w,
                  double* poles, int32_t* rc) {
    int32_t cls = 0;
    double normal[3];
    BSptlnplan(n, FALSE, points, nullptr, &cls, normal, rc);
    if (*rc) return;
    // Rows pass no single point and collapse onto their average. Columns pass their own first
    // point, so a column whose points coincide keeps the pole of the first row exactly.
    if (cls == 1) {
        double avg[3];
        if (!single) {
            BSavgpts(rc, n, points, nullptr, avg);
            single = avg;
        }
        // The basis functions sum to one, so equal poles give a constant curve under whatever
        // knots are in use. The parameters and spans are not read on this path.
        for (int32_t i = 0; i < num_poles; ++i)
            std::copy(single, single + 3, poles + 3 * i);
        return;
    }
    if (cls == 3) {
        splinemath::detail::fit_in_plane(n, points, normal, params, spans, order, num_poles, knots, periodic, 0, 0,
                                         nullptr, nullptr, w.matrix.data(), w.rhs.data(), w.solution.data(), poles,
                                         rc);
        return;
    }
    BSfitratpts(n, points, nullptr, params, spans, order, num_poles, knots, 3, 3, periodic, 2, 0, 0, nullptr, nullptr,
                0, 0, 0.0, 0.0, 0.0, 0.0, w.matrix.data(), w.rhs.data(), w.solution.data(), poles, nullptr, rc);
}

// Scratch arrays per row, released on every way out.
struct RowArrays {
    // Two allocators meet here: knots and poles come from BSdbgsalloc and go back through
    // BSdbgsfree, while merged is filled by BSrefktspol and goes back through BSdbgfree. Keep the
    // pairs matched when adding an array.
    WorkArray<double*, 100> knots, poles, merged;
    WorkArray<int32_t, 100> num_poles;
    int32_t count;
    explicit RowArrays(int32_t n) : knots(static_cast<std::size_t>(n)), poles(static_cast<std::size_t>(n)),
                                    merged(static_cast<std::size_t>(n)), num_poles(static_cast<std::size_t>(n)),
                                    count(n) {
        // The pointers are cleared up front because the fit can stop after any row, and the
        // destructor then has to tell filled entries from untouched ones.
        if (ok())
            for (int32_t r = 0; r < n; ++r)
                knots[static_cast<std::size_t>(r)] = poles[static_cast<std::size_t>(r)] =
                    merged[static_cast<std::size_t>(r)] = nullptr;
    }
    bool ok() const { return knots.ok() && poles.ok() && merged.ok() && num_poles.ok(); }
    ~RowArrays() {
        // If one of the arrays could not be had, the constructor cleared no pointers, so none may
        // be read here.
        if (!ok()) return;
        for (int32_t r = 0; r < count; ++r) {
            if (knots[static_cast<std::size_t>(r)]) BSdbgsfree(knots[static_cast<std::size_t>(r)]);
            if (poles[static_cast<std::size_t>(r)]) BSdbgsfree(poles[static_cast<std::size_t>(r)]);
            if (merged[static_cast<std::size_t>(r)]) BSdbgfree(merged[static_cast<std::size_t>(r)]);
        }
    }
};

// Memory for this call only, to be released with BSdbgsfree. The result must be tested for null.
double* scratch_doubles(int32_t count) {
    return static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(sizeof(double)) * count));
}

// Memory that leaves the function through its output pointers, which is why it does not come from
// the scratch allocator. The caller owns it.
double* result_doubles(int32_t count) {
    return static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * count));
}

} // namespace

// The periodic flags are both input and output: they enter as a request and come back 0 where the
// result is not periodic. Arrays allocated before a failure remain in the output pointers, so the
// caller still owns them when rc is set.
void BSdirfitarr(int32_t nrows, const int32_t* counts, const double* points, int16_t u_order, int16_t v_order,
                 int16_t* u_periodic, int16_t* v_periodic, int32_t* u_num_poles, int32_t* v_num_poles,
                 double** u_knots, double** v_knots, int16_t* u_non_uniform, int16_t* v_non_uniform, double** poles,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSdirfitarr");
    if (!counts || !points || !u_periodic || !v_periodic || !u_num_poles || !v_num_poles || !u_knots || !v_knots ||
        !u_non_uniform || !v_non_uniform || !poles) {
        *rc = BSNULL;
        return;
    }
    *u_knots = *v_knots = *poles = nullptr;
    if (u_order > 16 || v_order > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (nrows < 2 || u_order < 2 || v_order < 2) {
        *rc = BSINARG;
        return;
    }
    // The longest row sizes the parameter, span and work arrays once for all rows. Equal lengths
    // decide whether the rows can share their knots.
    int32_t longest = 0;
    bool equal = true;
    for (int32_t r = 0; r < nrows; ++r) {
        if (counts[r] < 2) {
            *rc = BSINARG;
            return;
        }
        longest = std::max(longest, counts[r]);
        equal = equal && counts[r] == counts[0];
    }
    // At order 2 the points themselves become the poles, so a closed row is simply a polyline
    // whose last point repeats the first, and no periodic knots are wanted.
    if (u_order == 2) *u_periodic = 0;
    const int16_t ku = u_order, kv = v_order;
    // Rows of one length share one parametrisation (chord lengths averaged
    // over the rows) and one knot vector, and periodic ones stay periodic;
    // unequal rows get their own knots, periodic ones clamped exactly, and
    // are merged.
    const bool shared = equal;
    RowArrays row(nrows);
    WorkArray<double, 100> params(static_cast<std::size_t>(longest));
    WorkArray<int32_t, 100> spans(static_cast<std::size_t>(longest));
    // A row of n points gets at most n + ku - 1 poles and therefore n + 2 * ku - 1 knots. Ten
    // points at order 4 need room for 13 poles and 17 knots. Unequal rows do not use this array,
    // so one element will do.
    WorkArray<double, 100> shared_knots(static_cast<std::size_t>(shared ? longest + 2 * ku - 1 : 1));
    if (!row.ok() || !params.ok() || !spans.ok() || !shared_knots.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // One set of work arrays, sized for the longest row, serves the rows in turn, so nothing in it
    // survives from one fit to the next.
    FitWork wu(longest, longest + ku - 1, ku, *u_periodic, rc);
    if (*rc) return;
    int32_t shared_nk = 0;
    if (shared) {
        double length = 0.0;
        BSavgprsfft(nrows, longest, points, nullptr, 3, 3, ku, &length, params.data(), rc);
        if (*rc) return;
        // Parameters are relative to the length, so the knot tolerance shrinks with it: a length
        // of 50 divides it by 50, while a length of 0.2 leaves it unchanged because the divisor
        // never drops below 1.
        const double ktol = BSparameters[BSTOLKNOT] / (length >= 1.0 ? length : 1.0);
        // The count passed on depends on the parity of the order. Ten points give 9 at order 4, 10
        // at order 3, and 9 for periodic rows of either order. The unequal rows and the columns
        // use the same rule.
        BSkts_f_fit(ku, *u_periodic, 4, ktol, *u_periodic ? longest - 1 : longest - 1 + ku % 2, longest, params.data(),
                    &shared_nk, shared_knots.data(),
                    spans.data(), rc);
        if (*rc) return;
    }
    const double* row_points = points;
    for (int32_t r = 0; r < nrows; ++r) {
        const int32_t n = counts[r];
        // References into row, so that whatever is allocated below is released by its destructor
        // on each early return.
        double*& knots = row.knots[static_cast<std::size_t>(r)];
        double*& rp = row.poles[static_cast<std::size_t>(r)];
        if (!(knots = scratch_doubles(n + 2 * ku - 1))) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        int32_t nk = 0;
        if (shared) {
            nk = shared_nk;
            std::copy(shared_knots.data(), shared_knots.data() + nk, knots);
        } else {
            const int32_t m = *u_periodic ? n - 1 : n - 1 + ku % 2;
            const int16_t none[3] = {0, 0, 0};
            BSktsprsfft(n, row_points, nullptr, ku, *u_periodic, m, none, params.data(), &nk, knots, spans.data(), rc);
            if (*rc) return;
        }
        // The knot count exceeds the pole count by the order, also for periodic rows: 14 knots at
        // order 4 mean 10 poles.
        const int32_t np = nk - ku;
        row.num_poles[static_cast<std::size_t>(r)] = np;
        if (!(rp = scratch_doubles(3 * np))) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        if (ku == 2)
            std::copy(row_points, row_points + 3 * np, rp);
        else
            fit_sequence(n, row_points, params.data(), spans.data(), ku, np, knots, *u_periodic, nullptr, wu, rp, rc);
        if (*rc) return;
        if (!shared) {
            // This record only borrows the row's arrays, so the clamping and the mapping of the
            // knots act on the memory held in row, which the merge below reads.
            BScurve cv{};
            cv.order = ku;
            cv.num_poles = np;
            cv.num_knots = nk;
            cv.poles = rp;
            cv.knots = knots;
            cv.periodic = *u_periodic;
            // A periodic row keeps its shape with clamped ends; every row is
            // mapped onto [0, 1] so that all rows share one range.
            if (*u_periodic && !BScnvtomkt(rc, &cv)) return;
            const int16_t ord = ku;
            if (!BSnorkts(rc, &ord, &np, knots)) return;
        }
        // Rows are packed without gaps and may differ in length, so the start of the next one is
        // known only by stepping over this one.
        row_points += 3 * n;
    }
    // One knot vector in u.
    if (shared) {
        *u_num_poles = row.num_poles[0];
        if (!(*u_knots = result_doubles(shared_nk))) {
            *rc = BSNOMEMORY;
            return;
        }
        std::copy(shared_knots.data(), shared_knots.data() + shared_nk, *u_knots);
    } else {
        // Merging refines the rows to a common knot vector without changing their shape, which
        // requires the common range set above. It delivers new poles per row in merged and the
        // knots in u_knots. Periodic rows were clamped before, hence the flag is cleared
        // afterwards.
        BSrefktspol(nrows, row.poles.data(), FALSE, nullptr, row.knots.data(), ku, row.num_poles.data(),
                    row.merged.data(), nullptr, u_knots, u_num_poles, rc);
        if (*rc) return;
        *u_periodic = 0;
    }
    const int32_t nu = *u_num_poles;
    // Both choices point into row, which must therefore stay alive until the columns are fitted.
    double* const* row_poles = shared ? row.poles.data() : row.merged.data();
    if (kv == 2) *v_periodic = 0;
    const int32_t R = nrows;
    // The number of v poles is not known yet, so the grid is allocated for the upper bound kv + R
    // - 1. With 8 rows at order 4 there is room for 11 poles per column, of which the fit may use
    // fewer.
    if (!(*poles = result_doubles(3 * (kv + R - 1) * nu))) {
        *rc = BSNOMEMORY;
        return;
    }
    // Column parameters averaged over the columns that are not degenerate.
    WorkArray<double, 100> vpar(static_cast<std::size_t>(R)), cpar(static_cast<std::size_t>(R));
    WorkArray<double, 300> column(static_cast<std::size_t>(3 * R));
    WorkArray<int32_t, 100> vspans(static_cast<std::size_t>(R));
    if (!vpar.ok() || !cpar.ok() || !column.ok() || !vspans.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Collects pole j of each row into one contiguous sequence. The buffer is shared, so a column
    // must be finished before the next call.
    auto gather = [&](int32_t j) {
        for (int32_t i = 0; i < R; ++i)
            std::copy(row_poles[i] + 3 * j, row_poles[i] + 3 * j + 3, column.data() + 3 * i);
    };
    std::fill(vpar.data(), vpar.data() + R, 0.0);
    double total = 0.0;
    int32_t used = 0;
    for (int32_t j = 0; j < nu; ++j) {
        gather(j);
        double length = 0.0;
        BSavgprsfft(1, R, column.data(), nullptr, 3, 3, kv, &length, cpar.data(), rc);
        if (*rc) return;
        // Where the rows meet in one point the column has no length and its chord parameters carry
        // no information. Counting it would distort the average for the other columns.
        if (length <= BSparameters[BSTOLDIST]) continue;
        // The two end parameters are left out because they are set to exactly 0 and 1 below, free
        // of rounding from the averaging.
        for (int32_t i = 1; i < R - 1; ++i)
            vpar[static_cast<std::size_t>(i)] += cpar[static_cast<std::size_t>(i)];
        total += length;
        ++used;
    }
    double avg = 0.0;
    // If no column has length, the parameters are spaced evenly, which also avoids dividing by
    // zero: five rows give 0.25, 0.5 and 0.75 inside.
    for (int32_t i = 1; i < R - 1; ++i)
        vpar[static_cast<std::size_t>(i)] = used ? vpar[static_cast<std::size_t>(i)] / used
                                                 : static_cast<double>(i) / (R - 1);
    vpar[0] = 0.0;
    vpar[static_cast<std::size_t>(R - 1)] = 1.0;
    if (used) avg = total / used;
    const double vtol = BSparameters[BSTOLKNOT] / (avg >= 1.0 ? avg : 1.0);
    if (!(*v_knots = result_doubles(R + 2 * kv - 1))) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t nkv = 0;
    BSkts_f_fit(kv, *v_periodic, 4, vtol, *v_periodic ? R - 1 : R - 1 + kv % 2, R, vpar.data(), &nkv, *v_knots,
                vspans.data(), rc);
    if (*rc) return;
    const int32_t nv = nkv - kv;
    *v_num_poles = nv;
    FitWork wv(R, nv, kv, *v_periodic, rc);
    WorkArray<double, 300> cpoles(static_cast<std::size_t>(3 * nv));
    if (*rc) return;
    if (!cpoles.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // The columns share vpar, the spans and the v knots. Without that the column curves could not
    // be combined into one tensor product surface.
    for (int32_t j = 0; j < nu; ++j) {
        gather(j);
        if (kv == 2)
            std::copy(column.data(), column.data() + 3 * nv, cpoles.data());
        else
            fit_sequence(R, column.data(), vpar.data(), vspans.data(), kv, nv, *v_knots, *v_periodic, column.data(), wv,
                         cpoles.data(), rc);
        if (*rc) return;
        // The u index runs fastest in the pole grid. With nu = 5, pole j = 2 of column position i
        // = 3 is number 17 and starts at double 51.
        for (int32_t i = 0; i < nv; ++i)
            std::copy(cpoles.data() + 3 * i, cpoles.data() + 3 * i + 3, *poles + 3 * (j + i * nu));
    }
    // Normalising has to wait until the fits are done, because parameters and spans refer to the
    // knots as they were built. Rescaling knots afterwards leaves the poles valid. Unequal rows
    // were already mapped onto [0, 1].
    if (shared && *u_periodic && ku % 2 == 1) {
        const int16_t ord = ku;
        if (!BSnorkts(rc, &ord, u_num_poles, *u_knots)) return;
    }
    if (*v_periodic && kv % 2 == 1) {
        const int16_t ord = kv;
        if (!BSnorkts(rc, &ord, v_num_poles, *v_knots)) return;
    }
    *u_non_uniform = nu > ku ? 1 : 0;
    *v_non_uniform = nv > kv ? 1 : 0;
}

void BSdirfitsf(int32_t nrows, const int32_t* counts, const double* points, int16_t u_order, int16_t v_order,
                int16_t u_periodic, int16_t v_periodic, BSsurface** result, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSdirfitsf");
    if (!result || !counts || !points) {
        *rc = BSNULL;
        return;
    }
    *result = nullptr;
    if (u_order > 16 || v_order > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (u_order < 2 || v_order < 2 || nrows < 1) {
        *rc = BSINARG;
        return;
    }
    const double sqtol = BSparameters[BSTOLSQDIST];
    const double* row = points;
    for (int32_t r = 0; r < nrows; ++r) {
        const int32_t n = counts[r];
        // A periodic row needs at least four points, the last repeating the first within the
        // distance tolerance. An open row needs three, or two at order 2.
        const bool ok = u_periodic ? n > 3 && distsq3(row, row + 3 * (n - 1)) <= sqtol
                                   : n > 2 || (n == 2 && u_order == 2);
        if (!ok) {
            *rc = BSINARG;
            return;
        }
        row += 3 * n;
    }
    if (v_periodic) {
        // After the loop row points past the last point, so stepping back by the last count gives
        // the start of the last row.
        const double* last = row - 3 * counts[nrows - 1];
        if (counts[nrows - 1] != counts[0]) {
            *rc = BSINARG;
            return;
        }
        // Closed in v means that the last row repeats the first point by point, which is why their
        // counts had to agree first.
        for (int32_t i = 0; i < counts[0]; ++i)
            if (distsq3(points + 3 * i, last + 3 * i) > sqtol) {
                *rc = BSINARG;
                return;
            }
    }
    if (v_periodic ? nrows <= 3 : !(nrows > 2 || (nrows == 2 && v_order == 2))) {
        *rc = BSINARG;
        return;
    }
    BSsurface* sf = static_cast<BSsurface*>(BSdbgalloc(static_cast<int32_t>(sizeof(BSsurface))));
    if (!sf) {
        *rc = BSNOMEMORY;
        return;
    }
    // Zeroing gives the pointers and flags a defined value before the record is handed out. From
    // here on a failure leaves the partly filled surface in *result.
    std::memset(sf, 0, sizeof(BSsurface));
    *result = sf;
    // The closed flags record the request and are not changed by the fit, whereas the periodic
    // flags may be cleared by it, for instance at order 2 or for rows of unequal length.
    sf->u_periodic = sf->u_phy_closed = u_periodic ? TRUE : FALSE;
    sf->v_periodic = sf->v_phy_closed = v_periodic ? TRUE : FALSE;
    sf->pos_orient = 1;
    sf->on_off = 1;
    BSdirfitarr(nrows, counts, points, u_order, v_order, &sf->u_periodic, &sf->v_periodic, &sf->u_num_poles,
                &sf->v_num_poles, &sf->u_knots, &sf->v_knots, &sf->u_non_uniform, &sf->v_non_uniform, &sf->poles, rc);
    if (*rc) return;
    sf->u_order = u_order;
    sf->v_order = v_order;
    sf->u_num_knots = u_order + sf->u_num_poles;
    sf->v_num_knots = v_order + sf->v_num_poles;
    // A surface periodic both ways is closed both ways by its input check, so the closure test is
    // needed only if at least one direction is open or clamped.
    if (!(sf->u_periodic && sf->v_periodic)) {
        BSsftstclsd(sf, rc);
        if (*rc) return;
        BSsfsetclsd(sf, rc);
        if (*rc) return;
    }
    int16_t planar = 0;
    double normal[3];
    // The surface has no weights and lies in the convex hull of its poles, so testing the poles is
    // enough to find it planar.
    BStst_plan(sf->u_num_poles * sf->v_num_poles, sf->poles, nullptr, &planar, normal, rc);
    if (*rc) return;
    sf->planar = planar;
}
