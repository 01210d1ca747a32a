// Data reduction of one curve: prepared (clamped, knots on [0, 1], chord
// lengths for polylines, straight lines recognised) and approximated again
// and again while each pass still removes four poles.
#include "splinemath/bs_approx.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_vector.h"

#include "construct/work_records.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::work::OwnedRecord;

namespace {

// A working curve of up to 200 poles in local arrays, scratch records above.
class WorkCurve {
  public:
    // The 16 extra knots in the local array match the highest order BSdta_rducv accepts, so a
    // curve of 200 poles fits at any of those orders.
    static constexpr int32_t kLocal = 200;
    WorkCurve() = default;
    // Copying is ruled out because cv_ points into the object's own arrays; a copied record would
    // still refer to the source's storage.
    WorkCurve(const WorkCurve&) = delete;
    WorkCurve& operator=(const WorkCurve&) = delete;
    // Must succeed before get() is used. The local case cannot fail; the scratch case returns its
    // error code. Only storage and the rational flag are set, and the caller fills in the curve.
    int32_t make(int32_t num_poles, bool rational, int32_t num_knots) {
        if (num_poles > kLocal || num_knots > kLocal + 16)
            return scratch_.make(num_poles, rational, num_knots);
        cv_ = BScurve{};
        cv_.poles = poles_;
        cv_.knots = knots_;
        cv_.weights = rational ? weights_ : nullptr;
        cv_.rational = rational ? TRUE : FALSE;
        local_ = true;
        return 0;
    }
    BScurve* get() { return local_ ? &cv_ : scratch_.get(); }

  private:
    // Left uninitialised, since a curve is copied in before it is read. Each object holds 1016
    // doubles here, about 8 KB, and BSdta_rducv keeps three of them on the stack.
    double poles_[3 * kLocal], weights_[kLocal], knots_[kLocal + 16];
    BScurve cv_{};
    bool local_ = false;
    splinemath::detail::work::ScratchRecord scratch_;
};

// Whether the Cartesian poles run one way along the line from a to b
// (each one no farther back than dist_tol along it).
bool one_way(const BScurve* cv, const double* a, const double* b) {
    double dir[3];
    splinemath::detail::sub3(dir, a, b);
    const double len = splinemath::detail::len3(dir);
    // Coincident ends give no direction to project on, and the division by len below would fail.
    if (!(len > 0.0)) return false;
    double prev = -INFINITY;
    for (int32_t i = 0; i < cv->num_poles; ++i) {
        double p[3], d[3];
        splinemath::detail::point_at(cv->poles, cv->rational ? cv->weights : nullptr, i, p);
        splinemath::detail::sub3(d, a, p);
        const double s = splinemath::detail::dot3(d, dir) / len;
        // The comparison is with the farthest position so far, so small steps back cannot add up.
        // With a tolerance of 0.01, positions 1.0, 0.993, 0.987 fail at the third, although each
        // step alone is below 0.01.
        if (s < prev - BSparameters[BSTOLDIST]) return false;
        prev = std::max(prev, s);
    }
    return true;
}

// The parameter of the input curve at the parameter u of its prepared copy
// (prep): knots mapped span by span, which is exact for the linear map of
// the normalisation and for the chord-length knots of a polyline.
double input_parameter(const BScurve* in, const BScurve* prep, double u) {
    // Both curves must have the same order, pole count and knot indexing. A span [0.25, 0.5] of
    // prep that matches [2, 6] of the input sends u = 0.3125 to f = 0.25 and so to 3.
    const int32_t k = in->order, n = in->num_poles;
    const double* t = prep->knots;
    int32_t s = k - 1;
    // The bound on s keeps the end parameter in the last span instead of running past it.
    while (s < n - 1 && u >= t[s + 1])
        ++s;
    const double a = t[s], b = t[s + 1];
    const double f = b > a ? (u - a) / (b - a) : 0.0;
    return in->knots[s] + f * (in->knots[s + 1] - in->knots[s]);
}

} // namespace

