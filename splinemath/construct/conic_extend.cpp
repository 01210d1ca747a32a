// Conic arcs continued along their own conic: the full extent of an arc,
// and the lengthening or shortening of an arc by an arc length.
#include "splinemath/bs_conicext.h"

#include "construct/arc_support.h"
#include "construct/extend_support.h"
#include "core/vec.h"
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_conicbuild.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// 3 for a null record or array, -2 for a curve that is not an order-3
// curve of at least 3 poles with consistent counts.
int32_t check_conic(BScurve* cv) {
    const int32_t rc = check_extend_input(cv);
    if (rc != 0) return rc;
    return cv->order == 3 ? 0 : BSINARG;
}

int32_t point_at_param(const BScurve* cv, double u, double* p) {
    int32_t rc = 0;
    BScveval(cv, u, 0, p, &rc);
    return rc;
}

// The first (at_end false) or last span of cv with a non-empty interval.
int32_t outer_span(const BScurve* cv, bool at_end) {
    const int32_t k = cv->order, n = cv->num_poles;
    if (at_end) {
        for (int32_t s = n - 1; s > k - 1; --s)
            if (cv->knots[s] < cv->knots[s + 1]) return s;
        return k - 1;
    }
    for (int32_t s = k - 1; s < n - 1; ++s)
        if (cv->knots[s] < cv->knots[s + 1]) return s;
    return n - 1;
}

// The segment of the same conic that continues span's Bezier segment
// beyond its end (at_end) or before its start. The span's weight function
// vanishes where t solves (1 - t)^2 w0 - 2 t (1 - t) w1 + t^2 w2 = 0 under
// the span parameter T = t / (2 t - 1); the segment reaches nine tenths of
// the way towards that point.
int32_t continue_segment(BScurve* cv, int16_t kind, bool at_end, BScurve* seg) {
    LocalArc bz(cv->rational != 0);
    int32_t rc = 0;
    if (!BSspn_t_bz(&rc, outer_span(cv, at_end), cv, &bz.cv, FALSE, FALSE)) return rc;
    double P[3][3], w[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = cv->rational ? bz.weights[i] : 1.0;
        point_at(bz.poles, bz.cv.rational ? bz.weights : nullptr, i, P[i]);
    }
    // An elliptic segment closes on itself: there is nothing to continue to.
    const double qw = w[0] * w[2] / (w[1] * w[1]);
    if (!(qw <= 1.0 + BSparameters[BSTOLFINE])) return BSINARG;
    const double q = kind == 6 ? 1.0 : qw, root = std::sqrt(std::max(0.0, 1.0 - q));
    const double sum = 2.0 * w[1] + w[2] + w[0];
    const double t = at_end ? 0.9 * (((1.0 + root) * w[1] + w[0]) / sum) + 0.1
                            : 0.9 * (((1.0 - root) * w[1] + w[0]) / sum);
    const double s = 1.0 - t;
    const double D1 = w[0] * s - w[1] * t, D2 = w[2] * t - w[1] * s, D3 = D2 * t + D1 * s;
    double Q1[3], Q2[3], Q3[3];
    for (int c = 0; c < 3; ++c) {
        Q1[c] = P[0][c] - (w[1] * t / D1) * (P[1][c] - P[0][c]);
        Q2[c] = P[1][c] + (w[2] * t / D2) * (P[2][c] - P[1][c]);
    }
    for (int c = 0; c < 3; ++c)
        Q3[c] = Q1[c] + (t * D2 / D3) * (Q2[c] - Q1[c]);
    // Both inner poles of the continued polynomial, normalised to unit end
    // weights: after the end the pole (-s w1 P1 + t w2 P2) / D2 of weight
    // D2 / (2t - 1), before the start (s w0 P0 - t w1 P1) / D1 of weight
    // -D1 / (2t - 1); the far end has weight D3 / (2t - 1)^2 either way.
    double mid = 1.0;
    if (kind == 7) mid = at_end ? std::fabs(D2) / std::sqrt(w[2] * D3) : std::fabs(D1) / std::sqrt(w[0] * D3);
    const double* poles[3] = {at_end ? P[2] : Q3, at_end ? Q2 : Q1, at_end ? Q3 : P[0]};
    const double weights[3] = {1.0, mid, 1.0};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c) {
            const double x = poles[i][c] * (cv->rational ? weights[i] : 1.0);
            if (!std::isfinite(x) || !(D3 > 0.0)) return BSINARG;
            seg->poles[3 * i + c] = x;
        }
    if (cv->rational)
        for (int i = 0; i < 3; ++i)
            seg->weights[i] = weights[i];
    static const double knots[6] = {0, 0, 0, 1, 1, 1};
    for (int i = 0; i < 6; ++i)
        seg->knots[i] = knots[i];
    seg->order = 3;
    seg->periodic = 0;
    seg->non_uniform = 1;
    seg->num_poles = 3;
    seg->num_knots = 6;
    seg->rational = cv->rational;
    seg->planar = 1;
    seg->phy_closed = 0;
    seg->num_boundaries = 0;
    seg->boundaries = nullptr;
    return 0;
}

