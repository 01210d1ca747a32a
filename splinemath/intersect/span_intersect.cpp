// Crossings of two Bezier spans by node polygons and Newton iteration.
#include "splinemath/bs_spanint.h"

#include "splinemath/bs_cvcvdist.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"
#include "core/eval.h"
#include "intersect/span_intersect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr int kNodes = 76;
constexpr std::size_t kCandidates = 2047;

double dsq(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}
double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void mid(const double* a, const double* b, double* m) {
    for (int k = 0; k < 3; ++k)
        m[k] = 0.5 * (a[k] + b[k]);
}
// For one Bezier span the range lies between the two middle knots: with order 4 and 4 poles,
// knots[3] to knots[4].
double range_start(const BScurve* c) {
    return c->knots[c->order - 1];
}
double range_end(const BScurve* c) {
    return c->knots[c->num_poles];
}

// Entry check that protects the fixed node polygon.
bool span_ok(const BScurve* c, int32_t* rc) {
    if (!c || !c->poles || !c->knots) {
        *rc = -2;
        return false;
    }
    // The order is tested before the pole count, so an order above 16 is reported as 2 even when
    // the poles do not match it.
    if (c->order > 16) {
        *rc = 2;
        return false;
    }
    if (c->order < 2 || c->num_poles != c->order) {
        *rc = -2;
        return false;
    }
    return true;
}

// Changes the caller's span: a polynomial one loses its weights pointer, which is not freed.
// BSmaxlegsq and BStanlncvfn go by the pointer alone, and memo_fits turns away a polynomial span
// that still has one.
void null_weights(BScurve* c) {
    if (!c->rational) c->weights = nullptr;
}

struct Candidate {
    double pt[3];
    double u1, u2;
};

// Candidates in the order found. Node polygons of at most 46 nodes seed at
// most 45 x 45 pairs, so the list is never full; the check keeps it so.
class CandidateList {
  public:
    bool push(const Candidate& c) {
        if (size_ == kCandidates) return false;
        data_[size_++] = c;
        return true;
    }
    bool near(const double* p, double sqtol) const {
        for (std::size_t i = 0; i < size_; ++i)
            if (dsq(data_[i].pt, p) < sqtol) return true;
        return false;
    }
    std::size_t size() const { return size_; }
    const Candidate& operator[](std::size_t i) const { return data_[i]; }

  private:
    // Five doubles per candidate make this about 80 kB, and xbzs4 keeps the list on the stack.
    Candidate data_[kCandidates];
    std::size_t size_ = 0;
};

// Handed to the solver callbacks through user_data. For BStanlncvfn, a has to be the straight span
// and b the one whose parameter varies.
struct Pair {
    BScurve* a;
    BScurve* b;
};

void clamp_to(const BScurve* c, double* u) {
    int32_t rc = 0;
    BSadjpar(c->knots, c->order, c->num_poles, u, &rc);
}

bool unit_tangent(const BScurve* c, double u, double* P, double* T, int32_t* rc) {
    // v holds the point in its first three doubles and the derivative in the next three. The code
    // of the normalisation is kept apart in r2, so a zero tangent does not fail the caller.
    double v[6];
    BScveval(c, u, 1, v, rc);
    if (*rc != 0) return false;
    for (int k = 0; k < 3; ++k) {
        P[k] = v[k];
        T[k] = v[3 + k];
    }
    int32_t r2 = 0;
    BSnorvec(&r2, T); // a zero tangent stays as it is
    return true;
}

// Unit tangent from an evaluation with first derivative.
void unit_tangent_of(const double* v, double* P, double* T) {
    for (int k = 0; k < 3; ++k) {
        P[k] = v[k];
        T[k] = v[3 + k];
    }
    int32_t r2 = 0;
    BSnorvec(&r2, T);
}

// Set per thread by NodeMemoScope, which does not own the memo. While it is null each lookup
// misses and results are computed anew.
thread_local NodeMemo* open_memo = nullptr;

// Spans the memo can hold: a Bezier span of order at most 16 whose weights
// pointer is set exactly when it is rational.
bool memo_fits(const BScurve* c) {
    return c->order >= 1 && c->order <= 16 && c->num_poles == c->order && c->num_knots >= 0 &&
           c->num_knots <= 32 && (c->rational ? c->weights != nullptr : c->weights == nullptr);
}