extern "C" {

// A mode of 0 leaves an end free, 1 holds the curve's own tangent there, and other values hold the
// given vector. The result is newly allocated and passes to the caller; it stays null on failure.
void BSdta_rducv(BScurve* curve, int32_t start_mode, int32_t end_mode, const double* start_tangent,
                 const double* end_tangent, int16_t report, double* largest, double* mean, double* u_input,
                 double* p_input, double* u_result, double* p_result, BScurve** result, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSdta_rducv");
    if (!result) {
        *rc = BSNULL;
        return;
    }
    *result = nullptr;
    if (!curve || !curve->poles || !curve->knots ||
        (report && (!largest || !mean || !u_input || !p_input || !u_result || !p_result))) {
        *rc = BSNULL;
        return;
    }
    // Changes the caller's record: a leftover weight pointer on a non-rational curve is cleared,
    // because curve->weights is passed on below without another look at the flag.
    if (!curve->rational) curve->weights = nullptr;
    const int32_t k = curve->order, n = curve->num_poles;
    if (k < 2 || k > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (n < k || (curve->rational && !curve->weights)) {
        *rc = BSINARG;
        return;
    }
    if (!(BSparameters[BSTOLCHRDHT] > 0.0)) {
        *rc = 44;
        return;
    }
    const bool periodic = curve->periodic != 0;
    // The ends of a periodic curve meet, so free ends are turned into held ones that keep the
    // curve's own tangent directions.
    if (periodic) {
        if (start_mode == 0) start_mode = 1;
        if (end_mode == 0) end_mode = 1;
    }
    if ((start_mode != 0 && start_mode != 1 && !start_tangent) ||
        (end_mode != 0 && end_mode != 1 && !end_tangent)) {
        *rc = BSNULL;
        return;
    }
    const bool rational = curve->rational != 0;
    double first_point[3];
    point_at(curve->poles, curve->weights, 0, first_point);
    if (report) {
        *largest = *mean = 0.0;
        *u_input = *u_result = curve->knots[k - 1];
        std::memcpy(p_input, first_point, sizeof first_point);
        std::memcpy(p_result, first_point, sizeof first_point);
    }
    OwnedRecord out;
    const bool sf = start_mode != 0, ef = end_mode != 0;
    if (n == k || (sf && ef && n < 4) || ((sf || ef) && n < 3)) {
        BSalloccv(curve->order, n, curve->rational, 0, out.slot(), rc);
        if (*rc == 0) BScv_copy(rc, curve, out.get());
        if (*rc == 0) *result = out.take();
        return;
    }
    // A straight curve whose poles run one way is its chord.
    int16_t kind = 0;
    double a[3], b[3];
    BStstcvfln(curve, &kind, a, b, rc);
    if (*rc) return;
    // For kind 2 both ends become the first point. The test below then skips one_way, which would
    // reject a chord of zero length.
    if (kind == 2) std::memcpy(a, first_point, sizeof a), std::memcpy(b, first_point, sizeof b);
    if (kind == 2 || (kind != 0 && one_way(curve, a, b))) {
        BSalloccv(curve->order, k, curve->rational, 0, out.slot(), rc);
        if (*rc) return;
        BSlngenord(a, b, curve->order, curve->rational, out.get(), rc);
        if (*rc == 0) *result = out.take();
        return;
    }
    // R: the curve clamped, on [0, 1] (chord lengths for order 2); P its copy,
    // the target of every pass; S the pass's result.
    WorkCurve Rw, Pw, Sw;
    // Each record has room for the full input, because R and P start with all n poles and a pass
    // may return as many as it was given.
    if ((*rc = Rw.make(n, rational, n + k)) != 0 || (*rc = Pw.make(n, rational, n + k)) != 0 ||
        (*rc = Sw.make(n, rational, n + k)) != 0)
        return;
    BScurve *R = Rw.get(), *P = Pw.get(), *S = Sw.get();
    BScv_copy(rc, curve, R);
    if (*rc == 0) BScnvtomkt(rc, R);
    if (*rc == 0) BSnorkts(rc, &R->order, &R->num_poles, R->knots);
    if (*rc) return;
    // A polyline keeps its shape under any increasing knots, so they are rebuilt from the
    // distances between Cartesian poles. This must happen before P is copied, as P and R have to
    // share their knots.
    if (k == 2) {
        WorkArray<double, 300> cart(static_cast<std::size_t>(3 * n));
        if (!cart.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            point_at(R->poles, R->weights, i, cart.data() + 3 * i);
        const BSboolean open = FALSE;
        BSchrdlkts(rc, &n, cart.data(), &R->order, &open, R->knots);
        if (*rc) return;
    }
    // P stays fixed from here on while R loses knots, so P's knots keep refining R's, as
    // BSapproxcvs demands.
    BScv_copy(rc, R, P);
    if (*rc) return;
    // The end tangents: P's own (mode 1) or the given ones, as unit vectors.
    double t0[3] = {0, 0, 0}, t1[3] = {0, 0, 0};
    const struct {
        int32_t mode;
        const double* given;
        double* out;
        double u;
    } ends[2] = {{start_mode, start_tangent, t0, P->knots[k - 1]}, {end_mode, end_tangent, t1, P->knots[n]}};
    for (const auto& e : ends) {
        if (e.mode == 0) continue;
        if (e.mode == 1) {
            // The point comes first and the derivative second, hence d + 3. Normalising afterwards
            // matters because place_held multiplies the tangent by a length.
            double d[6];
            BScveval(P, e.u, 1, d, rc);
            if (*rc) return;
            std::memcpy(e.out, d + 3, 3 * sizeof(double));
        } else {
            std::memcpy(e.out, e.given, 3 * sizeof(double));
        }
        BSnorvec(rc, e.out);
        if (*rc) return;
    }
    const int16_t sflag = sf ? TRUE : FALSE, eflag = ef ? TRUE : FALSE;
    double best_l = -1.0, best_m = -1.0, ui = 0.0, ur = 0.0, pi[3], pr[3];
    std::memcpy(pi, first_point, sizeof pi);
    std::memcpy(pr, first_point, sizeof pr);
    // Three passes below 800 poles, then one more for each further 200: 1000 poles allow 5.
    const int32_t passes = std::max(3, P->num_poles / 200);
    for (int32_t p = 0; p < passes; ++p) {
        double lg = 0.0, mn = 0.0, ua = 0.0, ub = 0.0, pa[3], pb[3];
        int32_t worst = 0;
        BScurve* targets[1] = {P};
        BScurve* currents[1] = {R};
        BScurve* results[1] = {S};
        // Each pass starts from the reduced R but is measured against P, so the deviations of
        // successive passes cannot add up beyond the tolerance.
        BSapproxcvs(1, targets, currents, TRUE, &sflag, &eflag, t0, t1, report, &lg, &mn, &worst, &ua, pa,
                    &ub, pb, results, rc);
        if (*rc) return;
        if (report) {
            if (lg > best_l) {
                best_l = lg;
                ui = ua;
                ur = ub;
                std::memcpy(pi, pa, sizeof pi);
                std::memcpy(pr, pb, sizeof pr);
            }
            best_m = std::max(best_m, mn);
        }
        // Another pass follows only if this one removed at least four poles and interior knots
        // remain: 40 poles reduced to 36 go on, 37 stop.
        if (S->num_poles > R->num_poles - 4 || S->num_poles == k) break;
        BScv_copy(rc, S, R);
        if (*rc) return;
    }
    BSalloccv(S->order, S->num_poles, S->rational, 0, out.slot(), rc);
    if (*rc == 0) BScv_copy(rc, S, out.get());
    if (*rc) return;
    BScurve* res = out.get();
    if (res->rational) {
        // Changes the end weights in place, which also shifts parameters; the report below
        // therefore has to come after it.
        BSchgcvewts(res, res, rc);
        if (*rc) return;
    }
    if (report) {
        *largest = std::max(best_l, 0.0);
        *mean = std::max(best_m, 0.0);
        std::memcpy(p_input, pi, sizeof pi);
        std::memcpy(p_result, pr, sizeof pr);
        *u_input = best_l > 0.0 ? input_parameter(curve, P, ui) : curve->knots[k - 1];
        *u_result = ur;
        // The end weights moved the parameters of the end spans: the point's
        // parameter on the curve handed out.
        if (res->rational && best_l > 0.0) {
            double foot[3], dist = 0.0;
            // Finds the parameter again by projecting the recorded point on the reweighted curve,
            // then evaluates there, so that p_result and u_result belong together.
            BSmdstptcv(res, pr, u_result, foot, &dist, rc);
            if (*rc == 0) BScveval(res, *u_result, 0, p_result, rc);
            if (*rc) return;
        }
    }
    *result = out.take();
}

} // extern "C"
