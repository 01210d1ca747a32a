// Bezier form of one span of a curve and a lower bound on its distance from
// a point, shared by the searches that visit spans nearest first.
#pragma once

#include "core/eval.h" // kMaxOrder
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include <cstdint>

namespace splinemath::detail {

// Span s (knots[s] .. knots[s + 1]) of the curve as order homogeneous
// Bezier poles (x w, y w, z w, w; w = 1 without weights): pole i is the
// blossom at p - i copies of the span's start and i of its end, by de
// Boor's scheme with one set of reciprocal denominators. False for a span
// shorter than zero_tol or an order above kMaxOrder.
bool bezier_hpoles(const BScurve* cv, int32_t s, double (*out)[4]);

// False only when no point of span s, evaluated, can lie nearer to R than
// reach: halves of the span's Bezier form are split, to a fixed depth,
// while the box of their poles and the chord of their end poles (less the
// poles' distance from it) come nearer. True whenever that cannot be
// shown, also for a span too short or weights that are not all positive.
bool span_may_be_nearer(const BScurve* cv, int32_t s, const double* R, double reach);

} // namespace splinemath::detail
