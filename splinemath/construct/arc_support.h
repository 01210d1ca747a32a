// Helpers shared by the circle, conic, fillet and sweep routines.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// An order-3 record over local arrays with room for the largest circular
// arc of the library (7 poles, 7 weights, 10 knots).
struct LocalArc {
    double poles[21], weights[7], knots[10];
    BScurve cv{};
    explicit LocalArc(bool rational = true) {
        cv.order = 3;
        cv.poles = poles;
        cv.knots = knots;
        cv.weights = rational ? weights : nullptr;
        cv.rational = rational ? 1 : 0;
    }
    LocalArc(const LocalArc&) = delete;
    LocalArc& operator=(const LocalArc&) = delete;
};

// The parameter of the point p on cv (BSprptoncv); -1 when p does not lie
// on it within dist_tol.
int32_t point_parameter(BScurve* cv, const double* p, double* u);

} // namespace splinemath::detail
