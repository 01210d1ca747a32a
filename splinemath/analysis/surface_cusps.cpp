// Cusp lines of surfaces and collapsed pole boundaries.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"

using namespace splinemath::detail;

namespace {

// One parameter direction of a surface, so that the cusp tests can treat u and v alike. knots
// points into the surface's own array and is not owned.
struct Direction {
    int16_t order;
    int32_t num_poles;
    const double* knots;
    bool closed;
};

// Direction 0 is u and 1 is v. Any other value leaves d unset and returns false, which the callers
// turn into BSINARG.
bool direction_of(const BSsurface* sf, int32_t direction, Direction* d) {
    if (direction == 0) {
        *d = {sf->u_order, sf->u_num_poles, sf->u_knots, sf->u_phy_closed != 0};
        return true;
    }
    if (direction == 1) {
        *d = {sf->v_order, sf->v_num_poles, sf->v_knots, sf->v_phy_closed != 0};
        return true;
    }
    return false;
}

} // namespace

extern "C" {

// In each row, pole k is compared with the nearest distinct pole on either side, and the first row
// that bends or doubles back there sets cusp. The end indices are accepted only in a closed
// direction, where a neighbour can be taken from the far end of the row.
void BStstsfcusp(int32_t* rc, BSsurface* surface, int32_t direction, int32_t k, BSboolean* cusp) {
    *rc = 0;
    RcLog log(rc, "BStstsfcusp");
    if (!surface->rational) surface->weights = nullptr;
    Direction d;
    if (!direction_of(surface, direction, &d) || k < 0 || k >= d.num_poles ||
        (!d.closed && (k == 0 || k == d.num_poles - 1))) {
        *rc = BSINARG;
        return;
    }
    *cusp = FALSE;
    const int32_t nu = surface->u_num_poles;
    const int32_t rows = direction == 0 ? surface->v_num_poles : surface->u_num_poles;
    const int32_t n = d.num_poles;
    const double thr = BSparameters[BSTOLSQDIST];
    // Pole i of row r along the chosen direction.
    auto pole = [&](int32_t r, int32_t i, double* out) {
        // Poles are stored with u running fastest. With nu = 4, pole 2 of row 3 has index 2 + 3 *
        // 4 = 14 along u and 3 + 2 * 4 = 11 along v.
        const int32_t idx = direction == 0 ? i + r * nu : r + i * nu;
        point_at(surface->poles, surface->weights, idx, out);
    };
    for (int32_t r = 0; r < rows; ++r) {
        double Pk[3], A[3], B[3];
        pole(r, k, Pk);
        // Steps over poles that coincide with pole k, which would give a zero vector below. In a
        // closed direction the first and last poles count as one point, so from k = 0 the walk
        // starts at n - 2. Pole 0 ends it in any case.
        for (int32_t i = k == 0 ? n - 2 : k - 1;; --i) {
            pole(r, i, A);
            if (distsq3(A, Pk) > thr || i <= 0) break;
        }
        // The mirror walk: from the last pole it goes on at pole 1, and pole n - 1 ends it.
        for (int32_t i = k == n - 1 ? 1 : k + 1;; ++i) {
            pole(r, i, B);
            if (distsq3(B, Pk) > thr || i >= n - 1) break;
        }
        const BSboolean straight = BScollin(rc, A, Pk, B);
        if (*rc != 0) return;
        double a[3], b[3];
        sub3(a, A, Pk);
        sub3(b, Pk, B);
        // Collinear points can still double back. With A, Pk and B at 0, 2 and 1 on a line, the
        // steps are 2 and -1, and their negative product marks the cusp.
        if (!straight || dot3(a, b) < 0.0) {
            *cusp = TRUE;
            return;
        }
    }
}

// params needs room for the seam and for each knot run that BSfindmkts reports. The seam, if it is
// a cusp, comes first.
void BStstsfcspd(BSsurface* surface, double tol, int32_t direction, int32_t* count, double* params,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstsfcspd");
    *count = 0;
    Direction d;
    if (!direction_of(surface, direction, &d)) {
        *rc = BSINARG;
        return;
    }
    BSboolean cusp = FALSE;
    if (d.closed) {
        BStstsfcusp(rc, surface, direction, 0, &cusp);
        if (*rc != 0) return;
        if (cusp) params[(*count)++] = d.knots[d.order - 1];
    }
    // Without interior knots only the seam can be a cusp line.
    if (d.order >= d.num_poles) return;
    const size_t nk = static_cast<size_t>(d.order) + static_cast<size_t>(d.num_poles);
    WorkArray<double, 100> values(nk);
    WorkArray<int32_t, 100> indices(nk);
    if (!values.ok() || !indices.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t runs = 0;
    BSfindmkts(rc, &d.order, &d.num_poles, d.knots, &tol, &runs, values.data(), indices.data());
    if (*rc != 0) return;
    for (int32_t i = 0; i < runs; ++i) {
        const int32_t j = indices[i];
        // Pole j - 1 is governed by knots j .. j + order - 2. Where order - 1 equal knots start at
        // j, that pole row alone carries the surface at the knot, so a crease shows there.
        BStstsfcusp(rc, surface, direction, j - 1, &cusp);
        if (*rc != 0) return;
        if (cusp) params[(*count)++] = d.knots[j];
    }
}

void BSfndsfcsp(BSsurface* surface, int32_t* u_count, double* u_params, int32_t* v_count, double* v_params,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndsfcsp");
    *u_count = *v_count = 0;
    if (!surface->rational) surface->weights = nullptr;
    // Stays 0 when neither direction has interior knots, since no knot runs are then looked for.
    double kt = 0.0;
    if (surface->u_order < surface->u_num_poles || surface->v_order < surface->v_num_poles) {
        BSsfkttol2(surface->u_order, surface->v_order, surface->u_knots, surface->v_knots, surface->u_num_poles,
                   surface->v_num_poles, surface->poles, surface->weights, &kt, rc);
        if (*rc != 0) return;
    }
    BStstsfcspd(surface, kt, 0, u_count, u_params, rc);
    if (*rc != 0) return;
    BStstsfcspd(surface, kt, 1, v_count, v_params, rc);
}

void BStstsfdegn(BSsurface* surface, BSboolean* u_min, BSboolean* u_max, BSboolean* v_min, BSboolean* v_max,
                 int32_t* rc) {
    *rc = 0;
    if (!surface->rational) surface->weights = nullptr;
    // A side is a stride through the pole array: step 1 along u, step nu along v. In a closed
    // direction the far side takes over the result of the near one.
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    const double thr = BSparameters[BSTOLSQDIST];
    // 1 when the count poles from first, step apart, lie on one point.
    auto collapsed = [&](int32_t first, int32_t step, int32_t count) -> BSboolean {
        double a[3], b[3];
        point_at(surface->poles, surface->weights, first, a);
        for (int32_t i = 1; i < count; ++i) {
            point_at(surface->poles, surface->weights, first + i * step, b);
            if (distsq3(a, b) > thr) return FALSE;
            // The comparison moves along the side: each pole is measured against its predecessor.
            a[0] = b[0], a[1] = b[1], a[2] = b[2];
        }
        return TRUE;
    };
    *v_min = collapsed(0, 1, nu);
    *v_max = surface->v_phy_closed ? *v_min : collapsed((nv - 1) * nu, 1, nu);
    *u_min = collapsed(0, nu, nv);
    *u_max = surface->u_phy_closed ? *u_min : collapsed(nu - 1, nu, nv);
}

} // extern "C"
