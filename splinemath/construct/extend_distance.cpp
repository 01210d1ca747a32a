// Lengthening and shortening of a curve at one end by an arc length.
#include "construct/extend_support.h"
#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_extdist.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_split.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr int kDoublings = 10;

inline int32_t side_of(bool at_end) {
    return at_end ? 1 : 0;
}

// Straight extension by distance along the end leg (chord: along the chord
// from the first to the last pole instead, for poles that run one way).
// Poles on one line that run one way are shortened, or lengthened at order
// 2, by one line of the curve's order from the far end pole; everything
// else gets a straight piece of the curve's order spliced on at the end,
// weighted by the end pole's weight so that the input's last span stays.
int32_t straight_extension(BScurve* cv, bool at_end, double distance, double length, bool collinear,
                           bool chord, BScurve* out) {
    const int32_t k = cv->order, n = cv->num_poles;
    const double u0 = range_start(cv), u1 = range_end(cv);
    double A[3], dir[3], C[3];
    int32_t rc = 0;
    if (chord) {
        double first[3];
        cartesian_pole(cv, 0, first);
        cartesian_pole(cv, n - 1, dir);
        for (int c = 0; c < 3; ++c)
            dir[c] -= first[c];
        if (!norvec(&rc, dir)) return rc;
        // The chord runs from first to last pole, so at the start it is turned round to point out
        // of the curve.
        if (!at_end)
            for (double& x : dir)
                x = -x;
        cartesian_pole(cv, at_end ? n - 1 : 0, A);
    } else if ((rc = end_leg(cv, at_end, A, dir)) != 0) {
        return rc;
    }
    cartesian_pole(cv, at_end ? 0 : n - 1, C);
    double N[3];
    // A negative distance puts the new end back towards the far pole, so the same formula serves
    // shortening.
    for (int c = 0; c < 3; ++c)
        N[c] = A[c] + distance * dir[c];
    // Above order 2 a lengthened line is not rebuilt but gets a spliced piece, so that the
    // existing spans keep their parametrisation.
    const bool line = collinear && poles_run_one_way(cv) && (distance <= 0.0 || k == 2);
    if (line) {
        // The two points are swapped at the start, so the parameter direction of the input is
        // kept.
        BSlngenord(at_end ? C : N, at_end ? N : C, static_cast<int16_t>(k), cv->rational, out, &rc);
        if (rc != 0) return rc;
        // A shortened line keeps the kept fraction of the range.
        const double step = distance < 0.0 ? distance * (u1 - u0) / length : distance / length;
        for (int32_t i = 0; i < k; ++i) {
            out->knots[i] = at_end ? u0 : u0 - step;
            out->knots[k + i] = at_end ? u1 + step : u1;
        }
        out->non_uniform = 1;
        finish_result(out);
        return 0;
    }
    // Only lines can be shortened here. Callers send other curves to shorten instead.
    if (distance <= 0.0) return BSINARG;
    double piece_poles[3 * kMaxExtendOrder], piece_knots[2 * kMaxExtendOrder];
    BScurve piece{};
    piece.poles = piece_poles;
    piece.knots = piece_knots;
    BSlngenord(at_end ? A : N, at_end ? N : A, static_cast<int16_t>(k), FALSE, &piece, &rc);
    if (rc != 0) return rc;
    const bool rational = cv->rational != 0;
    const double w = rational ? cv->weights[at_end ? n - 1 : 0] : 1.0;
    // The joint pole is shared, so it counts once: 6 poles at order 4 plus a piece of 4 make 9
    // poles and 13 knots.
    const int32_t m = n + k - 1;
    // Input poles 0 .. n - 2 then the piece (end), or the piece then input
    // poles 1 .. n - 1 (start).
    const int32_t piece_at = at_end ? n - 1 : 0, input_at = at_end ? 0 : k, input_from = at_end ? 0 : 1;
    for (int32_t i = 0; i < n - 1; ++i) {
        for (int c = 0; c < 3; ++c)
            out->poles[3 * (input_at + i) + c] = cv->poles[3 * (input_from + i) + c];
        if (rational) out->weights[input_at + i] = cv->weights[input_from + i];
    }
    for (int32_t j = 0; j < k; ++j) {
        // Poles are stored multiplied by their weight, so the unweighted piece is scaled by the
        // end weight. A constant weight leaves the straight piece unchanged in shape.
        for (int c = 0; c < 3; ++c)
            out->poles[3 * (piece_at + j) + c] = piece_poles[3 * j + c] * w;
        if (rational) out->weights[piece_at + j] = w;
    }
    const double new_u = at_end ? u1 + distance / length : u0 - distance / length;
    // One of the end knots is dropped so that the joint keeps multiplicity k - 1, as an interior
    // knot where the curve passes through the pole. Then k copies of the new end follow. The start
    // case mirrors this by skipping the first input knot.
    if (at_end) {
        std::copy(cv->knots, cv->knots + n + k - 1, out->knots);
        std::fill(out->knots + n + k - 1, out->knots + m + k, new_u);
    } else {
        std::fill(out->knots, out->knots + k, new_u);
        std::copy(cv->knots + 1, cv->knots + n + k, out->knots + k);
    }
    out->order = static_cast<int16_t>(k);
    out->num_poles = m;
    out->num_knots = m + k;
    out->rational = cv->rational;
    out->periodic = 0;
    out->non_uniform = 1;
    out->phy_closed = 0;
    finish_result(out);
    return set_planar(out, true);
}

