// Test support for fitted curves and surfaces: an owner for result records,
// an independent B-spline basis (Cox-de Boor), the normal equations of a
// least-squares fit, and distances from points to curves and surfaces
// measured by SISL (s1957, s1958) on the records' SISL twins.
#pragma once

#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace splinemath_test {

struct CurveFree {
    void operator()(BScurve* cv) const {
        int32_t rc = 0;
        if (cv) BSfreecv(&rc, cv);
    }
};
using CurvePtr = std::unique_ptr<BScurve, CurveFree>;

struct SurfaceFree {
    void operator()(BSsurface* sf) const {
        int32_t rc = 0;
        if (sf) BSfreesf(&rc, sf);
    }
};
using SurfacePtr = std::unique_ptr<BSsurface, SurfaceFree>;

// A caller-allocated record with room for `poles` poles and `knots` knots.
struct CurveRoom {
    std::vector<double> poles, knots;
    BScurve cv{};
    CurveRoom(int poles_room, int knots_room) : poles(3 * poles_room), knots(knots_room) {
        cv.poles = poles.data();
        cv.knots = knots.data();
    }
};

// N_j(u) of order k on knots t by the Cox-de Boor recursion; at the end of
// the range the last basis function is taken from the left.
inline double basis(const double* t, int k, int np, int j, double u) {
    const double end = t[np];
    std::vector<double> N(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const int a = j + i;
        const bool in = u == end ? (t[a] < u && u <= t[a + 1]) : (t[a] <= u && u < t[a + 1]);
        N[static_cast<size_t>(i)] = in ? 1.0 : 0.0;
    }
    for (int d = 1; d < k; ++d)
        for (int i = 0; i < k - d; ++i) {
            const int a = j + i;
            double v = 0.0;
            if (t[a + d] > t[a]) v += (u - t[a]) / (t[a + d] - t[a]) * N[static_cast<size_t>(i)];
            if (t[a + d + 1] > t[a + 1]) v += (t[a + d + 1] - u) / (t[a + d + 1] - t[a + 1]) * N[static_cast<size_t>(i + 1)];
            N[static_cast<size_t>(i)] = v;
        }
    return N[0];
}

// The record's SISL twin, clamped first (BScnvtomkt on a copy) when its end
// knots are not: SISL's closest point expects clamped ends.
inline SISLCurve* clamped_sisl(const BScurve* cv) {
    const int k = cv->order, n = cv->num_poles;
    if (cv->knots[0] == cv->knots[k - 1] && cv->knots[n] == cv->knots[n + k - 1]) return to_sisl(cv);
    BScurve* copy = nullptr;
    int32_t rc = 0;
    BSalloccv(cv->order, n, cv->rational, 0, &copy, &rc);
    BScv_copy(&rc, cv, copy);
    BScnvtomkt(&rc, copy);
    SISLCurve* c = to_sisl(copy);
    BSfreecv(&rc, copy);
    return c;
}

// The curve point at u by SISL's s1221 on the record's twin.
inline std::vector<double> sisl_point(const BScurve* cv, double u) {
    SISLCurve* c = clamped_sisl(cv);
    std::vector<double> p(3);
    int left = 0, stat = 0;
    s1221(c, 0, u, &left, p.data(), &stat);
    freeCurve(c);
    return p;
}

