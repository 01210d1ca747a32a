// Test support: SISL's curve intersections (s1857 curve/curve, s1850
// curve/plane, s1372 curve/cylinder, s1373 curve/cone) as plain hit and
// stretch lists on the same curves.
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

// The segment p0 + t dir, |t| <= reach, as SISL's two-pole curve with t its
// parameter, so SISL's parameters map straight to points on the line.
inline SISLCurve* sisl_segment(const double* p0, const double* dir, double reach) {
    double knots[4] = {-reach, -reach, reach, reach}, coef[6];
    for (int i = 0; i < 3; ++i) {
        coef[i] = p0[i] - reach * dir[i];
        coef[3 + i] = p0[i] + reach * dir[i];
    }
    return newCurve(2, 2, knots, coef, 1, 3, 1);
}

struct SislLineHits {
    int stat = 0;
    std::vector<std::array<double, 3>> points;
    int stretches = 0;  // parts of the segment SISL finds on the surface
};

// Runs call(curve, &np, &par, &nc, &crv, &stat) on the segment and maps its
// hits to points.
template <class Call>
SislLineHits sisl_line_hits(const double* p0, const double* dir, double reach, Call call) {
    SISLCurve* seg = sisl_segment(p0, dir, reach);
    SislLineHits r;
    int np = 0, nc = 0;
    double* par = nullptr;
    SISLIntcurve** crv = nullptr;
    call(seg, &np, &par, &nc, &crv, &r.stat);
    for (int i = 0; i < np; ++i)
        r.points.push_back({p0[0] + par[i] * dir[0], p0[1] + par[i] * dir[1], p0[2] + par[i] * dir[2]});
    r.stretches = nc;
    std::free(par);
    if (crv) freeIntcrvlist(crv, nc);
    freeCurve(seg);
    return r;
}

// s1372: the segment against SISL's unbounded cylinder.
inline SislLineHits sisl_line_cylinder(const double* p0, const double* dir, double reach, const double* axis_point,
                                       const double* axis_dir, double radius, double eps = 1e-9) {
    return sisl_line_hits(p0, dir, reach, [&](SISLCurve* c, int* np, double** par, int* nc, SISLIntcurve*** crv,
                                              int* stat) {
        s1372(c, const_cast<double*>(axis_point), const_cast<double*>(axis_dir), radius, 3, 0.0, eps, np, par, nc, crv,
              stat);
    });
}

// s1373: the segment against SISL's unbounded cone through cone_point with
// its apex at top and its axis through axis_point.
inline SislLineHits sisl_line_cone(const double* p0, const double* dir, double reach, const double* top,
                                   const double* axis_point, const double* cone_point, double eps = 1e-9) {
    return sisl_line_hits(p0, dir, reach, [&](SISLCurve* c, int* np, double** par, int* nc, SISLIntcurve*** crv,
                                              int* stat) {
        s1373(c, const_cast<double*>(top), const_cast<double*>(axis_point), const_cast<double*>(cone_point), 3, 0.0,
              eps, np, par, nc, crv, stat);
    });
}

} // namespace splinemath_test
