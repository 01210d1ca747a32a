// Closest points of two curves by nested sampling, the common normal of two
// curves and the deviation of a curve from a coarser approximation.
#include "splinemath/bs_cvcvdist.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_split.h"

#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Three to five non-decreasing parameters around c with step h in [lo, hi].
int32_t sample_pattern(double c, double h, double lo, double hi, double* out) {
    // out needs room for five values, and c must lie in [lo, hi] for the order to hold. With h =
    // 0.2 on [0, 1], c = 0.5 gives 0.1, 0.3, 0.5, 0.7, 0.9, while c = 0.1 gives 0, 0.1, 0.3, 0.5:
    // both low samples fall outside, but lo is taken once.
    int32_t m = 0;
    bool low_taken = false;
    for (int n = 2; n >= 1; --n) {
        const double x = c - n * h;
        if (x > lo)
            out[m++] = x;
        else if (!low_taken)
            out[m++] = lo, low_taken = true;
    }
    out[m++] = c;
    for (int n = 1; n <= 2; ++n) {
        const double x = c + n * h;
        if (x < hi) {
            out[m++] = x;
        } else {
            out[m++] = hi;
            // Further samples would also be clipped to hi, so the loop ends and hi appears once.
            break;
        }
    }
    return m;
}

// Eleven samples of a curve over (a, b), across the seam of a closed curve
// when b < a; g is the index where the samples start again from u_start.
void sample_range(const BScurve* cv, double a, double b, double tolerance, bool first, double* p, int32_t* g) {
    const double s = u_start(cv), e = u_end(cv);
    *g = 11;
    if (!cv->phy_closed || b >= a) {
        const double step = (b - a) * 0.1;
        p[0] = a;
        for (int k = 1; k <= 9; ++k)
            p[k] = p[k - 1] + step;
        // The end is set directly, so the rounding of nine additions does not reach it.
        p[10] = b;
        // Only a caller's range needs clamping; later ranges are built from samples that were
        // already placed.
        if (first && a < s) p[0] = s;
    } else {
        // The stretch a .. end, then start .. b.
        const double step = ((b - s) + (e - a)) * 0.1;
        p[0] = a;
        for (int k = 1; k <= 9; ++k) {
            if (p[k - 1] + step > e) {
                // A sample that has practically reached the end is moved onto it, so the curve's
                // end itself gets sampled.
                if (std::fabs(p[k - 1] - e) < tolerance) p[k - 1] = e;
                // The part of the step left over after reaching e is continued from s, which keeps
                // the spacing even across the seam.
                p[k] = step + s - (e - p[k - 1]);
                *g = k;
            } else {
                p[k] = p[k - 1] + step;
            }
        }
        p[10] = b;
    }
    if (first && p[10] > e) p[10] = e;
    // The loop above may not have crossed the seam although b lies behind it. The last sample then
    // forms the second group by itself.
    if (p[0] > p[10] && *g == 11) *g = 10;
}

int32_t eval_samples(BScurve* cv, const double* p, int32_t g, double* points) {
    int32_t rc = 0;
    BScvarreval(&rc, cv, p, g, 0, points);
    // Parameters drop back at the seam, so the samples go out as two batches that each run upward.
    // Without a wrap the first batch covers all eleven.
    if (rc == 0 && p[0] > p[10] && g < 11) BScvarreval(&rc, cv, p + g, 11 - g, 0, points + 3 * g);
    return rc;
}

struct CurvePair {
    BScurve* c1;
    BScurve* c2;
};

