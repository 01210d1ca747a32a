// Iso-parametric curves of a surface and the test and enforcement of its
// physical closure in u and v.
#include "core/detail.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_sfsplit.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Size of the stack array that receives the basis values, so iso_poles refuses an order above it
// before it writes there.
constexpr int32_t kMaxBasisOrder = 100;

// Contracts the pole net with the basis values at t, which leaves one pole for each row or column
// of the other direction. The poles are stored already multiplied by their weights, so plain sums
// are enough and nothing is divided here. A dir of 1 fixes u and any other value fixes v.
void iso_poles(const BSsurface* sf, int16_t dir, double t, double* poles, double* weights, int32_t* rc) {
    const bool fix_u = dir == 1;
    const int32_t k = fix_u ? sf->u_order : sf->v_order;
    const int32_t n = fix_u ? sf->u_num_poles : sf->v_num_poles;
    const double* knots = fix_u ? sf->u_knots : sf->v_knots;
    if (k < 1 || k > kMaxBasisOrder) {
        *rc = BSINVORDER;
        return;
    }
    // The negated comparison turns away a NaN as well as a t outside the active range.
    if (n < k || !(t >= knots[k - 1] && t <= knots[n])) {
        *rc = BSINARG;
        return;
    }
    int32_t span = n - 1;
    // The end of the range takes the last span directly. Elsewhere the search stops at the first
    // span whose upper knot reaches t, so an interior knot belongs to the interval before it: with
    // order 3 and knots 0 0 0 1 2 2 2, t = 1 gives span 2 and t = 1.5 gives span 3.
    if (t != knots[n])
        for (span = k - 1; span < n - 1 && !(t <= knots[span + 1]); ++span) {
        }
    double N[kMaxBasisOrder];
    BSmansf0(rc, k, knots, span, t, N);
    if (*rc != 0) return;

    const int32_t nu = sf->u_num_poles;
    const int32_t lines = fix_u ? sf->v_num_poles : nu;
    // Only the k poles from first to span have a nonzero basis function in this span.
    const int32_t first = span - k + 1;
    for (int32_t l = 0; l < lines; ++l) {
        double p[3] = {0.0, 0.0, 0.0};
        double w = 0.0;
        for (int32_t j = 0; j < k; ++j) {
            const int32_t m = first + j;
            // Poles lie with u running fastest. With nu = 4, l = 2 and m = 1 the index is 9 when u
            // is fixed and 6 when v is fixed.
            const std::size_t idx =
                fix_u ? static_cast<std::size_t>(l) * nu + m : static_cast<std::size_t>(m) * nu + l;
            const double* q = sf->poles + 3 * idx;
            p[0] += N[j] * q[0];
            p[1] += N[j] * q[1];
            p[2] += N[j] * q[2];
            if (sf->rational) w += N[j] * sf->weights[idx];
        }
        std::memcpy(poles + 3 * static_cast<std::size_t>(l), p, sizeof p);
        if (sf->rational) weights[l] = w;
    }
}