// Compares contents, not addresses, because a span may be edited in place or its memory reused.
// The sizes are matched first so that the memcmp lengths fit both sides, and the tolerances are
// part of the key because the node polygon depends on them. Bitwise comparison tells 0.0 from
// -0.0, which costs only a recomputation.
bool same_span(const NodeMemo::Entry& e, const BScurve* c) {
    const int k = c->order;
    return e.used && e.order == c->order && e.num_poles == c->num_poles && e.rational == c->rational &&
           e.periodic == c->periodic && e.num_knots == c->num_knots &&
           std::memcmp(e.poles, c->poles, 3 * k * sizeof(double)) == 0 &&
           (!c->rational || std::memcmp(e.weights, c->weights, k * sizeof(double)) == 0) &&
           std::memcmp(e.knots, c->knots, c->num_knots * sizeof(double)) == 0 &&
           std::memcmp(e.params, BSparameters, sizeof(e.params)) == 0;
}

// The open memo's entry of span (a fitting one), or null.
NodeMemo::Entry* memo_find(const BScurve* span) {
    static_assert(sizeof(NodeMemo::Entry::params) == sizeof(BSparameters));
    NodeMemo* memo = open_memo;
    if (!memo || !memo_fits(span)) return nullptr;
    for (NodeMemo::Entry& e : memo->entry)
        if (same_span(e, span)) return &e;
    return nullptr;
}

// A fresh entry keyed by span (a fitting one) in the open memo.
NodeMemo::Entry* memo_make(const BScurve* span) {
    NodeMemo* memo = open_memo;
    if (!memo || !memo_fits(span)) return nullptr;
    // Entries are reused in turn: the slot at next is overwritten whatever it holds, so an entry
    // pointer is good only until enough new spans have come in.
    NodeMemo::Entry& e = memo->entry[memo->next];
    memo->next = (memo->next + 1) % NodeMemo::kEntries;
    const int k = span->order;
    e.used = true;
    e.has_nodes = e.has_collinear = false;
    e.order = span->order;
    e.num_poles = span->num_poles;
    e.rational = span->rational;
    e.periodic = span->periodic;
    e.num_knots = span->num_knots;
    std::copy(span->poles, span->poles + 3 * k, e.poles);
    if (span->rational) std::copy(span->weights, span->weights + k, e.weights);
    std::copy(span->knots, span->knots + span->num_knots, e.knots);
    std::memcpy(e.params, BSparameters, sizeof(e.params));
    return &e;
}

// BSspnndptpr through the open memo, if any.
void node_polygon(BScurve* span, int32_t* n, double* pts, double* prm, double* dev, int32_t* rc) {
    static_assert(NodeMemo::kNodes == kNodes);
    NodeMemo::Entry* e = memo_find(span);
    // An entry may exist for the collinear result alone, so finding one is not enough.
    if (e && e->has_nodes) {
        *rc = 0;
        *n = e->n;
        std::copy(e->points, e->points + 3 * e->n, pts);
        std::copy(e->nodes, e->nodes + e->n, prm);
        *dev = e->deviation;
        return;
    }
    BSspnndptpr(span, n, pts, prm, dev, rc);
    // A failure or a count that does not fit is passed on to the caller but not remembered.
    if (*rc != 0 || *n < 0 || *n > kNodes) return;
    if (!e) e = memo_make(span);
    if (!e) return;
    e->has_nodes = true;
    e->n = *n;
    std::copy(pts, pts + 3 * *n, e->points);
    std::copy(prm, prm + *n, e->nodes);
    e->deviation = *dev;
}

// True when BScveval's basis accepts the single span of span (order equal
// to the pole count) at every parameter: its tests read only knot
// differences, each against lim (zero_tol squared for values, zero_tol with
// derivatives), in lanes of four padded by 1.
bool basis_checks_pass(const BScurve* span, double lim) {
    const int k = span->order, s = k - 1;
    const double* t = span->knots;
    if (k < 1 || k > 16 || span->num_poles != k) return false;
    // Written as a negated >= so that a NaN difference fails too.
    if (!(std::fabs(t[s + 1] - t[s]) >= lim)) return false;
    // (j + 3) / 4 * 4 rounds j up to full lanes: j = 5 gives 8 lanes, of which r = 5, 6 and 7 take
    // the padding 1.0. For order 4 (s = 3) and j = 2 the differences are t[4] - t[2] and t[5] -
    // t[3].
    for (int j = 1; j < k; ++j)
        for (int r = 0; r < (j + 3) / 4 * 4; ++r) {
            const double d = r < j ? t[s + r + 1] - t[s + r + 1 - j] : 1.0;
            if (!(std::fabs(d) >= lim)) return false;
        }
    return true;
}

} // namespace

