// Helpers shared by the splitting, span, restart and extension routines.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// -2 for a curve that the knot routines cannot walk: null, order below 2,
// fewer poles than the order or a knot count other than order + num_poles.
int32_t check_split_input(const BScurve* cv);

// The curve's own knot tolerance (BScvkttol2), after storing null in the
// weights of a non-rational curve. Returns the code of BScvkttol2.
int32_t curve_knot_tol(BScurve* cv, double* tol);

// check_split_input, then curve_knot_tol.
int32_t checked_knot_tol(BScurve* cv, double* tol);

// 3 when a result record lacks an array that a result of the given kind
// needs, else 0.
int32_t check_result(const BScurve* out, bool rational);

// Sets cv->planar: 0 for two poles or fewer, else BStst_plan of the poles.
// clear_reject: BStst_plan's -1 counts as "not planar" instead of failing.
int32_t set_planar(BScurve* cv, bool clear_reject);

// Makes out's arrays hold poles poles (and weights when rational) and
// knots knots. Nothing is done when the counts fit the room the caller was
// asked for (given_poles, given_knots). Otherwise each array that is
// smaller is grown with BSdbgralloc; -2 (nothing changed) when an array is
// not a caller-owned block of the library, -13 when a block cannot grow.
int32_t grow_result(BScurve* out, bool rational, int32_t poles, int32_t knots, int32_t given_poles,
                    int32_t given_knots);

// The Cartesian point of pole i.
void cartesian_pole(const BScurve* cv, int32_t i, double* out);

} // namespace splinemath::detail
