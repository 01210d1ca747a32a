// Chord-height stroking of surfaces: node parameters in both directions,
// thinned where the grid lines stay straight, subdivided by the patch
// counts, and grid lines refined until their chords stay within
// chrdht_tol of the surface.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_patchcounts.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_surfstroke.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// The one nonzero code that still delivers arrays: refine sets it when the spacing of its extra
// parameters would fall below the knot tolerance, and BSchtptsfsz then keeps its result.
constexpr int32_t kWarn = 55;

// Upper bound for the node count of one direction, with two more places for the end parameters. 4
// poles at density 1 give 3 * 2 + 1 = 7, or 9 with ends. The product is formed in long so that
// callers can test it against INT_MAX.
long node_room(int32_t num_poles, int32_t density, bool add_ends) {
    return static_cast<long>(num_poles - 1) * (density + 1) + 1 + (add_ends ? 2 : 0);
}

// Distance of M from the line through a and b; 0 when they coincide.
double off_line(const double* a, const double* b, const double* M) {
    double d[3], w[3];
    for (int c = 0; c < 3; ++c)
        d[c] = b[c] - a[c], w[c] = M[c] - a[c];
    // A true return leaves d at unit length, which the projection below relies on.
    if (!normalize3(d)) return 0.0;
    const double along = dot3(w, d);
    // Pythagoras: the squared length of w less its part along the line. Rounding can push the
    // difference slightly below zero when M is on the line, hence fabs before the root.
    return std::sqrt(std::fabs(lensq3(w) - along * along));
}

// Thins the node list t (n values) of one direction whose grid lines are
// the n_other lines of the grid; line(m, k) is the point of node k on line
// m, mid(m, x) evaluates the surface at parameter x on line m. Nodes within
// ktol of a break value stay. Returns the new count; move(from, to, count)
// shifts node columns.
template <class Line, class Mid, class Move>
int32_t thin(double* t, int32_t n, int32_t n_other, const double* breaks, int32_t nb, double ktol, Line line,
             Mid mid, Move move, int32_t* rc) {
    const double ch = tol(BSTOLCHRDHT);
    auto is_break = [&](double u) {
        for (int32_t b = 0; b < nb; ++b)
            if (std::fabs(u - breaks[b]) < ktol) return true;
        return false;
    };
    // Node k0 is kept and j is the far end of a trial chord from it. While the chord passes, j
    // moves outwards and the nodes between are given up; the next k0 is then the first node that
    // survived.
    for (int32_t k0 = 0; k0 < n - 2; ++k0) {
        int32_t j = k0 + 2;
        const int32_t n0 = n;
        bool pass = true;
        do {
            // Node j - 1 is the next one to be dropped, so a break value there ends the run before
            // the surface is evaluated.
            if (is_break(t[j - 1])) break;
            const double um = 0.5 * (t[k0] + t[j]);
            // A node belongs to all grid lines at once, so one line that bends too far keeps it
            // for every line.
            for (int32_t m = 0; m < n_other && pass; ++m) {
                double M[3];
                mid(m, um, M);
                if (*rc != 0) return n;
                pass = off_line(line(m, k0), line(m, j), M) < ch;
            }
            // n falls as j rises, so the loop condition n - 2 > k0 is the same as j < n0 and keeps
            // j a valid index into the nodes not yet moved.
            if (pass) ++j, --n;
        } while (pass && n - 2 > k0);
        // Nodes k0 + 1 .. j - 2 go, and those from j - 1 on close the gap. With k0 = 0, n0 = 6 and
        // a stop at j = 4, nodes 1 and 2 go, nodes 3 to 5 move to 1 to 3, and n is 4.
        if (j > k0 + 2) {
            const int32_t moved = n0 - (j - 1);
            std::memmove(t + k0 + 1, t + j - 1, sizeof(double) * static_cast<size_t>(moved));
            // The grid points have to follow the parameters at once, since line() reads them by
            // node index for the next k0.
            move(j - 1, k0 + 1, moved);
        }
    }
    return n;
}