// The straight extension of the curve (internal: it logs nothing).
int32_t BSlinxtdst(BScurve* cv, bool at_end, double distance, double length, bool collinear, BScurve* out) {
    return straight_extension(cv, at_end, distance, length, collinear, false, out);
}

// The part of the curve left after cutting off the arc length cut at the
// worked end. The cut is measured from that end, so that only the inverse
// length's error enters it, not that of the whole length too.
int32_t shorten(BScurve* cv, bool at_end, double cut, double length, BScurve* out) {
    const double u0 = range_start(cv), u1 = range_end(cv);
    double ktol = 0.0, u = 0.0;
    int32_t rc = curve_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    const double from = at_end ? u1 : u0, towards = at_end ? u0 : u1;
    // The search starts at the worked end and runs inwards. The part between u and the far end is
    // the one kept.
    if (!BSiarcln2(&rc, cv, &length, &from, &cut, &towards, &u)) return rc;
    const double a = at_end ? u0 : u, b = at_end ? u : u1;
    // A remainder shorter than the knot tolerance has no usable range and is refused.
    if (b - a < ktol) return BSINARG;
    const BSboolean planar = TRUE;
    if (!BSactivsplt(&rc, cv, &a, &b, out, &planar)) return rc;
    return unit_end_weight(out, side_of(at_end));
}

// A failure shows only in rc, so callers test it before they rely on the length.
double added_length(BScurve* piece, double from, double to, int32_t* rc) {
    double len = 0.0;
    BSarclength(rc, piece, &from, &to, &len);
    return len;
}

// Poles on one line, distance not 0: the straight extension, or the
// general cut for collinear poles that fold back.
int32_t extend_collinear(BScurve* cv, bool at_end, double distance, double length, bool chord,
                         bool weight_step, BScurve* out) {
    // If the poles fold back, a line from end to end would lose the doubled part, so shortening
    // must cut the real curve. For the same reason the chord direction is used only for poles that
    // run one way.
    const bool one_way = poles_run_one_way(cv);
    if (distance < 0.0 && !one_way) return shorten(cv, at_end, -distance, length, out);
    const int32_t rc = straight_extension(cv, at_end, distance, length, true, chord && one_way, out);
    return rc != 0 || !weight_step ? rc : unit_end_weight(out, side_of(at_end));
}

// The worked curve and what was measured on it. The curve pointer is borrowed and, in both
// callers, belongs to a ClampedCurve that must outlive this record.
struct Setup {
    BScurve* cv;
    bool at_end;
    double length;
    bool collinear;
};

int32_t setup(BScurve* cv, const double* point, Setup* s) {
    s->cv = cv;
    // The steps are chained through rc, and the first failure skips the rest. The fields may be
    // used only if the result is 0.
    int32_t rc = choose_end(cv, point, true, &s->at_end);
    if (rc == 0) rc = total_length(cv, &s->length);
    int32_t cls = 0;
    if (rc == 0) rc = pole_class(cv, &cls, nullptr);
    s->collinear = cls == 1 || cls == 2;
    return rc;
}

// A shortening has to leave more than the distance tolerance. For length 10 a distance of -10 is
// refused, since nothing would remain.
int32_t check_shortening(const Setup& s, double distance) {
    return distance < 0.0 && -distance >= s.length - BSparameters[BSTOLDIST] ? BSINARG : 0;
}