// Squared length of the longest leg of the control polygon. With weights the poles are
// homogeneous, so each is divided first: (2,0,0) with weight 2 is the point (1,0,0). Fewer than
// two poles give 0 unless a weight is zero, which gives -5.
extern "C" double BSmaxlegsq(int32_t n, const double* weights, const double* poles, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmaxlegsq");
    if (n < 0 || (n > 0 && !poles)) {
        *rc = -2;
        return 0;
    }
    double best = 0, prev[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        double p[3] = {poles[3 * i], poles[3 * i + 1], poles[3 * i + 2]};
        if (weights) {
            if (weights[i] == 0) {
                *rc = -5;
                return 0;
            }
            for (double& x : p)
                x /= weights[i];
        }
        if (i > 0) best = std::max(best, dsq(p, prev));
        std::copy(p, p + 3, prev);
    }
    return best;
}

extern "C" void BSitfoldpar(double start, double end, int16_t closed, double* u, int32_t* status) {
    *status = 0;
    if (!closed) {
        *u = std::clamp(*u, start, end);
        return;
    }
    double len = end - start, v = *u;
    int wraps = 0;
    while (v > end) {
        if (++wraps == 5 || !(len > 0)) {
            *status = 5;
            return;
        }
        v -= len;
    }
    wraps = 0;
    while (v < start) {
        if (++wraps == 5 || !(len > 0)) {
            *status = 5;
            return;
        }
        v += len;
    }
    *u = v;
}

// Samples the span into a node polygon and measures how far the polygon strays: deviation is the
// largest distance between the curve at the mid parameter of two neighbouring nodes and the middle
// of their chord. xbzs4 builds its search distance from it.
extern "C" void BSspnndptpr(BScurve* span, int32_t* n, double* points, double* params, double* deviation,
                            int32_t* rc) {
    *rc = 0;
    *n = 0;
    *deviation = 0;
    RcLog log(rc, "BSspnndptpr");
    if (!span_ok(span, rc)) return;
    null_weights(span);
    int32_t extra = 0;
    // A straight span asks for no extra nodes. Order 3 gets two more than higher orders, so with
    // the finer basis tolerance it asks for 4 and with the coarser one for 3.
    if (span->order > 2) extra = (BSparameters[BSTOLBASIS] < 0.00001 ? 2 : 1) + (span->order == 3 ? 2 : 0);
    BScvnodpts(span, extra, n, params, points, rc);
    if (*rc != 0) return;
    double worst = 0;
    // The upper bound protects the stack arrays u and v; a larger count or a failed basis check
    // takes the point by point loop below. Only values are evaluated, hence the squared tolerance.
    if (*n >= 2 && *n <= kNodes && basis_checks_pass(span, BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO])) {
        // One array evaluation computes what BScveval would at each mid
        // parameter (same span, same basis), without a call per point.
        double u[kNodes], v[3 * kNodes];
        for (int32_t i = 0; i + 1 < *n; ++i)
            u[i] = 0.5 * (params[i] + params[i + 1]);
        BScvarrev0(rc, span, u, *n - 1, v);
        if (*rc != 0) return;
        for (int32_t i = 0; i + 1 < *n; ++i) {
            double m[3];
            mid(points + 3 * i, points + 3 * (i + 1), m);
            worst = std::max(worst, dsq(v + 3 * i, m));
        }
        *deviation = std::sqrt(worst);
        return;
    }
    for (int32_t i = 0; i + 1 < *n; ++i) {
        double v[3], m[3];
        BScveval(span, 0.5 * (params[i] + params[i + 1]), 0, v, rc);
        if (*rc != 0) return;
        mid(points + 3 * i, points + 3 * (i + 1), m);
        worst = std::max(worst, dsq(v, m));
    }
    *deviation = std::sqrt(worst);
}

namespace {

// Point and first derivative of a Bezier span of order k (2 to 16) at u
// through the unchecked basis and the span's reciprocal table.
SPLINEMATH_HOT int32_t tangent_in_span(int k, const double* poles, const double* w, const double* t, double u,
                                       const double* table, double* out) {
    SPLINEMATH_HOT_RETURN(with_order(k, [&](auto K) {
        constexpr int KK = decltype(K)::value;
        if constexpr (KK >= 2 && KK <= kMaxOrder)
            eval_span<KK, 1, false, true>(k, poles, w, t, k - 1, u, 0.0, out, table);
        return 0;
    }));
}

// BScveval of a span with first derivative, many times over. When the
// basis checks of BScveval pass for the span (they read its knots only, so
// they pass at every parameter or at none), its unchecked basis computes the
// same values, here with the reciprocals of the knot differences divided
// once; otherwise every call is BScveval's.
class SpanTangents {
  public:
    // The table is computed from the knots once and the span is kept by pointer, so the span must
    // outlive this object and its knots must not change meanwhile.
    explicit SpanTangents(const BScurve* c) : c_(c) {
        const int k = c->order;
        if (k < 2 || !basis_checks_pass(c, zero_tol())) return;
        fast_ = with_order(k, [&](auto K) {
            constexpr int KK = decltype(K)::value;
            if constexpr (KK >= 2 && KK <= kMaxOrder) {
                basis_reciprocals<KK>(c->knots, k - 1, table_);
                return true;
            } else {
                return false;
            }
        });
    }
    // Point and first derivative at u into v (6 doubles).
    void eval(double u, double* v, int32_t* rc) const {
        if (!fast_) {
            BScveval(c_, u, 1, v, rc);
            return;
        }
        *rc = tangent_in_span(c_->order, c_->poles, c_->rational ? c_->weights : nullptr, c_->knots, u, table_, v);
    }

