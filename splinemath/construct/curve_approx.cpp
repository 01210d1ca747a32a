// Curve approximation: the largest number of interior knots, chosen by the
// cost of their removal, that compatible curves can lose while each stays
// within chrdht_tol of its target.
#include "splinemath/bs_approx.h"
#include "splinemath/bs_cvcvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_sort.h"

#include "construct/approx_detail.h"
#include "construct/removal_detail.h"
#include "construct/work_records.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::TolGuard;
using splinemath::detail::WorkArray;
using splinemath::detail::work::ScratchRecord;

namespace splinemath::detail {

// Turns a curve that has shrunk to one point into num_poles copies of that point on the given
// knots. The basis functions sum to one, so the curve stays at the point whatever the knots are.
// The caller supplies the storage in result, with weights when the curve is rational.
void BSapprxdeg(int16_t order, int32_t num_poles, const double* poles, const double* weights,
                int16_t rational, const double* knots, BScurve* result, int32_t* rc) {
    *rc = 0;
    // The point is read before any pole is written and the knots go through memmove, so the result
    // may share storage with the input. Weights of 1 make the stored, weighted poles equal to the
    // plain point.
    double p[3];
    point_at(poles, rational ? weights : nullptr, 0, p);
    result->order = order;
    result->num_poles = num_poles;
    result->num_knots = num_poles + order;
    result->periodic = FALSE;
    result->non_uniform = TRUE;
    result->planar = FALSE;
    result->phy_closed = TRUE;
    result->num_boundaries = 0;
    result->boundaries = nullptr;
    result->rational = rational ? TRUE : FALSE;
    for (int32_t i = 0; i < num_poles; ++i) {
        std::memcpy(result->poles + 3 * i, p, sizeof p);
        if (rational) result->weights[i] = 1.0;
    }
    if (!rational) result->weights = nullptr;
    std::memmove(result->knots, knots, sizeof(double) * static_cast<std::size_t>(num_poles + order));
}

} // namespace splinemath::detail

