// Self-intersections of polylines and of single spans: the polygon tests
// that decide most curves without any intersection, and the halving of a
// span on a stack of piece pairs.
#include "splinemath/bs_slfint.h"

#include "splinemath/bs_geom.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_segments.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"
#include "intersect/self_intersect.h"
#include "intersect/span_intersect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Finds where a polyline, or a curve span with as many poles as its order, meets itself. Cheap
// polygon tests come first, and a span that shows neither crossing segments nor an end pole among
// its other poles is reported without hits. Otherwise the span is halved and both halves go on a
// stack as a pair. Each pass pops one pair, pushes the halves of a piece that may still meet
// itself, and intersects the two popped pieces with each other. The stack owns its pieces until
// they are popped; the pass then works on copies in local arrays.
constexpr int kMaxOrder = 16;
// Hits of one pass of the general span intersection.
constexpr int32_t kPassRoom = 2048;

double dist(const double* p, const double* q) {
    int32_t rc = 0;
    return BSdistptpt(&rc, p, q);
}

// Unweighted pole i.
void pole_at(const BScurve* c, int32_t i, double* out) {
    // Rational poles are stored multiplied by their weight, so a stored x of 6 with weight 2 is
    // the point coordinate 3.
    const double w = c->rational && c->weights ? c->weights[i] : 1.0;
    for (int k = 0; k < 3; ++k)
        out[k] = c->poles[3 * i + k] / w;
}

// Segments farther apart than tol in some coordinate cannot meet.
bool boxes_apart(const double* s, const double* t, double tol) {
    // Each segment is six doubles, two points in a row, as they lie in the polyline. With tol 0.1,
    // x ranges 0 to 1 and 1.2 to 2 are apart, since 1.2 - 1 exceeds 0.1.
    for (int k = 0; k < 3; ++k) {
        const double smin = std::min(s[k], s[3 + k]), smax = std::max(s[k], s[3 + k]);
        const double tmin = std::min(t[k], t[3 + k]), tmax = std::max(t[k], t[3 + k]);
        if (tmin - smax > tol || smin - tmax > tol) return true;
    }
    return false;
}

void free_piece(BScurve* c) {
    if (!c) return;
    BSdbgfree(c->poles);
    BSdbgfree(c->knots);
    if (c->weights) BSdbgfree(c->weights);
    BSdbgfree(c);
}

// A record for a half whose arrays the split allocates.
BScurve* new_piece() {
    auto* c = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
    // Zeroed so that free_piece can tell a record without weights.
    if (c) std::memset(c, 0, sizeof(BScurve));
    return c;
}

// Halves of piece at the middle of its range; false with *rc set on
// failure (nothing stays allocated). Both null when a half came out empty.
bool halve(int32_t* rc, BScurve* piece, BSboolean planar_test, BScurve** h1, BScurve** h2) {
    *h1 = *h2 = nullptr;
    BScurve* l = new_piece();
    BScurve* r = l ? new_piece() : nullptr;
    if (!r) {
        free_piece(l);
        *rc = BSNOMEMORY;
        return false;
    }
    // Middle of the valid range, not of the whole knot vector: for order 4 with 4 poles these are
    // knots 3 and 4.
    const double u = 0.5 * (piece->knots[piece->order - 1] + piece->knots[piece->num_poles]);
    if (!BScvsplit(rc, piece, &u, l, r, &planar_test) || *rc != 0) {
        // A split that fails without a code must still give one, because the callers stop on *rc.
        if (*rc == 0) *rc = BSFAIL;
        free_piece(l);
        free_piece(r);
        return false;
    }
    // Counts as success: the callers find null halves and leave this piece undivided.
    if (l->num_poles < 1 || r->num_poles < 1) {
        free_piece(l);
        free_piece(r);
        return true;
    }
    *h1 = l;
    *h2 = r;
    return true;
}