  private:
    const BScurve* c_;
    bool fast_ = false;
    double table_[(kMaxOrder - 1) * kReciprocalRow<kMaxOrder>] = {};
};

// BScvcviter that also hands out the last evaluations of both spans (point
// and first derivative, at the parameters written back when converged).
void cvciter(BScurve* span1, BScurve* span2, int16_t closed1, int16_t closed2, double ktol1, double ktol2,
             double* u1, double* u2, double* point, int16_t* converged, int32_t* rc, double* v1, double* v2) {
    *rc = 0;
    *converged = 0;
    RcLog log(rc, "BScvcviter");
    const double sqtol = BSparameters[BSTOLSQDIST], ztol = BSparameters[BSTOLZERO];
    double a0 = range_start(span1), a1 = range_end(span1), b0 = range_start(span2), b1 = range_end(span2);
    double x1 = *u1, x2 = *u2;
    const SpanTangents e1(span1), e2(span2);
    e1.eval(x1, v1, rc);
    if (*rc == 0) e2.eval(x2, v2, rc);
    if (*rc != 0) return;
    bool singular = false;
    int steps = 0;
    for (;;) {
        double d[3] = {v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]};
        double du1 = 0, du2 = 0;
        // Points this close need no step. Both increments stay 0, the points are evaluated once
        // more after folding, and the exit test ends the loop, for which ktol1 and ktol2 have to
        // be above zero.
        bool zero_step = dot(d, d) < 0.001 * sqtol;
        if (!zero_step) {
            const double *D1 = v1 + 3, *D2 = v2 + 3;
            double a = dot(D1, D1), b = dot(D1, D2), c = dot(D2, D2), d1 = dot(D1, d), d2 = dot(D2, d);
            // Least squares for du1 D1 - du2 D2 = d as a 2 x 2 system. det is minus the squared
            // length of the cross product of D1 and D2, so parallel or vanishing derivatives make
            // it small. For D1 = (1,0,0), D2 = (0,1,0) and d = (2,-3,0): det = -1, du1 = 2, du2 =
            // 3, which closes the gap.
            double det = b * b - a * c;
            if (std::fabs(det) < ztol) {
                singular = true;
                break;
            }
            du1 = (b * d2 - c * d1) / det;
            du2 = (a * d2 - b * d1) / det;
        }
        x1 += du1;
        x2 += du2;
        int32_t st = 0;
        BSitfoldpar(a0, a1, closed1, &x1, &st);
        if (st == 0) BSitfoldpar(b0, b1, closed2, &x2, &st);
        if (st == 5) return; // no point, no convergence
        if (!zero_step) ++steps;
        // Evaluated after the folding, so that v1 and v2 belong to the parameters handed back.
        e1.eval(x1, v1, rc);
        if (*rc == 0) e2.eval(x2, v2, rc);
        if (*rc != 0) return;
        if (steps >= 10 || (std::fabs(du1) < ktol1 && std::fabs(du2) < ktol2)) break;
    }
    // The distance decides, not how the loop ended: ten steps that finish close enough count as
    // converged, while small steps that finish apart do not.
    if (!singular && dsq(v1, v2) < sqtol) {
        *u1 = x1;
        *u2 = x2;
        *converged = 1;
    }
    mid(v1, v2, point);
}

} // namespace

extern "C" void BScvcviter(BScurve* span1, BScurve* span2, int16_t closed1, int16_t closed2, double ktol1,
                           double ktol2, double* u1, double* u2, double* point, int16_t* converged,
                           int32_t* rc) {
    double v1[6], v2[6];
    cvciter(span1, span2, closed1, closed2, ktol1, ktol2, u1, u2, point, converged, rc, v1, v2);
}