// The closed conic as it stands, marked closed.
int32_t closed_copy(const BScurve* cv, BScurve* out) {
    if (!out->weights) return BSNULL;
    const int32_t n = cv->num_poles;
    for (int32_t i = 0; i < 3 * n; ++i)
        out->poles[i] = cv->poles[i];
    for (int32_t i = 0; i < n; ++i)
        out->weights[i] = cv->rational ? cv->weights[i] : 1.0;
    for (int32_t i = 0; i < cv->num_knots; ++i)
        out->knots[i] = cv->knots[i];
    out->num_poles = n;
    out->num_knots = cv->num_knots;
    out->non_uniform = cv->non_uniform;
    out->periodic = 0;
    out->order = 3;
    out->rational = 1;
    out->planar = 1;
    out->phy_closed = 1;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    return 0;
}

int32_t extend_conic(int16_t kind, BScurve* cv, BScurve* out) {
    int32_t rc = check_conic(cv);
    if (rc != 0) return rc;
    if (!out || !out->poles || !out->knots) return BSNULL;
    const int32_t n = cv->num_poles;
    if (kind == 6 || kind == 7) {
        if (cv->rational && !out->weights) return BSNULL;
        LocalArc before(cv->rational != 0), after(cv->rational != 0);
        if (!BSphypxtnd(&rc, &kind, cv, &before.cv, &after.cv)) return rc;
        WorkCurve joined(n + 2, n + 5, cv->rational != 0);
        if (!joined.ok()) return BSNOSTKMEMORY;
        BSmergecvnn(&before.cv, cv, joined.get(), &rc);
        if (rc == 0) BSmergecvnn(joined.get(), &after.cv, out, &rc);
    } else {
        double a[3], b[3];
        if ((rc = point_at_param(cv, range_start(cv), a)) != 0 ||
            (rc = point_at_param(cv, range_end(cv), b)) != 0)
            return rc;
        if (cv->phy_closed || dist3(a, b) < BSparameters[BSTOLDIST]) {
            rc = closed_copy(cv, out);
        } else {
            if (!out->weights) return BSNULL;
            WorkArray<double, 300> upoles(3 * static_cast<std::size_t>(n));
            if (!upoles.ok()) return BSNOSTKMEMORY;
            for (int32_t i = 0; i < n; ++i)
                point_at(cv->poles, cv->weights, i, &upoles[3 * i]);
            double normal[3];
            LocalArc comp(true);
            if (BScvnormal(&rc, cv, normal) && BSarccomp(&rc, normal, cv, upoles.data(), &comp.cv))
                BSmergecvnn(cv, &comp.cv, out, &rc);
        }
    }
    if (rc != 0) return rc;
    BSnorkts(&rc, &out->order, &out->num_poles, out->knots);
    if (rc == 0) BSarclnparc(&rc, out);
    return rc;
}

// Length of cv over its whole active range.
int32_t whole_length(BScurve* cv, double* length) {
    const double a = range_start(cv), b = range_end(cv), m = 0.5 * (a + b);
    int32_t rc = 0;
    BSboolean ok = 0;
    BSarclen(&rc, &ok, cv, &a, &b, &m, length);
    return rc;
}

int32_t part(BScurve* cv, double u0, double u1, BScurve* out) {
    int32_t rc = 0;
    const BSboolean planar = 0;
    BSactivsplt(&rc, cv, &u0, &u1, out, &planar);
    return rc;
}

// out from W's start for the length h (the whole of W when h reaches its
// end); reversed back when the walk ran against the input's direction.
int32_t cut_walk(BScurve* W, double h, const double* towards, bool reverse, bool whole, BScurve* out) {
    int32_t rc = 0;
    if (whole) {
        BScv_copy(&rc, W, out);
    } else {
        const double u0 = range_start(W);
        double X[3], uX = 0.0;
        if (!BSptsdlcv(&rc, W, &u0, towards, &h, X)) return rc != 0 ? rc : BSFAIL;
        if ((rc = point_parameter(W, X, &uX)) != 0) return rc;
        rc = part(W, u0, uX, out);
    }
    if (rc != 0) return rc;
    BSnorkts(&rc, &out->order, &out->num_poles, out->knots);
    if (rc != 0) return rc;
    if (reverse) BSrev_cv(&rc, out);
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    if ((rc = unit_end_weight(out, 0)) != 0) return rc;
    return unit_end_weight(out, 1);
}

