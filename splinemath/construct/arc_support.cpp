// Helpers shared by the circle, conic, fillet and sweep routines.
#include "construct/arc_support.h"

#include "splinemath/bs_point_in.h"

namespace splinemath::detail {

int32_t point_parameter(BScurve* cv, const double* p, double* u) {
    int32_t rc = 0;
    BSboolean on = 0;
    BSprptoncv(&rc, cv, p, u, &on);
    if (rc != 0) return rc;
    return on ? 0 : BSFAIL;
}

} // namespace splinemath::detail
