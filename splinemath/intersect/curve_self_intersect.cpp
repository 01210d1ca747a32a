// Self-intersections of whole curves: straight curves that run back over
// themselves give overlaps between their monotonic pieces; other curves are
// walked span by span, each span against itself and against the rest.
#include "splinemath/bs_slfint.h"

#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "analysis/geom_detail.h"
#include "core/detail.h"
#include "intersect/self_intersect.h"
#include "intersect/span_intersect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr int kMaxOrder = 16;
// Room of one curve/curve intersection of a span with the rest.
constexpr int32_t kPairRoom = 256;

double start_of(const BScurve* c) {
    return c->knots[c->order - 1];
}
double end_of(const BScurve* c) {
    return c->knots[c->num_poles];
}

// Appends every hit of the self-intersection of one span.
bool append_span_hits(int32_t* rc, BScurve* span, HitList& hits) {
    int32_t n = 0;
    double *a = nullptr, *b = nullptr;
    spnslfint(rc, span, 0, &n, &a, &b);
    for (int32_t i = 0; i < n && *rc == 0; ++i)
        hits.append(rc, {a[i], b[i]}, true);
    if (a) BSdbgfree(a);
    if (b) BSdbgfree(b);
    return *rc == 0;
}

// Self-intersections of the span of a walk piece: the piece itself when it
// is one span, else (spans shorter than the knot tolerance went into it)
// its longest span.
bool span_hits(int32_t* rc, BScurve* piece, HitList& hits) {
    if (piece->num_poles == piece->order) return append_span_hits(rc, piece, hits);
    ScratchCurve part(piece->num_poles, piece->rational, piece->num_knots, rc);
    if (!part.ok()) return false;
    int32_t longest = piece->order - 1;
    for (int32_t i = longest; i < piece->num_poles; ++i)
        if (piece->knots[i + 1] - piece->knots[i] > piece->knots[longest + 1] - piece->knots[longest]) longest = i;
    const double u0 = piece->knots[longest], u1 = piece->knots[longest + 1];
    const BSboolean no_planar = FALSE;
    if (!BSactivsplt(rc, piece, &u0, &u1, part.get(), &no_planar)) {
        if (*rc != BSINARG) return false;
        *rc = 0;
        return true;
    }
    if (part.get()->num_poles != part.get()->order) return true;
    return append_span_hits(rc, part.get(), hits);
}

// The closing point of a closed curve is no self-intersection.
void drop_closing_point(HitList& hits, double start, double end, double ktol) {
    for (int32_t i = 0; i < hits.count;) {
        if (std::fabs(hits.arr[0][i] - start) <= ktol && std::fabs(hits.arr[1][i] - end) <= ktol)
            hits.erase(i);
        else
            ++i;
    }
}

// Records whose scratch arrays hold one piece each, released together.
class ScratchPieces {
  public:
    explicit ScratchPieces(int32_t n) : cv_(static_cast<std::size_t>(n)) {
        if (cv_.ok())
            for (int32_t i = 0; i < n; ++i)
                cv_[i] = BScurve{};
    }
    ScratchPieces(const ScratchPieces&) = delete;
    ScratchPieces& operator=(const ScratchPieces&) = delete;
    ~ScratchPieces() {
        if (!cv_.ok()) return;
        for (std::size_t i = 0; i < cv_.size(); ++i)
            if (cv_[i].poles || cv_[i].knots || cv_[i].weights) {
                int32_t rc = 0;
                BSstfrecvfl(&rc, &cv_[i]);
            }
    }
    bool ok() const { return cv_.ok(); }
    BScurve& operator[](int32_t i) { return cv_[i]; }

  private:
    WorkArray<BScurve, 8> cv_;
};

