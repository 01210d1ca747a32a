// Test and benchmark support: the closest pair of two curves by SISL's
// s1955, measured on our own records (so that only SISL's parameters count).
#pragma once

#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdlib>

namespace splinemath_test {

// The smallest distance between ca and cb at the closest points s1955
// reports for their SISL twins a and b (INFINITY when it reports none or
// fails). epsge: SISL's geometric tolerance.
inline double sisl_min_distance(SISLCurve* a, SISLCurve* b, BScurve* ca, BScurve* cb, double epsge = 1e-10) {
    int jpt = 0, jcrv = 0, stat = 0;
    double *g1 = nullptr, *g2 = nullptr;
    SISLIntcurve** w = nullptr;
    s1955(a, b, epsge * 1e-2, epsge, &jpt, &g1, &g2, &jcrv, &w, &stat);
    double best = INFINITY;
    for (int i = 0; stat >= 0 && i < jpt; ++i) {
        double p[3], q[3];
        int32_t rc = 0;
        BScveval(ca, g1[i], 0, p, &rc);
        BScveval(cb, g2[i], 0, q, &rc);
        best = std::fmin(best, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    std::free(g1);
    std::free(g2);
    if (w) freeIntcrvlist(w, jcrv);
    return best;
}

} // namespace splinemath_test