// Lengthening through the extrapolated end Bezier span.
int32_t extrapolate(const Setup& s, double distance, BScurve* out, bool* limited) {
    BScurve* cv = s.cv;
    const int32_t k = cv->order, n = cv->num_poles;
    const bool rational = cv->rational != 0;
    const double ue = range_at(cv, s.at_end);
    const int16_t at_end = s.at_end ? 1 : 0;
    // Room for the extended piece: up to 2k - 1 poles and 3k - 1 knots, which is 7 and 11 at order
    // 4.
    WorkCurve span_rec(k, 2 * k, rational), ext_rec(2 * k - 1, 3 * k - 1, rational),
        piece_rec(2 * k - 1, 3 * k - 1, rational);
    if (!span_rec.ok() || !ext_rec.ok() || !piece_rec.ok()) return BSNOSTKMEMORY;
    int32_t rc = 0;
    // A curve with as many poles as its order is already one Bezier span and is used directly.
    // Otherwise the span at the worked end is extracted.
    const bool single = n == k;
    BScurve *span = span_rec.get(), *ext = ext_rec.get(), *piece = piece_rec.get();
    if (single)
        span = cv;
    else if (!BSspn_t_bz(&rc, s.at_end ? n - 1 : k - 1, cv, span, FALSE, FALSE))
        return rc;
    if (!BSpoly_ext(&rc, span, &at_end, ext)) return rc;
    double far = range_at(ext, s.at_end);
    double added = added_length(ext, ue, far, &rc);
    if (rc != 0) return rc;
    // If the first extension is too short, it is redone with a larger factor taken from the ratio
    // of curve to span length. Length 50 over a span of 4 gives 12. The clamp to 3 .. 1e6 also
    // keeps the conversion to an integer in range.
    if (added < distance) {
        int32_t factor = 3;
        if (!single) {
            const double span_length = added_length(span, range_start(span), range_end(span), &rc);
            if (rc != 0) return rc;
            const double f = span_length > 0.0 ? s.length / span_length : 3.0;
            factor = static_cast<int32_t>(std::clamp(f, 3.0, 1e6));
        }
        BSpolyextfc(span, at_end, factor, ext, &rc);
        if (rc != 0) return rc;
        // The second extension replaced ext, so its end and length must be measured again.
        far = range_at(ext, s.at_end);
        added = added_length(ext, ue, far, &rc);
        if (rc != 0) return rc;
    }
    *limited = added < distance;
    // When even the larger extension falls short, the whole of it is used. Otherwise the parameter
    // at the wanted arc length is searched between the old end and far.
    double u = far;
    if (!*limited && !BSiarcln2(&rc, ext, &added, &ue, &distance, &far, &u)) return rc;
    const BSboolean no_planar = FALSE;
    if (!BSactivsplt(&rc, ext, &ue, &u, piece, &no_planar)) return rc;
    CurveHits hits(50, 20);
    if ((rc = hits.run(cv, piece, 0)) != 0) return rc;
    // An extension lying on top of the curve is refused. Other hits are not examined here.
    if (hits.overlaps() > 0) return BSINARG;
    // The order of the operands follows the parameter, so the result runs the same way as the
    // input.
    BScomb2cvs(s.at_end ? cv : piece, s.at_end ? piece : cv, out, &rc);
    if (rc != 0) return rc;
    return unit_end_weight(out, side_of(s.at_end));
}

int32_t polyxd0(BScurve* curve, const double* point, double distance, BScurve* out) {
    int32_t rc = check_extend_input(curve);
    if (rc != 0) return rc;
    if (!point || check_result(out, curve->rational) != 0) return BSNULL;
    if (curve->phy_closed) return BSINARG;
    // The clamped form owns its storage, and cv is valid only as long as this object lives.
    ClampedCurve clamped(curve, &rc);
    if (rc != 0) return rc;
    BScurve* cv = clamped.get();
    if (distance == 0.0) return copy_curve(cv, out);
    Setup s{};
    if ((rc = setup(cv, point, &s)) != 0 || (rc = check_shortening(s, distance)) != 0) return rc;
    if (s.collinear) return extend_collinear(cv, s.at_end, distance, s.length, true, false, out);
    if (distance < 0.0) return shorten(cv, s.at_end, -distance, s.length, out);
    bool limited = false;
    if ((rc = extrapolate(s, distance, out, &limited)) != 0) return rc;
    // Code 5 reports that out holds a lengthened curve that is shorter than asked for. lengthen
    // relies on it to tell this case from a full result or an error.
    return limited ? 5 : 0;
}

