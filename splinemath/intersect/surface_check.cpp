// Check of a B-spline surface for defects (orders, counts, weights, repeated
// boundary rows, collapsed spans, knot multiplicities and order, empty
// ranges, looping boundaries) and repair of the removable ones in a copy.
#include "splinemath/bs_sfcheck.h"

#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_sfsplit.h"
#include "splinemath/bs_slfint.h"
#include "splinemath/bs_sort.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace splinemath::detail;

namespace {

// Checks a copy of a surface in stages and, above level 0, repairs it. Poles are worked on without
// their weights in scratch arrays, while knots are edited directly in the output, and the changed
// counts stay in a working record until they are written back. Pole lines are removed first, then
// knots are checked, then an order is lowered if too few poles remain; each stage relies on the
// counts the previous one left. Level 0 only reports, level 2 leaves out the knot checks, and
// level 3 also replaces tiny weights and rebuilds bad knot vectors.
constexpr double kTinyWeight = 2.220446049250313e-16;
constexpr int32_t kLocalPoles = 600;
constexpr double kFixedWeight = 0.95;

// Unweighted poles and weights of the surface being repaired: local up to
// 600 poles, caller-owned memory above (-13).
class PoleWork {
  public:
    // A failed allocation leaves poles_ null, which is what ok() tests; the destructor still frees
    // a pole block whose weight block could not be had.
    PoleWork(int64_t n, int32_t* rc) {
        if (n <= kLocalPoles) {
            poles_ = local_poles_, weights_ = local_weights_;
            return;
        }
        // Keeps 24 * n, three doubles per pole, within the int32_t size passed to the allocator.
        if (n > INT32_MAX / 24) {
            *rc = BSNOMEMORY;
            return;
        }
        heap_poles_ = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(24 * n)));
        heap_weights_ = heap_poles_ ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(8 * n))) : nullptr;
        if (!heap_weights_) {
            *rc = BSNOMEMORY;
            return;
        }
        poles_ = heap_poles_, weights_ = heap_weights_;
    }
    // A copy would keep pointers into the local arrays of the original.
    PoleWork(const PoleWork&) = delete;
    PoleWork& operator=(const PoleWork&) = delete;
    ~PoleWork() {
        if (heap_poles_) BSdbgfree(heap_poles_);
        if (heap_weights_) BSdbgfree(heap_weights_);
    }
    bool ok() const { return poles_ != nullptr; }
    double* poles() { return poles_; }
    double* weights() { return weights_; }

  private:
    double local_poles_[3 * kLocalPoles];
    double local_weights_[kLocalPoles];
    double* heap_poles_ = nullptr;
    double* heap_weights_ = nullptr;
    double* poles_ = nullptr;
    double* weights_ = nullptr;
};

// The surface being checked: unweighted poles in the work arrays, the knot
// vectors of the output record.
struct Check {
    // A copy of the output record: its counts change here alone, but its knot pointers still lead
    // to the output's arrays.
    BSsurface s;
    int16_t level;
    double ktol;
    bool stop = false; // level 0: a removable defect was found
    int pole_status = 0;

    int32_t nu() const { return s.u_num_poles; }
    int32_t nv() const { return s.v_num_poles; }
    bool same(int32_t a, int32_t b) const {
        return dist3(s.poles + 3 * a, s.poles + 3 * b) < tol(BSTOLCHRDHT);
    }
    // Pole k of line `line` across direction u (u) or v.
    int32_t at(bool u, int32_t k, int32_t line) const { return u ? k + line * nu() : line + k * nu(); }
    // Poles are stored with u running fastest, so with 4 poles in u, pole 1 of row 2 is at 1 + 2 *
    // 4 = 9.
    int32_t lines(bool u) const { return u ? nv() : nu(); }
    int32_t& count(bool u) { return u ? s.u_num_poles : s.v_num_poles; }
    int32_t& knot_count(bool u) { return u ? s.u_num_knots : s.v_num_knots; }
    int16_t& order(bool u) { return u ? s.u_order : s.v_order; }
    double* knots(bool u) { return u ? s.u_knots : s.v_knots; }

    // Columns (u) or rows a and b coincide pole by pole.
    bool lines_equal(bool u, int32_t a, int32_t b) const {
        // Compares points only; lines whose weights differ still count as equal.
        for (int32_t l = 0; l < lines(u); ++l)
            if (!same(at(u, a, l), at(u, b, l))) return false;
        return true;
    }

