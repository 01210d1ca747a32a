// Hits of two Bezier spans at their end points.
#include "splinemath/bs_bzint.h"

#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

double dsq(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}
void mid(const double* a, const double* b, double* m) {
    for (int k = 0; k < 3; ++k)
        m[k] = 0.5 * (a[k] + b[k]);
}

// Lets through only a single Bezier span: with num_poles equal to order, knots[order - 1] and
// knots[num_poles] are its range ends. The cap of 16 matches the arrays in surely_apart.
bool span_ok(BScurve* c, int32_t* rc) {
    if (!c || !c->poles || !c->knots || c->order < 1 || c->num_poles != c->order) {
        *rc = -2;
        return false;
    }
    if (c->order > 16) {
        *rc = 2;
        return false;
    }
    // Changes the caller's record: from here on a null weights pointer is the one test for a span
    // without weights.
    if (!c->rational) c->weights = nullptr;
    // The step visits just the first and last pole, whose weights end_pole divides by: four poles
    // give i = 0 and 3, a single pole gives one visit.
    if (c->weights)
        for (int32_t i = 0; i < c->num_poles; i += std::max(1, c->num_poles - 1))
            if (c->weights[i] == 0) {
                *rc = -2;
                return false;
            }
    return true;
}

void end_pole(const BScurve* c, bool last, double* p) {
    const int32_t i = last ? c->num_poles - 1 : 0;
    const double w = c->weights ? c->weights[i] : 1.0;
    for (int k = 0; k < 3; ++k)
        p[k] = c->poles[3 * i + k] / w;
}

// True when point lies farther than tol from every piece of the span: the
// span is cut in halves (de Casteljau on the weighted poles) down to 16
// pieces, and each piece lies in the box of its Cartesian poles, so a piece
// whose box is farther away holds no point nearer than tol. Spans with a
// weight that is not positive are never ruled out this way.
bool surely_apart(const BScurve* c, const double* point, double tol) {
    constexpr int kMaxDepth = 4;
    const int k = c->order;
    double h[16][4];
    for (int i = 0; i < k; ++i) {
        const double w = c->weights ? c->weights[i] : 1.0;
        // The box of the poles encloses a piece only while the weights are positive; the negated
        // test also catches NaN.
        if (!(w > 0)) return false;
        for (int d = 0; d < 3; ++d)
            h[i][d] = c->poles[3 * i + d];
        h[i][3] = w;
    }
    const double tol_sq = tol * tol;
    // Without weights every weight stays exactly 1: no division, no
    // halving of the weight row.
    const bool weighted = c->weights != nullptr;
    const int dims = weighted ? 4 : 3;
    auto box_apart = [&](const double(*q)[4]) {
        double lo[3], hi[3], s = 0;
        for (int d = 0; d < 3; ++d)
            lo[d] = hi[d] = weighted ? q[0][d] / q[0][3] : q[0][d];
        for (int i = 1; i < k; ++i)
            for (int d = 0; d < 3; ++d) {
                const double x = weighted ? q[i][d] / q[i][3] : q[i][d];
                lo[d] = std::min(lo[d], x);
                hi[d] = std::max(hi[d], x);
            }
        for (int d = 0; d < 3; ++d) {
            // Distance to the interval in this coordinate, zero inside it: for lo 2 and hi 5, a
            // point at 1 gives 1, at 7 gives 2, at 3 gives 0.
            const double g = std::max({lo[d] - point[d], point[d] - hi[d], 0.0});
            s += g * g;
        }
        return s > tol_sq;
    };
    // Depth-first over the halves, one pending right half per level.
    double stack[kMaxDepth + 1][16][4];
    int depth_of[kMaxDepth + 1];
    int top = 0;
    std::copy(&h[0][0], &h[0][0] + k * 4, &stack[0][0][0]);
    depth_of[0] = 0;
    while (top >= 0) {
        double q[16][4];
        std::copy(&stack[top][0][0], &stack[top][0][0] + k * 4, &q[0][0]);
        int depth = depth_of[top--];
        for (;;) {
            // A piece ruled out is dropped and the next waiting half is taken; one piece still
            // near at the last depth leaves the question open, hence false.
            if (box_apart(q)) break;
            if (depth == kMaxDepth) return false;
            // Split at the middle: q becomes the left half, the right half waits.
            double right[16][4];
            for (int d = 0; d < dims; ++d) {
                double t[16];
                for (int i = 0; i < k; ++i)
                    t[i] = q[i][d];
                // After r rounds t[0] is pole r of the left half and t[k - 1 - r] is pole k - 1 -
                // r of the right half. Coordinates 0, 4, 0 become 0, 2, 2 on the left and 2, 2, 0
                // on the right.
                for (int r = 0; r < k; ++r) {
                    q[r][d] = t[0];
                    right[k - 1 - r][d] = t[k - 1 - r];
                    for (int i = 0; i + 1 < k - r; ++i)
                        t[i] = 0.5 * (t[i] + t[i + 1]);
                }
            }
            ++depth;
            ++top;
            // The split skips the weight row when dims is 3, so it is filled here before the whole
            // rows are copied.
            if (!weighted)
                for (int i = 0; i < k; ++i)
                    right[i][3] = 1.0;
            std::copy(&right[0][0], &right[0][0] + k * 4, &stack[top][0][0]);
            depth_of[top] = depth;
        }
    }
    return true;
}

