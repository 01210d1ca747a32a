// Two curves lengthened at chosen ends until they cross, cut at the
// crossing and made to meet exactly.
#include "construct/extend_support.h"
#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_exttarget.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_split.h"

#include <cmath>
#include <optional>

using namespace splinemath::detail;

namespace {

// One curve extended at its chosen end: in working arrays, or (a rational
// curve with collinear poles, whose end weights are then made 1 with knots
// inserted) in a record of the library's allocator.
class Extended {
  public:
    // Only the curve and the end are stored here. get() returns null until build() has chosen the
    // storage, and the record behind it is complete only once build() has returned 0.
    Extended(BScurve* cv, bool at_end) : cv_(cv), at_end_(at_end) {}
    int32_t build();
    BScurve* get() { return ext_; }
    BScurve* curve() { return cv_; }
    bool at_end() const { return at_end_; }

  private:
    int32_t straight();
    int32_t extrapolated();
    BScurve* cv_;
    bool at_end_;
    std::optional<WorkCurve> work_;
    OwnedRecord owned_;
    BScurve* ext_ = nullptr;
};

// The join shares one pole between the curve's n and the added span's k, hence n + k - 1 poles,
// and the knot count is that plus the order: order 4 with 7 poles gives 10 poles and 14 knots.
// Coincident poles (class 1) define no line and take the extrapolated() route with the general
// case.
int32_t Extended::build() {
    const int32_t k = cv_->order, n = cv_->num_poles;
    int32_t cls = 0, rc = pole_class(cv_, &cls, nullptr);
    if (rc != 0) return rc;
    if (cls == 2 && cv_->rational) {
        if ((rc = owned_.allocate(cv_->order, n + k - 1, true)) != 0) return rc;
        ext_ = owned_.get();
    } else {
        work_.emplace(n + k - 1, n + 2 * k - 1, cv_->rational != 0);
        if (!work_->ok()) return BSNOSTKMEMORY;
        ext_ = work_->get();
    }
    return cls == 2 ? straight() : extrapolated();
}

// Collinear poles: a straight piece ten times as long as the polygon.
int32_t Extended::straight() {
    const int32_t k = cv_->order, n = cv_->num_poles;
    const double u0 = range_start(cv_), u1 = range_end(cv_), ue = at_end_ ? u1 : u0;
    double a[3], step[3];
    int32_t rc = 0;
    // Ten chords are divided into k - 1 equal steps, negative at the start so that the piece leads
    // away from the curve. With order 4 and a chord of 3, each step is 10 and the piece is 30
    // long.
    if (poles_run_one_way(cv_)) {
        double first[3];
        cartesian_pole(cv_, 0, first);
        cartesian_pole(cv_, n - 1, step);
        for (int c = 0; c < 3; ++c)
            step[c] = (at_end_ ? 10.0 : -10.0) * (step[c] - first[c]) / (k - 1);
        cartesian_pole(cv_, at_end_ ? n - 1 : 0, a);
    } else {
        // Folded poles: along the end leg, not back over the curve.
        if ((rc = end_leg(cv_, at_end_, a, step)) != 0) return rc;
        // The chord of folded poles can be short or zero, so the leg lengths are summed instead:
        // poles at 0, 4 and 1 give 7, not 3 or 1, and a piece 70 long.
        double length = 0.0, p[3], q[3];
        cartesian_pole(cv_, 0, p);
        for (int32_t i = 1; i < n; ++i, p[0] = q[0], p[1] = q[1], p[2] = q[2]) {
            cartesian_pole(cv_, i, q);
            length += dist3(p, q);
        }
        for (double& x : step)
            x *= 10.0 * length / (k - 1);
    }
    double poles[3 * kMaxExtendOrder], knots[2 * kMaxExtendOrder];
    BScurve piece{};
    piece.order = static_cast<int16_t>(k);
    piece.num_poles = k;
    piece.num_knots = 2 * k;
    piece.poles = poles;
    piece.knots = knots;
    piece.non_uniform = 1;
    // The parameter range grows tenfold like the length. A curve over 0 to 1 gets a piece over 1
    // to 11 at its end, or -10 to 0 at its start.
    const double reach = 10.0 * (u1 - u0);
    for (int32_t j = 0; j < k; ++j) {
        // At the start the steps count down, for order 4 as 3, 2, 1, 0, so the piece runs from its
        // far tip to the curve's first pole, where the join takes place.
        const int32_t s = at_end_ ? j : k - 1 - j;
        for (int c = 0; c < 3; ++c)
            poles[3 * j + c] = a[c] + s * step[c];
        knots[j] = at_end_ ? ue : ue - reach;
        knots[k + j] = at_end_ ? ue + reach : ue;
    }
    // The operand with the lower parameters comes first: the curve when its end is lengthened, the
    // piece when its start is.
    BScomb2cvs(at_end_ ? cv_ : &piece, at_end_ ? &piece : cv_, ext_, &rc);
    // The weight change works in place and may insert knots, which is why build() gave this case
    // an allocated record instead of a fixed-size WorkCurve.
    if (rc == 0 && ext_->rational) BSchgcvewts(ext_, ext_, &rc);
    return rc;
}

// A single span extrapolated, or the extrapolated end span joined on.
int32_t Extended::extrapolated() {
    const int32_t k = cv_->order, n = cv_->num_poles;
    const int16_t end = at_end_ ? 1 : 0;
    int32_t rc = 0;
    // A single span is its own end span, and its extrapolation needs 2k - 1 poles, exactly the n +
    // k - 1 reserved in ext_, so no join follows.
    if (n == k) return BSpoly_ext(&rc, cv_, &end, ext_) ? 0 : rc;
    const bool rational = cv_->rational != 0;
    WorkCurve span_rec(k, 2 * k, rational), ext_rec(2 * k - 1, 3 * k - 1, rational),
        piece_rec(2 * k - 1, 3 * k - 1, rational);
    if (!span_rec.ok() || !ext_rec.ok() || !piece_rec.ok()) return BSNOSTKMEMORY;
    BScurve *span = span_rec.get(), *ext = ext_rec.get(), *piece = piece_rec.get();
    // The span is chosen by the index of the knot that opens it: n - 1 for the last one, k - 1 for
    // the first.
    if (!BSspn_t_bz(&rc, at_end_ ? n - 1 : k - 1, cv_, span, FALSE, FALSE)) return rc;
    if (!BSpoly_ext(&rc, span, &end, ext)) return rc;
    const double ue = range_at(cv_, at_end_), far = range_at(ext, at_end_);
    const BSboolean no_planar = FALSE;
    // The extrapolated record covers the old end span as well as the new stretch. Only the part
    // between the curve's end and the far tip is kept, otherwise the join would repeat the end
    // span.
    if (!BSactivsplt(&rc, ext, &ue, &far, piece, &no_planar)) return rc;
    BScomb2cvs(at_end_ ? cv_ : piece, at_end_ ? piece : cv_, ext_, &rc);
    return rc;
}

int32_t closest(BScurve* cv, const double* p, double* u, double* foot) {
    double dist = 0.0;
    int32_t rc = 0;
    BSmdstptcv(cv, p, u, foot, &dist, &rc);
    // The foot counts only if the point lies on the curve to within ten distance tolerances; a
    // remote foot would give a cut where the curves do not meet.
    if (rc == 0 && dist > 10.0 * BSparameters[BSTOLDIST]) rc = BSFAIL;
    return rc;
}

// The cut parameters from a crossing, or with overlaps only from the
// second curve's end and its image on the first.
int32_t cut_parameters(Extended& a, Extended& b, const CurveHits& hits, double* ua, double* ub) {
    double ea[3], eb[3];
    cartesian_pole(a.curve(), a.at_end() ? a.curve()->num_poles - 1 : 0, ea);
    cartesian_pole(b.curve(), b.at_end() ? b.curve()->num_poles - 1 : 0, eb);
    if (hits.hits() > 0) {
        // Distances are taken to the ends of the curves before extension. A crossing at 1 and 2
        // from them (sum 3) beats one at 2 and 4 (sum 6), and on a tie the earlier hit stays.
        double best = INFINITY;
        for (int32_t i = 0; i < hits.hits(); ++i) {
            const double s = dist3(hits.point(i), ea) + dist3(hits.point(i), eb);
            if (s < best) {
                best = s;
                *ua = hits.par1(i);
                *ub = hits.par2(i);
            }
        }
        return 0;
    }
    // Along an overlap there is no single crossing, so the cut goes halfway between the two
    // original ends. If the first curve ends at 1 and the second's end projects to 3, the cut is
    // at 2, and that point is then projected onto the second curve.
    double u = 0.0, foot[3], p[3];
    int32_t rc = closest(a.get(), eb, &u, foot);
    if (rc != 0) return rc;
    *ua = 0.5 * (u + range_at(a.curve(), a.at_end()));
    BScveval(a.get(), *ua, 0, p, &rc);
    if (rc != 0) return rc;
    return closest(b.get(), p, ub, foot);
}

// The extended curve from its far end to the cut.
int32_t cut(Extended& e, double u, BScurve* out) {
    // The kept part reaches from the end that was not lengthened. meet() finds the cut pole with
    // the same at_end flag, so the output has to run in the curve's own direction.
    const double far = range_at(e.get(), !e.at_end());
    int32_t rc = 0;
    const BSboolean planar = TRUE;
    BSactivsplt(&rc, e.get(), &far, &u, out, &planar);
    return rc;
}

// The two cuts agree only to tolerance, so both end poles move to their mean. Poles are stored
// multiplied by their weights: a mean coordinate of 3 with weight 2 is written as 6, and the
// weights stay as they are.
void meet(BScurve* a, bool a_end, BScurve* b, bool b_end) {
    const int32_t i = a_end ? a->num_poles - 1 : 0, j = b_end ? b->num_poles - 1 : 0;
    double p[3], q[3];
    cartesian_pole(a, i, p);
    cartesian_pole(b, j, q);
    const double wa = a->rational ? a->weights[i] : 1.0, wb = b->rational ? b->weights[j] : 1.0;
    for (int c = 0; c < 3; ++c) {
        const double mean = 0.5 * (p[c] + q[c]);
        a->poles[3 * i + c] = mean * wa;
        b->poles[3 * j + c] = mean * wb;
    }
}

int32_t polyxcvcv(BScurve* first, BScurve* second, const int32_t* ends, BScurve* out1, BScurve* out2) {
    int32_t rc = check_extend_input(first);
    if (rc == 0) rc = check_extend_input(second);
    if (rc != 0) return rc;
    if (!ends || check_result(out1, first->rational) != 0 || check_result(out2, second->rational) != 0)
        return BSNULL;
    if (first->phy_closed || second->phy_closed) return BSINARG;
    // The Extended objects below keep pointers to what c1 and c2 return, possibly clamped copies
    // held inside them, so both must be declared first and outlive a and b.
    ClampedCurve c1(first, &rc);
    if (rc != 0) return rc;
    ClampedCurve c2(second, &rc);
    if (rc != 0) return rc;
    Extended a(c1.get(), ends[0] != 0), b(c2.get(), ends[1] != 0);
    if ((rc = a.build()) != 0 || (rc = b.build()) != 0) return rc;
    CurveHits hits(100, 20);
    if ((rc = hits.run(a.get(), b.get(), 1)) != 0) return rc;
    if (hits.hits() == 0 && hits.overlaps() == 0) return BSNOPOINT;
    double ua = 0.0, ub = 0.0;
    if ((rc = cut_parameters(a, b, hits, &ua, &ub)) != 0) return rc;
    // meet() needs both cut results, so it runs last; the outputs count only when the returned
    // code is 0.
    if ((rc = cut(a, ua, out1)) != 0 || (rc = cut(b, ub, out2)) != 0) return rc;
    meet(out1, a.at_end(), out2, b.at_end());
    return 0;
}

} // namespace

extern "C" void BSpolyxcvcv(BScurve* first, BScurve* second, const int32_t* ends, BScurve* first_result,
                            BScurve* second_result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolyxcvcv");
    *rc = polyxcvcv(first, second, ends, first_result, second_result);
}
