// Chord-height stroking of curves: node parameters thinned where the curve
// is flat, point counts per interval from the turning angle, doubled points
// and midpoint refinement.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_stroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;


namespace {


// Upper bound on node parameters, computed in long so that a large density does not overflow. With
// 4 poles and density 2 it gives 3 * 3 + 3 = 12, or 14 with the two added end parameters.
// BScvndpchrg rejects a node list longer than this, so callers can size their arrays by it.
long node_room(const BScurve* cv, int32_t density, bool add_ends) {
    return (static_cast<long>(cv->num_poles) - 1) * (static_cast<long>(density) + 1) + 3 + (add_ends ? 2 : 0);
}

// Drops the listed points (and parameters) of n, keeping the last point;
// returns the new count.
int32_t compact(int32_t n, double* params, double* points, const int32_t* list, int32_t listed) {
    int32_t w = list[0], li = 0;
    for (int32_t i = list[0]; i < n; ++i) {
        // The last index is kept even when listed, so the end of the stroke never moves.
        if (li < listed && list[li] == i && i != n - 1) {
            ++li;
            continue;
        }
        params[w] = params[i];
        if (points) std::memmove(points + 3 * w, points + 3 * i, 3 * sizeof(double));
        ++w;
    }
    return w;
}

// Removes doubled points from params and points (n entries); rc 33 when the
// index list cannot be had.
int32_t drop_doubles(int32_t n, double* params, double* points, int32_t* rc) {
    WorkArray<int32_t, 150> list(static_cast<size_t>(n));
    if (!list.ok()) {
        *rc = BSNOSTKMEMORY;
        return n;
    }
    int32_t listed = 0;
    // The list needs at most n - 1 slots. Fewer than two points makes this call fail, and n is
    // then returned unchanged along with the code.
    BSdblptind(n, points, nullptr, &listed, list.data(), rc);
    if (*rc != 0 || listed == 0) return n;
    return compact(n, params, points, list.data(), listed);
}

// Extra parameters of the midpoint refinement: 1000 local, then a
// caller-memory array that grows by 1000.
class Extras {
  public:
    ~Extras() {
        if (heap_) BSdbgfree(heap_);
    }
    bool push(double t) {
        if (n_ == cap_) {
            // The first overflow goes from 1000 to 2000 entries and must copy the local array by
            // hand; later growth goes through BSdbgralloc, which is given the old block.
            const long cap = heap_ ? cap_ + 1000 : 2000;
            double* p = heap_ ? static_cast<double*>(BSdbgralloc(heap_, static_cast<int32_t>(cap * 8)))
                              : static_cast<double*>(BSdbgalloc(static_cast<int32_t>(cap * 8)));
            // On failure heap_ and cap_ still describe the old block, so the destructor can free
            // it.
            if (!p) return false;
            if (!heap_) std::memcpy(p, local_, sizeof local_);
            heap_ = p;
            cap_ = cap;
        }
        data()[n_++] = t;
        return true;
    }
    double* data() { return heap_ ? heap_ : local_; }
    long size() const { return n_; }

  private:
    double local_[1000];
    double* heap_ = nullptr;
    long cap_ = 1000, n_ = 0;
};

// Recursive halving of one chord interval at a time. T is the squared chord-height tolerance,
// compared with squared distances, and kt is the parameter step below which halving stops. missed
// records that some chord stayed out of tolerance for that reason; it does not stop the
// refinement.
struct Refine {
    const BScurve* curve;
    double T, kt;
    Extras extras;
    bool missed = false;