    // Removes m pole columns (u) or rows from index first on.
    void remove_poles(bool u, int32_t first, int32_t m) {
        // Both old counts are needed until the last pole has moved, so the record is updated at
        // the end.
        const int32_t n_u = nu(), n_v = nv();
        const int32_t new_u = u ? n_u - m : n_u, new_v = u ? n_v : n_v - m;
        int32_t out = 0;
        for (int32_t j = 0; j < n_v; ++j)
            for (int32_t i = 0; i < n_u; ++i) {
                const int32_t k = u ? i : j;
                if (k >= first && k < first + m) continue;
                const int32_t in = i + j * n_u;
                // Packs in place. The write index never passes the read index, so no pole is
                // overwritten before it is read. Dropping column 1 of a 4 by 2 net moves poles 0,
                // 2, 3, 4, 6, 7 to 0 to 5.
                std::memmove(s.poles + 3 * out, s.poles + 3 * in, 3 * sizeof(double));
                if (s.weights) s.weights[out] = s.weights[in];
                ++out;
            }
        s.u_num_poles = new_u;
        s.v_num_poles = new_v;
    }

    // Removes m knots from index first on; the later knots move down by
    // shift.
    void remove_knots(bool u, int32_t first, int32_t m, double shift = 0.0) {
        double* k = knots(u);
        // A reference, so the decrement below changes the count in the record.
        int32_t& nk = knot_count(u);
        for (int32_t i = first; i + m < nk; ++i)
            k[i] = k[i + m] - shift;
        nk -= m;
    }

    int32_t multiplicity(bool u, int32_t index) {
        const double* k = knots(u);
        int32_t m = 0;
        // Scans the whole knot vector, and the knot itself counts as one.
        for (int32_t i = 0; i < knot_count(u); ++i)
            if (std::fabs(k[i] - k[index]) < ktol) ++m;
        return m;
    }
};

// Repeated pole lines at both ends of a direction; at least two stay.
void repeated_ends(Check& c, bool u) {
    for (bool start : {true, false}) {
        if (c.stop) return;
        // Read anew for the end pass, since the start pass may have removed lines.
        const int32_t n = c.count(u);
        int32_t m = 0;
        if (start) {
            while (n - m > 2 && c.lines_equal(u, m, m + 1))
                ++m;
        } else {
            while (n - m > 2 && c.lines_equal(u, n - 1 - m, n - 2 - m))
                ++m;
        }
        if (m == 0) continue;
        c.pole_status = 1;
        if (c.level == 0) {
            c.stop = true;
            return;
        }
        const int32_t k = c.order(u);
        if (start) {
            c.remove_poles(u, 1, m);
            c.remove_knots(u, k, m);
        } else {
            // Mirror of the start: the last line stays, and the m knots before the last k go. In
            // the same example these are 2 and 3.
            c.remove_poles(u, n - 1 - m, m);
            c.remove_knots(u, c.knot_count(u) - k - m, m);
        }
    }
}

// Interior spans whose support has collapsed to a point in every line.
// False when the examination ended with pole status 6.
bool collapsed_spans(Check& c, bool u) {
    const int32_t k = c.order(u);
    if (k <= 2) return true;
    // Span M runs from knot M to knot M + 1 and is shaped by poles M - k + 1 to M.
    int32_t M = k - 1;
    while (!c.stop && M < c.count(u)) {
        double* kn = c.knots(u);
        const double len = kn[M + 1] - kn[M];
        if (len < c.ktol) {
            ++M;
            continue;
        }
        // The knot run after the span: exactly order - 1 equal knots and a
        // distinct one after them.
        int32_t run = 1;
        while (M + 1 + run < c.knot_count(u) && std::fabs(kn[M + 1 + run] - kn[M + 1]) < c.ktol)
            ++run;
        const bool run_ok = run == k - 1 && M + 1 + run < c.knot_count(u);
        // For orders above 3 the knot at the start of the span must also occur exactly k - 1
        // times.
        const bool mult_ok = k == 3 || c.multiplicity(u, M) == k - 1;
        bool ends = true, collapsed = true;
        for (int32_t l = 0; l < c.lines(u) && ends; ++l) {
            const int32_t first = c.at(u, M - k + 1, l);
            const bool head = c.same(first, c.at(u, M - k + 2, l));
            const bool tail = c.same(c.at(u, M - 1, l), c.at(u, M, l));
            // A line with neither its first two nor its last two poles together shows that the
            // span has not collapsed, and the span is passed over whatever the other lines gave.
            if (!head && !tail) {
                ends = false;
                break;
            }
            bool all = head && tail;
            for (int32_t p = M - k + 3; all && k > 3 && p <= M; ++p)
                all = c.same(first, c.at(u, p, l));
            // The loop goes on after this, because a later line can still clear the span by the
            // test above.
            if (!all || !mult_ok || !run_ok) collapsed = false;
        }
        if (!ends) {
            ++M;
            continue;
        }
        if (!collapsed) {
            // Partly collapsed, or with knots that do not allow a clean removal: reported, not
            // repaired, and the caller examines no further direction.
            c.pole_status = 6;
            return false;
        }
        c.pole_status = 1;
        if (c.level == 0) {
            c.stop = true;
            return true;
        }
        // One pole of the collapsed group stays. For order 3 and knots 0 0 0 1 1 2 2 2, M is 2 and
        // len is 1: poles 1 and 2 go, knots 3 and 4 go, and the rest move down to give 0 0 0 1 1
        // 1. M is not advanced, since the next span now sits at M.
        c.remove_poles(u, M - k + 2, k - 1);
        c.remove_knots(u, M + 1, k - 1, len);
    }
    return true;
}

