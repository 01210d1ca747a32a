// A curve reshaped by moving one of its points: samples moved by the cubic
// blend law and fitted again.
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_fit.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_shape.h"

#include "construct/work_records.h"
#include "core/detail.h"
#include "core/vec.h"

#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::TolGuard;
using splinemath::detail::work::DbgArray;
using splinemath::detail::work::OwnedRecord;

namespace {

// Whether every knot of t (n values) is among the knots of u (m values),
// counted with multiplicity, within tol.
bool knots_within(const double* t, int32_t n, const double* u, int32_t m, double tol) {
    // Both arrays must ascend, as j only moves forward. Each match uses up one entry of u, which
    // is how multiplicity counts: for t = 0 0 1 1 and u = 0 1 1 the second 0 meets a 1 and the
    // answer is false.
    int32_t j = 0;
    for (int32_t i = 0; i < n; ++i) {
        while (j < m && u[j] < t[i] - tol)
            ++j;
        if (j == m || std::fabs(u[j] - t[i]) > tol) return false;
        ++j;
    }
    return true;
}

} // namespace

extern "C" {

// Samples the curve at parameters that include u, moves the sample at u to newpt with the others
// following the blend law, and refits through them on a knot vector from BSinsparkts. Knots that
// were taken out beforehand are put back into the result. *out is assigned in the last step only,
// so an error return leaves it as it was.
void BSmodshpcvg(BScurve* curve, double u, const double* newpt, int16_t smooth_start, int16_t smooth_end,
                 BScurve** out, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSmodshpcvg");
    if (!curve || !curve->poles || !curve->knots || !newpt || !out) {
        *rc = BSNULL;
        return;
    }
    if (!curve->rational) curve->weights = nullptr;
    const int32_t k = curve->order;
    if (k < 2 || k > 16) {
        *rc = BSINVORDER;
        return;
    }
    const bool ends = smooth_start || smooth_end;
    // A line of two poles has no freedom left to keep an end tangent while a point moves, and
    // physically closed curves are not accepted.
    if (curve->num_poles < k || (curve->rational && !curve->weights) || curve->phy_closed ||
        (k == 2 && curve->num_poles == 2 && ends)) {
        *rc = BSINARG;
        return;
    }
    const bool rational = curve->rational != 0;
    // The conversion and the cleared periodic flag apply to a copy, so the caller's poles and
    // knots are not changed.
    OwnedRecord B;
    BSalloccv(curve->order, curve->num_poles, curve->rational, 0, B.slot(), rc);
    if (*rc) return;
    BScurve* b = B.get();
    BScv_copy(rc, curve, b);
    if (*rc == 0) BScnvtomkt(rc, b);
    if (*rc) return;
    b->periodic = FALSE;
    // Read after BScnvtomkt, so that the counts belong to the record that the later steps use.
    const int32_t n = b->num_poles, nk = b->num_knots;
    double kt = 0.0;
    BScvkttol2(b->order, b->knots, n, b->poles, b->weights, &kt, rc);
    if (*rc) return;
    // The smooth multiple knots leave the knot vector of the refit; each
    // reported value takes the next knot within kt.
    DbgArray<double, 120> mk(static_cast<std::size_t>(nk)), knots(static_cast<std::size_t>(nk));
    DbgArray<int32_t, 120> mi(static_cast<std::size_t>(nk));
    if (!mk.ok() || !knots.ok() || !mi.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t removed = 0;
    BScvktncsp(b, &removed, mk.data(), mi.data(), rc);
    if (*rc) return;
    int32_t count = 0, r = 0;
    for (int32_t i = 0; i < nk; ++i) {
        // One copy is dropped per reported value. With knots 0 0 0 1 1 2 2 2 and mk = 1, the first
        // 1 is skipped, r reaches removed, and the second 1 is kept. Both lists have to ascend for
        // this single pass.
        if (r < removed && std::fabs(b->knots[i] - mk[static_cast<std::size_t>(r)]) <= kt) {
            ++r;
            continue;
        }
        knots[static_cast<std::size_t>(count++)] = b->knots[i];
    }
    // Only values that were really matched count, so the final loop does not insert a knot that
    // was never taken out.
    removed = r;
    // Room as BSinsparkts states it.
    const std::size_t room = 4 * static_cast<std::size_t>(count) + 8;
    DbgArray<double, 120> nodes(room), refit(room);
    if (!nodes.ok() || !refit.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t L = 0, nk2 = 0, m = 0;
    BSinsparkts(b->order, count, knots.data(), u, ends ? TRUE : FALSE, &L, nodes.data(), &nk2, refit.data(),
                &m, rc);
    if (*rc) return;
    // For order 2 with a smooth end, the moved sample may not be the direct neighbour of either
    // end sample: m = 1 is next to the first, L - m = 2 next to the last.
    if (k == 2 && ends && (m == 1 || L - m == 2)) {
        *rc = BSINARG;
        return;
    }
    const int32_t c = nk2 - k; // poles of the refit
    DbgArray<double, 120> hom(static_cast<std::size_t>(4 * L)), samples(static_cast<std::size_t>(3 * L)),
        moved(static_cast<std::size_t>(3 * L)), w(static_cast<std::size_t>(L));
    DbgArray<int32_t, 120> spans(static_cast<std::size_t>(L));
    if (!hom.ok() || !samples.ok() || !moved.ok() || !w.ok() || !spans.ok()) {
        *rc = BSNOMEMORY;
        return;
    }
    // Each sample comes as four numbers, the weighted point and its weight; dividing gives the
    // actual points, which is where the blend law has to act.
    BScvarrev0w(b, L, nodes.data(), hom.data(), rc);
    if (*rc) return;
    for (int32_t i = 0; i < L; ++i) {
        w[static_cast<std::size_t>(i)] = hom[static_cast<std::size_t>(4 * i + 3)];
        for (int d = 0; d < 3; ++d)
            samples[static_cast<std::size_t>(3 * i + d)] =
                hom[static_cast<std::size_t>(4 * i + d)] / w[static_cast<std::size_t>(i)];
    }
    BSmodptslaw(L, samples.data(), m, newpt, smooth_start, smooth_end, FALSE, moved.data(), rc);
    if (*rc) return;
    double P0[3], P1[3], Q0[3], Q1[3], t0[3], t1[3];
    point_at(b->poles, b->weights, 0, P0);
    point_at(b->poles, b->weights, 1, P1);
    point_at(b->poles, b->weights, n - 2, Q0);
    point_at(b->poles, b->weights, n - 1, Q1);
    const double* M = moved.data();
    // A smooth end takes its tangent from the end poles of the curve before the move; a free end
    // takes the chord of the moved samples. Both vectors point in the direction of increasing
    // parameter, hence the minus sign where t1 is used for the third pole.
    if (smooth_start)
        sub3(t0, P0, P1);
    else
        sub3(t0, M, M + 3);
    if (smooth_end)
        sub3(t1, Q0, Q1);
    else
        sub3(t1, M + 3 * (L - 2), M + 3 * (L - 1));
    OwnedRecord res;
    // This path skips the fit and needs exactly four poles. BSadd_kts can only add knots to b, so
    // every knot of b must already be among the refit knots.
    const bool direct = ((L == 2 && k > 2) || (L == 4 && k == 2 && ends)) && c == 4 &&
                        knots_within(b->knots, nk, refit.data(), nk2, kt);
    if (direct) {
        // The end samples and their tangents are the four poles, on the refit
        // knots; a rational curve keeps its own weights written there.
        BSalloccv(b->order, 4, b->rational, 0, res.slot(), rc);
        if (*rc) return;
        BScurve* o = res.get();
        BSadd_kts(b, 4, refit.data(), o, rc);
        if (*rc) return;
        for (int d = 0; d < 3; ++d) {
            const double p[4] = {M[d], M[d] + t0[d], M[3 * (L - 1) + d] - t1[d], M[3 * (L - 1) + d]};
            for (int j = 0; j < 4; ++j)
                o->poles[3 * j + d] = p[j] * (rational ? o->weights[j] : 1.0);
        }
        o->periodic = FALSE;
        o->non_uniform = TRUE;
        o->planar = FALSE;
        o->phy_closed = FALSE;
    } else {
        DbgArray<double, 120> pts(static_cast<std::size_t>(3 * L));
        if (!pts.ok()) {
            *rc = BSNOMEMORY;
            return;
        }
        // The fit takes weighted points with the weights beside them, so the moved points are
        // multiplied by the weight sampled at the same parameter. A sample at (2, 0, 0) with
        // weight 0.5 goes in as (1, 0, 0).
        for (int32_t i = 0; i < L; ++i)
            for (int d = 0; d < 3; ++d)
                pts[static_cast<std::size_t>(3 * i + d)] =
                    M[3 * i + d] * (rational ? w[static_cast<std::size_t>(i)] : 1.0);
        // The fit needs the knot span of each sample parameter on the refit knots, not on those of
        // b.
        BSfndspnarr(b->order, c, L, nodes.data(), refit.data(), spans.data(), rc);
        if (*rc) return;
        double mean = 0.0, max = 0.0, nearest[3];
        int32_t worst = 0;
        BSfitratcv(L, pts.data(), rational ? w.data() : nullptr, nodes.data(), spans.data(), b->order, nk2,
                   refit.data(), FALSE, ends ? 2 : 1, smooth_start ? 1 : 0, smooth_end ? 1 : 0, t0, t1,
                   nullptr, nullptr, 0.0, 0.0, 0.0, 0.0, 1, 0.0, res.slot(), &mean, &max, &worst, nearest,
                   rc);
        if (*rc) return;
    }
    if (n > 2 && removed > 0) {
        BScurve* o = res.get();
        double okt = 0.0;
        // The poles and knots have changed, so the knot tolerance is computed anew from the result
        // instead of reusing kt. The guard applies it as BSTOLKNOT while the knots go back in.
        BScvkttol2(o->order, o->knots, o->num_poles, o->poles, o->rational ? o->weights : nullptr, &okt, rc);
        if (*rc) return;
        TolGuard guard(rc, BSTOLKNOT, okt);
        if (*rc) return;
        const int32_t mult = k - 1;
        const BSboolean no_room = FALSE;
        // mk[0] to mk[removed - 1] are the values skipped above. The loop stops at the first
        // error, and the result is then not handed out.
        for (int32_t i = 0; i < removed && *rc == 0; ++i)
            BSadd_ktr(rc, o, &mk[static_cast<std::size_t>(i)], &mult, &no_room);
        if (*rc) return;
    }
    *out = res.take();
}

} // extern "C"