    // Splits the interval (A, t0) - (B, t1) whose midpoint Q at tm misses the
    // tolerance. Returns the failure code.
    int32_t split(const double* A, const double* B, double t0, double t1, const double* Q, double tm) {
        int32_t rc = 0;
        const double ta = 0.5 * (t0 + tm);
        double Q1[3];
        BScveval(curve, ta, 0, Q1, &rc);
        if (rc != 0) return rc;
        // off also returns false when evaluation fails, so rc has to be tested before the result
        // is used.
        const bool left = off(A, Q, t0, tm, Q1, &rc);
        if (rc != 0) return rc;
        if (left) {
            // ta - t0 is half the length of the left half. Once that is below kt the new
            // parameters would be too close together, so the chord is left as it is and only
            // flagged.
            if (ta - t0 < kt)
                missed = true;
            else if ((rc = split(A, Q, t0, tm, Q1, ta)) != 0)
                return rc;
        }
        // Pushing tm between the two recursions yields ascending parameters: if both halves of
        // 0..1 are split once, the order is 0.25, 0.5, 0.75.
        if (!extras.push(tm)) return BSNOMEMORY;
        const double tb = 0.5 * (tm + t1);
        double Q2[3];
        BScveval(curve, tb, 0, Q2, &rc);
        if (rc != 0) return rc;
        const bool right = off(Q, B, tm, t1, Q2, &rc);
        if (rc != 0) return rc;
        if (right) {
            if (t1 - tb < kt)
                missed = true;
            else if ((rc = split(Q, B, tm, t1, Q2, tb)) != 0)
                return rc;
        }
        return 0;
    }
    // The chord A B at t0, t1 misses the curve: its midpoint is too far from
    // the curve point M at the parameter midpoint, or, since one sample
    // cannot see a chord across an inflection, the curve points at a
    // quarter and three quarters are too far from the chord.
    bool off(const double* A, const double* B, double t0, double t1, const double* M, int32_t* rc) const {
        double mid[3] = {0.5 * (A[0] + B[0]), 0.5 * (A[1] + B[1]), 0.5 * (A[2] + B[2])};
        // This compares two points, not a point with a line, so a straight piece with uneven
        // parameter speed can also be split. The quarter samples below measure distance to the
        // chord itself.
        if (distsq3(mid, M) > T) return true;
        for (double f : {0.25, 0.75}) {
            double P[3];
            BScveval(curve, t0 + f * (t1 - t0), 0, P, rc);
            if (*rc != 0) return false;
            if (segment_distsq(A, B, P) > T) return true;
        }
        return false;
    }
    // Squared distance from P to the segment A B. The foot is clamped to the segment, and when A
    // and B coincide f stays 0, so the distance to A is returned.
    static double segment_distsq(const double* A, const double* B, const double* P) {
        double ab[3], ap[3];
        sub3(ab, A, B);
        sub3(ap, A, P);
        const double l2 = lensq3(ab);
        double f = l2 > 0.0 ? dot3(ap, ab) / l2 : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        double foot[3] = {A[0] + f * ab[0], A[1] + f * ab[1], A[2] + f * ab[2]};
        return distsq3(foot, P);
    }
};

// Frees the output arrays on failure and clears the pointers, so the caller is not left with
// dangling ones.
void release(int32_t* n, double** points, double** params) {
    if (*points) BSdbgfree(*points);
    if (*params) BSdbgfree(*params);
    *points = *params = nullptr;
    *n = 0;
}

} // namespace

extern "C" {

// Lists, in ascending order, the indices of points that double an earlier kept point. Each point
// is compared with the last kept one, not with its neighbour, so a run of tiny steps is cut off
// once it has drifted far enough. indices needs room for n - 1 entries.
void BSdblptind(int32_t n, const double* points, const double* weights, int32_t* count, int32_t* indices,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSdblptind");
    *count = 0;
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    // The tolerance is already squared, so it is compared with distsq3 directly.
    const double tol = BSparameters[BSTOLSQDIST];
    double ref[3], p[3];
    point_at(points, weights, 0, ref);
    int32_t r = 0;
    for (int32_t i = 1; i <= n - 2; ++i) {
        point_at(points, weights, i, p);
        if (distsq3(p, ref) < tol) {
            indices[(*count)++] = i;
        } else {
            std::memcpy(ref, p, sizeof ref);
            r = i;
        }
    }
    point_at(points, weights, n - 1, p);
    if (distsq3(p, ref) < tol) {
        // The last point survives: the reference goes in its place, ahead
        // of the points that followed it.
        const int32_t trailing = n - 2 - r;
        std::memmove(indices + *count - trailing + 1, indices + *count - trailing,
                     sizeof(int32_t) * static_cast<size_t>(trailing));
        indices[*count - trailing] = r;
        ++*count;
    }
}

// Estimates how many points to insert strictly inside each parameter interval from the angle
// between the chord and the end tangents. An interval whose count comes in as -1 is skipped, keeps
// that value and does not affect max.
void BSspnnumins(BScurve* curve, int32_t n, const double* params, int32_t* counts, int32_t* max, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSspnnumins");
    *max = 0;
    const double ch = BSparameters[BSTOLCHRDHT];
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (counts[i] == -1) continue;
        // Two points with one derivative each: point at 0, tangent at 3, second point at 6, second
        // tangent at 9.
        double d[12];
        BScvarreval(rc, curve, params + i, 2, 1, d);
        if (*rc != 0) return;
        double u0[3], u1[3], e[3];
        std::memcpy(u0, d + 3, sizeof u0);
        std::memcpy(u1, d + 9, sizeof u1);
        sub3(e, d, d + 6);
        double L = len3(e);
        normalize3(u0);
        normalize3(u1);
        normalize3(e);
        // The smaller cosine belongs to the larger angle, so the end where the curve turns away
        // more decides the count.
        const double c = std::min(dot3(e, u0), dot3(e, u1));
        int32_t cnt = 0;
        double theta = 0.0, R = 0.0;
        bool back = false;
        // An arc whose radius is below the chord height tolerance gets no inserted points.
        if (chord_arc(L, c, &theta, &R, &back) && !(R < ch)) {
            cnt = chord_height_count(theta, R);
            if (back) cnt *= 2;
        }
        counts[i] = cnt;
        *max = std::max(*max, cnt);
    }
}