// Residuals of a tangential contact for BSqnwt2: f[0] averages how far each unit tangent leans
// along the other curve's normal, and f[1] is the distance between the two points. Both vanish
// where the curves meet and each tangent is at right angles to the other's normal.
extern "C" BSboolean BStan2cvfn(int32_t* rc, double* x, double* f, void** user_data) {
    *rc = 0;
    auto* pr = static_cast<const Pair*>(*user_data);
    clamp_to(pr->a, &x[0]);
    clamp_to(pr->b, &x[1]);
    double P[3], Q[3], T1[3], T2[3], N1[3], N2[3], M[3];
    BSboolean two = 0;
    if (!unit_tangent(pr->a, x[0], P, T1, rc) || !unit_tangent(pr->b, x[1], Q, T2, rc)) return 0;
    if (!BSprncp_nor(rc, pr->a, &x[0], N1, M, &two) || !BSprncp_nor(rc, pr->b, &x[1], N2, M, &two)) return 0;
    f[0] = 0.5 * (std::fabs(dot(N1, T2)) + std::fabs(dot(N2, T1)));
    f[1] = std::sqrt(dsq(P, Q));
    return 1;
}

// One unknown, the parameter on b: the residual is zero where the normal there is at right angles
// to the line. The distance plays no part here; BSpttan2cvs projects onto the line and checks it
// afterwards.
extern "C" BSboolean BStanlncvfn(int32_t* rc, double* x, double* f, void** user_data) {
    *rc = 0;
    auto* pr = static_cast<const Pair*>(*user_data);
    const BScurve* line = pr->a;
    double s[3], e[3];
    for (int k = 0; k < 3; ++k) {
        double w0 = line->weights ? line->weights[0] : 1.0, w1 = line->weights ? line->weights[1] : 1.0;
        s[k] = line->poles[k] / w0;
        e[k] = line->poles[3 + k] / w1;
    }
    double L[3] = {e[0] - s[0], e[1] - s[1], e[2] - s[2]};
    int32_t r2 = 0;
    BSnorvec(&r2, L);
    clamp_to(pr->b, &x[0]);
    double N[3], M[3];
    BSboolean two = 0;
    if (!BSprncp_nor(rc, pr->b, &x[0], N, M, &two)) return 0;
    f[0] = std::fabs(dot(L, N));
    return 1;
}

// Refines two nearby points into a tangential contact. The outputs are written only on success;
// -12 means that the solver gave up or the points did not come closer, and the caller's values
// then stay as they were.
extern "C" void BSpttan2cvs(BScurve* span1, BScurve* span2, double u1, double u2, double ktol1, double ktol2,
                            double* u1_out, double* u2_out, double* P, double* Q, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpttan2cvs");
    double P0[6], Q0[6];
    BScveval(span1, u1, 0, P0, rc);
    if (*rc == 0) BScveval(span2, u2, 0, Q0, rc);
    if (*rc != 0) return;
    const double start_d = dsq(P0, Q0);
    // With two straight spans line2 stays false, so span1 is the line and span2 takes the variable
    // role. A single straight span goes into pr.a, as BStanlncvfn expects.
    const bool line1 = span1->order == 2, line2 = !line1 && span2->order == 2;
    Pair pr{line2 ? span2 : span1, line2 ? span1 : span2};
    double low[2], high[2], start[2], sol[2];
    BSboolean per[2];
    BSqnwt_problem pb{};
    pb.fun_tol = 0.1 * BSparameters[BSTOLANGLE];
    pb.max_iter = 25;
    pb.full_step = 1;
    pb.user_data = &pr;
    pb.low = low;
    pb.high = high;
    pb.periodic = per;
    pb.start = start;
    pb.solution = sol;
    BSboolean ok;
    if (line1 || line2) {
        BScurve* var = pr.b;
        low[0] = range_start(var);
        high[0] = range_end(var);
        per[0] = var->phy_closed;
        start[0] = std::clamp(line1 ? u2 : u1, low[0], high[0]);
        pb.n = 1;
        pb.step_tol = std::max(line1 ? ktol2 : ktol1, 1e-300);
        ok = BSqnwt2(rc, &pb, BStanlncvfn);
    } else {
        low[0] = range_start(span1);
        high[0] = range_end(span1);
        low[1] = range_start(span2);
        high[1] = range_end(span2);
        per[0] = span1->phy_closed;
        per[1] = span2->phy_closed;
        start[0] = std::clamp(u1, low[0], high[0]);
        start[1] = std::clamp(u2, low[1], high[1]);
        pb.n = 2;
        pb.step_tol = std::max(std::min(ktol1, ktol2), 1e-300);
        ok = BSqnwt2(rc, &pb, BStan2cvfn);
    }
    if (!ok || *rc != 0) {
        if (*rc == 0) *rc = -12;
        return;
    }
    double x1, x2;
    if (pb.n == 2) {
        x1 = sol[0];
        x2 = sol[1];
        clamp_to(span1, &x1);
        clamp_to(span2, &x2);
    } else {
        // Evaluate the curved span and project its point onto the straight one.
        double xv = sol[0], pt[3], xl = line1 ? u1 : u2;
        clamp_to(pr.b, &xv);
        BScveval(pr.b, xv, 0, pt, rc);
        if (*rc != 0) return;
        BSboolean on = 0;
        // xl starts at the caller's parameter, which stays if the projection writes none. on is
        // not consulted: the distance test below decides.
        BSprptoncv(rc, pr.a, pt, &xl, &on);
        if (*rc != 0) return;
        x1 = line1 ? xl : xv;
        x2 = line1 ? xv : xl;
    }
    double Pn[3], Qn[3];
    BScveval(span1, x1, 0, Pn, rc);
    if (*rc == 0) BScveval(span2, x2, 0, Qn, rc);
    if (*rc != 0) return;
    // Reaching the iteration limit counts as failure. The negated test also turns away an
    // unchanged distance and NaN, so a start where the points already coincide ends with -12.
    if (pb.iterations >= 25 || !(dsq(Pn, Qn) < start_d)) {
        *rc = -12;
        return;
    }
    *u1_out = x1;
    *u2_out = x2;
    std::copy(Pn, Pn + 3, P);
    std::copy(Qn, Qn + 3, Q);
}

