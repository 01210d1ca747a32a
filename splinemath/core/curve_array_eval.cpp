// Curve evaluation over ascending parameter arrays: one forward walk of the
// spans for the whole array, never a search per parameter.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"

#include "core/curve_eval.h"
#include "core/detail.h"
#include "core/eval.h"

#include <cmath>
#include <cstdint>

using namespace splinemath::detail;

namespace {

// Values of the whole array through the unchecked inline basis; HOM writes
// homogeneous points (x*w, y*w, z*w, w) instead of dividing by w.
template <bool HOM> void eval_array(const BScurve* cv, const double* params, int32_t count, double* out) {
    // The order must already lie within kMaxBasisOrder, since this function returns no status.
    // BScvarrev0 and BScvarrev0w call check_curve first for that reason.
    const int k = cv->order;
    const int32_t np = cv->num_poles;
    const double* t = cv->knots;
    const double* P = cv->poles;
    const double* w = cv->rational ? cv->weights : nullptr;
    with_order(k, [&](auto K) {
        constexpr int KK = decltype(K)::value;
        constexpr int CAP = KK > 0 ? KK : kMaxBasisOrder;
        // The span index carries over from one parameter to the next and never moves back. A
        // parameter smaller than its predecessor would be evaluated with the polynomial of a later
        // span.
        int32_t s = k - 1;
        // Fixed orders divide once per span: the points of a span share the
        // reciprocals of their knot differences.
        constexpr bool kTable = !HOM && KK > 1;
        double table[kTable ? (KK - 1) * kReciprocalRow<KK> : 1] = {};
        // No real span equals -1, so the first point fills the table.
        int32_t table_span = -1;
        for (int32_t i = 0; i < count; ++i) {
            const double u = params[i];
            // The strict comparison keeps a parameter equal to a knot in the span on its left.
            // With k = 2, np = 3 and knots 0 0 1 2 2, u = 1 stays in span 1 and u = 1.5 moves to
            // span 2. Parameters beyond the end stay in span np - 1.
            while (s < np - 1 && u > t[s + 1])
                ++s;
            if constexpr (kTable) {
                if (s != table_span) {
                    basis_reciprocals<KK>(t, s, table);
                    table_span = s;
                }
                eval_span<KK, 0, false, true>(k, P, w, t, s, u, 0.0, out + 3 * i, table);
            } else if constexpr (!HOM) {
                eval_span<KK, 0, false>(k, P, w, t, s, u, 0.0, out + 3 * i);
            } else {
                double N[CAP];
                basis<KK, 0, false>(k, t, s, u, 0.0, N, nullptr, nullptr);
                // Span s is influenced by poles s - k + 1 to s, for example poles 2 to 5 for k = 4
                // and s = 5.
                const int32_t first = s - k + 1;
                double x = 0.0, y = 0.0, z = 0.0, ws = 0.0;
                for (int r = 0; r < k; ++r) {
                    const double* q = P + 3 * (first + r);
                    // The poles of a rational curve are stored already multiplied by their
                    // weights, so the weight enters only the fourth sum.
                    x += N[r] * q[0], y += N[r] * q[1], z += N[r] * q[2];
                    ws += N[r] * (w ? w[first + r] : 1.0);
                }
                double* o = out + 4 * i;
                o[0] = x, o[1] = y, o[2] = z, o[3] = ws;
            }
        }
        return 0;
    });
}

SPLINEMATH_HOT void eval_points(const BScurve* cv, const double* params, int32_t count, double* out) {
    SPLINEMATH_HOT_RETURN(eval_array<false>(cv, params, count, out));
}

SPLINEMATH_HOT void eval_homogeneous(const BScurve* cv, const double* params, int32_t count, double* out) {
    SPLINEMATH_HOT_RETURN(eval_array<true>(cv, params, count, out));
}

// Walks the spans of an ascending parameter array as BSfndspnarr does and
// evaluates point and d derivatives at each parameter in turn.
class SpanWalk {
  public:
    SpanWalk(const BScurve* cv, const double* params) : cv_(cv), params_(params) {}
    // Parameter i (i = 0, 1, 2, ... in order) into out; failures are logged
    // under the basis routine's name and then under name.
    int32_t eval(int32_t i, int d, double* out, const char* name) {
        const int32_t np = cv_->num_poles;
        const double* t = cv_->knots;
        // Parameter 0 starts the walk and each later one continues from s_, so the calls must run
        // in index order over an ascending array.
        s_ = i == 0 ? first_span_right(cv_->order, np, t, params_[0]) : next_span_left(np, t, s_, params_[i]);
        return cveval_in_span(d, cv_->order, cv_->poles, cv_->rational ? cv_->weights : nullptr, t, s_,
                              params_[i], out, name);
    }