// The distance from p to the curve: SISL's closest parameter (s1957), the
// distance then measured on the record itself.
inline double sisl_curve_distance(const BScurve* cv, const double* p) {
    SISLCurve* c = clamped_sisl(cv);
    double par = 0.0, dist = 0.0;
    int stat = 0;
    s1957(c, const_cast<double*>(p), 3, 1e-15, 1e-13, &par, &dist, &stat);
    freeCurve(c);
    double q[3];
    int32_t rc = 0;
    BScveval(cv, par, 0, q, &rc);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// The closest distance from p to a SISL surface: s1958, and since s1958 can
// stop in a local minimum on a closed surface, the nearest of all the
// minima of s1954 too.
inline double sisl_surf_distance(SISLSurf* s, const double* p) {
    double par[2] = {0, 0}, dist = 0.0;
    int stat = 0;
    s1958(s, const_cast<double*>(p), 3, 1e-15, 1e-13, par, &dist, &stat);
    int jpt = 0, jcrv = 0;
    double* g = nullptr;
    SISLIntcurve** w = nullptr;
    s1954(s, const_cast<double*>(p), 3, 1e-15, 1e-13, &jpt, &g, &jcrv, &w, &stat);
    for (int i = 0; stat >= 0 && i < jpt; ++i) {
        double q[3], nrm[3];
        int l1 = 0, l2 = 0, st = 0;
        s1421(s, 0, g + 2 * i, &l1, &l2, q, nrm, &st);
        dist = std::min(dist, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
    }
    std::free(g);
    if (w) freeIntcrvlist(w, jcrv);
    return dist;
}

// The same for a record, on a clamped copy (BSscnvtomkt): SISL expects
// clamped ends.
inline double sisl_surface_distance(const BSsurface* sf, const double* p) {
    BSsurface* copy = nullptr;
    int32_t rc = 0;
    BSallocsf(sf->u_order, sf->v_order, sf->u_num_poles, sf->v_num_poles, sf->rational, 0, &copy, &rc);
    BSsf_copy(&rc, sf, copy);
    BSscnvtomkt(&rc, copy);
    SISLSurf* s = to_sisl(copy);
    BSfreesf(&rc, copy);
    const double d = sisl_surf_distance(s, p);
    freeSurf(s);
    return d;
}

// Residual orthogonality of a least-squares fit: for every free direction
// a (coefficients over the poles; a free pole is one 1, a tied pole adds its
// share to its partner), sum_i (sum_j a_j N_j(u_i)) r_i = 0 with r_i the
// residual of data row i (dim coordinates, the first ncoords compared).
// Returns the largest such sum divided by sum_i |a N (u_i)| |P_i| (at least
// 1e-300).
inline double normal_equation_error(const BScurve& cv, int dim, int ncoords, const std::vector<int>& rows,
                                    const double* points, const double* params,
                                    const std::vector<std::vector<double>>& directions) {
    const int k = cv.order, np = cv.num_poles;
    // The basis at every row and the residuals, once.
    std::vector<double> B(rows.size() * static_cast<size_t>(np)), R(rows.size() * static_cast<size_t>(ncoords));
    for (size_t r = 0; r < rows.size(); ++r) {
        const int i = rows[r];
        for (int j = 0; j < np; ++j)
            B[r * static_cast<size_t>(np) + static_cast<size_t>(j)] = basis(cv.knots, k, np, j, params[i]);
        for (int c = 0; c < ncoords; ++c) {
            double Cu = 0.0;
            for (int j = 0; j < np; ++j)
                Cu += B[r * static_cast<size_t>(np) + static_cast<size_t>(j)] * cv.poles[dim * j + c];
            R[r * static_cast<size_t>(ncoords) + static_cast<size_t>(c)] = points[dim * i + c] - Cu;
        }
    }
    double worst = 0.0;
    for (const auto& a : directions) {
        std::vector<double> sum(static_cast<size_t>(ncoords), 0.0);
        double scale = 1e-300;
        for (size_t r = 0; r < rows.size(); ++r) {
            double g = 0.0;
            for (int j = 0; j < np; ++j)
                g += a[static_cast<size_t>(j)] * B[r * static_cast<size_t>(np) + static_cast<size_t>(j)];
            for (int c = 0; c < ncoords; ++c) {
                sum[static_cast<size_t>(c)] += g * R[r * static_cast<size_t>(ncoords) + static_cast<size_t>(c)];
                scale += std::fabs(g) * std::fabs(points[dim * rows[r] + c]);
            }
        }
        for (double s : sum)
            worst = std::max(worst, std::fabs(s) / scale);
    }
    return worst;
}

// The unit direction of a free pole j of np.
inline std::vector<double> unit_direction(int np, int j) {
    std::vector<double> a(static_cast<size_t>(np), 0.0);
    a[static_cast<size_t>(j)] = 1.0;
    return a;
}

} // namespace splinemath_test