int32_t extend_by(int16_t kind, BScurve* cv, double dist, double u, BScurve* out) {
    const int32_t n = cv->num_poles;
    // The full conic: n + 6 poles at most; its restart across the seam
    // needs order - 1 more.
    WorkCurve F(n + 8, n + 11, true);
    WorkCurve W(n + 8, n + 11, true);
    if (!F.ok() || !W.ok()) return BSNOSTKMEMORY;
    BScurve *f = F.get(), *w = W.get();
    int32_t rc = extend_conic(kind, cv, f);
    if (rc != 0) return rc;
    double L1 = 0.0, L2 = 0.0;
    if ((rc = whole_length(cv, &L1)) != 0 || (rc = whole_length(f, &L2)) != 0) return rc;
    const double dtol = BSparameters[BSTOLDIST], h = L1 + dist;
    if (h < dtol) return BSINARG;
    const double a = range_start(cv), b = range_end(cv), mid = 0.5 * (a + b);
    double S[3], E[3], M[3], uS = 0.0, uE = 0.0;
    if ((rc = point_at_param(cv, a, S)) != 0 || (rc = point_at_param(cv, b, E)) != 0 ||
        (rc = point_at_param(cv, mid, M)) != 0)
        return rc;
    if ((rc = point_parameter(f, S, &uS)) != 0 || (rc = point_parameter(f, E, &uE)) != 0) return rc;
    const bool at_start = u < mid;
    const BSboolean backward = 0;
    bool beyond = false, whole = false;
    if (kind == 8 || kind == 9) {
        f->phy_closed = 1;
        if (L2 - h < dtol) {
            if ((rc = cut_walk(f, h, M, false, true, out)) != 0) return rc;
            return h > L2 + dtol ? 5 : 0;
        }
        if (at_start) {
            if (!BScv_shffl(&rc, f, &uE, &backward, w)) return rc;
        } else {
            BScv_copy(&rc, f, w);
        }
    } else {
        // The part of the extended conic on the side of the walk, started
        // at the end that stays.
        WorkCurve half(n + 8, n + 11, f->rational != 0);
        if (!half.ok()) return BSNOSTKMEMORY;
        if (at_start) {
            if ((rc = part(f, range_start(f), uE, half.get())) != 0) return rc;
            const double e = range_end(half.get());
            if (!BScv_shffl(&rc, half.get(), &e, &backward, w)) return rc;
        } else {
            if ((rc = part(f, uS, range_end(f), w)) != 0) return rc;
        }
        double LW = 0.0;
        if ((rc = whole_length(w, &LW)) != 0) return rc;
        whole = LW - h < dtol;
        beyond = h > LW + dtol;
    }
    if (rc != 0) return rc;
    if ((rc = cut_walk(w, h, M, at_start, whole, out)) != 0) return rc;
    return beyond ? 5 : 0;
}

} // namespace