namespace splinemath::detail {

// Shares the memo entry with node_polygon: whichever runs first makes it, and the other adds its
// result. A failed test is not remembered.
void span_collinear(BScurve* span, int16_t* collinear, int32_t* rc) {
    NodeMemo::Entry* e = memo_find(span);
    if (e && e->has_collinear) {
        *rc = 0;
        *collinear = e->collinear;
        return;
    }
    BScollinmn2(span->num_poles, span->poles, span->weights, collinear, rc);
    if (*rc != 0) return;
    if (!e) e = memo_make(span);
    if (!e) return;
    e->has_collinear = true;
    e->collinear = *collinear;
}

// A memo given while another is open is ignored, so an inner scope goes on using the outer one; a
// null memo switches remembering off until the scope ends. Scopes must end in reverse order on the
// thread that opened them, as each puts back the pointer it saved.
NodeMemoScope::NodeMemoScope(NodeMemo* memo) : saved_(open_memo) {
    if (!memo || !open_memo) open_memo = memo;
}

NodeMemoScope::~NodeMemoScope() {
    open_memo = saved_;
}

// The nodes of both spans give two polygons. Each pair of segments closer than thr starts a Newton
// iteration, nearly tangential results are refined, and repeated points are dropped. The remaining
// candidates are then merged by runs and emitted. points needs 3 * room doubles, par1 and par2
// need room each.
void xbzs4(BScurve* span1, BScurve* span2, int32_t room, int32_t* n, double* points, double* par1,
           double* par2, int16_t* loose, int32_t* rc) {
    *rc = 0;
    *n = 0;
    *loose = 0;
    RcLog log(rc, "BSxbzs4");
    if (!span_ok(span1, rc) || !span_ok(span2, rc)) return;
    null_weights(span1);
    null_weights(span2);
    double kt1 = 0, kt2 = 0;
    BScvkttol2(span1->order, span1->knots, span1->num_poles, span1->poles, span1->weights, &kt1, rc);
    if (*rc == 0)
        BScvkttol2(span2->order, span2->knots, span2->num_poles, span2->poles, span2->weights, &kt2, rc);
    if (*rc != 0) return;
    double pts1[3 * kNodes], prm1[kNodes], pts2[3 * kNodes], prm2[kNodes], dev1 = 0, dev2 = 0;
    int32_t n1 = 0, n2 = 0;
    node_polygon(span1, &n1, pts1, prm1, &dev1, rc);
    if (*rc == 0) node_polygon(span2, &n2, pts2, prm2, &dev2, rc);
    if (*rc != 0) return;

    const double dtol = BSparameters[BSTOLDIST], sqtol = BSparameters[BSTOLSQDIST];
    const double ztol = BSparameters[BSTOLZERO];
    // The polygons stray from the curves, so crossing curves may have polygons that do not touch.
    // Deviations of 0.002 and 0.01 with a distance tolerance of 0.001 give 2.5 * 0.01 = 0.025.
    const double thr = 2.5 * std::max({dev1, dev2, dtol});
    const double a0 = range_start(span1), a1 = range_end(span1), b0 = range_start(span2),
                 b1 = range_end(span2);
    // Segment boxes of polygon 2 and the box of all of them: a segment of
    // polygon 1 apart from the whole box is apart from every segment in it
    // (a NaN corner keeps every row).
    bool rows = true;
    double lo2[3 * kNodes], hi2[3 * kNodes], all_lo[3] = {INFINITY, INFINITY, INFINITY},
                                            all_hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int32_t j = 0; j + 1 < n2; ++j)
        for (int k = 0; k < 3; ++k) {
            const double r = pts2[3 * j + k], s = pts2[3 * j + 3 + k];
            lo2[3 * j + k] = std::min(r, s);
            hi2[3 * j + k] = std::max(r, s);
            all_lo[k] = std::min(all_lo[k], lo2[3 * j + k]);
            all_hi[k] = std::max(all_hi[k], hi2[3 * j + k]);
            rows = rows && !std::isnan(lo2[3 * j + k]) && !std::isnan(hi2[3 * j + k]);
        }
    // The same for blocks of kBlock consecutive segments of polygon 2.
    constexpr int32_t kBlock = 8;
    double blo[3 * (kNodes / kBlock + 1)], bhi[3 * (kNodes / kBlock + 1)];
    for (int32_t j = 0; j + 1 < n2; ++j)
        for (int k = 0; k < 3; ++k) {
            const int32_t b = 3 * (j / kBlock) + k;
            blo[b] = j % kBlock == 0 ? lo2[3 * j + k] : std::min(blo[b], lo2[3 * j + k]);
            bhi[b] = j % kBlock == 0 ? hi2[3 * j + k] : std::max(bhi[b], hi2[3 * j + k]);
        }
    CandidateList cands;
    for (int32_t i = 0; i + 1 < n1; ++i) {
        const double *p = pts1 + 3 * i, *q = p + 3;
        double lo1[3], hi1[3];
        bool row_apart = false;
        for (int k = 0; k < 3; ++k) {
            lo1[k] = std::min(p[k], q[k]);
            hi1[k] = std::max(p[k], q[k]);
            row_apart = row_apart || all_lo[k] - hi1[k] > thr || lo1[k] - all_hi[k] > thr;
        }
        if (rows && row_apart) continue;
        for (int32_t j = 0; j + 1 < n2; ++j) {
            if (rows && j % kBlock == 0) {
                bool block_apart = false;
                for (int k = 0; k < 3 && !block_apart; ++k)
                    block_apart = blo[3 * (j / kBlock) + k] - hi1[k] > thr || lo1[k] - bhi[3 * (j / kBlock) + k] > thr;
                if (block_apart) {
                    // Together with the loop's own step this lands on the next block start: from 8
                    // to 15, then 16.
                    j += kBlock - 1;
                    continue;
                }
            }
            const double *r = pts2 + 3 * j, *s = r + 3;
            bool apart = false;
            for (int k = 0; k < 3 && !apart; ++k)
                apart = lo2[3 * j + k] - hi1[k] > thr || lo1[k] - hi2[3 * j + k] > thr;
            if (apart) continue;
            double dist, pa[3], pb[3], ta, tb;
            BSdlsegs2(p, q, r, s, &dist, pa, pb, &ta, &tb, rc);
            if (*rc != 0) return;
            if (!(dist < thr)) continue;
            // The iteration starts from the middle of both parameter intervals, not from ta and
            // tb; the segment distance only decides whether the pair is tried.
            double u1 = 0.5 * (prm1[i] + prm1[i + 1]), u2 = 0.5 * (prm2[j] + prm2[j + 1]), pt[3];
            int16_t conv = 0;
            double e1[6], e2[6];
            cvciter(span1, span2, span1->phy_closed, span2->phy_closed, kt1, kt2, &u1, &u2, pt, &conv, rc, e1, e2);
            if (*rc != 0) return;
            if (!conv) continue;
            const double c1 = u1, c2 = u2;
            if (u1 < a0 && a0 - u1 < kt1) u1 = a0;
            if (u1 > a1 && u1 - a1 < kt1) u1 = a1;
            if (u2 < b0 && b0 - u2 < kt2) u2 = b0;
            if (u2 > b1 && u2 - b1 < kt2) u2 = b1;
            // The iteration's last evaluations are at the converged
            // parameters; only a parameter moved onto a range end needs one.
            double P[3], T1[3], Q[3], T2[3];
            if (u1 == c1)
                unit_tangent_of(e1, P, T1);
            else if (!unit_tangent(span1, u1, P, T1, rc))
                return;
            if (u2 == c2)
                unit_tangent_of(e2, Q, T2);
            else if (!unit_tangent(span2, u2, Q, T2, rc))
                return;
            double cr[3] = {T1[1] * T2[2] - T1[2] * T2[1], T1[2] * T2[0] - T1[0] * T2[2],
                            T1[0] * T2[1] - T1[1] * T2[0]};
            double sine = std::sqrt(dot(cr, cr));
            // The tangents have unit length, so this is the sine of their angle; 0.0785 is about
            // 4.5 degrees. At so flat a crossing a long stretch of both curves lies within
            // tolerance, so the Newton result is uncertain along them and is refined. Tangents
            // parallel within ztol skip this and keep the converged point.
            if (sine > ztol && sine < 0.0785) {
                *loose = 1;
                double w1 = u1, w2 = u2;
                BSpttan2cvs(span1, span2, u1, u2, kt1, kt2, &w1, &w2, P, Q, rc);
                // Lack of memory ends the call; another failure is cleared and BSmdstbzbz is tried
                // from the same parameters.
                if (*rc == -13 || *rc == 33) return;
                if (*rc != 0) {
                    *rc = 0;
                    double d = 0;
                    BSmdstbzbz(span1, span2, u1, u2, kt1, kt2, &w1, &w2, P, Q, &d, rc);
                    if (*rc != 0) return;
                }
                u1 = w1;
                u2 = w2;
                mid(P, Q, pt);
            }
            // A crossing near a node is often reached from more than one segment pair, so the
            // whole list is searched, not just its last entry.
            if (cands.near(pt, sqtol)) continue;
            if (!cands.push(Candidate{{pt[0], pt[1], pt[2]}, u1, u2})) {
                *rc = 44;
                return;
            }
        }
    }

