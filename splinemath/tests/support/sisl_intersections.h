// Test support: SISL's curve intersections (s1857 curve/curve, s1850
// curve/plane) as plain hit and stretch lists on the same curves.
#pragma once

#include "support/owned_curves.h"

#include <sisl.h>
#include <splinemath.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace splinemath_test {

struct SislResult {
    int stat = 0;
    std::vector<std::array<double, 2>> hits;   // (par1, par2); par2 unused for planes
    std::vector<std::array<double, 4>> overs;  // (start1, end1, start2, end2) as SISL lists them
};

inline void take_curves(SislResult& r, int nc, SISLIntcurve** crv, bool two) {
    for (int i = 0; i < nc; ++i) {
        const SISLIntcurve* c = crv[i];
        const int last = c->ipoint - 1;
        const int s1 = two ? 2 : 1;
        std::array<double, 4> o{c->epar1[0], c->epar1[s1 * last], 0, 0};
        if (two) {
            o[1] = c->epar1[2 * last];
            o[2] = c->epar1[1];
            o[3] = c->epar1[2 * last + 1];
        }
        r.overs.push_back(o);
    }
    if (crv) freeIntcrvlist(crv, nc);
}

inline SislResult sisl_curve_curve(const BScurve* a, const BScurve* b, double eps = 1e-9) {
    SISLCurve* sa = to_sisl(a);
    SISLCurve* sb = to_sisl(b);
    SislResult r;
    int np = 0, nc = 0;
    double *p1 = nullptr, *p2 = nullptr;
    SISLIntcurve** crv = nullptr;
    s1857(sa, sb, 0.0, eps, &np, &p1, &p2, &nc, &crv, &r.stat);
    for (int i = 0; i < np; ++i)
        r.hits.push_back({p1[i], p2[i]});
    take_curves(r, nc, crv, true);
    std::free(p1);
    std::free(p2);
    freeCurve(sa);
    freeCurve(sb);
    return r;
}

// s1857 on SISL's own curves, its results released at once: the hit count
// (a benchmark's unit of work).
inline int sisl_curve_curve_count(SISLCurve* a, SISLCurve* b, double eps) {
    int np = 0, nc = 0, stat = 0;
    double *p1 = nullptr, *p2 = nullptr;
    SISLIntcurve** crv = nullptr;
    s1857(a, b, 0.0, eps, &np, &p1, &p2, &nc, &crv, &stat);
    std::free(p1);
    std::free(p2);
    if (crv) freeIntcrvlist(crv, nc);
    return np;
}

inline SislResult sisl_curve_plane(const BScurve* a, const double* point, const double* normal, double eps = 1e-9) {
    SISLCurve* sa = to_sisl(a);
    SislResult r;
    int np = 0, nc = 0;
    double* p = nullptr;
    SISLIntcurve** crv = nullptr;
    s1850(sa, const_cast<double*>(point), const_cast<double*>(normal), 3, 0.0, eps, &np, &p, &nc, &crv, &r.stat);
    for (int i = 0; i < np; ++i)
        r.hits.push_back({p[i], 0.0});
    take_curves(r, nc, crv, false);
    std::free(p);
    freeCurve(sa);
    return r;
}

} // namespace splinemath_test