extern "C" {

BSboolean BSphypxtnd(int32_t* rc, const int16_t* kind, BScurve* curve, BScurve* before, BScurve* after) {
    *rc = 0;
    RcLog log(rc, "BSphypxtnd");
    if (!kind || (*kind != 6 && *kind != 7)) {
        *rc = BSINARG;
        return FALSE;
    }
    if ((*rc = check_conic(curve)) != 0) return FALSE;
    for (BScurve* seg : {before, after}) {
        if (!seg || !seg->poles || !seg->knots || (curve->rational && !seg->weights)) {
            *rc = BSNULL;
            return FALSE;
        }
    }
    if ((*rc = continue_segment(curve, *kind, false, before)) != 0) return FALSE;
    if ((*rc = continue_segment(curve, *kind, true, after)) != 0) return FALSE;
    return TRUE;
}

BSboolean BSarccomp(int32_t* rc, const double* normal, BScurve* curve, const double* upoles, BScurve* comp) {
    *rc = 0;
    RcLog log(rc, "BSarccomp");
    if (!curve || !upoles || !comp || !normal) {
        *rc = BSNULL;
        return FALSE;
    }
    if (curve->num_poles < 3) {
        *rc = BSINARG;
        return FALSE;
    }
    if (!curve->rational) curve->weights = nullptr;
    double w[3], Z[3], a = 0.0, b = 0.0, f1[3], f2[3], v1[3], v2[3], m1[3], m2[3];
    for (int i = 0; i < 3; ++i)
        w[i] = curve->rational ? curve->weights[i] : 1.0;
    int32_t type = 0;
    if (!BScncprop(rc, normal, upoles, upoles + 3, upoles + 6, &w[0], &w[1], &w[2], &type, Z, &a, &b, f1, f2,
                   v1, v2, m1, m2))
        return FALSE;
    if (type != 8 && type != 9) {
        *rc = BSINARG;
        return FALSE;
    }
    if (curve->phy_closed) {
        *rc = BSNOPOINT;
        return FALSE;
    }
    const double u0 = curve->knots[curve->order - 1], u1 = curve->knots[curve->num_poles];
    double A[6], B[6];
    BScveval(curve, u0, 1, A, rc);
    if (*rc == 0) BScveval(curve, u1, 1, B, rc);
    if (*rc != 0) return FALSE;
    double vA[3], vB[3], vP[3];
    sub3(vA, Z, A);
    sub3(vB, Z, B);
    sub3(vP, Z, upoles + 3);
    if (type == 9) {
        double N[3], side[3];
        cross3(vA, vB, N);
        cross3(vA, vP, side);
        if (lensq3(N) < 1.401298464324817e-45) {
            for (int k = 0; k < 3; ++k)
                N[k] = side[k];
        } else if (dot3(N, side) < 0.0) {
            for (double& x : N)
                x = -x;
        }
        double unit[3];
        return BSprepcarc(rc, B, Z, A, N, comp, unit, nullptr);
    }
    double span[3], turn[3], M[3];
    cross3(vA, vB, span);
    cross3(vA, A + 3, turn);
    if (dot3(span, turn) >= 0.0) {
        BScveval(curve, 0.5 * (u0 + u1), 0, M, rc);
        if (*rc != 0) return FALSE;
    } else {
        // The arc covers more than half: the middle of the stretch between
        // the points opposite its ends.
        double As[3], Bs[3], ua = 0.0, ub = 0.0;
        for (int k = 0; k < 3; ++k) {
            As[k] = 2.0 * Z[k] - A[k];
            Bs[k] = 2.0 * Z[k] - B[k];
        }
        if ((*rc = point_parameter(curve, As, &ua)) != 0 || (*rc = point_parameter(curve, Bs, &ub)) != 0)
            return FALSE;
        BScveval(curve, 0.5 * (ua + ub), 0, M, rc);
        if (*rc != 0) return FALSE;
    }
    double Q[3], tb[3], ta[3], nrm[3];
    for (int k = 0; k < 3; ++k) {
        Q[k] = 2.0 * Z[k] - M[k];
        tb[k] = B[k] + B[3 + k];
        ta[k] = A[k] + A[3 + k];
    }
    int32_t kind = 0;
    return BSconicgen3(rc, B, A, tb, ta, Q, comp, nrm, &kind);
}

BSboolean BSconextend(int32_t* rc, const int16_t* kind, BScurve* curve, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSconextend");
    if (!kind || *kind < 6 || *kind > 9) {
        *rc = 16;
        return FALSE;
    }
    // The joins null a non-rational result's weights pointer; the caller's
    // array is put back, so that releasing the record releases it.
    double* held = out ? out->weights : nullptr;
    *rc = extend_conic(*kind, curve, out);
    if (out && !out->weights) out->weights = held;
    return *rc == 0 ? TRUE : FALSE;
}

void BScncxtdst(int16_t kind, BScurve* curve, double dist, double u, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScncxtdst");
    if ((*rc = check_conic(curve)) != 0) return;
    if (!out || !out->poles || !out->knots) {
        *rc = BSNULL;
        return;
    }
    const double d = std::fabs(dist);
    if (!(d >= BSparameters[BSTOLDIST]) || !(u >= range_start(curve)) || !(u <= range_end(curve)) ||
        curve->phy_closed || kind < 6 || kind > 9) {
        *rc = BSINARG;
        return;
    }
    TolGuard arclen(rc, BSTOLARCLEN, std::min(BSparameters[BSTOLARCLEN], 0.01 * d));
    if (*rc != 0) return;
    double* held = out->weights;
    *rc = extend_by(kind, curve, dist, u, out);
    if (!out->weights) out->weights = held;
}

} // extern "C"
