// The plane and side of a single-curve offset.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail::offset {

// Sets curve's phy_closed from its first and last Cartesian pole (squared
// distance below dist_sqtol) and whether all its poles are collinear or
// coincident (BScollinmn2). rc: codes of BScollinmn2.
void BSofchkln(BScurve* curve, int16_t* collinear, int32_t* rc);

// A copy of curve flattened into the plane of its poles (a planar record
// whose poles are not collinear: projected through their average point),
// and the plane's unit normal: with normal_given, normal_in (reversed when
// *keep_normal is 0); otherwise oriented so that side_pt lies on side +1
// (*keep_normal set to 1). A record that does not claim planarity, or has
// collinear poles, takes the normal (first pole - last pole) x (side_pt -
// first pole). The copy's weights pointer is null when not rational; the
// caller's record is not changed. *plane_curve is a new BSalloccv curve,
// null on failure. rc: -2 a null argument, -6 a zero normal, codes of the
// routines called.
void BSofnorm(BScurve* curve, const double* side_pt, int16_t normal_given, const double* normal_in,
              int16_t* keep_normal, BScurve** plane_curve, double* normal_out, int32_t* rc);

// The offset side that puts side_pt on the offset's side in the plane of
// normal (+1 or -1) and the frame into that plane's xy frame (BStrans2).
// rc: -2 a null argument, -1 releasing the projection, codes of the
// routines called.
void BSfndoffdir(BScurve* curve, const double* side_pt, const double* normal, int32_t* side, double* frame,
                 int32_t* rc);

} // namespace splinemath::detail::offset