// Collects node parameters, thins them where the curve is flat if mode is not 0, then optionally
// adds a parameter near each end. params and points must have room for the nodes before thinning,
// since points also serves as the working array. points may be null; doubled points are then not
// removed.
void BScvndpchrg(BScurve* curve, int32_t density, int16_t mode, int16_t range_given, const double* range,
                 int16_t add_ends, double end_fraction, int32_t* n, double* params, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvndpchrg");
    *n = 0;
    // This changes the caller's curve: stale weights on a non-rational curve are dropped before
    // they reach the evaluators.
    if (!curve->rational) curve->weights = nullptr;
    if ((add_ends && !(end_fraction > 0.0 && end_fraction < 1.0)) || density < 0 || curve->order < 2 ||
        curve->num_poles < curve->order) {
        *rc = BSINARG;
        return;
    }
    const int16_t k = curve->order;
    const int32_t np = curve->num_poles;
    double kt = 0.0;
    BScvkttol2(k, curve->knots, np, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    // A range reaching beyond the curve is clamped to it, so the node values
    // inside it and its two ends fit the documented room.
    double rg[2] = {0.0, 0.0};
    if (range_given) {
        rg[0] = std::max(range[0], curve->knots[k - 1]);
        rg[1] = std::min(range[1], curve->knots[np]);
    }
    const long room = node_room(curve, density, add_ends != 0);
    WorkArray<double, 150> nodes(static_cast<size_t>(room + 2));
    if (!nodes.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* t = nodes.data();
    int32_t len = 0;
    BSnodvalrg(k, curve->periodic, curve->num_knots, curve->knots, density, kt, range_given ? TRUE : FALSE, rg,
               &len, t, rc);
    if (*rc != 0) return;
    if (len + (add_ends ? 2 : 0) > room) {
        *rc = BSINARG;
        return;
    }
    // When points was given, P is the same array and the copy is skipped.
    auto finish = [&](double* pts) {
        std::memcpy(params, t, sizeof(double) * static_cast<size_t>(len));
        if (points && pts && pts != points) std::memcpy(points, pts, 3 * sizeof(double) * static_cast<size_t>(len));
        *n = len;
    };
    // These cases return the nodes as they are, without thinning or removal of doubled points.
    if (!add_ends && ((k == 2 && mode == 0) || (mode == 1 && density == 0))) {
        if (points) {
            BScvarrev0(rc, curve, t, len, points);
            if (*rc != 0) return;
        }
        finish(nullptr);
        return;
    }
    WorkArray<double, 450> work(points ? 0 : 3 * static_cast<size_t>(room));
    if (!work.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* P = points ? points : work.data();
    if (mode != 0) {
        WorkArray<double, 150> breaks(static_cast<size_t>(curve->num_knots));
        WorkArray<int32_t, 150> idx(static_cast<size_t>(curve->num_knots));
        if (!breaks.ok() || !idx.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        int32_t nb = 0;
        // Thinning must not remove nodes at break parameters. For order 2 in mode 1 these are the
        // interior knots; order 2 in any other nonzero mode leaves the list empty.
        if (k >= 3 && mode == 1) {
            BSfindmkts(rc, &k, &np, curve->knots, &kt, &nb, breaks.data(), idx.data());
        } else if (k >= 3) {
            BSfndcvcsp(curve, &nb, breaks.data(), rc);
        } else if (mode == 1) {
            for (int32_t i = k; i <= np - 1; ++i)
                breaks[nb++] = curve->knots[i];
        }
        if (*rc != 0) return;
        BScvarrev0(rc, curve, t, len, P);
        if (*rc != 0) return;
        const double ch = BSparameters[BSTOLCHRDHT];
        auto is_break = [&](double u) {
            for (int32_t b = 0; b < nb; ++b)
                if (std::fabs(u - breaks[b]) < kt) return true;
            return false;
        };
        // k0 is a kept node, j the far end of the trial chord, and j - 1 the node that would be
        // dropped. Nothing moves until the run ends, so j indexes the old layout while len already
        // counts the drops. If chords 0-2 and 0-3 are flat but 0-4 is not, j ends at 4 and nodes 1
        // and 2 go.
        for (int32_t k0 = 0; k0 < len - 2; ++k0) {
            int32_t j = k0 + 2;
            const int32_t len0 = len;
            double h = 0.0;
            do {
                if (is_break(t[j - 1])) break;
                double dv[3];
                sub3(dv, P + 3 * k0, P + 3 * j);
                if (!normalize3(dv)) {
                    ++j, --len;
                    // Without a chord direction there is no height to measure; the node is dropped
                    // and h = 0 keeps the loop running.
                    h = 0.0;
                } else {
                    double M[3], w[3];
                    BScveval(curve, 0.5 * (t[k0] + t[j]), 0, M, rc);
                    if (*rc != 0) return;
                    sub3(w, P + 3 * k0, M);
                    const double along = dot3(w, dv);
                    // Distance of the curve point from the chord line by Pythagoras. fabs guards
                    // against a slightly negative difference from rounding.
                    h = std::sqrt(std::fabs(lensq3(w) - along * along));
                    if (h < ch && j < len0) ++j, --len;
                }
            } while (len - 2 > k0 && h < ch);
            if (j > k0 + 2) {
                const int32_t moved = len0 - (j - 1);
                std::memmove(t + k0 + 1, t + j - 1, sizeof(double) * static_cast<size_t>(moved));
                std::memmove(P + 3 * (k0 + 1), P + 3 * (j - 1), 3 * sizeof(double) * static_cast<size_t>(moved));
            }
        }
    }
    if (add_ends) {
        const double f = end_fraction;
        // Both values must be taken before the shift below. With f = 0.25 and nodes 0, 1, 2, 3
        // they are 0.25 and 2.75.
        const double first = (1.0 - f) * t[0] + f * t[1];
        const double last = f * t[len - 2] + (1.0 - f) * t[len - 1];
        const bool closed = curve->phy_closed != 0;
        // params: t0, first, t1 .. t[len-2], last [, t[len-1]]
        std::memmove(t + 2, t + 1, sizeof(double) * static_cast<size_t>(len - 1));
        t[1] = first;
        const int32_t grown = len + 1;
        // On a closed curve the final node is overwritten by last, giving 0, 0.25, 1, 2, 2.75; an
        // open curve keeps it and gains 3 at the end.
        if (closed) {
            t[grown - 1] = last;
        } else {
            t[grown] = t[grown - 1];
            t[grown - 1] = last;
        }
        // Only a nonzero mode has evaluated P by now, so its points are shifted in step with t.
        // Mode 0 evaluates everything once below.
        if (mode != 0) {
            std::memmove(P + 6, P + 3, 3 * sizeof(double) * static_cast<size_t>(len - 1));
            if (!closed) std::memmove(P + 3 * grown, P + 3 * (grown - 1), 3 * sizeof(double));
            BScveval(curve, first, 0, P + 3, rc);
            if (*rc != 0) return;
            BScveval(curve, last, 0, P + 3 * (grown - 1), rc);
            if (*rc != 0) return;
        }
        len = closed ? grown : grown + 1;
    }
    if (mode == 0 && points) {
        BScvarrev0(rc, curve, t, len, P);
        if (*rc != 0) return;
    }
    if (points) {
        len = drop_doubles(len, t, P, rc);
        if (*rc != 0) return;
    }
    finish(P);
}

// Allocates the stroke and hands both arrays to the caller. It takes nodes from BScvndpchrg, fills
// each interval by the counts of BSspnnumins, drops doubled points, and then checks the chords
// against the curve and adds midpoints. On every failure the outputs are null and n is 0, except
// for code 55.
void BSchtptstco(BScurve* curve, int32_t density, int16_t mode, int16_t range_given, const double* range,
                 int16_t add_ends, double end_fraction, int32_t* n, double** points, double** params,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchtptstco");
    *n = 0;
    *points = *params = nullptr;
    if (!curve->rational) curve->weights = nullptr;
    if (curve->num_poles < 1 || density < 0) {
        *rc = BSINARG;
        return;
    }
    ScratchArray<double> nodes(node_room(curve, density, add_ends != 0));
    if (!nodes.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t m = 0;
    BScvndpchrg(curve, density, mode, range_given, range, add_ends, end_fraction, &m, nodes.get(), nullptr, rc);
    if (*rc != 0) return;
    ScratchArray<int32_t> counts(m);
    if (!counts.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Zero rather than -1, so that no interval is skipped.
    std::fill(counts.get(), counts.get() + m, 0);
    int32_t cmax = 0;
    BSspnnumins(curve, m, nodes.get(), counts.get(), &cmax, rc);
    if (*rc != 0) return;
    long total = m;
    for (int32_t i = 0; i + 1 < m; ++i)
        total += counts.get()[i];
    // Keeps the byte count of 24 per point within int32_t.
    if (total > INT_MAX / 24) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t count = static_cast<int32_t>(total);
    double* par = static_cast<double*>(BSdbgalloc(count * 8));
    double* pts = par ? static_cast<double*>(BSdbgalloc(count * 24)) : nullptr;
    if (!pts) {
        if (par) BSdbgfree(par);
        *rc = BSNOMEMORY;
        return;
    }
    const double* t = nodes.get();
    int32_t w = 0;
    par[w++] = t[0];
    for (int32_t i = 0; i + 1 < m; ++i) {
        const int32_t c = counts.get()[i];
        // c points divide the interval into c + 1 equal steps: for 0 to 1 with c = 3 they are
        // 0.25, 0.5 and 0.75. Together with the nodes this fills exactly total entries.
        for (int32_t j = 0; j < c; ++j)
            par[w++] = t[i] + (t[i + 1] - t[i]) / (c + 1) * (j + 1);
        par[w++] = t[i + 1];
    }
    *params = par;
    *points = pts;
    BScvarrev0(rc, curve, par, count, pts);
    if (*rc == 0) count = drop_doubles(count, par, pts, rc);
    if (*rc != 0) {
        release(n, points, params);
        return;
    }
    *n = count;
    // Order 2 curves skip the midpoint refinement.
    if (curve->order < 3) return;

    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) {
        release(n, points, params);
        return;
    }
    const double ch = BSparameters[BSTOLCHRDHT];
    Refine ref{curve, ch * ch, kt, {}, false};
    // The new parameters collect in ref.extras, so par, pts and the pointers A and B stay valid
    // throughout the loop.
    for (int32_t i = 0; i + 1 < count && *rc == 0; ++i) {
        const double *A = pts + 3 * i, *B = pts + 3 * (i + 1);
        const double tm = 0.5 * (par[i] + par[i + 1]);
        double Q[3];
        BScveval(curve, tm, 0, Q, rc);
        if (*rc == 0 && ref.off(A, B, par[i], par[i + 1], Q, rc) && *rc == 0)
            *rc = ref.split(A, B, par[i], par[i + 1], Q, tm);
    }
    if (*rc != 0) {
        release(n, points, params);
        return;
    }
    const long e = ref.extras.size();
    if (e > 0) {
        const long nn = count + e;
        double* np = nn <= INT_MAX / 24 ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(nn * 8))) : nullptr;
        double* npts = np ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(nn * 24))) : nullptr;
        if (!npts) {
            if (np) BSdbgfree(np);
            release(n, points, params);
            *rc = BSNOMEMORY;
            return;
        }
        std::memcpy(np, par, sizeof(double) * static_cast<size_t>(count));
        std::memcpy(np + count, ref.extras.data(), sizeof(double) * static_cast<size_t>(e));
        // The extras are ascending among themselves but belong between the existing parameters, so
        // the merged list is sorted and all points are evaluated again to match.
        std::sort(np, np + nn);
        BScvarrev0(rc, curve, np, static_cast<int32_t>(nn), npts);
        // The old arrays are freed before the evaluation result is checked; the outputs then point
        // to the new ones, which release can free on failure.
        BSdbgfree(par);
        BSdbgfree(pts);
        *params = np;
        *points = npts;
        if (*rc != 0) {
            release(n, points, params);
            return;
        }
        *n = static_cast<int32_t>(nn);
    }
    // Unlike the other codes, this one comes with a complete stroke: some chord is still out of
    // tolerance, but halving it further would go below kt. The caller still owns the arrays.
    if (ref.missed) *rc = 55;
}

void BSchtptstcv(BScurve* curve, int32_t* n, double** points, double** params, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchtptstcv");
    // Whole curve, density 0 and mode 1 without added ends, which makes BScvndpchrg return its
    // nodes unthinned; the density of the result then comes from the counts and the refinement.
    BSchtptstco(curve, 0, 1, FALSE, nullptr, FALSE, 0.0, n, points, params, rc);
}

} // extern "C"