    // One hit per run of candidates that lie together.
    double l1 = BSmaxlegsq(span1->num_poles, span1->weights, span1->poles, rc);
    if (*rc != 0) return;
    double l2 = BSmaxlegsq(span2->num_poles, span2->weights, span2->poles, rc);
    if (*rc != 0) return;
    // Squared lengths: the run test 10000 * d^2 <= 0.1 * l^2 lets d be at most about 0.0032 of the
    // shorter of the two longest legs. For longest legs of 10 and 20, cthr = 10 and d may reach
    // about 0.032.
    const double cthr = 0.1 * std::min(l1, l2);
    auto emit = [&](const double* pt, double u1, double u2) {
        if (*n >= room) {
            *rc = 44;
            return false;
        }
        std::copy(pt, pt + 3, points + 3 * *n);
        par1[*n] = u1;
        par2[*n] = u2;
        ++*n;
        return true;
    };
    const std::size_t m = cands.size();
    for (std::size_t i = 0; i < m;) {
        std::size_t j = i;
        // Only neighbours in the order found are compared, so the ends of a long run can be
        // farther apart than the limit.
        while (j + 1 < m && 10000.0 * dsq(cands[j].pt, cands[j + 1].pt) <= cthr)
            ++j;
        if (j == i) {
            if (!emit(cands[i].pt, cands[i].u1, cands[i].u2)) return;
        } else {
            double pt[3];
            mid(cands[i].pt, cands[j].pt, pt);
            // The projection writes a parameter only inside the span's box.
            double u1 = cands[i].u1, u2 = cands[i].u2;
            BSboolean on1 = 0, on2 = 0;
            // Both projections have to succeed for the merged point to count; span2 is not tried
            // when the middle already misses span1.
            BSprptoncv(rc, span1, pt, &u1, &on1);
            if (*rc == 0 && on1) BSprptoncv(rc, span2, pt, &u2, &on2);
            if (*rc != 0) return;
            if (on1 && on2) {
                if (!emit(pt, u1, u2)) return;
            } else {
                // Distinct crossings close together: their mid point is on
                // neither span, so each converged candidate stands for itself.
                for (std::size_t r = i; r <= j; ++r)
                    if (!emit(cands[r].pt, cands[r].u1, cands[r].u2)) return;
            }
        }
        i = j + 1;
    }
}

} // namespace splinemath::detail

extern "C" void BSxbzs4(BScurve* span1, BScurve* span2, int32_t* n, double* points, double* par1,
                        double* par2, int16_t* loose, int32_t* rc) {
    // The caller's arrays must hold 256 hits, which is 768 doubles for points.
    xbzs4(span1, span2, 256, n, points, par1, par2, loose, rc);
}