// Inserts the end parameters at the fraction f of the first and last
// intervals; a closed direction leaves out its final parameter.
int32_t add_end_params(double* t, int32_t n, double f, bool closed) {
    // Both values are taken before the shift below overwrites the entries they come from. t needs
    // at least two values and room for two more. With t = 0, 1, 2 and f = 0.25 they are 0.25 and
    // 1.75.
    const double first = (1.0 - f) * t[0] + f * t[1];
    const double last = f * t[n - 2] + (1.0 - f) * t[n - 1];
    std::memmove(t + 2, t + 1, sizeof(double) * static_cast<size_t>(n - 1));
    t[1] = first;
    const int32_t grown = n + 1;
    // In the example a closed direction ends as 0, 0.25, 1, 1.75, with the final 2 overwritten; an
    // open one ends as 0, 0.25, 1, 1.75, 2.
    if (closed) {
        t[grown - 1] = last;
        return grown;
    }
    t[grown] = t[grown - 1];
    t[grown - 1] = last;
    return grown + 1;
}

// Extra parameters of one direction: a local array of 100, then a
// BSdbgalloc array of 200 growing by 100.
class Extras {
  public:
    Extras() = default;
    // A copy would share heap_ and free it twice, or keep data_ pointing into the local array of
    // another object.
    Extras(const Extras&) = delete;
    Extras& operator=(const Extras&) = delete;
    ~Extras() {
        if (heap_) BSdbgfree(heap_);
    }
    // Room for index i; false when memory fails.
    bool reserve(int32_t i) {
        if (i < cap_) return true;
        if (!heap_) {
            double* h = static_cast<double*>(BSdbgalloc(200 * sizeof(double)));
            if (!h) return false;
            std::memcpy(h, local_, sizeof local_);
            heap_ = h, data_ = h, cap_ = 200;
        }
        // One step of 100 may not reach i, so the growth repeats until index i fits.
        while (i >= cap_) {
            void* h = BSdbgralloc(heap_, static_cast<int32_t>((cap_ + 100) * sizeof(double)));
            if (!h) return false;
            heap_ = static_cast<double*>(h), data_ = heap_, cap_ += 100;
        }
        return true;
    }
    // Fetch this again after each reserve: growing can move the values to another block.
    double* data() { return data_; }
    // Number of values that belong to finished intervals. The search writes past it and refine
    // adds them to the count once all grid lines of the interval are done; reserve does not change
    // it.
    int32_t count = 0;

  private:
    double local_[100];
    double* heap_ = nullptr;
    double* data_ = local_;
    int32_t cap_ = 100;
};

// State shared by all searches of one refine call. T is the chord-height tolerance squared, to be
// compared with distsq3 without a root; ktol is the smallest parameter step allowed.
struct Refine {
    const BSsurface* sf;
    double T, ktol;
    bool warned = false;
};

// Halving search along one grid line from (t0, P0) to (t1, P1), s
// parameters stored from position g of ex; at(t, out) evaluates the line.
template <class At>
bool line_search(Refine& R, Extras& ex, int32_t g, int32_t& s, double t0, const double* P0, double t1,
                 const double* P1, const double* S, At at, int32_t* rc) {
    // Compares the chord's midpoint with the surface point at the middle parameter. A failed
    // evaluation also gives false, so callers must look at rc before they take false as a pass.
    auto misses = [&](const double* a, const double* b, double tm) {
        double M[3], q[3];
        at(tm, M);
        for (int c = 0; c < 3; ++c)
            q[c] = 0.5 * (a[c] + b[c]);
        return *rc == 0 && distsq3(q, M) > R.T;
    };
    // Replaces the stored values by s equally spaced ones: from 0 to 1, s = 2 gives 1/3 and 2/3, s
    // = 3 gives 0.25, 0.5 and 0.75. Space is reserved before data() is read, because reserving may
    // move the array.
    auto regenerate = [&]() {
        const double step = (t1 - t0) / (s + 1);
        if (step < R.ktol) return R.warned = true, false;
        if (!ex.reserve(g + s - 1)) return *rc = BSNOMEMORY, false;
        for (int32_t m = 0; m < s; ++m)
            ex.data()[g + m] = t0 + step * (m + 1);
        return true;
    };
    // With a single extra parameter the point there is already known as S, so each half costs one
    // evaluation. From two on, the general loop below evaluates the inner points itself.
    if (s == 1) {
        const double tm = ex.data()[g];
        const bool fail = misses(P0, S, 0.5 * (t0 + tm)) || (*rc == 0 && misses(S, P1, 0.5 * (tm + t1)));
        if (*rc != 0) return false;
        if (!fail) return true;
        s = 2;
        if (!regenerate()) return *rc == 0;
    }
    // Tests the s + 1 pieces in order and stops at the first that misses; then one more parameter
    // is added and all pieces are tested again, since equal spacing moves every inner value.
    for (;;) {
        bool ok = true;
        double a[3], b[3];
        std::memcpy(a, P0, sizeof a);
        for (int32_t m = 0; m <= s && ok; ++m) {
            const double ta = m == 0 ? t0 : ex.data()[g + m - 1];
            const double tb = m == s ? t1 : ex.data()[g + m];
            if (m == s) std::memcpy(b, P1, sizeof b);
            else at(tb, b);
            if (*rc != 0) return false;
            ok = !misses(a, b, 0.5 * (ta + tb));
            if (*rc != 0) return false;
            // The end of this piece is the start of the next, which saves evaluating it twice.
            std::memcpy(a, b, sizeof a);
        }
        if (ok) return true;
        ++s;
        if (!regenerate()) return *rc == 0;
    }
}

