// Lengthening of a curve to the foot of a target point: by continuation,
// through the extrapolated end Bezier span, and by a tangent segment.
#include "construct/extend_support.h"
#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_extdist.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_exttarget.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_split.h"

#include <cmath>
#include <optional>

using namespace splinemath::detail;

namespace {

constexpr int kDoublings = 10;

// The worked end of a clamped curve: its point and the outward tangent.
struct WorkedEnd {
    BScurve* cv;
    bool at_end;
    double ue, ktol;
    double point[3], outward[3];
};

// One evaluation with one derivative puts the point in d[0..2] and the derivative in d[3..5]. The
// derivative follows rising parameter, which points into the curve at its start, hence the sign
// change there. outward is not normalised, and on failure w is only partly filled.
int32_t worked_end(BScurve* cv, bool at_end, WorkedEnd* w) {
    w->cv = cv;
    w->at_end = at_end;
    w->ue = range_at(cv, at_end);
    int32_t rc = curve_knot_tol(cv, &w->ktol);
    if (rc != 0) return rc;
    double d[6];
    BScveval(cv, w->ue, 1, d, &rc);
    if (rc != 0) return rc;
    for (int c = 0; c < 3; ++c) {
        w->point[c] = d[c];
        w->outward[c] = at_end ? d[3 + c] : -d[3 + c];
    }
    return 0;
}

// check_extend_input has to pass before the flags of curve are read. A missing selector or target,
// or a result record that check_result rejects, gives BSNULL; a closed curve gives BSINARG, having
// no end to lengthen.
int32_t input_checks(BScurve* curve, const double* selector, const double* target, BScurve* out) {
    const int32_t rc = check_extend_input(curve);
    if (rc != 0) return rc;
    if (!selector || !target || check_result(out, curve->rational) != 0) return BSNULL;
    return curve->phy_closed ? BSINARG : 0;
}

// sub3(v, a, b) yields b - a, so v runs from the end to the target. The test is strict: a target
// exactly abreast of the end counts as ahead.
bool behind(const WorkedEnd& w, const double* target) {
    double v[3];
    sub3(v, w.point, target);
    return dot3(v, w.outward) < 0.0;
}

// The part from the far end to the target's closest point, on [0, 1].
int32_t cut_to(const WorkedEnd& w, double u, BScurve* out) {
    const double far = range_at(w.cv, !w.at_end);
    // Nothing would be left of the curve.
    if (std::fabs(u - far) < w.ktol) return BSINARG;
    int32_t rc = 0;
    const BSboolean planar = TRUE;
    if (!BSactivsplt(&rc, w.cv, &far, &u, out, &planar)) return rc;
    if (!BSnorkts(&rc, &out->order, &out->num_poles, out->knots)) return rc;
    return unit_end_weight(out, w.at_end ? 1 : 0);
}

// A two-pole line from the end point to q (q to the start point at the
// start), merged on.
int32_t merge_segment(const WorkedEnd& w, const double* q, BScurve* out) {
    // An order 2 line with two poles needs 6 coordinates and 2 + 2 = 4 knots. line only borrows
    // these stack arrays, so it may feed the merge but must not leave this function.
    double poles[6], knots[4];
    BScurve line{};
    line.poles = poles;
    line.knots = knots;
    int32_t rc = 0;
    if (!BSlngen(&rc, w.at_end ? w.point : q, w.at_end ? q : w.point, &line, nullptr)) return rc;
    BSmerge_cv(&rc, w.at_end ? w.cv : &line, w.at_end ? &line : w.cv, out);
    return rc;
}

// Collinear poles: a line from the end pole to the target's foot on the
// line of the poles.
int32_t extend_on_line(BScurve* curve, const WorkedEnd& w, const double* target, BScurve* out) {
    int32_t cls = 0, rc = 0;
    double dir[3], line[6], foot[3];
    if ((rc = pole_class(w.cv, &cls, dir)) != 0) return rc;
    // collinear also lets class 1 through, so such poles get as far as this test and leave with
    // BSDEGEN.
    if (cls != 2) return BSDEGEN;
    for (int c = 0; c < 3; ++c) {
        line[c] = w.point[c];
        line[3 + c] = w.point[c] + dir[c];
    }
    if (!BSproj0(&rc, target, line, foot)) return rc;
    if (distsq3(foot, w.point) <= BSparameters[BSTOLSQDIST]) return copy_curve(curve, out);
    if ((rc = merge_segment(w, foot, out)) != 0) return rc;
    return unit_end_weight(out, w.at_end ? 1 : 0);
}

int32_t collinear(BScurve* cv, bool* yes) {
    int32_t cls = 0;
    const int32_t rc = pole_class(cv, &cls, nullptr);
    *yes = cls == 1 || cls == 2;
    return rc;
}

// The perpendicular foot of target on an extended curve, and whether it
// lies beyond the input's end (or at it, with at_or_beyond).
int32_t foot_beyond(BScurve* ext, const WorkedEnd& w, const double* target, bool at_or_beyond, bool* beyond,
                    double* u) {
    // Finding no foot is a normal outcome here: it returns 0 with beyond false, and u must then
    // not be used. The strict comparisons keep a foot exactly at the old end from counting as
    // progress.
    int32_t rc = 0, end_code = 0;
    int16_t found = 0;
    if (!BSperpa(&rc, ext, target, target, &found, u, &end_code)) return rc;
    if (!found)
        *beyond = false;
    else if (at_or_beyond)
        *beyond = w.at_end ? *u >= w.ue : *u <= w.ue;
    else
        *beyond = w.at_end ? *u > w.ue : *u < w.ue;
    return 0;
}

// Shared start of BSpolyxttpt and BSpolyxt0: a copy for a target at the
// end, the cut for one behind, the line for collinear poles. done tells
// whether one of them made the result.
int32_t near_cases(BScurve* curve, const WorkedEnd& w, const double* target, double near_sq,
                   bool closest_test, BScurve* out, bool* done) {
    *done = true;
    if (distsq3(target, w.point) < near_sq) return copy_curve(curve, out);
    int32_t rc = 0;
    bool back = behind(w, target);
    double u = 0.0;
    // u is computed on each path that leads to cut_to. With closest_test a target ahead of the end
    // but on the curve itself, as when the curve bends round through it, is cut to as well.
    if (back || closest_test) {
        double foot[3], dist = 0.0;
        BSmdstptcv(w.cv, target, &u, foot, &dist, &rc);
        if (rc != 0) return rc;
        back = back || (closest_test && dist < BSparameters[BSTOLDIST]);
    }
    if (back) return cut_to(w, u, out);
    bool line = false;
    if ((rc = collinear(w.cv, &line)) != 0) return rc;
    if (line) return extend_on_line(curve, w, target, out);
    *done = false;
    return 0;
}

// The common start of BSpolyxttpt and BSpolyxt0: the checks, the clamped
// curve, its worked end and the near cases.
struct TargetRun {
    // Held as optional because ClampedCurve must not be built before the input checks pass. cv and
    // w.cv come from it, so they are to be used only while this TargetRun lives.
    std::optional<ClampedCurve> clamped;
    BScurve* cv = nullptr;
    WorkedEnd w{};
    // done: one of the near cases made the result.
    int32_t start(BScurve* curve, const double* selector, const double* target, double near_sq,
                  bool closest_test, BScurve* out, bool* done) {
        *done = true;
        // done stays true on every failure as well, so a caller that sees it set returns rc at
        // once. done false implies rc 0 and a filled w.
        int32_t rc = input_checks(curve, selector, target, out);
        if (rc != 0) return rc;
        clamped.emplace(curve, &rc);
        if (rc != 0) return rc;
        cv = clamped->get();
        bool at_end = true;
        if ((rc = choose_end(cv, selector, false, &at_end)) != 0 || (rc = worked_end(cv, at_end, &w)) != 0)
            return rc;
        return near_cases(curve, w, target, near_sq, closest_test, out, done);
    }
};

int32_t lnxttpt(BScurve* curve, const double* selector, const double* target, BScurve* out) {
    int32_t rc = input_checks(curve, selector, target, out);
    if (rc != 0) return rc;
    ClampedCurve clamped(curve, &rc);
    if (rc != 0) return rc;
    BScurve* cv = clamped.get();
    int16_t found = 0;
    int32_t end_code = 0;
    double u = 0.0;
    if (!BSperpa(&rc, cv, selector, selector, &found, &u, &end_code)) return rc;
    if (!found) return BSFAIL;
    WorkedEnd w{};
    // The end is chosen by the parameter of the selector's foot: below the middle of the range
    // takes the start, the middle itself or above takes the end. On [0, 1] a foot at 0.5 works the
    // end.
    if ((rc = worked_end(cv, !(u < 0.5 * (range_start(cv) + range_end(cv))), &w)) != 0) return rc;
    double unit[3] = {w.outward[0], w.outward[1], w.outward[2]}, line[6], foot[3];
    if (!norvec(&rc, unit)) return rc;
    const double sign = w.at_end ? 1.0 : -1.0;
    for (int c = 0; c < 3; ++c) {
        line[c] = w.point[c];
        line[3 + c] = w.point[c] + sign * unit[c];
    }
    if (!BSproj0(&rc, target, line, foot)) return rc;
    if (distsq3(foot, w.point) < BSparameters[BSTOLSQDIST]) return copy_curve(curve, out);
    double v[3];
    sub3(v, w.point, foot);
    // A foot on the curve's side of the end is refused; this routine only adds a segment and does
    // not cut back as near_cases does.
    if (dot3(v, unit) < 0.0) return BSINARG;
    return merge_segment(w, foot, out);
}

struct Extrapolations {
    // Sizes are given as poles, then knots, with knots = poles + order. For k = 4 one span takes 4
    // and 8, two spans sharing a pole take 7 and 11, and joined takes 10 and 14, since 4 + 7 poles
    // share one.
    explicit Extrapolations(int32_t k, bool rational)
        : span0(k, 2 * k, rational), outer1(k, 2 * k, rational),
          outer2(k, 2 * k, rational), ext{{2 * k - 1, 3 * k - 1, rational},
                                          {2 * k - 1, 3 * k - 1, rational},
                                          {2 * k - 1, 3 * k - 1, rational},
                                          {2 * k - 1, 3 * k - 1, rational}},
          piece(2 * k - 1, 3 * k - 1, rational), joined(3 * k - 2, 4 * k - 2, rational) {}
    bool ok() const {
        bool all = span0.ok() && outer1.ok() && outer2.ok() && piece.ok() && joined.ok();
        for (const WorkCurve& e : ext)
            all = all && e.ok();
        return all;
    }
    WorkCurve span0, outer1, outer2;
    WorkCurve ext[4];
    WorkCurve piece, joined;
};

// Extrapolates the end Bezier span up to three times and looks for the target's foot on each
// result; failing that, it tries one longer extrapolation sized by arc length. The stretch from
// the end to the foot is then cut out and joined to the clamped curve.
int32_t polyxt0(BScurve* curve, const double* selector, const double* target, BScurve* out) {
    TargetRun run;
    bool done = false;
    int32_t rc = run.start(curve, selector, target, BSparameters[BSTOLSQDIST], false, out, &done);
    if (done) return rc;
    BScurve* cv = run.cv;
    const WorkedEnd& w = run.w;
    const int32_t k = cv->order, n = cv->num_poles;
    const bool rational = cv->rational != 0, single = n == k;
    const int16_t at_end = w.at_end ? 1 : 0;
    Extrapolations x(k, rational);
    if (!x.ok()) return BSNOSTKMEMORY;
    BScurve* span = single ? cv : x.span0.get();
    // The span is named by its knot index, n - 1 for the last and k - 1 for the first: 6 and 3 for
    // 7 poles of order 4. A curve that is itself one span is used as it stands.
    if (!single && !BSspn_t_bz(&rc, w.at_end ? n - 1 : k - 1, cv, span, FALSE, FALSE)) return rc;
    // Each pass extrapolates the previous one, or its outer span when a
    // rational extrapolation came back in two spans.
    BScurve *current = span, *first_working = span, *found_on = nullptr;
    BScurve* outers[2] = {x.outer1.get(), x.outer2.get()};
    int32_t n_outer = 0, from_outer = 0;
    double u = 0.0;
    bool beyond = false;
    for (int pass = 0; pass < 3 && !found_on; ++pass) {
        BScurve* e = x.ext[pass].get();
        if (!BSpoly_ext(&rc, current, &at_end, e)) return rc;
        if ((rc = foot_beyond(e, w, target, false, &beyond, &u)) != 0) return rc;
        if (beyond) {
            found_on = e;
            from_outer = n_outer;
        } else if (e->num_poles > k) {
            BScurve* o = outers[n_outer++];
            if (!BSspn_t_bz(&rc, w.at_end ? e->num_poles - 1 : k - 1, e, o, FALSE, FALSE)) return rc;
            current = o;
        } else {
            current = e;
            if (rational && n_outer == 0) first_working = e;
        }
    }
    if (!found_on) {
        if (single) return BSFAIL;
        double length = 0.0, span_length = 0.0;
        if ((rc = total_length(cv, &length)) != 0 || (rc = total_length(first_working, &span_length)) != 0)
            return rc;
        // The ratio tells how many end spans the curve is long: 10 against 2 gives 5, and the cast
        // drops a fraction. A span without length gives 0 and fails below, and fmin bounds the
        // value before it becomes an int32_t.
        const double f = span_length > 0.0 ? length / span_length : 0.0;
        // A shorter stretch than the passes made cannot reach further.
        if (!(f >= 2.0)) return BSFAIL;
        BScurve* e = x.ext[3].get();
        BSpolyextfc(first_working, at_end, static_cast<int32_t>(std::fmin(f, 1e6)), e, &rc);
        if (rc != 0) return rc;
        if ((rc = foot_beyond(e, w, target, true, &beyond, &u)) != 0) return rc;
        if (!beyond) return BSFAIL;
        found_on = e;
        from_outer = 0;
    }
    if (std::fabs(u - w.ue) < w.ktol) return copy_curve(curve, out);
    // With from_outer set, found_on grew from an outer span and no longer holds the input's end
    // span, so the cut starts at its own inner limit instead of ue.
    const double from = from_outer > 0 ? range_at(found_on, !w.at_end) : w.ue;
    BScurve* piece = x.piece.get();
    const BSboolean no_planar = FALSE;
    if (!BSactivsplt(&rc, found_on, &from, &u, piece, &no_planar)) return rc;
    if (from_outer == 2) {
        BScurve* joined = x.joined.get();
        if (!BS2cvsto1(&rc, w.at_end ? outers[0] : piece, w.at_end ? piece : outers[0], joined)) return rc;
        piece = joined;
    }
    // The result would outgrow num_poles + 2 order - 2 poles.
    if (piece->num_poles > 2 * k - 1) return BSFAIL;
    if (!BS2cvsto1(&rc, w.at_end ? cv : piece, w.at_end ? piece : cv, out)) return rc;
    return unit_end_weight(out, at_end);
}

// Continues the curve by growing trial lengths until the target's foot lies beyond the old end,
// then continues it afresh to exactly that parameter. The tangent segment and BSpolyxt0 are the
// fallbacks.
int32_t polyxttpt(BScurve* curve, const double* selector, const double* target, BScurve* out) {
    TargetRun run;
    bool done = false;
    const double dtol = BSparameters[BSTOLDIST];
    int32_t rc = run.start(curve, selector, target, dtol * dtol, true, out, &done);
    if (done) return rc;
    BScurve* cv = run.cv;
    const WorkedEnd& w = run.w;
    const int32_t side = w.at_end ? 1 : 0;
    double step = w.at_end ? 0.1 : -0.1, trial = w.ue + step, reached = trial, u = 0.0;
    OwnedRecord cont;
    int16_t check = 1;
    bool beyond = false;
    auto attempt = [&]() {
        // cont owns the record that BSextpolcv0 hands over through slot, so it is emptied before
        // each new call. check is passed by address and read afterwards, so it has to be set to 1
        // again.
        cont.reset();
        check = 1;
        int32_t code = 0;
        BSextpolcv0(cv, trial, &check, cont.slot(), &reached, &code);
        return code != 0 ? code : foot_beyond(cont.get(), w, target, false, &beyond, &u);
    };
    auto tangent_segment = [&]() {
        int32_t code = 0;
        if (!BSlnxttpt(&code, curve, selector, target, out)) return code;
        return unit_end_weight(out, side);
    };
    if ((rc = attempt()) != 0) return rc;
    if (check == 1 && !beyond) return tangent_segment();
    if (reached != trial && !beyond) return BSFAIL;
    // The trials lie 0.1, 0.3, 0.7, 1.5 and so on past the end. reached differing from trial means
    // that the continuation stopped early, so a longer trial is not attempted.
    for (int i = 0; i < kDoublings && !beyond && reached == trial; ++i) {
        step *= 2.0;
        trial += step;
        if ((rc = attempt()) != 0) return rc;
        if (check == 1 && !beyond) return tangent_segment();
    }
    if (!beyond && reached == trial) {
        BSpolyxt0(&rc, curve, selector, target, out);
        return rc;
    }
    // The weight guard stopped the continuation short of the foot.
    if (!beyond) return BSFAIL;
    // The trial that found the foot overshoots it, so the curve is continued anew to u itself,
    // this time with check passed as 0.
    cont.reset();
    check = 0;
    BSextpolcv0(cv, u, &check, cont.slot(), &reached, &rc);
    if (rc != 0) return rc;
    BScurve* c = cont.get();
    if (!BSnorkts(&rc, &c->order, &c->num_poles, c->knots)) return rc;
    // c belongs to cont, so it is copied into the caller's record before cont is released; a
    // failure of that release becomes the return value.
    if ((rc = copy_curve(c, out)) != 0 || (rc = unit_end_weight(out, side)) != 0) return rc;
    return cont.reset();
}

} // namespace

extern "C" {

BSboolean BSpolyxttpt(int32_t* rc, BScurve* curve, const double* selector, const double* target,
                      BScurve* result) {
    *rc = 0;
    RcLog log(rc, "BSpolyxttpt");
    *rc = polyxttpt(curve, selector, target, result);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSpolyxt0(int32_t* rc, BScurve* curve, const double* selector, const double* target,
                    BScurve* result) {
    *rc = 0;
    RcLog log(rc, "BSpolyxt0");
    *rc = polyxt0(curve, selector, target, result);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSlnxttpt(int32_t* rc, BScurve* curve, const double* selector, const double* target,
                    BScurve* result) {
    *rc = 0;
    RcLog log(rc, "BSlnxttpt");
    *rc = lnxttpt(curve, selector, target, result);
    return *rc == 0 ? TRUE : FALSE;
}

} // extern "C"
