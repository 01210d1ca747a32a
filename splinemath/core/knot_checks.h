// Entry checks and allocation shared by the knot operations.
#pragma once

#include "splinemath/bs_base.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// A caller-owned block of count doubles, or null (also for a size the
// allocator cannot express).
inline double* alloc_doubles(int64_t count) {
    if (count < 1 || count > INT32_MAX / int64_t{sizeof(double)}) return nullptr;
    return static_cast<double*>(BSdbgalloc(static_cast<int32_t>(count * int64_t{sizeof(double)})));
}

// 3 for a null record or array, 2 for an order below 1, -2 for fewer poles
// than the order or a knot count other than order + num_poles.
inline int32_t check_curve_record(const BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots || (cv->rational && !cv->weights)) return BSNULL;
    if (cv->order < 1) return BSINVORDER;
    if (cv->num_poles < cv->order || cv->num_knots != cv->order + cv->num_poles) return BSINARG;
    return 0;
}

// The surface twin of check_curve_record, for both directions.
inline int32_t check_surface_record(const BSsurface* sf) {
    if (!sf || !sf->poles || !sf->u_knots || !sf->v_knots || (sf->rational && !sf->weights)) return BSNULL;
    if (sf->u_order < 1 || sf->v_order < 1) return BSINVORDER;
    if (sf->u_num_poles < sf->u_order || sf->v_num_poles < sf->v_order ||
        sf->u_num_knots != sf->u_order + sf->u_num_poles || sf->v_num_knots != sf->v_order + sf->v_num_poles)
        return BSINARG;
    return 0;
}

// The knot tolerance of a curve (BScvkttol2), after a non-rational curve's
// weights pointer has been set to null as every tolerance user does.
inline int32_t curve_knot_tol(BScurve* cv, double* tol) {
    if (!cv->rational) cv->weights = nullptr;
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->weights, tol, &rc);
    return rc;
}

// The surface twin of curve_knot_tol (BSsfkttol2).
inline int32_t surface_knot_tol(BSsurface* sf, double* tol) {
    if (!sf->rational) sf->weights = nullptr;
    int32_t rc = 0;
    BSsfkttol2(sf->u_order, sf->v_order, sf->u_knots, sf->v_knots, sf->u_num_poles, sf->v_num_poles,
               sf->poles, sf->weights, tol, &rc);
    return rc;
}

} // namespace splinemath::detail