// New sorted parameter array of old and extra values (BSdbgalloc).
double* merged(const double* old, int32_t n, Extras& ex) {
    // The caller owns the array and frees it with BSdbgfree. Equal values are not removed, so the
    // length is exactly n + ex.count, the size refine gives to its new grid.
    double* t = static_cast<double*>(BSdbgalloc(static_cast<int32_t>((n + ex.count) * sizeof(double))));
    if (!t) return nullptr;
    std::memcpy(t, old, sizeof(double) * static_cast<size_t>(n));
    std::memcpy(t + n, ex.data(), sizeof(double) * static_cast<size_t>(ex.count));
    std::sort(t, t + n + ex.count);
    return t;
}

// Leaves the caller with null pointers and zero counts after a failure. Pointers that are already
// null are skipped, so it also serves when only some of the arrays were allocated.
void release(int32_t* nu, double** up, int32_t* nv, double** vp, double** pts) {
    for (double** p : {up, vp, pts})
        if (*p) BSdbgfree(*p), *p = nullptr;
    *nu = *nv = 0;
}

// Grid-line refinement of the stroked grid (see BSchtptsfsz).
void refine(const BSsurface* sf, int32_t* nu, double** up, int32_t* nv, double** vp, double** pts, int32_t* rc) {
    const double ch = tol(BSTOLCHRDHT);
    Refine R{sf, ch * ch, surface_ktol(sf, rc)};
    if (*rc != 0) return;
    Extras eu, ev;
    const double* u = *up;
    const double* v = *vp;
    const double* P = *pts;
    const int32_t n_u = *nu, n_v = *nv;
    // Points are stored with u running fastest, one row of n_u points for each v parameter.
    auto pt = [&](int32_t i, int32_t j) { return P + 3 * (static_cast<size_t>(j) * n_u + i); };
    // Both directions are examined on the grid as it came in; extra u values do not add lines to
    // the v pass.
    for (int dir = 0; dir < 2; ++dir) {
        const bool along_u = dir == 0;
        // Order 2 is degree 1, whose pieces between knots are straight, so such a direction gets
        // no extra parameters.
        if ((along_u ? sf->u_order : sf->v_order) <= 2) continue;
        Extras& ex = along_u ? eu : ev;
        const int32_t n = along_u ? n_u : n_v, lines = along_u ? n_v : n_u;
        const double* t = along_u ? u : v;
        for (int32_t i = 0; i + 1 < n; ++i) {
            const double tm = 0.5 * (t[i] + t[i + 1]);
            // The interval's extras start at g, and all grid lines share them: s is carried from
            // line to line and only grows, so a later line starts from the division an earlier one
            // needed.
            const int32_t g = ex.count;
            int32_t s = 0;
            for (int32_t m = 0; m < lines; ++m) {
                const double* P0 = along_u ? pt(i, m) : pt(m, i);
                const double* P1 = along_u ? pt(i + 1, m) : pt(m, i + 1);
                const double fixed = along_u ? v[m] : u[m];
                auto at = [&](double x, double* out) {
                    BSsfeval(sf, along_u ? x : fixed, along_u ? fixed : x, 0, out, rc);
                };
                double S[3], q[3];
                at(tm, S);
                if (*rc != 0) return;
                for (int c = 0; c < 3; ++c)
                    q[c] = 0.5 * (P0[c] + P1[c]);
                // A line whose own chord is close enough at the middle asks for nothing, whatever
                // s is by now.
                if (distsq3(q, S) <= R.T) continue;
                // The first line to miss seeds the interval with its middle parameter, the one at
                // which S was evaluated.
                if (s == 0) {
                    if (!ex.reserve(g)) return void(*rc = BSNOMEMORY);
                    ex.data()[g] = tm;
                    s = 1;
                }
                if (!line_search(R, ex, g, s, t[i], P0, t[i + 1], P1, S, at, rc)) return;
            }
            ex.count += s;
        }
    }
    if (eu.count == 0 && ev.count == 0) {
        if (R.warned) *rc = kWarn;
        return;
    }
    // A direction without extras keeps its old array, and the null pointer here marks that for the
    // evaluation, the cleanup and the exchange below.
    double* nu_p = eu.count ? merged(u, n_u, eu) : nullptr;
    double* nv_p = ev.count ? merged(v, n_v, ev) : nullptr;
    const int32_t mu = n_u + eu.count, mv = n_v + ev.count;
    double* np = (eu.count && !nu_p) || (ev.count && !nv_p)
                     ? nullptr
                     : static_cast<double*>(BSdbgalloc(static_cast<int32_t>(3 * sizeof(double) * mu * mv)));
    if (!np) {
        if (nu_p) BSdbgfree(nu_p);
        if (nv_p) BSdbgfree(nv_p);
        *rc = BSNOMEMORY;
        return;
    }
    // The whole grid is evaluated anew, since inserted parameters change the position of the old
    // points. The caller's arrays stay untouched until this succeeds, so on failure they are still
    // valid for BSchtptsfsz to release.
    BSsfarrev0(rc, sf, mu, nu_p ? nu_p : u, mv, nv_p ? nv_p : v, np);
    if (*rc != 0) {
        if (nu_p) BSdbgfree(nu_p);
        if (nv_p) BSdbgfree(nv_p);
        BSdbgfree(np);
        return;
    }
    BSdbgfree(*pts);
    *pts = np;
    if (nu_p) BSdbgfree(*up), *up = nu_p;
    if (nv_p) BSdbgfree(*vp), *vp = nv_p;
    *nu = mu, *nv = mv;
    if (R.warned) *rc = kWarn;
}

} // namespace