namespace {

using splinemath::detail::BSapprxdeg;

// Where a pass or the call measured its largest deviation.
struct Report {
    // The zero defaults double as the report of an exact copy. During a pass, mean is a running
    // sum over the curves; it becomes an average only at the end of BSapproxcvs.
    double largest = 0.0, mean = 0.0, u_target = 0.0, u_approx = 0.0;
    double p_target[3] = {0, 0, 0}, p_approx[3] = {0, 0, 0};
    int32_t worst = 0;
};

// Whether every knot of a (counted with multiplicity) is a knot of b within
// tol: b's knots then refine a's.
bool refines(const BScurve* a, const BScurve* b, double tol) {
    // One forward walk over both vectors, which must ascend. The step past a matched knot of b is
    // what counts multiplicity: a = 0, 0, 1 against b = 0, 1 fails, because the second 0 meets b's
    // 1.
    int32_t j = 0;
    for (int32_t i = 0; i < a->num_knots; ++i) {
        while (j < b->num_knots && b->knots[j] < a->knots[i] - tol)
            ++j;
        if (j == b->num_knots || std::fabs(b->knots[j] - a->knots[i]) > tol) return false;
        ++j;
    }
    return true;
}

// The measure of a control polygon that picks the reference curve.
double polygon_measure(const BScurve* cv) {
    // The step limits the sum to at most 20 legs however long the curve is. With 45 poles it is 3,
    // and the legs starting at poles 0, 3, ..., 42 are added.
    const int32_t n = cv->num_poles, step = n / 20 + 1;
    double m = 0.0;
    for (int32_t k = 0; k < n - 1; k += step)
        for (int d = 0; d < 3; ++d)
            m += std::fabs(cv->poles[3 * (k + 1) + d] - cv->poles[3 * k + d]);
    return m;
}

// The distance from q to the point of cv nearest to it near the parameter
// u: Newton steps on (C(s) - q) . C'(s) from u, kept in the range; never
// more than |C(u) - q|. The foot's parameter and point go to s and foot.
int32_t local_distance(BScurve* cv, const double* q, double u, double* dist, double* s, double* foot) {
    const double a = cv->knots[cv->order - 1], b = cv->knots[cv->num_poles];
    // Room for the point and its first and second derivatives, three doubles each. The start point
    // is recorded before any step, so stopping early still leaves a valid answer.
    double d[9];
    int32_t rc = 0;
    BScveval(cv, u, 0, d, &rc);
    if (rc) return rc;
    *dist = splinemath::detail::dist3(d, q);
    *s = u;
    std::memcpy(foot, d, 3 * sizeof(double));
    double x = u;
    for (int it = 0; it < 12; ++it) {
        BScveval(cv, x, 2, d, &rc);
        if (rc) return rc;
        double r[3];
        splinemath::detail::sub3(r, q, d);
        // g and h are the first and second derivatives of half the squared distance. Where h is
        // not positive a Newton step could head for a maximum, so the loop stops; the negated test
        // also stops on NaN.
        const double g = splinemath::detail::dot3(r, d + 3);
        const double h = splinemath::detail::dot3(d + 3, d + 3) + splinemath::detail::dot3(r, d + 6);
        if (!(h > 0.0)) break;
        // The clamp keeps evaluation inside the curve's range. Once the foot is pinned at an end,
        // next equals x and the loop finishes.
        const double next = std::clamp(x - g / h, a, b);
        const bool done = std::fabs(next - x) <= 1e-14 * (b - a);
        x = next;
        if (done) break;
    }
    BScveval(cv, x, 0, d, &rc);
    if (rc) return rc;
    const double e = splinemath::detail::dist3(d, q);
    // Newton may settle on a foot farther away than the start, so its result replaces the recorded
    // one only when it is strictly nearer.
    if (e < *dist) {
        *dist = e;
        *s = x;
        std::memcpy(foot, d, 3 * sizeof(double));
    }
    return 0;
}

// The largest distance between the target a and its approximation b,
// sampled at 2 order + 2 points of every non-empty span of a (its ends
// included): each point of either curve against the other near the same
// parameter. Where it lies goes to out.
int32_t dense_deviation(BScurve* a, BScurve* b, Report* out) {
    // For order 4, per is 9, which gives 10 points on each span. Starting largest at -1 lets the
    // first sample be recorded even at distance zero, so the reported points are real ones.
    const int32_t k = a->order, n = a->num_poles, per = 2 * k + 1;
    out->largest = -1.0;
    // Measures one direction and sorts the result so that the target's data land in the target
    // fields whichever curve was sampled. Both directions are needed: a bulge of one curve can lie
    // far from the other although every point of the other is close to it.
    auto offer = [&](double u, BScurve* from, BScurve* to, bool from_target) {
        double p[3], foot[3], dist = 0.0, s = 0.0;
        int32_t rc = 0;
        BScveval(from, u, 0, p, &rc);
        if (rc == 0) rc = local_distance(to, p, u, &dist, &s, foot);
        if (rc == 0 && dist > out->largest) {
            out->largest = dist;
            out->u_target = from_target ? u : s;
            out->u_approx = from_target ? s : u;
            std::memcpy(out->p_target, from_target ? p : foot, sizeof out->p_target);
            std::memcpy(out->p_approx, from_target ? foot : p, sizeof out->p_approx);
        }
        return rc;
    };
    for (int32_t sp = k - 1; sp < n; ++sp) {
        const double t0 = a->knots[sp], t1 = a->knots[sp + 1];
        // Repeated knots make empty spans, which add no points. The same u is used on a and b, so
        // both curves must cover the same parameter range.
        if (!(t1 > t0)) continue;
        for (int32_t j = 0; j <= per; ++j) {
            const double u = t0 + (t1 - t0) * j / per;
            int32_t rc = offer(u, a, b, true);
            if (rc == 0) rc = offer(u, b, a, false);
            if (rc) return rc;
        }
    }
    return 0;
}

// The pole next to one end of the approximation on the new knots tau (M
// poles), along the unit tangent tan from the end point (at_end: minus),
// as far as the point of cur at the mean of the end knot and the first
// interior one when that knot moved, else as the end leg of cur.
int32_t place_held(const BScurve* cur, const double* tau, int32_t M, const double* tan, bool at_end,
                   double kt, BScurve* work) {
    const int32_t k = cur->order, n = cur->num_poles;
    // Only the pole at slot is written. The pass calls this before BSbrapproxs, whose flag for
    // that end is then set.
    const int32_t end = at_end ? n - 1 : 0, next = at_end ? n - 2 : 1, slot = at_end ? M - 2 : 1;
    const double* W = cur->rational ? cur->weights : nullptr;
    double P0[3], P1[3];
    splinemath::detail::point_at(cur->poles, W, end, P0);
    splinemath::detail::point_at(cur->poles, W, next, P1);
    const double inner_new = at_end ? tau[M - 1] : tau[k];
    const double inner_old = at_end ? cur->knots[n - 1] : cur->knots[k];
    const double ek = at_end ? tau[M] : tau[k - 1];
    double len = 0.0, w = W ? W[next] : 1.0;
    if (std::fabs(inner_new - inner_old) > kt) {
        // The average of the k - 1 knots that belong to this pole, of which k - 2 equal the end
        // knot. With order 4, end knot 0 and first interior knot 0.6, u is 0.2, so the leg follows
        // the widened end span.
        const double u = ((k - 2) * ek + inner_new) / (k - 1);
        double h[4];
        int32_t rc = 0;
        BScvarrev0w(cur, 1, &u, h, &rc);
        if (rc) return rc;
        const double q[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
        len = 1.1 * splinemath::detail::dist3(q, P0);
        if (W) w = h[3];
    } else {
        len = splinemath::detail::dist3(P0, P1);
    }
    const double sign = at_end ? -1.0 : 1.0;
    // Tangents point towards increasing parameters, so the pole before the end point lies behind
    // it and takes the minus sign. Rational poles are stored multiplied by their weight, hence the
    // last factor.
    for (int d = 0; d < 3; ++d)
        work->poles[3 * slot + d] = (P0[d] + sign * len * tan[d]) * (W ? w : 1.0);
    if (W) work->weights[slot] = w;
    return 0;
}

} // namespace

extern "C" {

void BSapproxcvs(int32_t n, BScurve** targets, BScurve** currents, int16_t shared, const int16_t* start_flags,
                 const int16_t* end_flags, const double* start_tangents, const double* end_tangents,
                 int16_t report, double* largest, double* mean, int32_t* worst, double* u_target,
                 double* p_target, double* u_approx, double* p_approx, BScurve** results, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSapproxcvs");
    if (n < 1) {
        *rc = BSINARG;
        return;
    }
    if (!targets || !currents || !results || !start_flags || !end_flags ||
        (report && (!largest || !mean || !worst || !u_target || !p_target || !u_approx || !p_approx))) {
        *rc = BSNULL;
        return;
    }
    // Written as a negated comparison so that a NaN tolerance is refused as well as zero and
    // negative ones.
    if (!(BSparameters[BSTOLCHRDHT] > 0.0)) {
        *rc = 44;
        return;
    }
    const double chrdht = BSparameters[BSTOLCHRDHT];
    // Sharing concerns the flags alone. Tangents are still read at 3 * c for each held curve, so
    // the tangent arrays need one vector per curve even when one flag serves all.
    auto sflag = [&](int32_t c) { return (shared ? start_flags[0] : start_flags[c]) != 0; };
    auto eflag = [&](int32_t c) { return (shared ? end_flags[0] : end_flags[c]) != 0; };
    bool sf = false, ef = false;
    // All curves and result records are checked before any result is written. Weight storage is
    // demanded only where the current curve is rational.
    for (int32_t c = 0; c < n; ++c) {
        if ((*rc = check_input_curve(currents[c])) != 0 || (*rc = check_input_curve(targets[c])) != 0) return;
        if (!results[c] || !results[c]->poles || !results[c]->knots ||
            (currents[c]->rational && !results[c]->weights)) {
            *rc = BSNULL;
            return;
        }
        sf = sf || sflag(c);
        ef = ef || eflag(c);
    }
    if ((sf && !start_tangents) || (ef && !end_tangents)) {
        *rc = BSNULL;
        return;
    }
    BScurve* first = currents[0];
    const int32_t k = first->order;
    // A zero deviation at the start of the first curve. It is delivered right away, so that the
    // early returns below leave the outputs defined, and it serves again when the search ends in
    // plain copies.
    Report rep;
    rep.u_target = rep.u_approx = first->knots[k - 1];
    point_at(first->poles, first->weights, 0, rep.p_target);
    std::memcpy(rep.p_approx, rep.p_target, sizeof rep.p_target);
    auto put_report = [&](const Report& r) {
        if (!report) return;
        *largest = r.largest;
        *mean = r.mean;
        *worst = r.worst;
        *u_target = r.u_target;
        *u_approx = r.u_approx;
        std::memcpy(p_target, r.p_target, sizeof r.p_target);
        std::memcpy(p_approx, r.p_approx, sizeof r.p_approx);
    };
    put_report(rep);
    // Compatible curves: one order, pole count, rational flag and knot
    // vector; each target's knots refine its current curve's, as the
    // measure needs.
    double kt0 = 0.0;
    BScvkttol2(first->order, first->knots, first->num_poles, first->poles, first->weights, &kt0, rc);
    if (*rc) return;
    for (int32_t c = 0; c < n; ++c) {
        const BScurve* cv = currents[c];
        bool same = cv->order == k && cv->num_poles == first->num_poles &&
                    (cv->rational != 0) == (first->rational != 0);
        // Knots are compared index by index because one reduced vector tau will serve every curve.
        // Testing same first keeps the loop from reading the knots of a curve whose pole count
        // differs.
        for (int32_t i = 0; same && i < cv->num_knots; ++i)
            same = std::fabs(cv->knots[i] - first->knots[i]) <= kt0;
        if (!same || targets[c]->order != k || !refines(cv, targets[c], kt0)) {
            *rc = BSINARG;
            return;
        }
    }
    auto copy_all = [&](BScurve* const* from) {
        for (int32_t c = 0; c < n && *rc == 0; ++c)
            BScv_copy(rc, from[c], results[c]);
    };
    const int32_t N0 = first->num_poles;
    // Without interior knots there is nothing to remove. A held end ties down its end pole and the
    // neighbour, so two held ends occupy four poles, and one held end plus the free end pole
    // three; a removal needs at least one more.
    if (N0 == k || (sf && ef && N0 < 5) || ((sf || ef) && N0 < 4)) {
        copy_all(currents);
        return;
    }
    // The reference curve and the removal vectors of its knots.
    int32_t ref = 0;
    if (n > 1) {
        const double m0 = polygon_measure(currents[0]);
        for (int32_t c = 1; c < n; ++c)
            if (polygon_measure(currents[c]) > m0) ref = c;
    }
    double kt = 0.0;
    BScvkttol2(currents[ref]->order, currents[ref]->knots, N0, currents[ref]->poles, currents[ref]->weights,
               &kt, rc);
    if (*rc) return;
    // Sized for the unreduced curve. The exact pass can only lower the number of knots, so the
    // same arrays serve the search afterwards.
    WorkArray<double, 500> vecs(static_cast<std::size_t>(3 * (N0 - k)));
    WorkArray<int32_t, 500> classes(static_cast<std::size_t>(N0 - k));
    WorkArray<double, 500> chosen(static_cast<std::size_t>(N0 - k)), sorted(static_cast<std::size_t>(N0 - k)),
        tau(static_cast<std::size_t>(N0 + k));
    WorkArray<int32_t, 500> tags(static_cast<std::size_t>(N0 - k));
    WorkArray<BScurve*, 100> cur(static_cast<std::size_t>(n));
    if (!vecs.ok() || !classes.ok() || !chosen.ok() || !sorted.ok() || !tau.ok() || !tags.ok() || !cur.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t c = 0; c < n; ++c)
        cur[static_cast<std::size_t>(c)] = currents[c];
    // The guard lives only inside this lambda, so the knot tolerance kt is meant for BSrkv_f_kts
    // alone. The vectors land in vecs and replace those of an earlier call.
    auto removal_vectors = [&](BScurve* cv) {
        TolGuard guard(rc, BSTOLKNOT, kt);
        if (*rc == 0) BSrkv_f_kts(cv, vecs.data(), rc);
    };
    removal_vectors(currents[ref]);
    if (*rc) return;
    // The exact pass of a single curve: the knots whose removal is exact go
    // first, the reduction kept when it stays within dist_tol of the curve.
    ScratchRecord exact;
    if (n == 1) {
        int32_t nk = 0;
        for (int32_t i = 0; i < k; ++i)
            tau[static_cast<std::size_t>(nk++)] = first->knots[i];
        // A knot stays if at least one of its three components exceeds 1e-10. The first k and last
        // k knots are copied without a test, which preserves the parameter range and the end
        // multiplicities.
        for (int32_t i = k; i < N0; ++i) {
            const double* v = vecs.data() + 3 * (i - k);
            if (v[0] > 1e-10 || v[1] > 1e-10 || v[2] > 1e-10)
                tau[static_cast<std::size_t>(nk++)] = first->knots[i];
        }
        for (int32_t i = N0; i < N0 + k; ++i)
            tau[static_cast<std::size_t>(nk++)] = first->knots[i];
        if (nk < N0 + k) {
            if ((*rc = exact.make(N0, first->rational != 0, N0 + k)) != 0) return;
            BScurve* w = exact.get();
            BScurve* in[1] = {first};
            BScurve* out[1] = {w};
            // The new pole count is nk - k: 12 poles of order 4 that lose 3 knots give nk = 13 and
            // 9 poles. Neither end is held in this pass.
            BSbrapproxs(1, in, nk - k, tau.data(), FALSE, FALSE, out, rc);
            if (*rc) return;
            const bool same = keeps_shape(first, w, BSparameters[BSTOLDIST], rc);
            if (*rc) return;
            if (same) {
                const int32_t m = w->num_poles;
                // The reduced curve is too small for the search and becomes the result. It is
                // measured against targets[0], not against first, since those two may be different
                // curves.
                if (m == k || (sf && ef && m < 4) || ((sf || ef) && m < 3)) {
                    BScv_copy(rc, w, results[0]);
                    if (*rc || !report) return;
                    BSnrm_2_cvs(targets[0], results[0], &rep.largest, &rep.mean, &rep.u_target, rep.p_target,
                                &rep.u_approx, rep.p_approx, rc);
                    if (*rc == 0) put_report(rep);
                    return;
                }
                // The search goes on from w, which exact owns; exact is declared outside this
                // block so that the pointer stays valid. The vectors must be computed again,
                // because they are indexed by the interior knots of the curve being reduced.
                cur[0] = w;
                removal_vectors(w);
                if (*rc) return;
            }
        }
    }
    BScurve* base = cur[static_cast<std::size_t>(ref)];
    const int32_t N = base->num_poles, interior = N - k;
    int32_t num_classes = 0, *counts = nullptr;
    BSrk_rkvecs(interior, vecs.data(), chrdht, chrdht, chrdht, classes.data(), &num_classes, &counts, rc);
    if (*rc) return;
    // Owns the array that BSrk_rkvecs handed out and releases it on every later return, of which
    // the search has many.
    struct Counts {
        int32_t* p;
        ~Counts() {
            if (p) BSdbgfree(p);
        }
    } counts_owner{counts};
    // Degenerate curves take no part in the search.
    WorkArray<int16_t, 100> degen(static_cast<std::size_t>(n));
    WorkArray<BScurve, 16> work(static_cast<std::size_t>(n));
    const bool rational = first->rational != 0;
    // One block per curve: poles, then weights if rational, then knots. With N = 20, order 4 and
    // weights, that is 60 + 20 + 24 = 104 doubles. N is enough room because a pass only removes
    // poles.
    const std::size_t per = static_cast<std::size_t>(3 * N + (rational ? N : 0) + N + k);
    WorkArray<double, 5160> store(per * static_cast<std::size_t>(n));
    if (!degen.ok() || !work.ok() || !store.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t c = 0; c < n; ++c) {
        BStstcvdegn(cur[static_cast<std::size_t>(c)], &degen[static_cast<std::size_t>(c)], rc);
        if (*rc) return;
        BScurve& w = work[static_cast<std::size_t>(c)];
        w = BScurve{};
        double* base_p = store.data() + per * static_cast<std::size_t>(c);
        w.poles = base_p;
        w.weights = rational ? base_p + 3 * N : nullptr;
        w.knots = base_p + 3 * N + (rational ? N : 0);
        w.rational = first->rational;
    }
    // Each approximation written on its target's knots, for the bound on its
    // deviation.
    int32_t most = 0;
    for (int32_t c = 0; c < n; ++c)
        most = std::max(most, targets[c]->num_poles);
    ScratchRecord onto;
    if ((*rc = onto.make(most, rational, most + k)) != 0) return;
    int32_t upper = interior;
    // Two held ends need four poles, and an order below 4 would otherwise let the removal go under
    // that: order 3 with 9 poles has 6 interior knots but may lose only 5. The next line keeps
    // three poles for order 2 with one held end.
    if (k < 4 && sf && ef) upper = std::min(upper, N - 4);
    if (k == 2 && (sf || ef) && !(sf && ef)) upper = std::min(upper, N - 3);
    auto finish_copies = [&]() { copy_all(cur.data()); };
    if (upper < 1) {
        finish_copies();
        return;
    }
    // One pass: k knots removed, every curve approximated and measured.
    int32_t M = 0;
    // Besides filling out, a pass leaves its knots in tau, its pole count in M and its curves in
    // work. False means either an error or a deviation that is too large, so the caller must look
    // at *rc first.
    auto pass = [&](int32_t remove, Report& out) -> bool {
        BSknot_rem2(base->knots, base->order, N, classes.data(), counts, num_classes, remove, chosen.data(),
                    rc);
        if (*rc) return false;
        int32_t nc = remove;
        // The tags give the ascending order of the chosen knots. The merge below walks both lists
        // once and would overlook knots if they were not sorted.
        BStagsort(rc, &nc, chosen.data(), tags.data());
        if (*rc) return false;
        for (int32_t i = 0; i < remove; ++i)
            sorted[static_cast<std::size_t>(i)] =
                chosen[static_cast<std::size_t>(tags[static_cast<std::size_t>(i)])];
        const double fine = BSparameters[BSTOLFINE];
        int32_t nk = 0, p = 0;
        for (int32_t i = 0; i < k; ++i)
            tau[static_cast<std::size_t>(nk++)] = base->knots[i];
        // Each chosen value drops one occurrence only, since p moves on after a match. Interior
        // knots 0.2, 0.5, 0.5, 0.8 with 0.5 and 0.8 chosen leave 0.2 and 0.5.
        for (int32_t i = k; i < N; ++i) {
            if (p < remove && std::fabs(base->knots[i] - sorted[static_cast<std::size_t>(p)]) < fine) {
                ++p;
                continue;
            }
            tau[static_cast<std::size_t>(nk++)] = base->knots[i];
        }
        for (int32_t i = N; i < N + k; ++i)
            tau[static_cast<std::size_t>(nk++)] = base->knots[i];
        M = nk - k;
        out = Report{};
        int32_t measured = 0;
        bool ok = true;
        // The loop ends at the first curve beyond the tolerance, so the report of a failed pass
        // can cover only some of the curves. If all curves are degenerate, nothing is measured and
        // the pass succeeds.
        for (int32_t c = 0; c < n && ok; ++c) {
            if (degen[static_cast<std::size_t>(c)]) continue;
            BScurve* cv = cur[static_cast<std::size_t>(c)];
            BScurve* w = &work[static_cast<std::size_t>(c)];
            if (sflag(c) && (*rc = place_held(cv, tau.data(), M, start_tangents + 3 * c, false, kt, w)) != 0)
                return false;
            if (eflag(c) && (*rc = place_held(cv, tau.data(), M, end_tangents + 3 * c, true, kt, w)) != 0)
                return false;
            BScurve* in[1] = {cv};
            BScurve* res[1] = {w};
            // The approximation is built from cv but measured against targets[c], so deviation
            // already present in cv counts towards the tolerance.
            BSbrapproxs(1, in, M, tau.data(), sflag(c) ? TRUE : FALSE, eflag(c) ? TRUE : FALSE, res, rc);
            if (*rc) return false;
            Report r;
            BSnrm_2_cvs(targets[c], w, &r.largest, &r.mean, &r.u_target, r.p_target, &r.u_approx, r.p_approx,
                        rc);
            if (*rc) return false;
            // BSnrm_2_cvs measures one node of each twelfth of the poles and
            // can miss the largest deviation. The pole differences on the
            // target's knots bound it; where that bound is too loose, the
            // deviation is measured on every span.
            BScurve* on = onto.get();
            // The knots of w are among those of cv, which the target's knots refine. Inserting the
            // rest leaves the shape of w unchanged and gives it one pole for each pole of the
            // target, so the two can be compared.
            BSadd_kts(w, targets[c]->num_poles, targets[c]->knots, on, rc);
            if (*rc) return false;
            if (shape_bound(*targets[c], *on) > chrdht) {
                Report dense;
                if ((*rc = dense_deviation(targets[c], w, &dense)) != 0) return false;
                // The dense measurement yields no mean, so the one from BSnrm_2_cvs is carried
                // over.
                if (dense.largest > r.largest) {
                    const double m = r.mean;
                    r = dense;
                    r.mean = m;
                }
            }
            // The sum is taken first because out = r overwrites the mean gathered so far. The
            // measured == 0 case records the first curve even when its deviation is zero.
            const double sum = out.mean + r.mean;
            if (measured == 0 || r.largest > out.largest) {
                out = r;
                out.worst = c;
            }
            out.mean = sum;
            ++measured;
            ok = r.largest <= chrdht;
        }
        return ok;
    };
    // Saves a successful pass before the next one overwrites work. Degenerate curves are left out,
    // as they are written once the final knots are known.
    auto keep_working = [&]() {
        for (int32_t c = 0; c < n && *rc == 0; ++c)
            if (!degen[static_cast<std::size_t>(c)])
                BScv_copy(rc, &work[static_cast<std::size_t>(c)], results[c]);
    };
    WorkArray<double, 500> best_tau(static_cast<std::size_t>(N + k));
    if (!best_tau.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // The search starts at half of upper and moves in one direction: up after a success, down
    // after a failure. With upper = 10 the first count tried is 5.
    int32_t kk = (upper + 1) / 2, best_m = 0;
    int state = 0; // 0 no pass yet, 1 the last pass succeeded, -1 it failed
    Report best, now;
    bool copies = false;
    const double* final_knots = tau.data();
    for (;;) {
        const bool ok = pass(kk, now);
        if (*rc) return;
        if (!ok) {
            if (state == 1) {
                // The results hold the best pass already.
                M = best_m;
                // The failed pass has overwritten tau and M, so the saved knots and count are
                // restored for the degenerate curves, which must match the results already stored.
                final_knots = best_tau.data();
                now = best;
                break;
            }
            upper = kk;
            if (kk == 1) {
                copies = true;
                break;
            }
            // Halves the count, rounding up: 5, 3, 2, 1. A failure at 1 means that no removal was
            // accepted, and the curves are copied instead.
            kk = kk + (0 - kk) / 2;
            state = -1;
            continue;
        }
        keep_working();
        if (*rc) return;
        // Once a count has failed, the first success ends the search; after 5 fails and 3
        // succeeds, 4 is not tried.
        if (kk == upper || state == -1) break;
        best = now;
        best_m = M;
        std::memcpy(best_tau.data(), tau.data(), sizeof(double) * static_cast<std::size_t>(M + k));
        // Goes halfway to upper, with the last step made explicit because the integer half of 1 is
        // 0 and the count would stand still. From 5 with upper = 10 the counts are 7, 8, 9, 10.
        kk = kk == upper - 1 ? kk + 1 : kk + (upper - kk) / 2;
        state = 1;
    }
    if (copies) {
        finish_copies();
        if (*rc) return;
        now = rep;
    }
    // The degenerate curves on the final knots.
    for (int32_t c = 0; c < n; ++c) {
        // These curves get the same knots and pole count as the others, so the results stay
        // compatible. After plain copies each keeps its own knots, since tau and M then describe a
        // failed pass.
        if (!degen[static_cast<std::size_t>(c)]) continue;
        const BScurve* cv = cur[static_cast<std::size_t>(c)];
        BSapprxdeg(cv->order, copies ? cv->num_poles : M, cv->poles, cv->weights, cv->rational,
                   copies ? cv->knots : final_knots, results[c], rc);
    }
    // Divides by all n curves, so a degenerate one counts as zero: means of 0.1, 0.2 and 0.3 plus
    // one degenerate curve give 0.15.
    now.mean /= n;
    put_report(now);
}

} // extern "C"