// Two equations in two unknowns, x[0] on c1 and x[1] on c2: the line joining the two points must
// be perpendicular to both tangents.
BSboolean normal_residual(int32_t* rc, double* x, double* f, void** user_data) {
    const CurvePair* pair = static_cast<const CurvePair*>(*user_data);
    double d1[6], d2[6];
    BSadjpar(pair->c1->knots, pair->c1->order, pair->c1->num_poles, &x[0], rc);
    BSadjpar(pair->c2->knots, pair->c2->order, pair->c2->num_poles, &x[1], rc);
    BScveval(pair->c1, x[0], 1, d1, rc);
    if (*rc == 0) BScveval(pair->c2, x[1], 1, d2, rc);
    if (*rc != 0) return FALSE;
    double* T1 = d1 + 3;
    double* T2 = d2 + 3;
    // A vanishing tangent gives no direction to be perpendicular to, so the solve is ended with a
    // code.
    if (!normalize3(T1) || !normalize3(T2)) {
        *rc = BSDEGEN;
        return FALSE;
    }
    double D[3];
    sub3(D, d2, d1);
    // Where the curves touch, the joining vector has no usable direction. The pair is declared a
    // root so that the solver stops there.
    if (lensq3(D) < tol(BSTOLSQDIST)) {
        f[0] = f[1] = 0.0;
    } else {
        // D keeps its length, so the residuals are distances along the unit tangents and not
        // cosines.
        f[0] = dot3(T2, D);
        f[1] = dot3(T1, D);
    }
    return TRUE;
}

// Start parameter of a curve from the closest points of a point.
int32_t closest_start(BScurve* cv, const double* p, double* u) {
    int16_t n_int = 0, n_min = 0;
    double *params = nullptr, *ints = nullptr, dist = 0.0;
    int32_t rc = 0;
    BSmdistptcv(cv, p, &n_int, &n_min, &params, &dist, &ints, &rc);
    if (rc != 0) return rc;
    // An entry of params is preferred, then one of ints; with neither there is no start value and
    // the result is BSNOPOINT.
    if (n_min > 0)
        *u = params[0];
    else if (n_int > 0)
        *u = ints[0];
    else
        rc = BSNOPOINT;
    // The arrays come back from BSmdistptcv and are released here once the start value has been
    // copied out.
    if (n_min > 0) BSdbgfree(params);
    if (n_int > 0) BSdbgfree(ints);
    return rc;
}

// The accumulators of the deviation measure.
struct Deviation {
    int32_t count = 0;
    // sum adds squared distances. largest starts below zero so that even a first distance of zero
    // is recorded with its points.
    double sum = 0.0, largest = -1.0;
    // BSnrm_2_cvs binds u_q and q_out to curve B, and u_x and x_out to curve A, whichever of them
    // the measured point lies on.
    double* u_q;
    double* q_out;
    double* u_x;
    double* x_out;
};

// Span of x with knots[s] < u <= knots[s + 1] longer than kt, searched
// upward from *s; *s stays when there is none.
void find_long_span(const BScurve* x, double u, double kt, int32_t* s) {
    // A parameter on a knot belongs to the span that ends there. Callers keep *s between calls, so
    // rising parameters do not scan the knots from the beginning again.
    for (int32_t h = *s; h <= x->num_poles - 1; ++h)
        if (x->knots[h] < u && u <= x->knots[h + 1] && x->knots[h + 1] - x->knots[h] > kt) {
            *s = h;
            return;
        }
}

// Foot of q on span s of x: 0 found (param, point), 1 none, or a code.
int32_t span_foot(BScurve* x, int32_t s, const double* q, double* u, double* point) {
    // The arrays fit one span of order 16: 16 poles of three coordinates, 32 knots and 16 weights.
    // Callers must keep the order within that.
    double poles[48], knots[32], weights[16];
    BScurve span{};
    span.poles = poles, span.knots = knots, span.weights = x->rational ? weights : nullptr;
    const BSboolean yes = TRUE;
    int32_t rc = 0;
    if (!BSextrcvspn(&rc, &s, x, &span, &yes, &yes)) return rc;
    int16_t found = 0;
    int32_t code = 0;
    if (!BSperpa(&rc, &span, q, q, &found, u, &code)) return rc;
    if (!found) return 1;
    // The foot is evaluated on the extracted span, which holds the same stretch of x as span s.
    BScveval(&span, *u, 0, point, &rc);
    return rc;
}