// Whether a popped piece must be halved again.
bool must_halve(int32_t* rc, BScurve* piece, bool length_may_equal, bool* halve_it) {
    *halve_it = false;
    double len = 0;
    BScumdist(rc, &piece->num_poles, piece->poles, piece->rational ? piece->weights : nullptr, &len);
    const double dtol = BSparameters[BSTOLDIST];
    // The two forms differ only at a length of exactly dtol, where the first piece of a pair is
    // still examined and the second is not. Shorter pieces are never halved, which bounds the
    // subdivision.
    if (length_may_equal ? !(len >= dtol) : !(len > dtol)) return true;
    return may_meet_itself(rc, piece, halve_it);
}

// A working record with local arrays for one span.
struct SpanRecord {
    BScurve cv{};
    double poles[3 * kMaxOrder], knots[2 * kMaxOrder], weights[kMaxOrder];
    // Needed before each pass, because BStst_stack sets weights to null for a piece that is not
    // rational and the next piece may need the array again.
    void reset() {
        cv.poles = poles;
        cv.knots = knots;
        cv.weights = weights;
    }
};

} // namespace

namespace splinemath::detail {

// The return value tells only whether the tests ran; the answer is in *may. A true answer means
// the curve needs a closer look, not that it does meet itself.
bool may_meet_itself(int32_t* rc, BScurve* curve, bool* may) {
    *may = false;
    WorkArray<double, 300> poly(3 * static_cast<std::size_t>(curve->num_poles));
    if (!poly.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    for (int32_t i = 0; i < curve->num_poles; ++i)
        pole_at(curve, i, poly.data() + 3 * i);
    int16_t flag = 0;
    if (!BSls_slfint(rc, &curve->num_poles, poly.data(), &flag)) return false;
    // The box test runs only when the polygon does not cross itself, as one positive result is
    // enough.
    if (!flag && !BSendptinbx(rc, curve, &flag)) return false;
    *may = flag != 0;
    return true;
}

} // namespace splinemath::detail

extern "C" BSboolean BSls_slfint(int32_t* rc, const int32_t* n, const double* points, int16_t* crosses) {
    *rc = 0;
    RcLog log(rc, "BSls_slfint");
    *crosses = 0;
    if (!n || *n < 0 || (*n > 0 && !points)) {
        *rc = BSINARG;
        return FALSE;
    }
    WorkArray<double, 300> p(3 * static_cast<std::size_t>(*n));
    if (!p.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    // A point closer than dist_tol to the next is replaced by it.
    const double dtol = BSparameters[BSTOLDIST];
    int32_t m = 0;
    for (int32_t i = 0; i < *n; ++i) {
        const double* q = points + 3 * i;
        // Compares with the last point kept and steps back over it, so of two close neighbours the
        // later one survives.
        if (m > 0 && dist(p.data() + 3 * (m - 1), q) < dtol) --m;
        std::copy(q, q + 3, p.data() + 3 * m);
        ++m;
    }
    // One segment cannot cross itself, and the test after the loops reads three points.
    if (m <= 2) return TRUE;
    for (int32_t i = 0; i + 3 < m; ++i) {
        const double* s = p.data() + 3 * i;
        // Starts at i + 2 because neighbouring segments share a point and would always meet. Four
        // points give one pair, segment 0-1 against 2-3; three points give none.
        for (int32_t j = i + 2; j + 1 < m; ++j) {
            const double* t = p.data() + 3 * j;
            if (boxes_apart(s, t, dtol)) continue;
            int32_t k = 0;
            double pts[6], fa[2], fb[2];
            BSxlnln(s, t, &k, pts, fa, fb, rc);
            if (*rc != 0) return FALSE;
            if (k > 0) {
                *crosses = 1;
                return TRUE;
            }
        }
    }
    double frac = 0;
    BSboolean on = 0;
    // The loops skip neighbouring segments, so the last corner is tested here on its own three
    // points.
    if (!BSpt_on_lne(rc, p.data() + 3 * (m - 3), p.data() + 3 * (m - 2), p.data() + 3 * (m - 1), &frac, &on))
        return FALSE;
    *crosses = on ? 1 : 0;
    return TRUE;
}

extern "C" BSboolean BSendptinbx(int32_t* rc, BScurve* curve, int16_t* inside) {
    *rc = 0;
    RcLog log(rc, "BSendptinbx");
    *inside = 0;
    if (!curve || !curve->poles) {
        *rc = BSNULL;
        return FALSE;
    }
    // Changes the caller's record: later code may then take a null weights pointer as not
    // rational.
    if (!curve->rational) curve->weights = nullptr;
    const int32_t n = curve->num_poles;
    if (n < 2) return TRUE;
    const int32_t others = n - 1, dim = 3;
    const double* w = curve->weights;
    double lo[3], hi[3], end[3];
    pole_at(curve, 0, end);
    // Box of all poles but the first, hence the shift by one pole and one weight. With 4 poles,
    // pole 0 is tested against 1 to 3, and below pole 3 against 0 to 2.
    if (!BSbx2(rc, &others, curve->poles + 3, w ? w + 1 : nullptr, lo, hi)) return FALSE;
    if (BSptinbx(rc, end, lo, hi, &dim)) {
        *inside = 1;
        return TRUE;
    }
    pole_at(curve, n - 1, end);
    if (!BSbx2(rc, &others, curve->poles, w, lo, hi)) return FALSE;
    *inside = BSptinbx(rc, end, lo, hi, &dim) ? 1 : 0;
    return TRUE;
}

extern "C" BSboolean BStst_stack(int32_t* rc, int32_t* count, BScurve*** stack, BScurve* a, BScurve* b) {
    *rc = 0;
    RcLog log(rc, "BStst_stack");
    if (!count || !stack || !*stack || *count < 2 || !a || !b) {
        *rc = BSINARG;
        return FALSE;
    }
    BScurve** s = *stack;
    int32_t c = *count - 2;
    BScurve *pa = s[c], *pb = s[c + 1];
    // The pair leaves the stack before anything can fail, so a caller that frees the remaining
    // count pieces does not free these two again.
    s[c] = s[c + 1] = nullptr;
    *count = c;
    const bool copied = BScv_copy(rc, pa, a) && BScv_copy(rc, pb, b);
    free_piece(pa);
    free_piece(pb);
    if (!copied) return FALSE;
    if (!a->rational) a->weights = nullptr;
    if (!b->rational) b->weights = nullptr;

    bool halve_a = false, halve_b = false;
    if (!must_halve(rc, a, true, &halve_a) || !must_halve(rc, b, false, &halve_b)) return FALSE;
    BScurve *h1 = nullptr, *h2 = nullptr;
    bool pushed_a = false;
    if (halve_a) {
        if (!halve(rc, a, FALSE, &h1, &h2)) return FALSE;
        if (h1) {
            // The popped pair left room for one pair.
            s[c] = h1;
            s[c + 1] = h2;
            *count = c += 2;
            pushed_a = true;
        }
    }
    if (halve_b) {
        if (!halve(rc, b, FALSE, &h1, &h2)) return FALSE;
        if (!h1) return TRUE;
        if (pushed_a) {
            // The popped pair's two slots now hold the halves of a. From a count of 2, a's halves
            // take slots 0 and 1, the array grows to 4, and b's halves take 2 and 3. *stack
            // changes only once the growth has succeeded.
            auto* grown = static_cast<BScurve**>(BSdbgralloc(s, (c + 2) * static_cast<int32_t>(sizeof(BScurve*))));
            if (!grown) {
                free_piece(h1);
                free_piece(h2);
                *rc = BSNOMEMORY;
                return FALSE;
            }
            *stack = s = grown;
        }
        s[c] = h1;
        s[c + 1] = h2;
        *count = c + 2;
    }
    return TRUE;
}

namespace splinemath::detail {

BSboolean spnslfint(int32_t* rc, BScurve* span, int32_t room, int32_t* n, double** par1, double** par2) {
    *rc = 0;
    RcLog log(rc, "BSspnslfint");
    *n = 0;
    *par1 = *par2 = nullptr;
    if (!span || !span->poles || !span->knots || (span->rational && !span->weights)) {
        *rc = BSNULL;
        return FALSE;
    }
    if (span->order > kMaxOrder) {
        *rc = BSINVORDER;
        return FALSE;
    }
    // Only a single span passes: order 4 needs 4 poles and 8 knots. The fixed arrays of SpanRecord
    // rely on this and on the order limit.
    if (span->order < 2 || span->num_poles != span->order || span->num_knots != 2 * span->order) {
        *rc = BSINARG;
        return FALSE;
    }
    if (!span->rational) span->weights = nullptr;
    HitList hits;
    // What is stored stays with the caller; empty lists go back null.
    struct HandOut {
        HitList& h;
        int32_t* n;
        double **p1, **p2;
        // Runs on every return from here on, so hits found before a failure are handed out too.
        // Being declared after hits, it is destroyed first and still finds the list.
        ~HandOut() {
            if (h.count == 0) h.release();
            *n = h.count;
            *p1 = h.arr[0];
            *p2 = h.arr[1];
        }
    } hand_out{hits, n, par1, par2};
    // Without a given room, order 4 starts with space for 128 hits.
    if (!hits.reserve(rc, room > 0 ? room : 8 * span->order * span->order)) return FALSE;

    bool may = false;
    if (!may_meet_itself(rc, span, &may)) return FALSE;
    if (!may) return TRUE;

    BScurve *h1 = nullptr, *h2 = nullptr;
    if (!halve(rc, span, TRUE, &h1, &h2)) return FALSE;
    if (!h1) return TRUE;
    auto** stack = static_cast<BScurve**>(BSdbgalloc(2 * sizeof(BScurve*)));
    if (!stack) {
        free_piece(h1);
        free_piece(h2);
        *rc = BSNOMEMORY;
        return FALSE;
    }
    stack[0] = h1;
    stack[1] = h2;
    int32_t count = 2;

    // Halves are new pieces every pass: nothing to find in a memo.
    NodeMemoScope no_memo(nullptr);
    SpanRecord A, B;
    // One pass's points and parameters on each half.
    WorkArray<double, 1> pass(5 * kPassRoom);
    // Sets the code instead of returning, so that the stack is still freed below.
    if (!pass.ok()) *rc = BSNOSTKMEMORY;
    // No arithmetic on the null of a failed allocation (the loop is skipped).
    double* pts = pass.data();
    // Layout of the block: 6144 doubles of points, then 2048 parameters on the first piece and
    // 2048 on the second.
    double* u1 = pass.ok() ? pts + 3 * kPassRoom : nullptr;
    double* u2 = pass.ok() ? u1 + kPassRoom : nullptr;
    const double dtol = BSparameters[BSTOLDIST];
    while (*rc == 0 && count > 0) {
        A.reset();
        B.reset();
        if (!BStst_stack(rc, &count, &stack, &A.cv, &B.cv)) break;
        int32_t m = 0;
        int16_t loose = 0;
        xbzs4(&A.cv, &B.cv, kPassRoom, &m, pts, u1, u2, &loose, rc);
        if (*rc != 0) break;
        double shared[3];
        // The second piece of a pair begins where the first ends. Both contain that joint, so a
        // hit there is no self-intersection and is dropped.
        pole_at(&B.cv, 0, shared);
        for (int32_t k = 0; k < m && *rc == 0; ++k) {
            const double* pt = pts + 3 * k;
            if (dist(pt, shared) < dtol) continue;
            double ua = u1[k], ub = u2[k];
            BSboolean on = 0;
            // The parameters are worked out again from the hit point on each piece before the pair
            // is stored.
            BSprptoncv(rc, &A.cv, pt, &ua, &on);
            if (*rc == 0) BSprptoncv(rc, &B.cv, pt, &ub, &on);
            if (*rc == 0) hits.append(rc, {ua, ub}, false);
        }
    }
    // After a normal end count is 0; after an error this frees the pairs still waiting.
    for (int32_t i = 0; i < count; ++i)
        free_piece(stack[i]);
    BSdbgfree(stack);
    return *rc == 0 ? TRUE : FALSE;
}

} // namespace splinemath::detail

extern "C" BSboolean BSspnslfint(int32_t* rc, BScurve* span, int32_t* n, double** par1, double** par2) {
    return spnslfint(rc, span, 0, n, par1, par2);
}