  private:
    const BScurve* cv_;
    const double* params_;
    int32_t s_ = 0;
};

double norm3(const double* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The result must not overlap a or b, because c[0] is written while the inputs are still needed.
void cross3(const double* a, const double* b, double* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}

// Scratch block released on every path.
class Scratch {
  public:
    // A size of zero or less, or one whose byte count would not fit in 32 bits, leaves a null
    // pointer just like a failed allocation. Callers test get() before use.
    explicit Scratch(int64_t doubles)
        : p_(doubles > 0 && doubles <= 0x7FFFFFFF / 8
                 ? static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(doubles * 8)))
                 : nullptr) {}
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch() {
        if (p_) BSdbgsfree(p_);
    }
    double* get() const { return p_; }

  private:
    double* p_;
};

} // namespace

extern "C" {

void BScvarrev0(int32_t* rc, const BScurve* curve, const double* params, int32_t count, double* points) {
    *rc = 0;
    RcLog log(rc, "BScvarrev0");
    if ((*rc = check_curve(curve, kMaxBasisOrder))) return;
    eval_points(curve, params, count, points);
}

void BScvarrev0w(const BScurve* curve, int32_t count, const double* params, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvarrev0w");
    if ((*rc = check_curve(curve, kMaxBasisOrder))) return;
    eval_homogeneous(curve, params, count, points);
}

void BScvarreval(int32_t* rc, BScurve* curve, const double* params, int32_t count, int32_t nder,
                 double* out) {
    *rc = 0;
    RcLog log(rc, "BScvarreval");
    // This changes the caller's curve, even when a later check fails.
    if (!curve->rational) curve->weights = nullptr;
    if (nder < 0 || nder > 2) {
        *rc = -2;
        return;
    }
    if ((*rc = check_curve(curve, kMaxBasisOrder))) return;
    static const char* const kName[3] = {"BScveval0", "BScveval1", "BScveval2"};
    // The range check above keeps this index valid. For order 2 with two derivatives only the
    // logged name drops to BScveval1; the walk still receives nder = 2.
    const char* name = kName[(nder == 2 && curve->order == 2) ? 1 : nder];
    SpanWalk walk(curve, params);
    for (int32_t i = 0; i < count && *rc == 0; ++i)
        *rc = walk.eval(i, nder, out + 3 * (nder + 1) * i, name);
}

// Writes six doubles per parameter: the curve point, then the tip of a tangent with the given
// length. A derivative (0, 3, 4) with length 10 puts the tip at the point plus (0, 6, 8).
void BScvarrevt(BScurve* curve, const double* params, int32_t count, double length, double* pairs,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvarrevt");
    if (!curve->rational) curve->weights = nullptr;
    if ((*rc = check_curve(curve, kMaxOrder))) return;
    SpanWalk walk(curve, params);
    for (int32_t i = 0; i < count; ++i) {
        double d[6];
        if ((*rc = walk.eval(i, 1, d, "BScveval1"))) return;
        const double len = norm3(d + 3);
        // A derivative this short is left unnormalised, which avoids dividing by zero and puts the
        // tip practically on the point.
        if (len > 2.220446049250313e-16)
            for (int c = 3; c < 6; ++c)
                d[c] /= len;
        double* o = pairs + 6 * i;
        for (int c = 0; c < 3; ++c) {
            o[c] = d[c];
            o[3 + c] = d[c] + length * d[3 + c];
        }
    }
}

// Works in two passes. The first stores points, curvatures, radii and unscaled normals and finds
// the largest radius R; the second needs R to scale every normal by the same factor.
void BScvarrevc(BScurve* curve, int32_t count, const double* params, double display_length,
                double* curvatures, double* radii, double* pairs, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvarrevc");
    if (!curve->rational) curve->weights = nullptr;
    if (curve->order == 2) {
        *rc = -2;
        return;
    }
    if ((*rc = check_curve(curve, kMaxOrder))) return;
    // An empty array must leave here, since a Scratch of size zero holds null and would be
    // reported as a memory failure.
    if (count <= 0) return;
    Scratch lengths(count), normals(3 * static_cast<int64_t>(count));
    if (!lengths.get() || !normals.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double zt = zero_tol();
    double R = -1.0;
    SpanWalk walk(curve, params);
    for (int32_t i = 0; i < count; ++i) {
        double d[9];
        if ((*rc = walk.eval(i, 2, d, "BScveval2"))) return;
        for (int c = 0; c < 3; ++c)
            pairs[6 * i + c] = d[c];
        const double a = norm3(d + 3), b = norm3(d + 6);
        double* N = normals.get() + 3 * i;
        N[0] = N[1] = N[2] = 0.0;
        lengths.get()[i] = 0.0;
        // This test precedes the one on the first derivative, so a point where both vanish gets
        // curvature 0 rather than -1. A radius of -1 means that no finite radius exists.
        if (b < zt) {
            curvatures[i] = 0.0;
            radii[i] = -1.0;
            continue;
        }
        if (a < zt) {
            curvatures[i] = -1.0;
            radii[i] = -1.0;
            continue;
        }
        double bin[3];
        cross3(d + 3, d + 6, bin);
        // Curvature is |C' x C''| / |C'|^3. For C' = (0, 2, 0) and C'' = (-2, 0, 0) the cross
        // product is (0, 0, 4), so kappa = 4 / 8 = 0.5 and the radius is 2.
        const double kappa = norm3(bin) / (a * a * a);
        curvatures[i] = kappa;
        radii[i] = kappa > zt ? 1.0 / kappa : -1.0;
        cross3(bin, d + 3, N); // towards the centre
        lengths.get()[i] = norm3(N);
        if (radii[i] > R) R = radii[i];
    }
    if (R == -1.0) return;
    // Radii of 2 and 10 with a display length of 5 give f = 0.5 and drawn lengths of 1 and 5. A
    // display length above R leaves the true radii.
    const double f = display_length > R ? 1.0 : display_length / R;
    for (int32_t i = 0; i < count; ++i) {
        // Skipped entries keep their start point, but the second half of their pair is not
        // written.
        if (radii[i] == -1.0 || !(lengths.get()[i] > 0.0)) continue;
        const double scale = radii[i] * f / lengths.get()[i];
        for (int c = 0; c < 3; ++c)
            pairs[6 * i + 3 + c] = pairs[6 * i + c] + normals.get()[3 * i + c] * scale;
    }
}

// BSnodvalrg supplies both the parameters and their count, so params and points must have room for
// a number known only afterwards, with three doubles per point.
void BScvnodpts(const BScurve* curve, int32_t extra, int32_t* count, double* params, double* points,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvnodpts");
    *count = 0;
    BSnodvalrg(curve->order, curve->periodic, curve->num_knots, curve->knots, extra, 0.0, FALSE, nullptr,
               count, params, rc);
    if (*rc) return;
    BScvarrev0(rc, curve, params, *count, points);
}

} // extern "C"