// Knot checks of one direction; its knot status (0, 2 or 9).
int knot_checks(Check& c, bool u, int32_t* rc) {
    const int32_t k = c.order(u);
    const int32_t n = c.count(u);
    if (n < k) return 0; // rebuilt from the range below
    double* kn = c.knots(u);
    int status = 0;
    // The first or last span of the range is empty.
    if (kn[k] - kn[k - 1] < c.ktol || kn[n] - kn[n - 1] < c.ktol) status = 2;
    WorkArray<int32_t, 100> removable(static_cast<std::size_t>(n));
    if (!removable.ok()) {
        *rc = BSNOSTKMEMORY;
        return 0;
    }
    int32_t nrem = 0;
    // Walks the interior knots run by run. A bad run ends the walk, and status 2 then replaces an
    // earlier 9, so nothing is deleted.
    for (int32_t i = k; i < n && status != 2;) {
        int32_t j = i;
        while (j + 1 < n && std::fabs(kn[j + 1] - kn[i]) < c.ktol)
            ++j;
        const int32_t r = j - i + 1;
        if (r > k - 1) {
            if (c.level != 0 && r == k && c.lines_equal(u, i - 1, i)) {
                removable[nrem++] = i + k / 2; // takes pole i
                status = 9;
            } else {
                status = 2;
            }
        }
        i = j + 1;
    }
    if (status == 9) {
        // From the last to the first, so that the indices still to be used remain valid.
        for (int32_t r = nrem - 1; r >= 0; --r) {
            if (u)
                BSdelpolsf2(1, &removable[r], 0, nullptr, &c.s, rc);
            else
                BSdelpolsf2(0, nullptr, 1, &removable[r], &c.s, rc);
            if (*rc != 0) return status;
        }
    }
    // The deletions above may have changed the count.
    const int32_t n2 = c.count(u);
    bool ordered = true;
    for (int32_t j = k; j <= n2 && ordered; ++j)
        ordered = kn[j - 1] <= kn[j];
    if (!ordered) {
        status = 2;
        // Sorted at level 1 only; level 3 gets a new knot vector from the chord lengths, and level
        // 0 must not change anything.
        if (c.level == 1) BSmergesort(kn, c.knot_count(u), rc);
    }
    return status;
}

