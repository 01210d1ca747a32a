// End insertion and clamping of curves and surfaces, in place: every
// insertion at an end drops the outermost pole and knot there, so counts
// never change and nothing is allocated.
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/knot_kernels.h"

#include <cmath>
#include <cstdint>

using namespace splinemath::detail;

namespace {

int32_t curve_end_insert(BScurve* cv, const double* u_in, const int32_t* index_in) {
    if (!u_in || !index_in) return BSNULL;
    if (const int32_t c = check_curve_record(cv); c != 0) return c;
    const double u = *u_in; // u may be one of the knots that move
    const int32_t index = *index_in, n = cv->num_poles, p = cv->order - 1;
    if (!is_end_index(n, p, index)) return 0;
    end_insert_points<3, 1>(cv->poles, cv->rational ? cv->weights : nullptr, kPole, n, p, cv->knots, u,
                            index);
    end_insert_knots(cv->knots, n, p, u, index);
    return 0;
}

int32_t surface_end_insert(BSsurface* sf, const double* u_in, const int32_t* index_in, bool in_u) {
    if (!u_in || !index_in) return BSNULL;
    if (const int32_t c = check_surface_record(sf); c != 0) return c;
    const double u = *u_in;
    const int32_t index = *index_in, nu = sf->u_num_poles, nv = sf->v_num_poles;
    const int32_t p = (in_u ? sf->u_order : sf->v_order) - 1;
    double* t = in_u ? sf->u_knots : sf->v_knots;
    double* W = sf->rational ? sf->weights : nullptr;
    if (in_u) {
        if (!is_end_index(nu, p, index)) return 0;
        for (int32_t j = 0; j < nv; ++j) {
            const int64_t base = int64_t{j} * nu;
            end_insert_points<3, 1>(sf->poles + 3 * base, W ? W + base : nullptr, kPole, nu, p, t, u, index);
        }
        end_insert_knots(t, nu, p, u, index);
    } else {
        if (!is_end_index(nv, p, index)) return 0;
        end_insert_points<0, 0>(sf->poles, W, PointWidth{3 * nu, nu}, nv, p, t, u, index);
        end_insert_knots(t, nv, p, u, index);
    }
    return 0;
}

// Clamps one end of the knots of one direction (order k, n poles) by end
// insertions of its active end value, when that end is open by more than
// tol. insert is the end insertion of that direction.
template <class Insert>
int32_t clamp_end(const double* t, int32_t k, int32_t n, bool at_end, double tol, Insert&& insert) {
    const int32_t p = k - 1, nk = n + k;
    int32_t rc = 0;
    if (!at_end) {
        if (!(std::fabs(t[p] - t[0]) > tol)) return 0;
        const double u = t[p];
        for (int32_t index = p - 1; index >= 0 && rc == 0; --index)
            insert(&rc, &u, &index);
    } else {
        if (!(std::fabs(t[nk - 1] - t[n]) > tol)) return 0;
        const double u = t[n];
        for (int32_t index = n; index <= nk - 2 && rc == 0; ++index)
            insert(&rc, &u, &index);
    }
    return rc;
}

// Clamps the chosen ends of a curve with its knot tolerance; clears periodic.
int32_t clamp_curve(BScurve* cv, bool start, bool end) {
    if (const int32_t c = check_curve_record(cv); c != 0) return c;
    double tol = 0.0;
    int32_t rc = curve_knot_tol(cv, &tol);
    if (rc != 0) return rc;
    auto insert = [cv](int32_t* code, const double* u, const int32_t* index) {
        BSadd_ekt(code, cv, u, index);
    };
    if (start) rc = clamp_end(cv->knots, cv->order, cv->num_poles, false, tol, insert);
    if (rc == 0 && end) rc = clamp_end(cv->knots, cv->order, cv->num_poles, true, tol, insert);
    if (rc == 0) cv->periodic = 0;
    return rc;
}

// Clamps the chosen ends of a surface (u start, u end, v start, v end) with
// one knot tolerance. each_end: a direction's periodic flag is cleared as
// soon as one of its ends has been handled; otherwise both once all are.
int32_t clamp_surface(BSsurface* sf, const bool ends[4], bool each_end) {
    if (const int32_t c = check_surface_record(sf); c != 0) return c;
    double tol = 0.0;
    int32_t rc = surface_knot_tol(sf, &tol);
    if (rc != 0) return rc;
    auto in_u = [sf](int32_t* code, const double* u, const int32_t* index) {
        BSadd_uekt(code, sf, u, index);
    };
    auto in_v = [sf](int32_t* code, const double* v, const int32_t* index) {
        BSadd_vekt(code, sf, v, index);
    };
    for (int e = 0; e < 4 && rc == 0; ++e) {
        if (!ends[e]) continue;
        const bool u_dir = e < 2, at_end = (e % 2) == 1;
        if (u_dir) {
            rc = clamp_end(sf->u_knots, sf->u_order, sf->u_num_poles, at_end, tol, in_u);
            if (rc == 0 && each_end) sf->u_periodic = 0;
        } else {
            rc = clamp_end(sf->v_knots, sf->v_order, sf->v_num_poles, at_end, tol, in_v);
            if (rc == 0 && each_end) sf->v_periodic = 0;
        }
    }
    if (rc == 0 && !each_end) sf->u_periodic = sf->v_periodic = 0;
    return rc;
}

} // namespace

BSboolean BSadd_ekt(int32_t* rc, BScurve* curve, const double* u, const int32_t* index) {
    *rc = 0;
    RcLog log(rc, "BSadd_ekt");
    *rc = curve_end_insert(curve, u, index);
    return TRUE;
}

BSboolean BSadd_uekt(int32_t* rc, BSsurface* surface, const double* u, const int32_t* index) {
    *rc = 0;
    RcLog log(rc, "BSadd_uekt");
    *rc = surface_end_insert(surface, u, index, true);
    return TRUE;
}

BSboolean BSadd_vekt(int32_t* rc, BSsurface* surface, const double* v, const int32_t* index) {
    *rc = 0;
    RcLog log(rc, "BSadd_vekt");
    *rc = surface_end_insert(surface, v, index, false);
    return TRUE;
}

BSboolean BScnvtomkt(int32_t* rc, BScurve* curve) {
    *rc = 0;
    RcLog log(rc, "BScnvtomkt");
    *rc = clamp_curve(curve, true, true);
    return *rc == 0 ? TRUE : FALSE;
}

void BScnvtmekt(int16_t at_end, BScurve* curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScnvtmekt");
    *rc = clamp_curve(curve, at_end == 0, at_end != 0);
}

BSboolean BSscnvtomkt(int32_t* rc, BSsurface* surface) {
    *rc = 0;
    RcLog log(rc, "BSscnvtomkt");
    const bool all[4] = {true, true, true, true};
    *rc = clamp_surface(surface, all, false);
    return *rc == 0 ? TRUE : FALSE;
}

void BSscnvtmekt(int16_t u_start, int16_t u_end, int16_t v_start, int16_t v_end, BSsurface* surface,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSscnvtmekt");
    const bool chosen[4] = {u_start != 0, u_end != 0, v_start != 0, v_end != 0};
    *rc = clamp_surface(surface, chosen, true);
}