extern "C" {

// Gets the node values of both directions, thins them on an evaluated grid unless mode is 0, adds
// the end parameters and copies the result out. The caller's arrays are not checked for size:
// u_params and v_params need up to node_room values each, points three doubles for each pair.
void BSsfndpchrg(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode, int16_t range_given,
                 double* range_start, double* range_end, int16_t add_ends, double end_fraction, int32_t* nu,
                 int32_t* nv, double* u_params, double* v_params, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfndpchrg");
    *nu = *nv = *count = 0;
    // A null points is allowed and means that only the parameters are wanted.
    if (!surface || !u_params || !v_params || (range_given && (!range_start || !range_end))) {
        *rc = BSNULL;
        return;
    }
    // A fraction of 0 or 1 would repeat an existing node. Written as a negated range, the test
    // also turns away NaN.
    if ((add_ends && !(end_fraction > 0.0 && end_fraction < 1.0)) || u_density < 0 || v_density < 0 ||
        surface->u_order < 2 || surface->v_order < 2 || surface->u_num_poles < surface->u_order ||
        surface->v_num_poles < surface->v_order) {
        *rc = BSINARG;
        return;
    }
    BSsurface* sf = surface;
    const double kt = surface_ktol(sf, rc);
    if (*rc != 0) return;
    const long ru = node_room(sf->u_num_poles, u_density, add_ends != 0);
    const long rv = node_room(sf->v_num_poles, v_density, add_ends != 0);
    // A point takes 3 doubles, or 24 bytes, so this keeps the byte size of the largest possible
    // grid within an int.
    if (ru * rv > INT_MAX / 24) {
        *rc = BSINARG;
        return;
    }
    // Room for the two range ends besides the node values.
    WorkArray<double, 150> us(static_cast<size_t>(ru + 4)), vs(static_cast<size_t>(rv + 4));
    if (!us.ok() || !vs.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t mu = 0, mv = 0;
    for (int dir = 0; dir < 2; ++dir) {
        const bool du = dir == 0;
        const int16_t k = du ? sf->u_order : sf->v_order;
        const int32_t np = du ? sf->u_num_poles : sf->v_num_poles;
        const double* knots = du ? sf->u_knots : sf->v_knots;
        // A range beyond the surface is clamped to it, so the values fit.
        double rg[2] = {0.0, 0.0};
        if (range_given) {
            rg[0] = std::max(range_start[dir], knots[k - 1]);
            rg[1] = std::min(range_end[dir], knots[np]);
        }
        BSnodvalrg(k, du ? sf->u_periodic : sf->v_periodic, np + k, knots, du ? u_density : v_density, kt,
                   range_given ? TRUE : FALSE, rg, du ? &mu : &mv, du ? us.data() : vs.data(), rc);
        if (*rc != 0) return;
    }
    // At least two nodes are needed to form an interval, and BSchtptsfsz sizes its count arrays by
    // mu - 1 and mv - 1. The upper bounds keep the output within the room computed above.
    if (mu + (add_ends ? 2 : 0) > ru || mv + (add_ends ? 2 : 0) > rv || mu < 2 || mv < 2) {
        *rc = BSINARG;
        return;
    }
    WorkArray<double, 450> grid(mode != 0 ? 3 * static_cast<size_t>(ru * rv) : 0);
    if (!grid.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    if (mode != 0) {
        double* G = grid.data();
        BSsfarrev0(rc, sf, mu, us.data(), mv, vs.data(), G);
        if (*rc != 0) return;
        for (int dir = 0; dir < 2; ++dir) {
            const bool du = dir == 0;
            const int16_t k = du ? sf->u_order : sf->v_order;
            const int32_t np = du ? sf->u_num_poles : sf->v_num_poles;
            WorkArray<double, 150> breaks(static_cast<size_t>(np + k));
            WorkArray<int32_t, 150> idx(static_cast<size_t>(np + k));
            if (!breaks.ok() || !idx.ok()) {
                *rc = BSNOSTKMEMORY;
                return;
            }
            int32_t nb = 0;
            if (k > 2) BSfindmkts(rc, &k, &np, du ? sf->u_knots : sf->v_knots, &kt, &nb, breaks.data(), idx.data());
            if (*rc != 0) return;
            const int32_t stride = mu; // grid rows stay compact
            if (du) {
                // In the u pass a node is a column, so dropping one shifts points inside each row
                // while the rows stay at the old stride.
                auto line = [&](int32_t m, int32_t c) { return G + 3 * (static_cast<size_t>(m) * stride + c); };
                auto mid = [&](int32_t m, double x, double* out) { BSsfeval(sf, x, vs[m], 0, out, rc); };
                auto move = [&](int32_t from, int32_t to, int32_t n) {
                    for (int32_t m = 0; m < mv; ++m)
                        std::memmove(G + 3 * (static_cast<size_t>(m) * stride + to),
                                     G + 3 * (static_cast<size_t>(m) * stride + from), 3 * sizeof(double) * n);
                };
                const int32_t m2 = thin(us.data(), mu, mv, breaks.data(), nb, kt, line, mid, move, rc);
                if (*rc != 0) return;
                // Compact the rows to the new width.
                for (int32_t m = 1; m < mv; ++m)
                    std::memmove(G + 3 * static_cast<size_t>(m) * m2, G + 3 * static_cast<size_t>(m) * mu,
                                 3 * sizeof(double) * m2);
                // Set only after the rows are compacted, because their old offsets are computed
                // with the former mu.
                mu = m2;
            } else {
                // In the v pass a node is a whole row of mu points, already thinned in u, so one
                // block move replaces the row-by-row shifts and no compaction is needed.
                auto line = [&](int32_t m, int32_t r) { return G + 3 * (static_cast<size_t>(r) * mu + m); };
                auto mid = [&](int32_t m, double x, double* out) { BSsfeval(sf, us[m], x, 0, out, rc); };
                auto move = [&](int32_t from, int32_t to, int32_t n) {
                    std::memmove(G + 3 * static_cast<size_t>(to) * mu, G + 3 * static_cast<size_t>(from) * mu,
                                 3 * sizeof(double) * static_cast<size_t>(n) * mu);
                };
                mv = thin(vs.data(), mv, mu, breaks.data(), nb, kt, line, mid, move, rc);
                if (*rc != 0) return;
            }
        }
    }
    // Added after the thinning, which could otherwise drop them again.
    if (add_ends) {
        mu = add_end_params(us.data(), mu, end_fraction, sf->u_phy_closed != 0);
        mv = add_end_params(vs.data(), mv, end_fraction, sf->v_phy_closed != 0);
    }
    if (points) {
        // Without thinning there is no grid, and with end parameters the grid lacks their points;
        // in both cases the points are evaluated here. Otherwise the thinned grid is already
        // compact and can be copied.
        if (mode == 0 || add_ends) {
            BSsfarrev0(rc, sf, mu, us.data(), mv, vs.data(), points);
            if (*rc != 0) return;
        } else {
            std::memcpy(points, grid.data(), 3 * sizeof(double) * static_cast<size_t>(mu) * mv);
        }
    }
    std::memcpy(u_params, us.data(), sizeof(double) * static_cast<size_t>(mu));
    std::memcpy(v_params, vs.data(), sizeof(double) * static_cast<size_t>(mv));
    *nu = mu, *nv = mv, *count = mu * mv;
}

// Takes thinned or full nodes from BSsfndpchrg, divides their intervals by patch counts, evaluates
// the grid and lets refine add parameters. On success or kWarn the caller owns the three arrays
// and frees them with BSdbgfree; on other errors they are null and the counts 0.
void BSchtptsfsz(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode, int16_t range_given,
                 double* range_start, double* range_end, int16_t add_ends, double end_fraction, double size,
                 int32_t* nu, double** u_params, int32_t* nv, double** v_params, double** points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchtptsfsz");
    *nu = *nv = 0;
    *u_params = *v_params = *points = nullptr;
    if (!surface) {
        *rc = BSNULL;
        return;
    }
    // The pole counts are tested here because the work arrays are sized from them before
    // BSsfndpchrg makes its own checks.
    if (u_density < 0 || v_density < 0 || surface->u_num_poles < 2 || surface->v_num_poles < 2) {
        *rc = BSINARG;
        return;
    }
    const long ru = node_room(surface->u_num_poles, u_density, add_ends != 0);
    const long rv = node_room(surface->v_num_poles, v_density, add_ends != 0);
    WorkArray<double, 100> un(static_cast<size_t>(ru)), vn(static_cast<size_t>(rv));
    if (!un.ok() || !vn.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t mu = 0, mv = 0, cnt = 0;
    BSsfndpchrg(surface, u_density, v_density, mode < 0 ? 1 : mode, range_given, range_start, range_end, add_ends,
                end_fraction, &mu, &mv, un.data(), vn.data(), &cnt, nullptr, rc);
    if (*rc != 0) return;
    WorkArray<int32_t, 100> cu(static_cast<size_t>(mu - 1)), cv(static_cast<size_t>(mv - 1));
    if (!cu.ok() || !cv.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // This mode gets one count for each interval directly. The other modes get a pair for each
    // patch, by BSpchnumins for a negative size and by BSpchnminsz otherwise, and must reduce
    // them.
    if (mode == -1) {
        BSpchnminpl(surface, mu, mv, un.data(), vn.data(), cu.data(), cv.data(), rc);
        if (*rc != 0) return;
    } else {
        WorkArray<int32_t, 200> pc(2 * static_cast<size_t>(mu - 1) * (mv - 1));
        if (!pc.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        int32_t mx = 0, my = 0;
        if (size < 0.0) BSpchnumins(surface, mu, mv, un.data(), vn.data(), 1, pc.data(), &mx, &my, rc);
        else BSpchnminsz(surface, mu, mv, un.data(), vn.data(), 1, size, pc.data(), &mx, &my, rc);
        if (*rc != 0) return;
        std::fill(cu.data(), cu.data() + mu - 1, 0);
        std::fill(cv.data(), cv.data() + mv - 1, 0);
        // Each grid line runs across the whole surface, so an interval takes the largest count of
        // all patches along it. With mu = 3, patch i = 1, j = 1 is p = 3 and has its u count in
        // pc[6], its v count in pc[7].
        for (int32_t j = 0; j + 1 < mv; ++j)
            for (int32_t i = 0; i + 1 < mu; ++i) {
                const int32_t p = j * (mu - 1) + i;
                cu[i] = std::max(cu[i], pc[2 * p]);
                cv[j] = std::max(cv[j], pc[2 * p + 1]);
            }
    }
    // Each count is a number of inner parameters, so the totals are the nodes plus the sums: 3
    // nodes with counts 1 and 0 give 4.
    long tu = mu, tv = mv;
    for (int32_t i = 0; i + 1 < mu; ++i)
        tu += cu[i];
    for (int32_t j = 0; j + 1 < mv; ++j)
        tv += cv[j];
    if (tu * tv > INT_MAX / 24) {
        *rc = BSNOMEMORY;
        return;
    }
    // Nodes are copied unchanged and c[i] equally spaced values go between them: nodes 0, 1, 3
    // with counts 1, 0 give 0, 0.5, 1, 3. It writes m plus the sum of c values, which is what tu
    // and tv allow for.
    auto spread = [](const double* node, int32_t m, const int32_t* c, double* out) {
        int32_t w = 0;
        out[w++] = node[0];
        for (int32_t i = 0; i + 1 < m; ++i) {
            for (int32_t k = 1; k <= c[i]; ++k)
                out[w++] = node[i] + (node[i + 1] - node[i]) / (c[i] + 1) * k;
            out[w++] = node[i + 1];
        }
    };
    *u_params = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(tu * sizeof(double))));
    *v_params = *u_params ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(tv * sizeof(double)))) : nullptr;
    *points = *v_params ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(3 * sizeof(double) * tu * tv)))
                        : nullptr;
    *nu = static_cast<int32_t>(tu), *nv = static_cast<int32_t>(tv);
    // The allocations are chained, each made only if the one before succeeded, so testing the last
    // covers all three.
    if (!*points) {
        release(nu, u_params, nv, v_params, points);
        *rc = BSNOMEMORY;
        return;
    }
    spread(un.data(), mu, cu.data(), *u_params);
    spread(vn.data(), mv, cv.data(), *v_params);
    BSsfarrev0(rc, surface, *nu, *u_params, *nv, *v_params, *points);
    if (*rc == 0) refine(surface, nu, u_params, nv, v_params, points, rc);
    if (*rc != 0 && *rc != kWarn) release(nu, u_params, nv, v_params, points);
}

void BSchtptstso(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode, int16_t range_given,
                 double* range_start, double* range_end, int16_t add_ends, double end_fraction, int32_t* nu,
                 double** u_params, int32_t* nv, double** v_params, double** points, int32_t* rc) {
    *rc = 0;
    *nu = *nv = 0;
    // The size of -1.0 selects the BSpchnumins counts, unless mode is -1, which does not use size.
    BSchtptsfsz(surface, u_density, v_density, mode, range_given, range_start, range_end, add_ends, end_fraction,
                -1.0, nu, u_params, nv, v_params, points, rc);
    if (*rc != 0) BSdbgrc(*rc, "BSchtptstso");
}

void BSchtptstsf(BSsurface* surface, int32_t* nu, double** u_params, int32_t* nv, double** v_params, double** points,
                 int32_t* rc) {
    *rc = 0;
    // Zero densities, thinning on, no end parameters and the full surface; the null range pointers
    // are accepted because range_given is 0.
    BSchtptstso(surface, 0, 0, 1, 0, nullptr, nullptr, 0, 0.0, nu, u_params, nv, v_params, points, rc);
    if (*rc != 0) BSdbgrc(*rc, "BSchtptstsf");
}

} // extern "C"