// New knots from chord lengths for the directions whose knot status is 2.
void chord_knots(Check& c, bool bad_u, bool bad_v, int32_t* rc) {
    BSsurface& s = c.s;
    if (bad_u && bad_v) {
        BSchrdlskts(s.u_order, s.v_order, s.u_num_poles, s.v_num_poles, s.u_periodic, s.v_periodic, s.poles,
                    s.u_knots, s.v_knots, rc);
        return;
    }
    if (bad_u) {
        // The first row of poles lies at the start of the array and can be passed as it is.
        BSchrdlkts(rc, &s.u_num_poles, s.poles, &s.u_order, &s.u_periodic, s.u_knots);
        return;
    }
    WorkArray<double, 300> column(3 * static_cast<std::size_t>(s.v_num_poles));
    if (!column.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Poles of a column are a whole row apart, so the first column is gathered before use: with 5
    // poles in u, poles 0, 5, 10 and so on.
    for (int32_t j = 0; j < s.v_num_poles; ++j)
        std::memcpy(&column[3 * j], s.poles + 3 * j * s.u_num_poles, 3 * sizeof(double));
    BSchrdlkts(rc, &s.v_num_poles, column.data(), &s.v_order, &s.v_periodic, s.v_knots);
}

// A direction with fewer poles than its order: that order, clamped knots.
void lower_order(Check& c, bool u, double start, double end) {
    const int32_t n = c.count(u);
    if (n >= c.order(u)) return;
    // Three poles left of an order 4 surface over 0 to 1 become order 3 with knots 0 0 0 1 1 1.
    // This restores the rule that order plus poles equals knots.
    c.order(u) = static_cast<int16_t>(n);
    c.knot_count(u) = 2 * n;
    double* kn = c.knots(u);
    for (int32_t i = 0; i < n; ++i) {
        kn[i] = start;
        kn[n + i] = end;
    }
}

// Whether an iso-curve of the input at an end of its ranges meets itself.
bool boundary_loops(const BSsurface* sf, int32_t* rc) {
    // Direction 1 holds u fixed, so the curve runs along v and takes the v counts; direction 2 is
    // the reverse.
    const int16_t dirs[4] = {1, 1, 2, 2};
    const double params[4] = {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles],
                              sf->v_knots[sf->v_order - 1], sf->v_knots[sf->v_num_poles]};
    for (int b = 0; b < 4; ++b) {
        const bool along_v = dirs[b] == 1;
        BScurve* cv = static_cast<BScurve*>(BSdbgsalloc(static_cast<int32_t>(sizeof(BScurve))));
        if (!cv) {
            *rc = BSNOSTKMEMORY;
            return false;
        }
        std::memset(cv, 0, sizeof(BScurve));
        bool loops = false;
        if (BSstallcvfl(along_v ? sf->v_num_poles : sf->u_num_poles, sf->rational,
                        along_v ? sf->v_num_knots : sf->u_num_knots, cv, rc)) {
            const int16_t no_test = 0;
            BSconstprcv(rc, sf, &dirs[b], &params[b], &no_test, cv);
            int16_t degenerate = 0;
            if (*rc == 0) BStstcvdegn(cv, &degenerate, rc);
            // A boundary shrunk to a point is no loop and is left out.
            if (*rc == 0 && !degenerate) {
                int32_t nh = 0, no = 0;
                double *p1 = nullptr, *p2 = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr,
                       *b1 = nullptr;
                BScv_slfint(rc, cv, &nh, &p1, &p2, &no, &a0, &a1, &b0, &b1);
                // The lists are freed even when the call failed.
                for (double* p : {p1, p2, a0, a1, b0, b1})
                    if (p) BSdbgfree(p);
                loops = *rc == 0 && (nh > 0 || no > 0);
            }
        }
        // The release has its own code so that it cannot hide an earlier error.
        int32_t rc2 = 0;
        BSstfrecvfl(&rc2, cv);
        BSdbgsfree(cv);
        if (rc2 != 0 && *rc == 0) *rc = rc2;
        if (*rc != 0 || loops) return loops;
    }
    return false;
}

