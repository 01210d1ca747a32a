// Helpers shared by the analysis routines.
#pragma once

#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

namespace splinemath::detail {

inline double tol(int index) {
    return BSparameters[index];
}

// A non-rational record never carries a weight array across a call that
// takes its knot tolerance.
inline void null_weights(BScurve* cv) {
    if (!cv->rational) cv->weights = nullptr;
}

// The ends of a curve's active range.
inline double u_start(const BScurve* cv) {
    return cv->knots[cv->order - 1];
}
inline double u_end(const BScurve* cv) {
    return cv->knots[cv->num_poles];
}

inline double curve_ktol(const BScurve* cv, int32_t* rc) {
    double kt = 0.0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &kt, rc);
    return kt;
}

} // namespace splinemath::detail
