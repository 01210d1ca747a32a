// Arc length by Gauss-Legendre integration of each span's speed polynomial
// and by adaptive Simpson quadrature, its inverse, points at a distance
// along a curve, the arc-length midpoint and the reparametrisation of C0
// pieces by their polygon lengths.
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_legendre.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace splinemath::detail;

namespace {

// Measures arc length in two ways and builds the other queries on them. BSarclen cuts a curve into
// single-span pieces, and piece_length integrates each one's speed in Bezier form; BSarclength
// refines Simpson panels through BSnquad instead. The inverse BSiarcln2 walks a polygon or
// iterates on BSarclen, and the midpoint and point-at-distance queries call on it. Poles are
// stored already multiplied by their weights, and tolerances are read from the shared BSparameters
// table as each routine runs. The constant is the degree 4p - 4 of a rational speed polynomial at
// p = 15, the highest degree accepted.
constexpr int kMaxSpeedDegree = 4 * 15 - 4;

// Integral over [-1, 1] of sqrt(S) (W null) or sqrt(S) / W^2, by the 2, 4 and
// 10 point rules, halving the polynomials until a rule agrees with the one
// before it to within tol. Returns 0, -2 (a speed that is not a number) or
// 50 (no agreement after 40 halvings).
int32_t legendre_integral(int32_t sdeg, const double* S, int32_t wdeg, const double* W, double tol, int depth,
                          double* out) {
    // Starting from zero means that a two-point result which is itself within tol is accepted at
    // once. Otherwise the four and ten point rules each get a chance to confirm the rule before.
    double prev = 0.0;
    for (int32_t n : {2, 4, 10}) {
        double* nodes = nullptr;
        double samples[10], r = 0.0;
        int32_t rc = 0;
        BSextrclgs(n, &nodes, &rc);
        // The nodes are symmetric about 0, so one evaluation serves both x and -x and the two
        // samples land in mirrored slots. For the four-point rule these are slots 3 and 0, then 2
        // and 1.
        for (int32_t i = 0; i < n / 2; ++i) {
            const double x = nodes[n - 1 - i];
            double sp = 0, sm = 0;
            BShorncansy(sdeg, S, x, &sp, &sm);
            if (std::isnan(sp) || std::isnan(sm)) return BSINARG;
            // A sum of squares: a negative value is rounding near a zero speed.
            double fp = std::sqrt(sp > 0.0 ? sp : 0.0), fm = std::sqrt(sm > 0.0 ? sm : 0.0);
            // The speed of a rational curve is the root of S over the squared weight, because S is
            // built from the numerator of the quotient rule alone.
            if (W) {
                double wp = 0, wm = 0;
                BShorncansy(wdeg, W, x, &wp, &wm);
                fp /= wp * wp;
                fm /= wm * wm;
            }
            samples[n - 1 - i] = fp;
            samples[i] = fm;
        }
        BSinteglgs(n, samples, &r, &rc);
        if (std::fabs(r - prev) <= tol) {
            *out = r;
            return 0;
        }
        prev = r;
    }
    if (depth >= 41) return 50;
    double Sl[kMaxSpeedDegree + 1], Sr[kMaxSpeedDegree + 1], Wl[16], Wr[16];
    BShlfcpocan(sdeg, S, Sl, Sr);
    if (W) BShlfcpocan(wdeg, W, Wl, Wr);
    double l = 0.0, r = 0.0;
    // Each half is measured over its own [-1, 1], twice the interval it stands for, which is why
    // the sum is halved below. It is also why tol goes down unchanged: two halves that are each
    // off by tol have a mean that is off by no more than tol.
    int32_t code = legendre_integral(sdeg, Sl, wdeg, W ? Wl : nullptr, tol, depth + 1, &l);
    if (code == 0) code = legendre_integral(sdeg, Sr, wdeg, W ? Wr : nullptr, tol, depth + 1, &r);
    if (code == 0) *out = 0.5 * (l + r);
    return code;
}

// True when the poles' projections on the unit direction run one way (a
// backtrack of dist_tol is rounding), so the curve covers the chord once.
bool monotone_along(const BScurve* cv, const double* dir) {
    const double* w = cv->rational ? cv->weights : nullptr;
    const double slack = tol(BSTOLDIST);
    double p0[3], p[3], r[3];
    point_at(cv->poles, w, 0, p0);
    // Both directions are tried together, so the sign convention of the projection does not
    // matter. Projections 0, 3, 2, 5 with a tiny slack fail up at the 2 and down at the 3, so the
    // curve counts as doubling back. The slack is taken against the pole just before, not against
    // the furthest one so far.
    bool up = true, down = true;
    double last = 0.0;
    for (int32_t i = 1; i < cv->num_poles; ++i) {
        point_at(cv->poles, w, i, p);
        sub3(r, p0, p);
        const double t = dot3(r, dir);
        up = up && t >= last - slack;
        down = down && t <= last + slack;
        last = t;
    }
    return up || down;
}

// Handles one curve with full end multiplicity: easy shapes are answered directly, the rest is
// split into Bezier segments whose lengths are added up. On failure length may hold the sum of the
// segments already done, so the returned code has to be checked first.
int32_t piece_length(const BScurve* cv, double tolerance, double* length) {
    *length = 0.0;
    // Written as a negated test so that a tolerance that is not a number is refused too.
    if (!(tolerance > 0.0)) return BSINARG;
    const int32_t n = cv->num_poles, k = cv->order, p = k - 1;
    // Order 16 is built into the row size of X, D and half below, into Q, into Wl and Wr of
    // legendre_integral and into kMaxSpeedDegree. Raising this limit means enlarging all of them.
    if (k < 2 || k > 16) return BSINVORDER;
    if (n < k) return BSINARG;
    const bool rational = cv->rational != 0;
    const double* w = rational ? cv->weights : nullptr;
    int32_t rc = 0, cls = 0;
    double point[3], vector[3], dev = 0.0;
    BSlsqptlnpl(n, cv->poles, const_cast<double*>(w), 3, &cls, point, vector, &dev, &rc);
    if (rc != 0) return rc;
    // Class 1 leaves the length at 0. For class 2 the chord is the answer only when the poles run
    // one way; a straight curve that doubles back is longer than its chord and goes on to the
    // integral with three coordinates.
    if (cls == 1) return 0;
    if (cls == 2 && monotone_along(cv, vector)) {
        double a[3], b[3];
        point_at(cv->poles, w, 0, a);
        point_at(cv->poles, w, n - 1, b);
        *length = dist3(a, b);
        return 0;
    }
    // A planar curve needs just two coordinates in its own plane, which saves a third of the
    // polynomial work. A rational curve carries its weights as one more row after the coordinates,
    // so row index dims is the weight row from here on.
    const int32_t dims = cls == 3 ? 2 : 3, rows = dims + (rational ? 1 : 0);
    // There are at most n - p spans, and neighbouring Bezier segments share an end pole. A cubic
    // with 7 poles has up to 4 spans and needs 4 * 3 + 1 = 13 places in each row.
    const std::size_t nb_room = static_cast<std::size_t>(n - p) * p + 1;
    WorkArray<double, 64> row(static_cast<std::size_t>(rows) * n);
    WorkArray<double, 64> bez(static_cast<std::size_t>(rows) * nb_room);
    if (!row.ok() || !bez.ok()) return BSNOSTKMEMORY;
    if (dims == 2) {
        double U[3], V[3];
        BSvectnuv(vector, U, V);
        BStrancurv(cv, point, U, V, row.data());
    } else {
        // Poles are stored as xyz triples, while the Bezier conversion takes one full row for each
        // coordinate, so they are transposed here. BStrancurv writes the same layout in the planar
        // case.
        for (int32_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                row[static_cast<std::size_t>(c) * n + i] = cv->poles[3 * i + c];
        if (rational) std::memcpy(&row[3 * static_cast<std::size_t>(n)], w, sizeof(double) * n);
    }
    int32_t nb = 0;
    BSbstobez(p, rows, cv->num_knots, cv->knots, row.data(), &nb, bez.data(), &rc);
    if (rc != 0) return rc;
    const int32_t segments = (nb - 1) / p;
    // The segment errors add up, so each segment gets an equal share and the total stays within
    // tolerance.
    const double stol = tolerance / segments;
    for (int32_t g = 0; g < segments; ++g) {
        // Each row in power form over [-1, 1] (the half [1/2, 1] of the
        // Bezier segment, read on [-1, 1], is the whole segment), and its
        // derivative.
        double X[4][16], D[4][16];
        for (int32_t c = 0; c < rows; ++c) {
            double half[16];
            // The rows of bez are packed by the actual count nb, not by the reserved nb_room.
            // Segment g starts at pole g * p because it shares its first pole with the last pole
            // of the segment before.
            BScastdbez(p, &bez[static_cast<std::size_t>(c) * nb + static_cast<std::size_t>(g) * p], half);
            BSbeztocan(p, half, X[c]);
            for (int32_t m = 1; m <= p; ++m)
                D[c][m - 1] = m * X[c][m];
            // The derivative has one coefficient less than the row; the zero fills the gap so that
            // the rational product loop can run both factors up to p.
            D[c][p] = 0.0;
        }
        double S[kMaxSpeedDegree + 1] = {};
        int32_t sdeg = 0;
        if (!rational) {
            // The squared speed is the sum of the squared coordinate derivatives, each of degree p
            // - 1. A cubic gives degree 4 here and degree 8 in the rational branch.
            sdeg = 2 * p - 2;
            for (int32_t c = 0; c < dims; ++c)
                for (int32_t i = 0; i < p; ++i)
                    for (int32_t j = 0; j < p; ++j)
                        S[i + j] += D[c][i] * D[c][j];
        } else {
            // (X' W - X W') has degree 2p - 2: its top terms cancel.
            sdeg = 4 * p - 4;
            const double* Wp = X[dims];
            const double* Wd = D[dims];
            for (int32_t c = 0; c < dims; ++c) {
                // Q is the numerator of the quotient rule for one coordinate. Leaving out the
                // cancelling terms above 2p - 2 keeps their rounding residue out of the result and
                // keeps the square inside S, whose room ends at degree 4p - 4.
                double Q[32] = {};
                for (int32_t i = 0; i <= p; ++i)
                    for (int32_t j = 0; j <= p; ++j)
                        if (i + j <= 2 * p - 2) Q[i + j] += D[c][i] * Wp[j] - X[c][i] * Wd[j];
                for (int32_t i = 0; i <= 2 * p - 2; ++i)
                    for (int32_t j = 0; j <= 2 * p - 2; ++j)
                        S[i + j] += Q[i] * Q[j];
            }
        }
        double part = 0.0;
        // Length does not depend on the parameter, so integrating over [-1, 1] needs no scaling by
        // the width of the knot span.
        const int32_t code = legendre_integral(sdeg, S, p, rational ? X[dims] : nullptr, stol, 0, &part);
        if (code != 0) return code;
        *length += part;
    }
    return 0;
}

// A scratch curve record (BSdbgsalloc) whose arrays come from BSstallcvfl.
class ScratchCurve {
  public:
    ScratchCurve(int32_t poles, BSboolean rational, int32_t knots) {
        cv_ = static_cast<BScurve*>(BSdbgsalloc(sizeof(BScurve)));
        if (!cv_) return;
        // Cleared before the arrays are requested, so that the destructor, which also runs after a
        // failed BSstallcvfl, does not find leftover values in fields that were never set.
        std::memset(cv_, 0, sizeof(BScurve));
        int32_t rc = 0;
        ok_ = BSstallcvfl(poles, rational, knots, cv_, &rc) != 0;
    }
    // The destructor frees the record, so a copy would free it twice.
    ScratchCurve(const ScratchCurve&) = delete;
    ScratchCurve& operator=(const ScratchCurve&) = delete;
    ~ScratchCurve() {
        if (!cv_) return;
        int32_t rc = 0;
        BSstfrecvfl(&rc, cv_);
        BSdbgsfree(cv_);
    }
    bool ok() const { return ok_; }
    BScurve* get() const { return cv_; }

  private:
    BScurve* cv_ = nullptr;
    bool ok_ = false;
};

// Compares the first k and the last k knots exactly, without a tolerance. For order 4 and 5 poles
// these are knots 0 to 3 and 5 to 8.
bool clamped(const BScurve* cv) {
    const int32_t k = cv->order, n = cv->num_poles;
    for (int32_t i = 1; i < k; ++i)
        if (cv->knots[i] != cv->knots[0] || cv->knots[n + i] != cv->knots[n]) return false;
    return true;
}

// Both entry points lead to piece_length and differ in the name they log under.
int32_t measure(BScurve* piece, double tolerance, double* length) {
    int32_t rc = 0;
    if (piece->rational)
        BSarclg4ds(piece, tolerance, length, &rc);
    else
        BSarclg3ds(piece, tolerance, length, &rc);
    return rc;
}

// Length of an open curve between lo < hi, span by span.
int32_t open_length(BScurve* cv, double lo, double hi, double kt, double tolerance, double* length) {
    *length = 0.0;
    // Covers an empty interval and also lo above hi, both of which give length 0 and success.
    if (hi - lo <= kt) return 0;
    const int32_t k = cv->order, np = cv->num_poles;
    const double a = cv->knots[k - 1], b = cv->knots[np];
    // Three records are enough: the current curve occupies at most one, which leaves two for the
    // parts of the next split. Each has room for k poles and 2k knots beyond the pole count of the
    // input.
    ScratchCurve r0(np + k, cv->rational, np + 2 * k), r1(np + k, cv->rational, np + 2 * k),
        r2(np + k, cv->rational, np + 2 * k);
    if (!r0.ok() || !r1.ok() || !r2.ok()) return BSNOSTKMEMORY;
    BScurve* rec[3] = {r0.get(), r1.get(), r2.get()};
    const BSboolean no = FALSE;
    int32_t rc = 0;
    // Each split writes its two parts into the records that cur is not.
    BScurve* cur = cv;
    BScurve* left = nullptr;
    // The unused part of a split stays readable through left until the next split, which may
    // overwrite it. That is why a left piece is measured before the curve is split again. The
    // caller's curve is a source here and is not written to.
    auto split = [&](double u, bool keep_left) {
        BScurve* part[2] = {nullptr, nullptr};
        int m = 0;
        for (BScurve* c : rec)
            if (c != cur && m < 2) part[m++] = c;
        if (!BScvsplit(&rc, cur, &u, part[0], part[1], &no)) return false;
        left = part[0];
        cur = keep_left ? part[0] : part[1];
        return true;
    };
    // A bound closer than kt to the end of the active range is taken as that end, which avoids
    // cutting off a sliver with no usable knot span.
    if (lo - a >= kt && !split(lo, false)) return rc;
    if (b - hi > kt && !split(hi, true)) return rc;
    if (cur == cv && !clamped(cv)) {
        // The whole of an unclamped curve: its Bezier form needs end knots of
        // full multiplicity.
        if (!BScv_copy(&rc, cv, rec[0]) || !BScnvtomkt(&rc, rec[0])) return rc;
        cur = rec[0];
    }
    const int32_t nP = cur->num_poles;
    WorkArray<double, 116> knots(static_cast<std::size_t>(cur->num_knots));
    if (!knots.ok()) return BSNOSTKMEMORY;
    // The loop replaces cur and reuses its records, so it walks over a copy of the knots taken
    // before the first split.
    std::memcpy(knots.data(), cur->knots, sizeof(double) * cur->num_knots);
    for (int32_t j = k; j <= nP - 1; ++j) {
        // Stops at the first knot of each run. With order 4 and knots 0,0,0,0,1,1,2,2,2,2 it
        // splits once at 1 and skips the second 1, giving the pieces 0 to 1 and 1 to 2.
        if (!(knots[j] - knots[j - 1] > kt)) continue;
        const double v = knots[j];
        // A knot within kt of either end of what is left is passed over, so its tiny span is
        // measured together with its neighbour.
        if (v - cur->knots[k - 1] <= kt || cur->knots[cur->num_poles] - v <= kt) continue;
        if (!split(v, false)) return rc;
        double part = 0.0;
        // Each piece gets the full tolerance, so the error of the total can grow with the number
        // of spans.
        if ((rc = measure(left, tolerance, &part)) != 0) return rc;
        *length += part;
    }
    double part = 0.0;
    if ((rc = measure(cur, tolerance, &part)) != 0) return rc;
    *length += part;
    return 0;
}

// Each output array holds the point in its first three places and the first derivative in the next
// three. Where the two sides differ, the right-hand derivative is used.
double speed_at(BScurve* cv, double x, int32_t* rc) {
    const int32_t one = 1;
    BSboolean two = FALSE;
    double left[6], right[6];
    BScveval_b(rc, cv, &x, &one, nullptr, &two, left, right);
    return len3(two ? right + 3 : left + 3);
}

// The parameter at a point excess short of pole next, on the segment that
// joins it to pole prev, for a polyline. A rational segment is not linear in
// its parameter, so its map is inverted at the point's fraction.
double polyline_parameter(const BScurve* cv, int32_t prev, int32_t next, double segment, double excess) {
    // On a curve of order 2, pole i sits at knot i + 1, hence the shifted indices. With knots 2
    // and 4 at the ends, a segment of 10 and an excess of 2.5, the linear formula gives (2 * 2.5 +
    // 7.5 * 4) / 10 = 3.5.
    const double* t = cv->knots;
    // A segment of no length would divide by zero below; every parameter on it gives the same
    // point, so the one at next will do.
    if (segment < 2.220446049250313e-16) return t[next + 1];
    if (cv->rational && cv->weights && (next - prev == 1 || prev - next == 1)) {
        const int32_t j = prev < next ? prev : next;
        // segment_parameter counts its fraction from the lower pole j, so a walk towards lower
        // indices passes the complement.
        const double from_prev = (segment - excess) / segment;
        return segment_parameter(t, cv->weights, j, prev == j ? from_prev : 1.0 - from_prev);
    }
    return (t[prev + 1] * excess + (segment - excess) * t[next + 1]) / segment;
}

} // namespace

extern "C" {

void BSarclg3ds(const BScurve* curve, double tol_, double* length, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSarclg3ds");
    *rc = piece_length(curve, tol_, length);
}

void BSarclg4ds(const BScurve* curve, double tol_, double* length, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSarclgd4d");
    *rc = piece_length(curve, tol_, length);
}

double BSarclen(int32_t* rc, BSboolean* ok, BScurve* curve, const double* u0, const double* u1,
                const double* u_through, double* length) {
    *rc = 0;
    RcLog log(rc, "BSarclen");
    *ok = TRUE;
    // Edits the caller's record: a non-rational curve loses its weight pointer.
    null_weights(curve);
    *length = 0.0;
    const double tolerance = tol(BSTOLARCLEN);
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) {
        *ok = FALSE;
        return 0.0;
    }
    // The two bounds may come in either order, so the length is never signed by direction.
    const double lo = *u0 < *u1 ? *u0 : *u1, hi = *u0 < *u1 ? *u1 : *u0;
    const double a = curve->knots[curve->order - 1], b = curve->knots[curve->num_poles];
    double L = 0.0;
    if (curve->phy_closed) {
        // While the flag is off, the splits treat the curve as open. Errors are kept in rc instead
        // of returned, so that control reaches the line that sets the flag back; an early return
        // in between would leave the caller's curve marked open.
        curve->phy_closed = 0;
        const double ut = *u_through;
        // u_through picks one of the two arcs of a closed curve. On the range 0 to 10 with bounds
        // 3 and 8, a value of 9 gives the lengths of 0 to 3 and 8 to 10 added together, while 5
        // gives 3 to 8. It is not read for an open curve.
        if ((hi < ut && ut <= b) || (a <= ut && ut < lo)) {
            double L2 = 0.0;
            *rc = open_length(curve, a, lo, kt, tolerance, &L);
            if (*rc == 0) *rc = open_length(curve, hi, b, kt, tolerance, &L2);
            L += L2;
        } else {
            *rc = open_length(curve, lo, hi, kt, tolerance, &L);
        }
        curve->phy_closed = 1;
    } else {
        *rc = open_length(curve, lo, hi, kt, tolerance, &L);
    }
    if (*rc != 0) *ok = FALSE;
    *length = L;
    return L;
}

// Expects x0 < x1 < x2 with x1 in the middle, the speeds there in f0, f1 and f2, and S as the bare
// sum f0 + 4 f1 + f2 without the factor h / 6. A negative width would pass as a tiny panel and end
// the recursion at once.
double BSnquad(int32_t* rc, BSboolean* ok, BScurve* curve, double* x0, double* x1, double* x2, double* f0,
               double* f1, double* f2, double* S, double* error, double* min_tol, double* cur_tol, int32_t* mode,
               double* result) {
    *rc = 0;
    RcLog log(rc, "BSnquad");
    *ok = TRUE;
    *result = 0.0;
    double xl = 0.5 * (*x0 + *x1), xr = 0.5 * (*x1 + *x2);
    double gl = speed_at(curve, xl, rc);
    if (*rc == 0) {
        double gr = speed_at(curve, xr, rc);
        if (*rc == 0) {
            double Sl = *f0 + 4.0 * gl + *f1, Sr = *f1 + 4.0 * gr + *f2;
            // T is the Simpson sum of the two half panels and E its gap to the coarse one. For a
            // speed of x^4 on 0 to 1, S = 1.25, T = 2.40625 and E = 0.09375; then T / 12 - E / 180
            // gives 0.2, the exact integral.
            const double T = Sl + Sr, E = 2.0 * *S - T, aE = std::fabs(E), old = *error, h = *x2 - *x0;
            // basis_tol bounds the recursion; a floor of a few ulps keeps it
            // finite whatever that tolerance is set to.
            const double scale = std::fmax(1.0, std::fmax(std::fabs(*x0), std::fabs(*x2)));
            const double btol = std::fmax(tol(BSTOLBASIS), 64.0 * DBL_EPSILON * scale);
            bool subdivide = false;
            // A panel narrower than btol is accepted whatever its error, so a kink in the speed
            // cannot keep the recursion going.
            if (!(h < btol)) {
                *error = aE;
                if (aE > *cur_tol) {
                    if (aE < old || h > btol) {
                        subdivide = true;
                    } else if (aE <= 2.0 * *cur_tol) {
                        *cur_tol = aE, *mode = 0;
                    } else {
                        *cur_tol *= 2.0, *mode = 1, subdivide = true;
                    }
                } else if (*mode == 0) {
                    if (!(aE > *cur_tol / 4.0)) {
                        if (aE >= *min_tol)
                            *cur_tol = aE, subdivide = true;
                        else
                            *cur_tol = *min_tol, *mode = -1;
                    }
                } else if (*mode == 1) {
                    if (E == 0.0)
                        *cur_tol = old, *mode = 0;
                    else if (aE >= *cur_tol / 4.0)
                        *mode = 0;
                    else if (aE > *min_tol)
                        *cur_tol = aE, *mode = 0, subdivide = true;
                    else
                        *cur_tol = *min_tol, *mode = -1;
                }
            }
            if (!subdivide) {
                // Richardson's correction of the two-panel sum is -h E / 180.
                *result = h * T / 12.0 - (*mode == -1 ? h * E / 180.0 : 0.0);
            } else {
                BSboolean ok1 = TRUE, ok2 = TRUE;
                int32_t rc1 = 0, rc2 = 0;
                double r1 = 0.0, r2 = 0.0;
                // The sums and midpoint speeds just computed are handed on, so each call evaluates
                // the curve at two new points. error, cur_tol and mode are shared by pointer: the
                // right half starts from what the left half leaves behind, so swapping the calls
                // can change the result.
                BSnquad(&rc1, &ok1, curve, x0, &xl, x1, f0, &gl, f1, &Sl, error, min_tol, cur_tol, mode, &r1);
                if (rc1 == 0)
                    BSnquad(&rc2, &ok2, curve, x1, &xr, x2, f1, &gr, f2, &Sr, error, min_tol, cur_tol, mode, &r2);
                *rc = rc1 != 0 ? rc1 : rc2;
                *ok = ok1 && ok2;
                *result = r1 + r2;
            }
        }
    }
    if (*rc != 0) *ok = FALSE;
    return *result;
}

BSboolean BSarclength(int32_t* rc, BScurve* curve, const double* u0, const double* u1, double* length) {
    *rc = 0;
    RcLog log(rc, "BSarclength");
    null_weights(curve);
    *length = 0.0;
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return FALSE;
    TolGuard guard(rc, BSTOLKNOT, kt);
    if (*rc != 0) return FALSE;
    const double tolerance = tol(BSTOLARCLEN);
    // Equal parameters give length 0 even on a closed curve, where they could also mean a full
    // turn.
    if (std::fabs(*u0 - *u1) < kt) return TRUE;
    BScurve* part = nullptr;
    BSalloccv(curve->order, curve->num_poles, curve->rational, 0, &part, rc);
    // Holds the pointer by reference, so the copy is released on each of the returns below.
    struct Free {
        BScurve*& c;
        ~Free() {
            int32_t r = 0;
            if (c) BSfreecv(&r, c);
        }
    } free_part{part};
    if (*rc != 0) return FALSE;
    const BSboolean no = FALSE;
    if (!BSactivsplt(rc, curve, u0, u1, part, &no)) return FALSE;
    double L = 0.0;
    // A curve of order 2 is its own polygon, so the summed pole distances are its length.
    if (part->order == 2) {
        if (!BScumdist(rc, &part->num_poles, part->poles, part->rational ? part->weights : nullptr, &L))
            return FALSE;
    } else {
        double a = part->knots[part->order - 1], b = part->knots[part->num_poles];
        // The range starts as two panels: 0 to 8 becomes 0, 2, 4 and 4, 6, 8, with the speed at
        // the middle shared by both.
        double mid = 0.5 * (a + b), q1 = 0.5 * (a + mid), q3 = 0.5 * (mid + b);
        double sa = speed_at(part, a, rc), sb = 0, sm = 0, s1 = 0, s3 = 0;
        if (*rc == 0) sb = speed_at(part, b, rc);
        if (*rc == 0) sm = speed_at(part, mid, rc);
        if (*rc == 0) s1 = speed_at(part, q1, rc);
        if (*rc == 0) s3 = speed_at(part, q3, rc);
        if (*rc != 0) return FALSE;
        double S1 = sa + 4.0 * s1 + sm, S2 = sb + 4.0 * s3 + sm;
        // A panel's correction is h E / 180, so this limit gives it a share of the tolerance in
        // proportion to its width. With tolerance 0.001 on a range of 2 the limit is 0.09, and a
        // panel of width 0.5 at that limit contributes 0.00025, a quarter of the tolerance.
        double error = 0.0, tmin = 180.0 * tolerance / (b - a), tcur = tmin, r1 = 0.0, r2 = 0.0;
        int32_t mode = -1;
        BSboolean ok1 = TRUE, ok2 = TRUE;
        BSnquad(rc, &ok1, part, &a, &q1, &mid, &sa, &s1, &sm, &S1, &error, &tmin, &tcur, &mode, &r1);
        if (*rc != 0) return FALSE;
        BSnquad(rc, &ok2, part, &mid, &q3, &b, &sm, &s3, &sb, &S2, &error, &tmin, &tcur, &mode, &r2);
        if (*rc != 0) return FALSE;
        L = r1 + r2;
    }
    *length = L < 0.0 ? -L : L;
    return TRUE;
}

BSboolean BSiarcln2(int32_t* rc, BScurve* curve, const double* L, const double* u0, const double* d,
                    const double* u_end, double* u) {
    *rc = 0;
    RcLog log(rc, "BSiarcln2");
    // Has to come before the weights are read: further down, a null weight pointer is what marks
    // the curve as non-rational.
    null_weights(curve);
    const double atol = tol(BSTOLARCLEN);
    const bool forward = *u_end > *u0;
    if (curve->order == 2) {
        int32_t s = 0;
        if (!BSfindspn(rc, &curve->order, &curve->num_poles, curve->knots, u0, &s)) return FALSE;
        double c0[3];
        BScveval0(rc, 2, curve->poles, curve->weights, curve->knots, s, *u0, c0);
        if (*rc != 0) return FALSE;
        const int32_t n = curve->num_poles;
        const double* w = curve->weights;
        auto pole_dist = [&](int32_t i, int32_t j) {
            int32_t r = 0;
            return w ? BSdistwpwp(&r, curve->poles + 3 * i, w + i, curve->poles + 3 * j, w + j)
                     : dist3(curve->poles + 3 * i, curve->poles + 3 * j);
        };
        int32_t next = forward ? s : s - 1, prev = forward ? s - 1 : s;
        double p[3];
        point_at(curve->poles, w, next, p);
        double acc = dist3(c0, p);
        // acc is the distance from u0 to pole next, and the walk ends at the first pole at or
        // beyond d. With poles at 0, 4 and 10 on a line, knots 0,0,1,2,2, u0 = 0 and d = 7, it
        // reads 4, then 10; the excess of 3 on a segment of 6 gives the parameter 1.5.
        for (int32_t steps = 0; acc < *d;) {
            int32_t to = forward ? next + 1 : next - 1;
            if (to > n - 1 || to < 0) {
                // An open polygon ends here, and a distance still not reached becomes code 9. A
                // closed one goes on from its other end, with steps bounding the walk.
                if (!curve->phy_closed || steps >= n - 2) break;
                to = forward ? 0 : n - 1;
            } else if (curve->phy_closed && steps >= n - 2) {
                break;
            }
            acc += pole_dist(next, to);
            prev = next, next = to;
            ++steps;
        }
        if (acc < *d) {
            *rc = 9;
            return FALSE;
        }
        *u = polyline_parameter(curve, prev, next, pole_dist(prev, next), acc - *d);
        return TRUE;
    }
    double dd = *d, Lv = *L, a = *u0;
    const double b = *u_end;
    if (curve->phy_closed) {
        // Takes off the stretch to the end of the range, then whole turns from the other end. With
        // 3 left to the end, a turn of 10 and d = 15, the distance drops to 12 and then to 2,
        // searched from the start of the range.
        while (Lv < dd) {
            // A closed curve of no length never reaches a positive distance.
            if (!(Lv > 0.0)) {
                *rc = 9;
                return FALSE;
            }
            dd -= Lv;
            a = forward ? curve->knots[curve->order - 1] : curve->knots[curve->num_poles];
            BSboolean ok = TRUE;
            const double through = 0.5 * (a + b);
            Lv = BSarclen(rc, &ok, curve, &a, &b, &through, &Lv);
            if (!ok || *rc != 0) return FALSE;
        }
    } else {
        // Asking for slightly more than the curve has is read as asking for its end. With L = 10
        // and a tolerance of 0.001, a distance of 10.0005 becomes 10, and 10.01 fails with code 9.
        if (std::fabs(dd - Lv) > atol && dd > Lv) {
            *rc = 9;
            return FALSE;
        }
        if (std::fabs(dd - Lv) < atol && dd > Lv) dd = Lv;
    }
    // Regula falsi on f(u) = length(u0 .. u) - d over [a, b], the value at a
    // kept apart from the one the interpolation uses.
    double fa = -dd, fb = Lv - dd, fa_true = -dd, prev_f = -dd, lo = a, hi = b;
    if (!(std::fabs(lo - hi) > tol(BSTOLKNOT))) {
        // No room to iterate: the share of the tiny range that d asks for.
        const double share = Lv > 0.0 ? (dd / Lv < 0.0 ? 0.0 : (dd / Lv > 1.0 ? 1.0 : dd / Lv)) : 0.0;
        *u = lo + share * (hi - lo);
        return TRUE;
    }
    while (std::fabs(lo - hi) > tol(BSTOLKNOT)) {
        // Equal values, such as two zeros for a distance of 0 on a stretch of no length, would
        // divide by zero.
        if (fb == fa) {
            *u = lo;
            break;
        }
        // Takes the zero of the straight line through both ends. With lo = 0, hi = 1, a distance
        // of 2 and a length of 10, fa = -2 and fb = 8 give x = 0.2.
        const double x = (fb * lo - fa * hi) / (fb - fa);
        *u = x;
        BSboolean ok = TRUE;
        double len = 0.0;
        const double through = 0.5 * (x + lo);
        BSarclen(rc, &ok, curve, &lo, &x, &through, &len);
        if (!ok || *rc != 0) return FALSE;
        // Adding to the value at lo means that just the stretch from lo to x is measured in each
        // round. It has to be fa_true, since fa may have been scaled for the interpolation and no
        // longer be a length.
        const double f = fa_true + len;
        if (std::fabs(f) < atol) break;
        if (f <= 0.0) {
            lo = x, fa = f, fa_true = f;
            if (prev_f < 0.0) fb *= 0.5;
        } else {
            hi = x, fb = f;
            if (prev_f < 0.0) fa *= 0.5;
        }
        prev_f = f;
    }
    return TRUE;
}

BSboolean BSiarcln(int32_t* rc, BScurve* curve, const double* u0, const double* d, const double* u_dir,
                   double* u) {
    *rc = 0;
    RcLog log(rc, "BSiarcln");
    null_weights(curve);
    // u_dir supplies just the direction; the search runs to the end of the active range on that
    // side. The middle of u0 and u_dir tells BSarclen which way round a closed curve is meant.
    const double e = *u_dir > *u0 ? curve->knots[curve->num_poles] : curve->knots[curve->order - 1];
    const double through = 0.5 * (*u0 + *u_dir);
    BSboolean ok = TRUE;
    double L = 0.0;
    BSarclen(rc, &ok, curve, u0, &e, &through, &L);
    if (!ok || *rc != 0) return FALSE;
    return BSiarcln2(rc, curve, &L, u0, d, &e, u);
}

BSboolean BSptsdlcv(int32_t* rc, BScurve* curve, const double* u0, const double* R, const double* d,
                    double* point) {
    *rc = 0;
    RcLog log(rc, "BSptsdlcv");
    null_weights(curve);
    const double a = curve->knots[curve->order - 1], b = curve->knots[curve->num_poles];
    double c0[3];
    BScveval(curve, *u0, 0, c0, rc);
    if (*rc != 0) return FALSE;
    int16_t found = 0;
    double uR = 0.0;
    int32_t code = 0;
    if (!BSperpa(rc, curve, R, R, &found, &uR, &code)) return FALSE;
    if (!found) {
        // No foot: the end nearer to R shows the way.
        double pa[3], pb[3];
        BScveval(curve, a, 0, pa, rc);
        if (*rc == 0) BScveval(curve, b, 0, pb, rc);
        if (*rc != 0) return FALSE;
        uR = dist3(pa, R) < dist3(pb, R) ? a : b;
    }
    double ut = b;
    if (!curve->phy_closed) {
        // On an open curve the foot of R, or the nearer end, decides between walking up and
        // walking down. A foot at u0 itself counts as up.
        ut = *u0 <= uR ? b : a;
    } else {
        // On a closed curve the shorter way round, judged by parameter and not by length, decides.
        // On the range 0 to 10 from u0 = 2, a foot at 5 leads up and one at 9 leads down across
        // the seam; from u0 = 8, a foot at 1 leads up across it.
        const double h = 0.5 * (b - a);
        if (*u0 <= a + h)
            ut = (*u0 < uR && uR < *u0 + h) ? b : a;
        else
            ut = (uR <= *u0 - h || uR >= *u0) ? b : a;
    }
    BSboolean ok = TRUE;
    double L = 0.0, u = 0.0;
    double through = 0.5 * (*u0 + ut);
    BSarclen(rc, &ok, curve, u0, &ut, &through, &L);
    if (!ok || *rc != 0) return FALSE;
    // The target lies clearly before the end of the range, so the curve itself is enough.
    // Otherwise e is what remains past that end.
    if (L - *d > tol(BSTOLDIST)) {
        if (!BSiarcln(rc, curve, u0, d, &ut, &u)) return FALSE;
        BScveval(curve, u, 0, point, rc);
        return *rc == 0;
    }
    double e = *d - L;
    if (curve->phy_closed) {
        double Lc = 0.0;
        through = 0.5 * (a + b);
        BSarclen(rc, &ok, curve, &a, &b, &through, &Lc);
        if (!ok || *rc != 0) return FALSE;
        // Drops whole turns: with L = 4, a turn of 10 and d = 25, the remaining 21 becomes 1,
        // which is then walked from the opposite end of the range.
        if (Lc > 0.0) e -= std::trunc(e / Lc) * Lc;
        const double from = ut == b ? a : b, toward = ut == b ? b : a;
        if (!BSiarcln(rc, curve, &from, &e, &toward, &u)) return FALSE;
        BScveval(curve, u, 0, point, rc);
        return *rc == 0;
    }
    const bool forward = ut == b;
    BScurve *A = nullptr, *B = nullptr;
    struct Free {
        BScurve*& a;
        BScurve*& b;
        ~Free() {
            int32_t r = 0;
            if (a) BSfreecv(&r, a);
            if (b) BSfreecv(&r, b);
        }
    } free_ab{A, B};
    BSalloccv(curve->order, curve->num_poles, curve->rational, 0, &A, rc);
    if (*rc != 0) return FALSE;
    // Picks the last or the first span of the active range. For a cubic with 7 poles these are
    // spans 6 and 3.
    const int32_t span = forward ? curve->num_poles - 1 : curve->order - 1;
    const BSboolean no = FALSE;
    if (!BSextrcvspn(rc, &span, curve, A, &no, &no)) return FALSE;
    if (!BScnvtomkt(rc, A)) return FALSE;
    // Room for two Bezier segments that share a pole: 7 poles for a cubic, one segment for the old
    // span and one for its continuation.
    BSalloccv(curve->order, 2 * curve->order - 1, curve->rational, 0, &B, rc);
    if (*rc != 0) return FALSE;
    const int16_t at_end = forward ? 1 : 0;
    if (!BSpoly_ext(rc, A, &at_end, B)) return FALSE;
    if (B->rational) {
        BSchgcvewts(B, B, rc);
        if (*rc != 0) return FALSE;
    }
    const double ba = B->knots[B->order - 1], bb = B->knots[B->num_poles];
    // The remaining distance is measured from the old end of the curve, so the part of B that
    // repeats the old span is left out.
    const double from = forward ? b : a, beyond = forward ? bb : ba;
    double L2 = 0.0;
    through = 0.5 * (from + beyond);
    BSarclen(rc, &ok, B, &from, &beyond, &through, &L2);
    if (!ok || *rc != 0) return FALSE;
    // The continuation has a limited length. A distance that reaches its far end or comes within
    // the distance tolerance of it is refused.
    if (!(L2 - e >= tol(BSTOLDIST))) {
        *rc = BSINARG;
        return FALSE;
    }
    if (!BSiarcln(rc, B, &from, &e, &beyond, &u)) return FALSE;
    BScveval(B, u, 0, point, rc);
    return *rc == 0;
}

void BScvmidpt(BScurve* curve, double* u, double* point, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvmidpt");
    null_weights(curve);
    // Must stand before the length is taken, because BSarclen and BSiarcln2 both look up this
    // tolerance when they run.
    TolGuard guard(rc, BSTOLARCLEN, 0.5 * tol(BSTOLARCLEN));
    if (*rc != 0) return;
    const double a = curve->knots[curve->order - 1], b = curve->knots[curve->num_poles];
    // The middle of the range, so that a closed curve is measured whole
    // whatever its parameter range.
    const double through = 0.5 * (a + b);
    BSboolean ok = TRUE;
    double L = 0.0;
    BSarclen(rc, &ok, curve, &a, &b, &through, &L);
    if (!ok || *rc != 0) return;
    const double half = 0.5 * L;
    // The full length goes along with half of it as the distance, so the end value of the search
    // is known and the curve is not measured a second time.
    if (!BSiarcln2(rc, curve, &L, &a, &half, &b, u)) return;
    BScveval(curve, *u, 0, point, rc);
}

void BSarclnparc(int32_t* rc, BScurve* curve) {
    *rc = 0;
    RcLog log(rc, "BSarclnparc");
    null_weights(curve);
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return;
    const int32_t k = curve->order, n = curve->num_poles;
    // The scratch arrays before any knot changes, so that a failure leaves
    // the curve as it was.
    ScratchArray<double> v(k < n ? curve->num_knots : 0);
    ScratchArray<int32_t> j(k < n ? curve->num_knots : 0);
    ScratchArray<double> c(k < n ? curve->num_knots + 1 : 0);
    if (k < n && (!v.get() || !j.get() || !c.get())) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Done before the breaks are searched, so that the break values in v are on the same scale as
    // the knots mapped later. With a single span this step is the whole job.
    if (!BSnorkts(rc, &curve->order, &curve->num_poles, curve->knots)) return;
    if (k >= n) return;
    int32_t m = 0;
    BSfindmkts(rc, &curve->order, &curve->num_poles, curve->knots, &kt, &m, v.get(), j.get());
    if (*rc != 0 || m == 0) return;
    const double* w = curve->rational ? curve->weights : nullptr;
    double total = 0.0;
    for (int32_t r = 0; r <= m; ++r) {
        // A break whose run starts at knot j passes through pole j - 1, and the two pieces beside
        // it share that pole. For a cubic with knots 0,0,0,0,1,1,1,2,2,2,2 the run starts at 4, so
        // the pieces take poles 0 to 3 and 3 to 6.
        const int32_t first = r == 0 ? 0 : j.get()[r - 1] - 1;
        const int32_t last = r == m ? n - 1 : j.get()[r] - 1;
        const int32_t count = last - first + 1;
        double len = 0.0;
        if (!BScumdist(rc, &count, curve->poles + 3 * first, w ? w + first : nullptr, &len)) return;
        // A piece collapsed to a point still gets a small share; with none, the breaks on its two
        // sides would fall on the same parameter.
        if (len < tol(BSTOLDIST)) len = 100.0 * kt;
        total += len;
        c.get()[r] = total;
    }
    // Turns running sums into fractions of the whole: pieces of length 3 and 1 put the break at
    // 0.75.
    for (int32_t r = 0; r <= m; ++r)
        c.get()[r] /= total;
    double* t = curve->knots;
    // Interior knots of each piece map linearly onto its new range; the
    // runs themselves take the new piece ends.
    auto map = [&](int32_t from, int32_t to, double v0, double v1, double c0, double c1) {
        for (int32_t i = from; i < to; ++i)
            t[i] = v1 > v0 ? c0 + (t[i] - v0) * (c1 - c0) / (v1 - v0) : c0;
    };
    const double end = t[n];
    for (int32_t r = 0; r <= m; ++r) {
        // Covers the knots strictly between two runs. With order 4, knots
        // 0,0,0,0,0.2,0.5,0.5,0.5,1,1,1,1 and the break moving to 0.75, the knot 0.2 becomes 0.2 *
        // 0.75 / 0.5 = 0.3.
        const int32_t from = r == 0 ? k : j.get()[r - 1] + k - 1;
        const int32_t to = r == m ? n : j.get()[r];
        const double v0 = r == 0 ? 0.0 : v.get()[r - 1], v1 = r == m ? end : v.get()[r];
        const double c0 = r == 0 ? 0.0 : c.get()[r - 1], c1 = r == m ? 1.0 : c.get()[r];
        map(from, to, v0, v1, c0, c1);
    }
    // Each run of k - 1 knots is set to one identical value, which keeps its multiplicity exact.
    // The end knots of the curve are not touched.
    for (int32_t r = 0; r < m; ++r)
        for (int32_t i = 0; i < k - 1; ++i)
            t[j.get()[r] + i] = c.get()[r];
}

void BStrancurv(const BScurve* curve, const double* origin, const double* first_axis, const double* second_axis,
                double* out) {
    // out receives n first coordinates, then n second ones and, for a rational curve, n weights,
    // so it needs 2n or 3n places.
    const int32_t n = curve->num_poles;
    const bool rational = curve->rational && curve->weights;
    for (int32_t i = 0; i < n; ++i) {
        // The poles carry their weight, so the origin has to be scaled by it before subtraction. A
        // stored x of 4 with weight 2 is the point 2; from an origin at 1 the result is 4 - 2 = 2,
        // the weight times the true offset of 1.
        const double wi = rational ? curve->weights[i] : 1.0;
        double D[3];
        for (int c = 0; c < 3; ++c)
            D[c] = curve->poles[3 * i + c] - wi * origin[c];
        out[i] = dot3(D, first_axis);
        out[n + i] = dot3(D, second_axis);
    }
    if (rational) std::memcpy(out + 2 * n, curve->weights, sizeof(double) * n);
}

} // extern "C"