// Node values of one direction; for a periodic direction only those inside
// the active range.
bool boundary_params(int16_t order, int32_t num_poles, const double* knots, BSboolean periodic,
                     WorkArray<double, 100>& values, int32_t* count, int32_t* rc) {
    if (!values.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    BSnodevals(order, num_poles + order, knots, 0, count, values.data(), rc);
    if (*rc != 0) return false;
    if (periodic) {
        const double lo = knots[order - 1], hi = knots[num_poles];
        int32_t kept = 0;
        // Compacts in place; kept never passes i, so no value is overwritten before it has been
        // read.
        for (int32_t i = 0; i < *count; ++i)
            if (values[i] >= lo && values[i] <= hi) values[kept++] = values[i];
        *count = kept;
    }
    return true;
}

// Whether the surface agrees on its two boundaries across one direction
// (fix_u: u at both ends of its range, at the given v values).
bool boundaries_meet(const BSsurface* sf, bool fix_u, const double* params, int32_t count, bool* closed,
                     int32_t* rc) {
    WorkArray<double, 300> first(3 * static_cast<std::size_t>(count));
    WorkArray<double, 300> last(3 * static_cast<std::size_t>(count));
    if (!first.ok() || !last.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    const double lo = fix_u ? sf->u_knots[sf->u_order - 1] : sf->v_knots[sf->v_order - 1];
    const double hi = fix_u ? sf->u_knots[sf->u_num_poles] : sf->v_knots[sf->v_num_poles];
    // Both evaluations use the same params in the same order, so entry i of first and last are
    // opposite points.
    if (fix_u) {
        BSsfarrev0(rc, sf, 1, &lo, count, params, first.data());
        if (*rc == 0) BSsfarrev0(rc, sf, 1, &hi, count, params, last.data());
    } else {
        BSsfarrev0(rc, sf, count, params, 1, &lo, first.data());
        if (*rc == 0) BSsfarrev0(rc, sf, count, params, 1, &hi, last.data());
    }
    if (*rc != 0) return false;
    *closed = true;
    for (int32_t i = 0; i < count && *closed; ++i) {
        int32_t rc2 = 0;
        // Both sides are squared, so no root is needed. The code in rc2 is dropped and does not
        // reach the caller.
        if (BSdistptpts(&rc2, first.data() + 3 * i, last.data() + 3 * i) > BSparameters[BSTOLSQDIST])
            *closed = false;
    }
    return true;
}

// Replaces the poles a and b by their mean point, each keeping its weight.
void join_poles(BSsurface* sf, std::size_t a, std::size_t b) {
    double* pa = sf->poles + 3 * a;
    double* pb = sf->poles + 3 * b;
    const double wa = sf->rational ? sf->weights[a] : 1.0;
    const double wb = sf->rational ? sf->weights[b] : 1.0;
    for (int c = 0; c < 3; ++c) {
        // The mean is taken between the real points, hence the division by the weights. With pa =
        // 2, wa = 1, pb = 8, wb = 2 the points are 2 and 4, the mean is 3, and the stored values
        // become 3 and 6.
        const double mean = 0.5 * (pa[c] / wa + pb[c] / wb);
        pa[c] = mean * wa;
        pb[c] = mean * wb;
    }
}

} // namespace

extern "C" {

void BScnstprpol(const BSsurface* surface, int16_t dir, double t, double* poles, double* weights,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScnstprpol");
    iso_poles(surface, dir, t, poles, weights, rc);
}

// The caller supplies the pole, weight and knot arrays of out, large enough for the direction that
// stays free. On failure out may be partly filled.
BSboolean BSconstprcv(int32_t* rc, const BSsurface* surface, const int16_t* dir, const double* t,
                      const int16_t* planar_test, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSconstprcv");
    if (!surface->rational) out->weights = nullptr;
    BScnstprpol(surface, *dir, *t, out->poles, out->weights, rc);
    if (*rc != 0) return FALSE;
    const bool fix_u = *dir == 1;
    out->rational = surface->rational;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    // Fixing u leaves a curve that runs in v, so order, knots and flags come from the other
    // direction than dir names.
    out->order = fix_u ? surface->v_order : surface->u_order;
    out->periodic = fix_u ? surface->v_periodic : surface->u_periodic;
    out->non_uniform = fix_u ? surface->v_non_uniform : surface->u_non_uniform;
    out->num_poles = fix_u ? surface->v_num_poles : surface->u_num_poles;
    out->num_knots = fix_u ? surface->v_num_knots : surface->u_num_knots;
    std::memcpy(out->knots, fix_u ? surface->v_knots : surface->u_knots,
                static_cast<std::size_t>(out->num_knots) * sizeof(double));
    out->planar = FALSE;
    if (*planar_test) {
        double normal[3];
        BStst_plan(out->num_poles, out->poles, out->rational ? out->weights : nullptr, &out->planar, normal,
                   rc);
        if (*rc != 0) return FALSE;
    }
    // Comes last because it works on the finished curve, poles and knots included.
    BScvtstclsd(out, rc);
    return *rc == 0 ? TRUE : FALSE;
}

// Closure in u is sampled at the v nodes and closure in v at the u nodes. Both flags are written
// only after both tests succeed, so an error leaves the old flags in place.
void BSsftstclsd(BSsurface* surface, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsftstclsd");
    WorkArray<double, 100> us(static_cast<std::size_t>(surface->u_num_poles) > 0 ? surface->u_num_poles : 1);
    WorkArray<double, 100> vs(static_cast<std::size_t>(surface->v_num_poles) > 0 ? surface->v_num_poles : 1);
    int32_t nu = 0, nv = 0;
    if (!boundary_params(surface->u_order, surface->u_num_poles, surface->u_knots, surface->u_periodic, us,
                         &nu, rc))
        return;
    if (!boundary_params(surface->v_order, surface->v_num_poles, surface->v_knots, surface->v_periodic, vs,
                         &nv, rc))
        return;
    bool u_closed = false, v_closed = false;
    if (!boundaries_meet(surface, true, vs.data(), nv, &u_closed, rc)) return;
    if (!boundaries_meet(surface, false, us.data(), nu, &v_closed, rc)) return;
    surface->u_phy_closed = u_closed ? TRUE : FALSE;
    surface->v_phy_closed = v_closed ? TRUE : FALSE;
}

void BSsfsetclsd(BSsurface* surface, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfsetclsd");
    if (surface->u_phy_closed && !surface->u_periodic) {
        BSscnvtmekt(1, 1, 0, 0, surface, rc);
        if (*rc != 0) return;
        // Read after the conversion, which works on the surface itself. In row j the first and
        // last poles are joined: with nu = 4 and j = 2 these are 8 and 11.
        const std::size_t nu = static_cast<std::size_t>(surface->u_num_poles);
        for (int32_t j = 0; j < surface->v_num_poles; ++j)
            join_poles(surface, j * nu, j * nu + nu - 1);
    }
    if (surface->v_phy_closed && !surface->v_periodic) {
        BSscnvtmekt(0, 0, 1, 1, surface, rc);
        if (*rc != 0) return;
        const std::size_t nu = static_cast<std::size_t>(surface->u_num_poles);
        // Index of the first pole in the last v row; with nu = 4 and three rows it is 8, so pole 1
        // is joined with pole 9.
        const std::size_t last = nu * (static_cast<std::size_t>(surface->v_num_poles) - 1);
        for (std::size_t i = 0; i < nu; ++i)
            join_poles(surface, i, last + i);
    }
}

} // extern "C"
