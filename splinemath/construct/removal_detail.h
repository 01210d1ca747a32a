// Removal of one knot copy by the local system of knot removal, shared by
// the common knot vector, the knot-removal routines and the approximation.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// The knots of index r's run: the indices from first to last whose values
// lie within tol of knots[r], searched no lower than lo and no higher than
// hi.
void knot_run(const double* knots, int32_t r, double tol, int32_t lo, int32_t hi, int32_t* first,
              int32_t* last);

// Removes one copy of the interior knot at index r, the last of a run of s
// copies (0 < s < order, order <= r <= num_poles - 1), from curve in: the
// order - s + 1 poles r - order .. r - s of the result come from the local
// system (BSmod_gauss), the others are in's, knot r is dropped. A rational
// curve is solved in four coordinates (weighted poles and weights, about the
// centroid of the poles involved) and stays rational.
// vec (3 doubles, or null): the removal vector, the absolute residual of
// each coordinate; for a rational curve (|r_c| + e_c |r_w|) / w_min, with r
// the residual about that centroid, e_c the largest extent of the poles
// involved from it and w_min their smallest weight, so that a weight that
// does not allow the removal shows. out: null (the residual only), or the
// record that receives the curve with one pole and one knot fewer (it may be
// in itself; its arrays need room for in's counts). Only the pole, weight
// and knot arrays and the two counts of out are written.
// Returns 0 or the code of BSmod_gauss (-5 when the system is singular).
int32_t remove_knot_copy(const BScurve* in, int32_t r, int32_t s, double* vec, BScurve* out);

// A bound on the distance, at equal parameters, between two curves written
// on one knot vector (a's and b's counts and knots equal): the largest pole
// difference, and for rational curves (|A - B| + e |v - w|) / w_min about
// the centroid of a's poles (A, B the weighted poles, v, w the weights, e
// the extent of b's poles from the centroid), since a/w - b/v =
// (a - b)/w + (b/v)(v - w)/w. Infinite when a weight is not positive.
double shape_bound(const BScurve& a, const BScurve& b);

// Entry checks of a curve record that is read: 3 null arrays, 2 an order
// outside 2 to 16, -2 fewer poles than the order or a rational curve without
// weights; 0 when it can be read (a non-rational record's weights set to
// null).
int32_t check_input_curve(BScurve* cv);

// Whether reduced, whose knots are among input's, keeps input's shape within
// tol: BSnrm_2_cvs's largest deviation and the shape bound of reduced
// written on input's knots both below tol. rc: out, 33 or the codes of
// BSnrm_2_cvs and BSadd_kts (false then).
bool keeps_shape(BScurve* input, BScurve* reduced, double tol, int32_t* rc);

} // namespace splinemath::detail