// Lengthening by continuation, trial parameters doubling their step.
int32_t lengthen(BScurve* curve, const double* point, const Setup& s, double distance, BScurve* out,
                 double* reached) {
    BScurve* cv = s.cv;
    const double ue = range_at(cv, s.at_end);
    // The step is negative at the start, so trials move away from the curve at either end.
    double step = s.at_end ? 0.1 : -0.1, trial = ue + step, u_reached = trial, added = 0.0;
    OwnedRecord piece;
    int32_t rc = 0, retries = 0;
    bool exhausted = false;
    for (;;) {
        // The record is released before each new trial, since the next call stores its result in
        // the same slot.
        piece.reset();
        int16_t check = 1;
        BSextpolcv0(cv, trial, &check, piece.slot(), &u_reached, &rc);
        if (rc != 0) return rc;
        // An unchanged end means that nothing was added. Its length is then taken as 0 instead of
        // being measured over an empty piece.
        const bool refused = check == 1 && range_at(piece.get(), s.at_end) == ue;
        added = refused ? 0.0 : added_length(piece.get(), ue, u_reached, &rc);
        if (rc != 0) return rc;
        // The continuation cannot reach the distance, so the straight extension is used and the
        // trial piece is discarded.
        if (check == 1 && distance > added) {
            // The continuation turns back short of the distance.
            if ((rc = BSlinxtdst(cv, s.at_end, distance, s.length, false, out)) != 0) return rc;
            return unit_end_weight(out, side_of(s.at_end));
        }
        // The loop ends when the continuation stopped before the trial parameter or when it is
        // long enough. Otherwise the step doubles, and trials lie 0.1, 0.3, 0.7, 1.5 and so on
        // beyond the end.
        if (u_reached != trial || added >= distance) break;
        if (retries == kDoublings) {
            exhausted = true;
            break;
        }
        step *= 2.0;
        trial += step;
        ++retries;
    }
    // Here the shortfall is reported through reached, which gets the added length, and not through
    // the return code.
    if (u_reached != trial && distance > added) {
        // The weight guard stops the continuation short.
        if ((rc = copy_curve(piece.get(), out)) != 0) return rc;
        *reached = added;
        return retries > 0 ? unit_end_weight(out, side_of(s.at_end)) : 0;
    }
    if (!exhausted) {
        // The trial usually overshoots. The exact parameter is found on the trial piece, and the
        // continuation is then run again from the curve to end just there.
        double u = ue;
        if (!BSiarcln2(&rc, piece.get(), &added, &ue, &distance, &u_reached, &u)) return rc;
        piece.reset();
        // A distance too small to move the parameter leaves nothing to extend, so the input is
        // copied.
        if (s.at_end ? !(u > ue) : !(u < ue)) return copy_curve(curve, out);
        int16_t check = 0;
        BSextpolcv0(cv, u, &check, piece.slot(), &u_reached, &rc);
        if (rc != 0 || (rc = copy_curve(piece.get(), out)) != 0) return rc;
        if ((rc = unit_end_weight(out, side_of(s.at_end))) != 0) return rc;
        return piece.reset();
    }
    // When the doublings are used up, the Bezier extrapolation gets its turn on the original
    // curve. Its result or error stands unless it returns 5, in which case the last trial piece
    // replaces it.
    BSpolyxd0(curve, point, distance, out, &rc);
    if (rc != 5) return rc;
    if ((rc = copy_curve(piece.get(), out)) != 0 || (rc = unit_end_weight(out, side_of(s.at_end))) != 0)
        return rc;
    *reached = added;
    return 5;
}

int32_t polxtdst0(BScurve* curve, const double* point, double distance, BScurve* out, double* reached) {
    int32_t rc = check_extend_input(curve);
    if (rc != 0) return rc;
    if (!point || !reached || check_result(out, curve->rational) != 0) return BSNULL;
    *reached = distance;
    // A closed curve can be cut shorter but has no free end to lengthen.
    if (curve->phy_closed && !(distance < 0.0)) return BSINARG;
    // Tested before clamping, so a zero distance returns the curve with its own knots. polyxd0
    // copies the clamped form instead.
    if (distance == 0.0) return copy_curve(curve, out);
    ClampedCurve clamped(curve, &rc);
    if (rc != 0) return rc;
    BScurve* cv = clamped.get();
    Setup s{};
    if ((rc = setup(cv, point, &s)) != 0 || (rc = check_shortening(s, distance)) != 0) return rc;
    // Unlike polyxd0, this follows the end leg rather than the chord and adjusts the end weight
    // afterwards.
    if (s.collinear) return extend_collinear(cv, s.at_end, distance, s.length, false, true, out);
    if (distance < 0.0) return shorten(cv, s.at_end, -distance, s.length, out);
    return lengthen(curve, point, s, distance, out, reached);
}

} // namespace

extern "C" {

void BSpolyxd0(BScurve* curve, const double* point, double distance, BScurve* result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolyxd0");
    *rc = polyxd0(curve, point, distance, result);
}

void BSpolxtdst0(BScurve* curve, const double* point, double distance, BScurve* result, double* reached,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolxtdst0");
    *rc = polxtdst0(curve, point, distance, result, reached);
}

void BSpolyxtdst(BScurve* curve, const double* point, double distance, BScurve* result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolyxtdst");
    // The length reached is dropped here. A caller that needs it has to use BSpolxtdst0.
    double reached = distance;
    BSpolxtdst0(curve, point, distance, result, &reached, rc);
}

} // extern "C"