// A straight curve traversed back and forth: overlaps of every two of its
// monotonic pieces, after its stationary stretches.
bool straight_overlaps(int32_t* rc, BScurve* curve, double ktol, OverlapList& overs) {
    const int32_t n = curve->num_poles;
    WorkArray<double, 300> pts(6 * static_cast<std::size_t>(n));
    WorkArray<double, 100> prm(2 * static_cast<std::size_t>(n)), ranges(2 * static_cast<std::size_t>(n)),
        ends(2 * static_cast<std::size_t>(n));
    if (!pts.ok() || !prm.ok() || !ranges.ok() || !ends.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    int32_t p = 0, s = 0;
    BSfndturovr(curve, &p, pts.data(), prm.data(), &s, ranges.data(), ends.data(), rc);
    if (*rc != 0) return false;
    int32_t kept = 0;
    for (int32_t i = 0; i < p; ++i) {
        if (prm[2 * i + 1] - prm[2 * i] < ktol) continue;
        std::memmove(pts.data() + 6 * kept, pts.data() + 6 * i, 6 * sizeof(double));
        prm[2 * kept] = prm[2 * i];
        prm[2 * kept + 1] = prm[2 * i + 1];
        ++kept;
    }
    p = kept;
    if (p <= 1) return true;

    ScratchPieces piece(p);
    if (!piece.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    const BSboolean no_planar = FALSE;
    for (int32_t i = 0; i < p; ++i) {
        if (!BSstallcvfl(n, curve->rational, curve->num_knots, &piece[i], rc)) return false;
        if (!BSactivsplt(rc, curve, &prm[2 * i], &prm[2 * i + 1], &piece[i], &no_planar)) return false;
    }
    const int64_t room = static_cast<int64_t>(p) * (p - 1) / 2 + s;
    if (room > INT32_MAX / 8) {
        *rc = BSNOMEMORY;
        return false;
    }
    if (!overs.reserve(rc, static_cast<int32_t>(room))) return false;
    for (int32_t k = 0; k < s; ++k)
        if (!overs.append(rc, {ranges[2 * k], ranges[2 * k + 1], ends[2 * k], ends[2 * k + 1]}, true)) return false;

    const double near = 10.0 * BSparameters[BSTOLDIST];
    // The closest point of pieces[on] to point: its parameter and distance.
    auto project = [&](int32_t on, const double* point, double* t, double* d) {
        double foot[3];
        BSmdstptcv(&piece[on], point, t, foot, d, rc);
        return *rc == 0;
    };
    for (int32_t i = 0; i < p; ++i) {
        const double *si = pts.data() + 6 * i, *ei = si + 3;
        for (int32_t j = i + 1; j < p; ++j) {
            const double *sj = pts.data() + 6 * j, *ej = sj + 3;
            double dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += (ei[k] - si[k]) * (ej[k] - sj[k]);
            const bool same = dot >= 0;
            // The end of j that corresponds to the start of i, and the other.
            const double* c0 = same ? sj : ej;
            const double* c1 = same ? ej : sj;
            const double t0 = same ? prm[2 * j] : prm[2 * j + 1];
            const double t1 = same ? prm[2 * j + 1] : prm[2 * j];
            double a0 = 0, b0 = 0, t = 0, d = 0;
            if (!project(j, si, &t, &d)) return false;
            if (d < near) {
                a0 = prm[2 * i];
                b0 = t;
            } else {
                if (!project(i, c0, &t, &d)) return false;
                a0 = t;
                b0 = t0;
            }
            double a1 = 0, b1 = 0;
            bool found = false;
            if (!project(j, ei, &t, &d)) return false;
            if (d < near && std::fabs(t - b0) > ktol) {
                a1 = prm[2 * i + 1];
                b1 = t;
                found = true;
            } else {
                if (!project(i, c1, &t, &d)) return false;
                if (d < near && std::fabs(t - a0) > ktol) {
                    a1 = t;
                    b1 = t1;
                    found = true;
                }
            }
            if (found && !overs.append(rc, {a0, a1, b0, b1}, true)) return false;
        }
    }
    return true;
}

// A piece of the walk whose arrays the split allocated.
struct SplitPiece {
    BScurve cv{};
    SplitPiece() = default;
    SplitPiece(const SplitPiece&) = delete;
    SplitPiece& operator=(const SplitPiece&) = delete;
    ~SplitPiece() { clear(); }
    void clear() {
        for (double* p : {cv.poles, cv.knots, cv.weights})
            if (p) BSdbgfree(p);
        cv = BScurve{};
    }
    void take(SplitPiece& other) {
        clear();
        cv = other.cv;
        other.cv = BScurve{};
    }
};

// Hits and overlaps of the span left with the rest of the curve after it.
bool span_against_rest(int32_t* rc, BScurve* left, BScurve* right, double knot, double ktol, HitList& hits,
                       OverlapList& overs) {
    double pts_buf[3 * kPairRoom], p1_buf[kPairRoom], p2_buf[kPairRoom];
    double opts_buf[6 * kPairRoom], op1_buf[2 * kPairRoom], op2_buf[2 * kPairRoom];
    int32_t n_int = 0, n_over = 0;
    int16_t pts_alloc = 0, over_alloc = 0;
    double *pts = nullptr, *p1 = nullptr, *p2 = nullptr, *opts = nullptr, *op1 = nullptr, *op2 = nullptr;
    BScvcvint(left, right, 1, kPairRoom, kPairRoom, pts_buf, p1_buf, p2_buf, opts_buf, op1_buf, op2_buf, &n_int,
              &n_over, &pts_alloc, &over_alloc, &pts, &p1, &p2, &opts, &op1, &op2, rc);
    if (*rc == 0) {
        const double* u = pts_alloc ? p1 : p1_buf;
        const double* v = pts_alloc ? p2 : p2_buf;
        // The point that the two pieces share is no self-intersection.
        for (int32_t i = 0; i < n_int && *rc == 0; ++i)
            if (std::fabs(u[i] - knot) > ktol) hits.append(rc, {u[i], v[i]}, true);
        const double* a = over_alloc ? op1 : op1_buf;
        const double* b = over_alloc ? op2 : op2_buf;
        for (int32_t k = 0; k < n_over && *rc == 0; ++k)
            overs.append(rc, {a[2 * k], a[2 * k + 1], b[2 * k], b[2 * k + 1]}, true);
    }
    for (double* q : {pts, p1, p2, opts, op1, op2})
        if (q) BSdbgfree(q);
    return *rc == 0;
}

bool degenerate(int32_t* rc, const BScurve* c, bool* degn) {
    int16_t flag = 0;
    BStstcvdegn(c, &flag, rc);
    *degn = flag != 0;
    return *rc == 0;
}

// Turning parameters of every straight span of curve become knots of copy,
// so that no span of the copy runs back on itself.
bool insert_turns(int32_t* rc, BScurve* curve, double ktol, BScurve* copy) {
    ScratchCurve span(curve->num_poles, curve->rational, curve->num_knots, rc);
    if (!span.ok()) return false;
    const BSboolean no_planar = FALSE;
    const double lo = start_of(copy), hi = end_of(copy);
    const double inside = std::max(ktol, BSparameters[BSTOLKNOT]);
    for (int32_t j = curve->order - 1; j < curve->num_poles; ++j) {
        const double u0 = curve->knots[j], u1 = curve->knots[j + 1];
        // Spans shorter than the knot tolerance have no part of their own.
        if (u1 - u0 < ktol) continue;
        if (!BSactivsplt(rc, curve, &u0, &u1, span.get(), &no_planar)) {
            if (*rc != BSINARG) return false;
            *rc = 0;
            continue;
        }
        BScurve* s = span.get();
        int16_t straight = 0;
        BScollinmn2(s->num_poles, s->poles, s->rational ? s->weights : nullptr, &straight, rc);
        if (*rc != 0) return false;
        if (!straight) continue;
        int32_t count = 0;
        double points[3 * kMaxOrder], params[kMaxOrder];
        BSfndcvtrns(s, &count, points, params, rc);
        if (*rc != 0) return false;
        const int32_t once = 1;
        for (int32_t k = 0; k < count; ++k) {
            if (!(params[k] > lo + inside && params[k] < hi - inside)) continue;
            if (!BSadd_kt(rc, copy, &params[k], &once)) return false;
        }
    }
    return true;
}

bool general_curve(int32_t* rc, BScurve* curve, double ktol, HitList& hits, OverlapList& overs) {
    const int16_t order = curve->order;
    BScurve* copy = nullptr;
    BSalloccv(order, curve->num_poles, curve->rational, 0, &copy, rc);
    struct CopyRelease {
        BScurve*& c;
        ~CopyRelease() {
            int32_t r = 0;
            if (c) BSfreecv(&r, c);
        }
    } release_copy{copy};
    if (*rc != 0) return false;
    if (!BScv_copy(rc, curve, copy)) return false;
    if (!copy->rational) copy->weights = nullptr;
    if (!insert_turns(rc, curve, ktol, copy)) return false;

    const int32_t n = copy->num_poles;
    WorkArray<double, 300> wp(3 * static_cast<std::size_t>(n));
    WorkArray<double, 100> wk(static_cast<std::size_t>(copy->num_knots)), ww(static_cast<std::size_t>(n));
    if (!wp.ok() || !wk.ok() || !ww.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    BScurve work{};
    work.poles = wp.data();
    work.knots = wk.data();
    work.weights = copy->rational ? ww.data() : nullptr;
    if (!BScv_copy(rc, copy, &work)) return false;
    // The span routines read the end poles as the curve's ends.
    if (!BScnvtomkt(rc, &work)) return false;
    if (!work.rational) work.weights = nullptr;

    bool may = false;
    if (!may_meet_itself(rc, &work, &may)) return false;
    if (!may) return true;

    if (!hits.reserve(rc, 20) || !overs.reserve(rc, 10)) return false;
    const double start = start_of(copy), end = end_of(copy);
    const bool closed = curve->phy_closed != 0;
    if (n == order) {
        if (!append_span_hits(rc, &work, hits)) return false;
        if (closed) drop_closing_point(hits, start, end, ktol);
        return true;
    }

    // Spans met again by later curve/curve intersections keep their node
    // polygons for the whole walk.
    NodeMemo memo;
    NodeMemoScope memo_scope(&memo);
    BScurve* cur = &work;
    SplitPiece held, left, right;
    for (int32_t j = order; j <= n; ++j) {
        const double knot = copy->knots[j];
        if (copy->knots[j - 1] == knot) continue;
        BScurve* tested = nullptr;
        bool last = knot >= end, degn = false;
        if (!last) {
            // No routine of the walk reads the planar flags of the split's
            // results: the split skips their planarity test.
            const BSboolean planar_test = FALSE;
            left.clear();
            right.clear();
            if (!BScvsplit(rc, cur, &knot, &left.cv, &right.cv, &planar_test)) return false;
            // A span shorter than the piece's knot tolerance leaves the left
            // piece empty and stays at the start of the right one.
            if (left.cv.num_poles > 0) {
                tested = &left.cv;
                if (!degenerate(rc, &left.cv, &degn)) return false;
                if (!degn) {
                    if (order >= 3 && !span_hits(rc, &left.cv, hits)) return false;
                    if (right.cv.num_poles > 0 &&
                        !span_against_rest(rc, &left.cv, &right.cv, knot, ktol, hits, overs))
                        return false;
                }
            }
            last = right.cv.num_poles == 0;
            held.take(right);
            cur = &held.cv;
        } else {
            tested = cur;
            if (!degenerate(rc, cur, &degn)) return false;
            if (!degn && order >= 3 && !span_hits(rc, cur, hits)) return false;
        }
        if (closed && tested && std::fabs(start_of(tested) - start) <= ktol) drop_closing_point(hits, start, end, ktol);
        if (last) break;
    }

    for (int32_t i = 0; i < hits.count; ++i)
        if (hits.arr[0][i] > hits.arr[1][i]) std::swap(hits.arr[0][i], hits.arr[1][i]);
    // A hit at an overlap's end belongs to the overlap.
    for (int32_t i = 0; i < hits.count;) {
        bool on_overlap = false;
        for (int32_t k = 0; k < overs.count && !on_overlap; ++k)
            on_overlap = std::fabs(hits.arr[0][i] - overs.arr[0][k]) <= ktol ||
                         std::fabs(hits.arr[0][i] - overs.arr[1][k]) <= ktol;
        if (on_overlap)
            hits.erase(i);
        else
            ++i;
    }
    join_overlaps(overs, BSparameters[BSTOLENDPT]);
    return true;
}

} // namespace

namespace splinemath::detail {

void join_overlaps(OverlapList& overs, double tol) {
    double *a0 = overs.arr[0], *a1 = overs.arr[1], *b0 = overs.arr[2], *b1 = overs.arr[3];
    auto meets = [tol](double x, double y) { return std::fabs(x - y) <= tol; };
    for (int32_t v = 0; v + 1 < overs.count;) {
        const int32_t w = v + 1;
        const bool same_range = meets(a0[v], a0[w]) && meets(a1[v], a1[w]);
        // Both ranges must continue each other, in the same sense along the
        // later piece, or the joined second range would fold onto itself.
        const bool continues = meets(a1[v], a0[w]) && meets(b1[v], b0[w]) &&
                               (b1[v] - b0[v]) * (b1[w] - b0[w]) > 0;
        if (!same_range && continues) {
            a1[v] = a1[w];
            b1[v] = b1[w];
            overs.erase(w);
        } else {
            ++v;
        }
    }
}

} // namespace splinemath::detail

extern "C" BSboolean BScv_slfint(int32_t* rc, BScurve* curve, int32_t* n_hits, double** hit_a, double** hit_b,
                                 int32_t* n_overs, double** a0, double** a1, double** b0, double** b1) {
    *rc = 0;
    RcLog log(rc, "BScv_slfint");
    *n_hits = *n_overs = 0;
    *hit_a = *hit_b = *a0 = *a1 = *b0 = *b1 = nullptr;
    if (!curve || !curve->poles || !curve->knots || (curve->rational && !curve->weights)) {
        *rc = BSNULL;
        return FALSE;
    }
    if (curve->order > kMaxOrder) {
        *rc = BSINVORDER;
        return FALSE;
    }
    if (curve->order < 2 || curve->num_poles < curve->order || curve->num_knots != curve->order + curve->num_poles) {
        *rc = BSINARG;
        return FALSE;
    }
    if (!curve->rational) curve->weights = nullptr;
    HitList hits;
    OverlapList overs;
    // What is stored stays with the caller; empty lists go back null.
    struct HandOut {
        HitList& h;
        OverlapList& o;
        int32_t *nh, *no;
        double** out[6];
        ~HandOut() {
            if (h.count == 0) h.release();
            if (o.count == 0) o.release();
            *nh = h.count;
            *no = o.count;
            for (int k = 0; k < 2; ++k)
                *out[k] = h.arr[k];
            for (int k = 0; k < 4; ++k)
                *out[2 + k] = o.arr[k];
        }
    } hand_out{hits, overs, n_hits, n_overs, {hit_a, hit_b, a0, a1, b0, b1}};

    double ktol = 0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &ktol, rc);
    if (*rc != 0) return FALSE;
    int16_t straight = 0;
    BScollinmn2(curve->num_poles, curve->poles, curve->weights, &straight, rc);
    if (*rc != 0) return FALSE;
    const bool ok = straight ? straight_overlaps(rc, curve, ktol, overs) : general_curve(rc, curve, ktol, hits, overs);
    return ok && *rc == 0 ? TRUE : FALSE;
}