// The deviation measure of q (parameter uq on its own curve) on x in span s.
int32_t measure_on(BScurve* x, int32_t s, double uq, const double* q, double kt, Deviation* dev, bool q_on_a) {
    // The foot is looked for in stages: on span s, then on the nearest long span beside it, then
    // on the whole curve. A curve with a single span goes straight to its nearer end.
    double u = 0.0, p[3];
    int32_t r = span_foot(x, s, q, &u, p);
    if (r > 1 || r < 0) return r;
    if (r == 1) {
        if (x->order == x->num_poles) {
            double p0[3], p1[3];
            point_at(x->poles, x->rational ? x->weights : nullptr, 0, p0);
            point_at(x->poles, x->rational ? x->weights : nullptr, x->num_poles - 1, p1);
            // Equal distances choose the start point.
            const bool first = !(dist3(p1, q) < dist3(p0, q));
            std::memcpy(p, first ? p0 : p1, sizeof p);
            u = first ? u_start(x) : u_end(x);
        } else {
            int32_t t = -1;
            // The neighbour is taken on the side where uq lies closer to the span's end. In a span
            // from 0.2 to 0.4, uq = 0.35 is 0.15 from the lower knot and 0.05 from the upper one,
            // so the search goes upward.
            if (uq - x->knots[s] >= x->knots[s + 1] - uq) {
                for (int32_t h = s + 1; h <= x->num_poles - 1 && t < 0; ++h)
                    if (x->knots[h + 1] - x->knots[h] > kt) t = h;
            } else {
                for (int32_t h = s - 1; h >= x->order - 1 && t < 0; --h)
                    if (x->knots[h + 1] - x->knots[h] > kt) t = h;
            }
            // Without another long span on that side the point is left out; it adds to neither the
            // sum nor the count.
            if (t < 0) return 0;
            r = span_foot(x, t, q, &u, p);
            if (r > 1 || r < 0) return r;
            if (r == 1) {
                double d = 0.0;
                int16_t within = 0;
                int32_t rc = 0;
                // Neither span has a foot, so the closest point of the whole curve is used, which
                // does not have to be a perpendicular foot.
                BSmdstptscv(1, q, x, &u, p, &d, &within, &rc);
                if (rc != 0) return rc;
            }
        }
    }
    const double d2 = distsq3(p, q);
    dev->sum += d2;
    ++dev->count;
    // The comparison is strict, so among equal distances the first one measured keeps its place in
    // the outputs.
    if (d2 > dev->largest) {
        dev->largest = d2;
        // Outputs by curve: q lies on B for the poles, on A for the cusps.
        double* uq_out = q_on_a ? dev->u_x : dev->u_q;
        double* q_dst = q_on_a ? dev->x_out : dev->q_out;
        double* ux_out = q_on_a ? dev->u_q : dev->u_x;
        double* x_dst = q_on_a ? dev->q_out : dev->x_out;
        *uq_out = uq;
        std::memcpy(q_dst, q, sizeof(double) * 3);
        *ux_out = u;
        std::memcpy(x_dst, p, sizeof(double) * 3);
    }
    return 0;
}

} // namespace