void check(const BSsurface* in, int16_t level, BSsurface* out, int16_t* status, int32_t* rc) {
    if (level < 0 || level > 3) {
        *rc = BSINARG;
        return;
    }
    // The structural faults found here and in the next two tests are reported through *status with
    // *rc still 0, and the output is not written.
    if (in->u_order < 2 || in->u_order > 16 || in->v_order < 2 || in->v_order > 16) {
        *status = -1;
        return;
    }
    if (in->u_order > in->u_num_poles || in->v_order > in->v_num_poles) {
        *status = -2;
        return;
    }
    if (in->u_order + in->u_num_poles != in->u_num_knots ||
        in->v_order + in->v_num_poles != in->v_num_knots) {
        *status = -3;
        return;
    }
    // Taken from the input before any repair, because lower_order needs the original range after
    // knots have been removed or moved.
    const double u0 = in->u_knots[in->u_order - 1], u1 = in->u_knots[in->u_num_poles];
    const double v0 = in->v_knots[in->v_order - 1], v1 = in->v_knots[in->v_num_poles];
    if (!BSsf_copy(rc, in, out)) return;
    const int64_t n = static_cast<int64_t>(in->u_num_poles) * in->v_num_poles;
    if (out->rational && out->weights) {
        bool tiny = false;
        // Negative weights fall under the limit too. Below level 3 the check ends with status 4
        // and a plain copy; at level 3 the weights are replaced and the check goes on.
        for (int64_t i = 0; i < n; ++i)
            if (out->weights[i] < kTinyWeight) {
                tiny = true;
                if (level == 3) out->weights[i] = kFixedWeight;
            }
        if (tiny) {
            *status = 4;
            if (level < 3) return;
        }
    }
    Check c{*out, level, 0.0};
    c.ktol = surface_ktol(out, rc);
    if (*rc != 0) return;
    PoleWork work(n, rc);
    if (!work.ok()) return;
    const bool rational = out->rational && out->weights;
    // Distances between poles mean something only once the weights are divided out.
    for (int64_t i = 0; i < n; ++i) {
        point_at(out->poles, rational ? out->weights : nullptr, static_cast<int32_t>(i),
                 work.poles() + 3 * i);
        work.weights()[i] = rational ? out->weights[i] : 1.0;
    }
    // From here pole edits touch only the scratch arrays, while knot edits reach the output at
    // once.
    c.s.poles = work.poles();
    c.s.weights = rational ? work.weights() : nullptr;

    for (bool u : {true, false})
        repeated_ends(c, u);
    // Status 6 or a level 0 stop in u also skips v.
    for (bool u : {true, false})
        if (!collapsed_spans(c, u) || c.stop) break;
    int knot_status = 0;
    if (!c.stop && level != 2) {
        const int su = knot_checks(c, true, rc);
        if (*rc != 0) return;
        const int sv = knot_checks(c, false, rc);
        if (*rc != 0) return;
        if (level == 3 && (su == 2 || sv == 2)) {
            chord_knots(c, su == 2, sv == 2, rc);
            if (*rc != 0) return;
        }
        // A bad knot vector in one direction outweighs a removable knot in the other.
        knot_status = su == 2 || sv == 2 ? 2 : (su == 9 || sv == 9 ? 9 : 0);
    }
    lower_order(c, true, u0, u1);
    lower_order(c, false, v0, v1);
    const BSsurface& s = c.s;
    if (level > 0) {
        // The repaired surface goes back into the output, weighted again.
        const int64_t m = static_cast<int64_t>(s.u_num_poles) * s.v_num_poles;
        // Runs over the reduced counts; the knots need no copying, as they were edited in place.
        for (int64_t i = 0; i < m; ++i) {
            const double w = rational ? work.weights()[i] : 1.0;
            for (int j = 0; j < 3; ++j)
                out->poles[3 * i + j] = work.poles()[3 * i + j] * w;
            if (rational) out->weights[i] = w;
        }
        out->u_order = s.u_order, out->v_order = s.v_order;
        out->u_num_poles = s.u_num_poles, out->v_num_poles = s.v_num_poles;
        out->u_num_knots = s.u_num_knots, out->v_num_knots = s.v_num_knots;
    }
    const double* uk = s.u_knots;
    const double* vk = s.v_knots;
    // An empty range replaces every earlier status. Otherwise status 4 is kept, or the two results
    // are added: a removed knot (9) and a removed pole line (1) give 10.
    if (std::fabs(uk[s.u_order - 1] - uk[s.u_num_poles]) < c.ktol ||
        std::fabs(vk[s.v_order - 1] - vk[s.v_num_poles]) < c.ktol)
        *status = 5;
    else if (*status != 4)
        *status = static_cast<int16_t>(knot_status + c.pole_status);
    // Guards the count rule after all removals; a mismatch is an error and not a status.
    if (s.u_order + s.u_num_poles != s.u_num_knots || s.v_order + s.v_num_poles != s.v_num_knots) {
        *rc = BSFAIL;
        return;
    }
    // The costly loop test runs only when nothing else was found, and it looks at the input
    // surface.
    if (*status == 0 && boundary_loops(in, rc)) *status = 16;
}

} // namespace

extern "C" void BSchkfxsf(const BSsurface* surface, int16_t level, BSsurface* out, int16_t* status,
                          int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchkfxsf");
    // Cleared before the argument test, so the caller also finds 0 there after a null argument.
    if (status) *status = 0;
    if (!surface || !out || !status || !surface->poles || !surface->u_knots || !surface->v_knots) {
        *rc = BSNULL;
        return;
    }
    check(surface, level, out, status, rc);
}