// A meeting of two ends, or of an end with the other span. confirmed tells that the gap also
// passed the distance tolerance, not just the end-point one.
struct Hit {
    double pt[3];
    double u1, u2;
    bool confirmed;
};

} // namespace

extern "C" BSboolean BSendptnear(const double* point, int32_t n, const double* points, double sqtol) {
    for (int32_t i = 0; i < n; ++i)
        if (dsq(point, points + 3 * i) < sqtol) return 1;
    return 0;
}

// Collects up to two hits in two passes: first the four pairs of ends, then the unmatched ends
// projected onto the other span. points needs room for six doubles, par1 and par2 for two each.
extern "C" void BSendpoint(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points,
                           double* par1, double* par2) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSendpoint");
    if (!span_ok(span1, rc) || !span_ok(span2, rc)) return;
    // Copied before the guards below are set, so dtol and sqtol keep the values in force at entry.
    const double dtol = BSparameters[BSTOLDIST], sqtol = BSparameters[BSTOLSQDIST];
    const double eptol = BSparameters[BSTOLENDPT], coin = eptol * eptol;
    double kt1 = 0, kt2 = 0;
    BScvkttol2(span1->order, span1->knots, span1->num_poles, span1->poles, span1->weights, &kt1, rc);
    if (*rc == 0)
        BScvkttol2(span2->order, span2->knots, span2->num_poles, span2->poles, span2->weights, &kt2, rc);
    if (*rc != 0) return;
    const double a[2] = {span1->knots[span1->order - 1], span1->knots[span1->num_poles]};
    const double b[2] = {span2->knots[span2->order - 1], span2->knots[span2->num_poles]};
    double e1[2][3], e2[2][3];
    end_pole(span1, false, e1[0]);
    end_pole(span1, true, e1[1]);
    end_pole(span2, false, e2[0]);
    end_pole(span2, true, e2[1]);

    Hit hits[2];
    int count = 0;
    double recorded[2][3];
    // Either parameter agreeing with the first hit is enough for a repeat. If the start of span 1
    // meets both ends of a closed span 2, the second pair has the same u1 and is not counted
    // twice.
    auto repeat = [&](double u1, double u2, const double* p, double sq) {
        if (count == 0) return false;
        if (std::fabs(u1 - hits[0].u1) < kt1 || std::fabs(u2 - hits[0].u2) < kt2) return true;
        for (int h = 0; h < count; ++h)
            std::copy(hits[h].pt, hits[h].pt + 3, recorded[h]);
        return BSendptnear(p, count, recorded[0], sq) != 0;
    };

    // End pairs: (S1, S2), (S1, E2), (E1, S2), (E1, E2).
    bool paired1[2] = {false, false}, paired2[2] = {false, false};
    for (int i = 0; i < 2 && count < 2; ++i)
        for (int j = 0; j < 2 && count < 2; ++j) {
            const double d2 = dsq(e1[i], e2[j]);
            if (!(d2 < coin)) continue;
            // Marked before the repeat test, so that a matched end is not projected again in the
            // second pass.
            paired1[i] = paired2[j] = true;
            double m[3];
            mid(e1[i], e2[j], m);
            if (repeat(a[i], b[j], m, sqtol)) continue;
            Hit h{{m[0], m[1], m[2]}, a[i], b[j], d2 < sqtol};
            // The ends are close but not within sqtol, so the end of span 2 is projected onto span
            // 1. If that foot is farther than dtol, the end of span 1 is projected onto span 2
            // too, and the hit lies midway between the two feet.
            if (!h.confirmed) {
                double foot1[3], foot2[3], dist1 = 0, dist2 = 0;
                BSmdstptcv(span1, e2[j], &h.u1, foot1, &dist1, rc);
                if (*rc != 0) return;
                const double* q1 = foot1;
                const double* q2 = e2[j];
                h.confirmed = dist1 <= dtol;
                if (dist1 > dtol) {
                    BSmdstptcv(span2, e1[i], &h.u2, foot2, &dist2, rc);
                    if (*rc != 0) return;
                    q2 = foot2;
                    h.confirmed = dist2 < dtol;
                }
                mid(q1, q2, h.pt);
            }
            hits[count++] = h;
        }
    const int from_pairs = count;

    if (count < 2) {
        // Ends lying on the other span, searched at endpt_tol.
        TolGuard g1(rc, BSTOLDIST, eptol);
        TolGuard g2(rc, BSTOLSQDIST, coin);
        if (*rc != 0) return;
        struct Probe {
            BScurve* on;
            const double* end;
            double own;
            bool first_on_1;
        } probes[4] = {{span1, e2[0], b[0], true},
                       {span1, e2[1], b[1], true},
                       {span2, e1[0], a[0], false},
                       {span2, e1[1], a[1], false}};
        const bool skip[4] = {paired2[0], paired2[1], paired1[0], paired1[1]};
        for (int p = 0; p < 4 && count < 2; ++p) {
            // Skipping here loses no hit: surely_apart uses the same eptol as the distance test
            // below, and it spares the projection.
            if (skip[p] || surely_apart(probes[p].on, probes[p].end, eptol)) continue;
            double u = 0, foot[3], dist = 0;
            BSmdstptcv(probes[p].on, probes[p].end, &u, foot, &dist, rc);
            if (*rc != 0) return;
            if (!(dist < eptol)) continue;
            const double u1 = probes[p].first_on_1 ? u : probes[p].own;
            const double u2 = probes[p].first_on_1 ? probes[p].own : u;
            if (repeat(u1, u2, foot, BSparameters[BSTOLSQDIST])) continue;
            Hit h{{0, 0, 0}, u1, u2, dist < dtol};
            mid(foot, probes[p].end, h.pt);
            hits[count++] = h;
        }
    }
    if (*rc != 0) return;

    // Projection may have shifted parameters and points after repeat was asked, so two hits from
    // end pairs are compared once more.
    if (from_pairs == 2 && (std::fabs(hits[1].u1 - hits[0].u1) < kt1 ||
                            std::fabs(hits[1].u2 - hits[0].u2) < kt2 || dsq(hits[1].pt, hits[0].pt) < sqtol))
        count = 1;
    if (count == 2 && hits[1].u1 < hits[0].u1) std::swap(hits[0], hits[1]);
    // A lone hit counts only if confirmed, while two hits are kept even when neither is.
    if (count == 1 && !hits[0].confirmed) count = 0;
    for (int h = 0; h < count; ++h) {
        std::copy(hits[h].pt, hits[h].pt + 3, points + 3 * h);
        par1[h] = hits[h].u1;
        par2[h] = hits[h].u2;
    }
    *n = count;
}

// Two spans treated as points give at most one hit, so a pair from BSendpoint is folded into one.
extern "C" void BSpt_pt(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points, double* par1,
                        double* par2) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSpt_pt");
    {
        const double sq = BSparameters[BSTOLSQDIST];
        // Squares the already squared tolerance for this call: 1e-6 becomes 1e-12, so near hits
        // are less readily taken as one.
        TolGuard g(rc, BSTOLSQDIST, sq * sq);
        if (*rc != 0) return;
        BSendpoint(rc, span1, span2, n, points, par1, par2);
    }
    if (*rc != 0) {
        *n = 0;
        return;
    }
    if (*n == 2) {
        // Works in place because each coordinate is read before it is overwritten.
        mid(points, points + 3, points);
        // Two hits leave no single parameter to report, so the middle of each range is used: 0.5
        // for a range from 0 to 1.
        par1[0] = 0.5 * (span1->knots[span1->order - 1] + span1->knots[span1->num_poles]);
        par2[0] = 0.5 * (span2->knots[span2->order - 1] + span2->knots[span2->num_poles]);
        *n = 1;
    }
}