extern "C" {

// Each round samples both curves around a centre pair, makes the closest pair of samples the new
// centres and shrinks the steps. It is a local search: u1 and u2 must already be near the wanted
// minimum.
void BSmdstbzbz(BScurve* first, BScurve* second, double u1, double u2, double tol1, double tol2,
                double* u1_out, double* u2_out, double* point1, double* point2, double* distance, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstbzbz");
    null_weights(first);
    null_weights(second);
    const double a1 = u_start(first), b1 = u_end(first), a2 = u_start(second), b2 = u_end(second);
    // The test is written as a negated conjunction so that a NaN parameter fails it too.
    if (!(u1 >= a1 && u1 <= b1 && u2 >= a2 && u2 <= b2)) {
        *rc = BSINARG;
        return;
    }
    double E0[3], E1[3], P1[3], P2[3];
    BScveval(second, a2, 0, E0, rc);
    if (*rc == 0) BScveval(second, b2, 0, E1, rc);
    if (*rc == 0) BScveval(first, u1, 0, P1, rc);
    if (*rc == 0) BScveval(second, u2, 0, P2, rc);
    if (*rc != 0) return;
    // The start pair is stored as the result at once, so every later early return leaves usable
    // outputs.
    const double d0 = dist3(P1, P2), dt = tol(BSTOLDIST);
    *u1_out = u1, *u2_out = u2;
    std::memcpy(point1, P1, sizeof P1);
    std::memcpy(point2, P2, sizeof P2);
    *distance = d0;
    // The steps start at 1000 tolerances and shrink by 0.8 per round. In the ninth and last round
    // they are 1000 * 0.8^8, about 168 tolerances.
    double h1 = 1000.0 * tol1, h2 = 1000.0 * tol2, c1 = u1, c2 = u2;
    for (int k = 1;; ++k) {
        double s1[5], s2[5], q1[15], q2[15];
        const int32_t m1 = sample_pattern(c1, h1, a1, b1, s1);
        BScvarreval(rc, first, s1, m1, 0, q1);
        if (*rc != 0) return;
        int32_t m2 = 0;
        // The first round derives the second curve's parameters from the first curve's samples,
        // which can correct a poor u2. At most five samples give at most five entries, so s2 is
        // large enough.
        if (k == 1) {
            for (int32_t i = 0; i < m1; ++i) {
                const double* S = q1 + 3 * i;
                int16_t found = 0;
                double u = 0.0;
                int32_t code = 0;
                // A sample lying on an end of the second curve takes that end's parameter
                // directly, without a perpendicular search.
                if (dist3(S, E0) <= dt) {
                    s2[m2++] = a2;
                } else if (dist3(S, E1) <= dt) {
                    s2[m2++] = b2;
                } else {
                    if (!BSperpa(rc, second, S, S, &found, &u, &code)) return;
                    if (found) s2[m2++] = u;
                }
            }
            // No foot from any sample: the pattern round the start instead.
            if (m2 == 0) m2 = sample_pattern(c2, h2, a2, b2, s2);
            // These parameters follow the order of the feet and need not rise, so they are
            // evaluated one at a time and not as an array.
            for (int32_t j = 0; j < m2 && *rc == 0; ++j)
                BScveval(second, s2[j], 0, q2 + 3 * j, rc);
        } else {
            m2 = sample_pattern(c2, h2, a2, b2, s2);
            BScvarreval(rc, second, s2, m2, 0, q2);
        }
        if (*rc != 0) return;
        int32_t i = 0, j = 0;
        double d = 0.0;
        BSmdstptarr(m1, q1, m2, q2, &i, &j, &d, rc);
        if (*rc != 0) return;
        // The start pair stands if the samples are worse. This concerns the first round, which may
        // lack u2; later patterns contain both centres, so the distance cannot grow again apart
        // from rounding.
        if (d > d0) return;
        c1 = s1[i], c2 = s2[j];
        h1 *= 0.8, h2 *= 0.8;
        if (k + 1 >= 10 || d <= dt) {
            *u1_out = c1, *u2_out = c2;
            std::memcpy(point1, q1 + 3 * i, sizeof(double) * 3);
            std::memcpy(point2, q2 + 3 * j, sizeof(double) * 3);
            *distance = d;
            return;
        }
    }
}

// Eleven samples per curve are compared pairwise, and each range is then narrowed to the
// neighbours of its best sample. An inner best sample cuts the range to a fifth, one at an end to
// a tenth. Only the surroundings of the best pair are followed, so a closer pair between coarse
// samples elsewhere can be missed.
void BSmdstccgtc(BScurve* first, BScurve* second, const double* range1, const double* range2, double tol1,
                 double tol2, double* u1, double* u2, double* point1, double* point2, double* distance,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstccgtc");
    null_weights(first);
    null_weights(second);
    ScratchArray<double> p(11), q(11), pp(33), qq(33);
    if (!p.get() || !q.get() || !pp.get() || !qq.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t g1 = 11, g2 = 11;
    sample_range(first, range1[0], range1[1], tol1, true, p.get(), &g1);
    sample_range(second, range2[0], range2[1], tol2, true, q.get(), &g2);
    const double dt = tol(BSTOLDIST);
    auto points_out = [&](int32_t i, int32_t j) {
        std::memcpy(point1, pp.get() + 3 * i, sizeof(double) * 3);
        std::memcpy(point2, qq.get() + 3 * j, sizeof(double) * 3);
    };
    for (int32_t r = 0;; ++r) {
        if ((*rc = eval_samples(first, p.get(), g1, pp.get())) != 0) return;
        if ((*rc = eval_samples(second, q.get(), g2, qq.get())) != 0) return;
        int32_t i = 0, j = 0;
        BSmdstptarr(11, pp.get(), 11, qq.get(), &i, &j, distance, rc);
        if (*rc != 0) return;
        const double* P = p.get();
        const double* Q = q.get();
        // Round 0 has no earlier parameters to compare with, so it always continues. Later rounds
        // stop once both parameters have settled within their tolerances, and round 15 stops in
        // any case.
        if (!(r == 0 || (r != 15 && (std::fabs(*u1 - P[i]) >= tol1 || std::fabs(*u2 - Q[j]) >= tol2)))) {
            points_out(i, j);
            return;
        }
        *u1 = P[i], *u2 = Q[j];
        if (*distance < dt) {
            points_out(i, j);
            return;
        }
        // A best sample at an end has one neighbour, so the range is the first or last interval.
        // On 0 to 1 a best sample at 0.3 gives 0.2 to 0.4. Across the seam of a closed curve nb
        // can be less than na, which sample_range reads as a wrap.
        const double na = i == 0 ? P[0] : (i == 10 ? P[9] : P[i - 1]);
        const double nb = i == 0 ? P[1] : (i == 10 ? P[10] : P[i + 1]);
        const double ma = j == 0 ? Q[0] : (j == 10 ? Q[9] : Q[j - 1]);
        const double mb = j == 0 ? Q[1] : (j == 10 ? Q[10] : Q[j + 1]);
        if (std::fabs(nb - na) < tol1 && std::fabs(mb - ma) < tol2) {
            points_out(i, j);
            return;
        }
        // P and Q point into the arrays that are refilled here, which is why the four range ends
        // were copied out beforehand.
        sample_range(first, na, nb, tol1, false, p.get(), &g1);
        sample_range(second, ma, mb, tol2, false, q.get(), &g2);
    }
}

void BSfndneighb(double u, int32_t n, const double* list, int32_t k, double tol_, BSboolean closed, double* out,
                 int32_t* rc) {
    *rc = 0;
    // An index outside the list yields u itself, so a missing neighbour collapses onto the
    // parameter.
    auto at = [&](int32_t i) { return i >= 0 && i < n ? list[i] : u; };
    if (n < 1) {
        out[0] = out[1] = u;
        return;
    }
    const double d0 = std::fabs(u - list[0]), dn = std::fabs(u - list[n - 1]);
    if (d0 > tol_ && dn > tol_) {
        out[0] = at(k - 1), out[1] = at(k + 1);
    } else if (d0 >= tol_) {
        // u is at the list's last value. On a closed curve the first and last values are the same
        // point, so the next neighbour is entry 1: for 0, 0.25, 0.5, 0.75, 1 with u = 1 and k = 4
        // the result is 0.75 and 0.25, or 0.75 and 1 when open.
        out[0] = at(k - 1), out[1] = closed ? at(1) : u;
    } else {
        // This mirrors the case above for the list's first value: the neighbour before it is the
        // last but one entry on a closed curve.
        out[0] = closed ? at(n - 2) : u, out[1] = at(k + 1);
    }
}

// The two points only choose the start parameters; the solver then moves both until the joining
// line is normal to both curves. The line found depends on that start and need not be the shortest
// one.
BSboolean BSlnn2cvs(int32_t* rc, BScurve* first, BScurve* second, const double* point1, const double* point2,
                    BScurve* line, double* u1, double* u2) {
    *rc = 0;
    RcLog log(rc, "BSlnn2cvs");
    null_weights(first);
    null_weights(second);
    const double kt1 = curve_ktol(first, rc);
    if (*rc != 0) return FALSE;
    const double kt2 = curve_ktol(second, rc);
    if (*rc != 0) return FALSE;
    double start[2];
    if ((*rc = closest_start(first, point1, &start[0])) != 0) return FALSE;
    if ((*rc = closest_start(second, point2, &start[1])) != 0) return FALSE;
    CurvePair pair{first, second};
    double low[2] = {u_start(first), u_start(second)}, high[2] = {u_end(first), u_end(second)};
    BSboolean periodic[2] = {first->phy_closed, second->phy_closed};
    double solution[2] = {start[0], start[1]};
    // The problem record borrows the local arrays and the pair, so all of them have to outlive the
    // BSqnwt2 call.
    BSqnwt_problem pb{};
    pb.low = low, pb.high = high;
    pb.fun_tol = tol(BSTOLANGLE);
    // One step tolerance serves both unknowns, so the stricter of the two curves decides.
    pb.step_tol = kt1 < kt2 ? kt1 : kt2;
    pb.n = 2, pb.max_iter = 25, pb.full_step = 1;
    pb.periodic = periodic;
    pb.user_data = &pair;
    pb.start = start;
    pb.solution = solution;
    if (!BSqnwt2(rc, &pb, normal_residual)) return FALSE;
    // Reaching the iteration limit is a failure here, and u1, u2 and line stay unwritten.
    if (pb.iterations >= 25) {
        *rc = BSFAIL;
        return FALSE;
    }
    *u1 = solution[0], *u2 = solution[1];
    double P1[3], P2[3];
    BScveval(first, *u1, 0, P1, rc);
    if (*rc == 0) BScveval(second, *u2, 0, P2, rc);
    if (*rc != 0) return FALSE;
    return BSptlngen(rc, P1, P2, line, nullptr);
}

void BSnrm_2_cvs(BScurve* a, BScurve* b, double* largest, double* rms, double* u_a, double* point_a,
                 double* u_b, double* point_b, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSnrm_2_cvs");
    null_weights(a);
    null_weights(b);
    // B is written on A's knots, and spans are measured in local records of
    // order up to 16.
    if (a->order != b->order || a->order < 2 || a->order > 16 || a->num_poles < a->order) {
        *rc = a->order > 16 || a->order < 2 ? BSINVORDER : BSINARG;
        return;
    }
    *largest = *rms = *u_a = *u_b = 0.0;
    // If no point gets measured, as when the poles agree and A has no cusps, these presets are the
    // result: zero deviation at the first poles.
    point_at(a->poles, a->rational ? a->weights : nullptr, 0, point_a);
    point_at(b->poles, b->rational ? b->weights : nullptr, 0, point_b);
    const double kt = curve_ktol(b, rc);
    if (*rc != 0) return;
    const int32_t n = a->num_poles, k = a->order;
    // B written on A's knots.
    WorkArray<double, 300> bp(3 * static_cast<std::size_t>(n));
    // 116 is 100 poles plus order 16, so curves of up to 100 poles fit the local storage.
    WorkArray<double, 116> bk(static_cast<std::size_t>(a->num_knots));
    WorkArray<double, 100> bw(b->rational ? static_cast<std::size_t>(n) : 0);
    WorkArray<double, 116> mv(static_cast<std::size_t>(a->num_knots));
    WorkArray<int32_t, 116> mi(static_cast<std::size_t>(a->num_knots));
    WorkArray<double, 100> cusps(static_cast<std::size_t>(n - k + 1 > 0 ? n - k + 1 : 1));
    if (!bp.ok() || !bk.ok() || !bw.ok() || !mv.ok() || !mi.ok() || !cusps.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BScurve refined{};
    refined.poles = bp.data(), refined.knots = bk.data(), refined.weights = b->rational ? bw.data() : nullptr;
    // Adding knots does not change B's shape, but gives it as many poles as A. Poles with the same
    // index then belong together and can be compared directly.
    BSadd_kts(b, n, a->knots, &refined, rc);
    if (*rc != 0) return;
    int32_t breaks = 0;
    BSfindmkts(rc, &a->order, &a->num_poles, a->knots, &kt, &breaks, mv.data(), mi.data());
    Deviation dev{0, 0.0, -1.0, u_b, point_b, u_a, point_a};
    const double* aw = a->rational ? a->weights : nullptr;
    const double* rw = refined.rational ? refined.weights : nullptr;
    // h is kept across the pole measurements as the starting span on A.
    int32_t h = k - 1;
    // Measure B' at the node of A's pole i on A.
    auto measure_pole = [&](int32_t i) {
        double u = 0.0;
        // The node is the mean of the k - 1 knots after knot i. For k = 4 and i = 2 it is
        // (knots[3] + knots[4] + knots[5]) / 3.
        for (int32_t m = i + 1; m <= i + k - 1; ++m)
            u += a->knots[m];
        u /= (k - 1);
        double q[3];
        BScveval(&refined, u, 0, q, rc);
        if (*rc != 0) return false;
        find_long_span(a, u, kt, &h);
        return (*rc = measure_on(a, h, u, q, kt, &dev, false)) == 0;
    };
    // From 15 poles on, inner poles are grouped so that about a dozen measurements suffice: 120
    // poles give groups of 10. Below 24 poles each group holds a single pole.
    const int32_t c = n >= 15 ? n / 12 : 1;
    int32_t prev = -1;
    if (n >= 3 && k >= 2) {
        for (int32_t l = 1; l < n - 1; l += c) {
            const int32_t last = (l + c < n ? l + c : n) - 1;
            double worst = -1.0;
            int32_t i = l;
            for (int32_t j = l; j <= last; ++j) {
                double pa[3], pb[3], diff = 0.0;
                point_at(a->poles, aw, j, pa);
                point_at(refined.poles, rw, j, pb);
                for (int t = 0; t < 3; ++t)
                    diff = std::fmax(diff, std::fabs(pa[t] - pb[t]));
                // Equal poles with different weights still give different curves, so for two
                // rational curves the weights count as well.
                if (aw && rw) diff = std::fmax(diff, std::fabs(aw[j] - rw[j]));
                if (diff > worst) worst = diff, i = j;
            }
            // A group whose poles agree to 1e-11 is taken as coincident and skips the costly foot
            // search, so it does not enter the mean either.
            if (!(worst > 1e-11)) continue;
            if (!measure_pole(i)) return;
            bool corner = false;
            for (int32_t r = 0; r < breaks; ++r)
                corner = corner || mi[r] == i + 1;
            // At a multiple knot the neighbouring pole before it is measured too, unless it was
            // the last one handled.
            if (i >= 2 && i != prev + 1 && k >= 3 && corner) {
                if (!measure_pole(i - 1)) return;
                i = i - 1;
            }
            prev = i;
        }
    }
    int32_t ncusp = 0;
    // Pole nodes can pass over a cusp, where a smoother curve may deviate strongly, so A's cusps
    // are measured against the original B in a second pass.
    BSfndcvcsp(a, &ncusp, cusps.data(), rc);
    if (*rc != 0) return;
    int32_t m = b->order - 1;
    for (int32_t r = 0; r < ncusp; ++r) {
        double q[3];
        BScveval(a, cusps[r], 0, q, rc);
        if (*rc != 0) return;
        find_long_span(b, cusps[r], kt, &m);
        if ((*rc = measure_on(b, m, cusps[r], q, kt, &dev, true)) != 0) return;
    }
    // The root is taken once at the end. rms is the mean over the measured points, not an integral
    // along the curve.
    if (dev.count >= 1) {
        *largest = std::sqrt(dev.largest);
        *rms = std::sqrt(dev.sum / dev.count);
    }
}

} // extern "C"
