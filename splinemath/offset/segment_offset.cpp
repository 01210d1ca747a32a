// Offset of one curve piece: exact for rational circular arcs, by moving the
// poles and refining elsewhere.
#include "splinemath/bs_circles.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_spnoffset.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "offset/offset_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

constexpr int kMaxPasses = 15;
constexpr double kMargin = 0.75;

bool valid_curve(const BScurve* cv) {
    return cv && cv->poles && cv->knots && cv->num_poles >= 1 && (!cv->rational || cv->weights);
}

// The unit perpendicular of leg L on the offset side of side +1: the sign of
// normal's z picks the plane's orientation. False when L has no length.
bool leg_perp(const double* L, const double* normal, double* perp) {
    if (normal[2] > 0.0) {
        perp[0] = L[1];
        perp[1] = -L[0];
    } else {
        perp[0] = -L[1];
        perp[1] = L[0];
    }
    perp[2] = 0.0;
    const double len2 = perp[0] * perp[0] + perp[1] * perp[1];
    if (!(len2 > DBL_MIN)) return false;
    const double len = std::sqrt(len2);
    perp[0] /= len;
    perp[1] /= len;
    return true;
}

// Stores Cartesian point p (z already set) as pole k of out, weighted like
// the piece's pole k.
void put_pole(const BScurve* piece, BScurve* out, int32_t k, const double* p) {
    const double w = piece->rational ? piece->weights[k] : 1.0;
    if (piece->rational) out->weights[k] = w;
    for (int c = 0; c < 3; ++c)
        out->poles[3 * k + c] = p[c] * w;
}

// End pole k offset perpendicular to leg L (from the end's neighbour).
int32_t set_end_pole(const BScurve* piece, BScurve* out, int32_t k, const double* L, double dist,
                     const double* normal, int32_t side) {
    double perp[3], p[3];
    if (!leg_perp(L, normal, perp)) return -6;
    cart_pole(piece, k, p);
    p[0] += dist * side * perp[0];
    p[1] += dist * side * perp[1];
    p[2] = 0.0;
    put_pole(piece, out, k, p);
    return 0;
}

// Unit direction of the exact offset at a point with tangent t: the
// perpendicular (t with z 0) x normal.
bool exact_dir(const double* t, const double* normal, double* dir) {
    const double tz[3] = {t[0], t[1], 0.0};
    cross3(tz, normal, dir);
    const double l = len3(dir);
    if (!(l > 0.0)) return false;
    for (int c = 0; c < 3; ++c)
        dir[c] /= l;
    return true;
}

// The exact offset points (z 0) of the samples whose point and point plus
// unit tangent stand in pairs.
void exact_points(const double* pairs, int32_t count, double dist, const double* normal, int32_t side,
                  double* points) {
    for (int32_t i = 0; i < count; ++i) {
        const double* p = pairs + 6 * i;
        const double t[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        double dir[3] = {0, 0, 0};
        exact_dir(t, normal, dir);
        for (int c = 0; c < 2; ++c)
            points[3 * i + c] = p[c] + side * dist * dir[c];
        points[3 * i + 2] = 0.0;
    }
}

// The foot of e on cv near parameter u, and cv's point q at u: Gauss-Newton
// steps on (C - e) . C' from u find the local closest point without a search
// of the whole curve (e lies close to the curve wherever the test can pass,
// so the dropped curvature term is small). Its distance is never below that
// of the global closest point, so a sample that passes with it passes with
// that. False when the steps do not settle (the caller then searches the
// whole curve).
bool local_foot(const BScurve* cv, const double* e, double u, double* foot, double* q) {
    const double a = cv->knots[cv->order - 1], b = cv->knots[cv->num_poles];
    // Settled once a step moves the foot by a thousandth of the tolerance
    // it is tested against, or by next to nothing in parameter.
    const double reach = 1e-3 * BSparameters[BSTOLOFFSET];
    const double eps = 1e-13 * std::max(1.0, std::fabs(b - a));
    for (int it = 0; it < 30; ++it) {
        double v[6];
        int32_t rc = 0;
        BScveval(cv, u, 1, v, &rc);
        if (rc != 0) return false;
        if (it == 0) std::copy(v, v + 3, q);
        const double d[3] = {v[0] - e[0], v[1] - e[1], v[2] - e[2]};
        const double fp = dot3(v + 3, v + 3);
        if (!(fp > 0.0)) return false;
        double un = u - dot3(d, v + 3) / fp;
        un = std::clamp(un, a, b);
        const double du = std::fabs(un - u);
        if (du <= eps || du * std::sqrt(fp) <= reach) {
            std::copy(v, v + 3, foot);
            return true;
        }
        u = un;
    }
    return false;
}

// Copies rec's curve into out, growing out's arrays to its size.
int32_t move_into(BScurve* out, const BScurve* rec) {
    int32_t rc = grow_curve(out, rec->num_poles, rec->order, rec->rational != 0);
    if (rc == 0) BScv_copy(&rc, rec, out);
    return rc;
}

// Exact offset of a circular arc or circle found by BStstcvfarc. Returns
// its code; out becomes the offset.
int32_t offset_arc(BScurve* piece, int16_t kind, const double* centre, double radius, double dist,
                   const double* normal, int32_t side, BScurve* out) {
    double p0[3], p1[3];
    cart_pole(piece, 0, p0);
    cart_pole(piece, 1, p1);
    double v[3], w[3], cv[3];
    sub3(v, p0, p1);
    cross3(v, normal, w);
    for (double& c : w)
        c *= side;
    sub3(cv, p0, centre);
    int32_t rc = 0;
    if (std::fabs(radius - dist) < BSparameters[BSTOLDIST] && dot3(cv, w) > 0.0) {
        // The offset moves onto the centre.
        BSptcvgen(centre, piece->order, piece->rational, out, &rc);
        return rc;
    }
    const double a = piece->knots[piece->order - 1], b = piece->knots[piece->num_poles];
    const double params[3] = {a, 0.5 * (a + b), b};
    double pairs[18], pts[9];
    BScvarrevt(piece, params, 3, 1.0, pairs, &rc);
    if (rc != 0) return rc;
    for (int i = 0; i < 3; ++i) {
        const double* p = pairs + 6 * i;
        const double t[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
        double n[3];
        cross3(t, normal, n);
        if (!BSnorvec(&rc, n)) return rc;
        for (int c = 0; c < 3; ++c)
            pts[3 * i + c] = p[c] + dist * side * n[c];
    }
    if (kind == 2) {
        // A full circle's start, middle and end do not fix an arc: scale the
        // circle about its centre onto the offset radius, which keeps its
        // parametrisation and moves every point exactly.
        double d0[3], d1[3];
        sub3(d0, centre, p0);
        sub3(d1, centre, pts);
        const double along = dot3(d0, d1) >= 0.0 ? 1.0 : -1.0;
        const double f = along * len3(d1) / radius;
        rc = move_into(out, piece);
        if (rc != 0) return rc;
        for (int32_t k = 0; k < out->num_poles; ++k) {
            const double wk = out->rational ? out->weights[k] : 1.0;
            for (int c = 0; c < 3; ++c)
                out->poles[3 * k + c] = (centre[c] + f * (out->poles[3 * k + c] / wk - centre[c])) * wk;
        }
        return 0;
    }
    OwnedRecord arc;
    rc = alloc_curve(arc, 3, 7, true);
    if (rc != 0) return rc;
    if (!BSarc3pts(&rc, pts, pts + 3, pts + 6, arc.get())) return rc != 0 ? rc : -1;
    const int16_t degree = static_cast<int16_t>(piece->order - 1);
    if (arc.get()->order < piece->order && !BSupthe_deg(&rc, arc.get(), &degree)) return rc != 0 ? rc : -1;
    return move_into(out, arc.get());
}

// Pole offsets of every span of refined into out, which holds its copy.
int32_t set_all_spans(const BScurve* refined, double dist, const double* normal, int32_t side, BScurve* out) {
    int32_t rc = 0;
    for (int32_t s = refined->order - 1; s <= refined->num_poles - 1 && rc == 0; ++s)
        BSsetspn(s, refined, dist, normal, side, out, &rc);
    return rc;
}

// A working list of up to N entries held locally, scratch memory above;
// remade at a new size as the refined piece grows.
template <class T, std::size_t N> class List {
  public:
    List() = default;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { drop(); }
    bool make(long n) {
        drop();
        if (n <= static_cast<long>(N)) {
            data_ = local_;
            return true;
        }
        const long bytes = n * static_cast<long>(sizeof(T));
        heap_ = bytes <= 0x7FFFFFFF ? static_cast<T*>(BSdbgsalloc(static_cast<int32_t>(bytes))) : nullptr;
        data_ = heap_;
        return data_ != nullptr;
    }
    T* data() { return data_; }
    T& operator[](long i) { return data_[i]; }

  private:
    void drop() {
        if (heap_) BSdbgsfree(heap_);
        heap_ = data_ = nullptr;
    }
    T local_[N];
    T* heap_ = nullptr;
    T* data_ = nullptr;
};

// Extra values between the nodes: five for quadratics, three above (one
// between the nodes of a cubic misses deviations of several offset_tol on
// one span).
int32_t extra_samples(int16_t order) {
    return order == 3 ? 5 : 3;
}

// The sample lists of the test: parameters, exact points, failing spans and
// midpoints, sized for the refined piece.
struct Samples {
    List<double, 200> params, pairs, points, mids;
    List<int32_t, 200> spans;
    int32_t count = 0;
};

// Inner samples of the refined piece and their exact offset points.
int32_t take_samples(BScurve* refined, double ktol, double dist, const double* normal, int32_t side,
                     Samples& s) {
    const int32_t extra = extra_samples(refined->order);
    const long nall = 1 + static_cast<long>(refined->num_poles - 1) * (extra + 1);
    if (!s.params.make(nall) || !s.pairs.make(6 * nall) || !s.points.make(3 * nall) ||
        !s.mids.make(nall + 1) || !s.spans.make(nall))
        return 33;
    int32_t rc = 0, n = 0;
    BSnodevals(refined->order, refined->num_knots, refined->knots, extra, &n, s.params.data(), &rc);
    if (rc != 0) return rc;
    const double a = refined->knots[refined->order - 1], b = refined->knots[refined->num_poles];
    if (std::fabs(s.params[0] - a) < ktol) s.params[0] = a;
    if (std::fabs(s.params[n - 1] - b) < ktol) s.params[n - 1] = b;
    BScvarrevt(refined, s.params.data(), n, 1.0, s.pairs.data(), &rc);
    if (rc != 0) return rc;
    s.count = std::max(0, n - 2);
    std::copy(s.params.data() + 1, s.params.data() + 1 + s.count, s.params.data());
    exact_points(s.pairs.data() + 6, s.count, dist, normal, side, s.points.data());
    return 0;
}

// Refines the piece by midpoint knots until its pole offset in out passes
// the test, for at most 15 passes. Each pass re-tests the samples that
// failed; a pass that leaves none failing is confirmed on fresh samples of
// the refined piece, since new poles move the offset where it passed
// before.
int32_t refine(BScurve* refined, double ktol, double len, double dist, const double* normal, int32_t side,
               BScurve* out) {
    Samples s;
    int32_t rc = take_samples(refined, ktol, dist, normal, side, s);
    if (rc != 0) return rc;
    // The samples see the offset's deviation at points only; between them it
    // runs a few percent higher, so they are held to a margin below
    // offset_tol for the length of the refinement.
    TolGuard margin(&rc, BSTOLOFFSET, kMargin * BSparameters[BSTOLOFFSET]);
    int32_t num_fail = 0, num_left = 0;
    int16_t ok = 0;
    BStstspn1(s.count, 0.01 * len, s.params.data(), s.points.data(), refined, out, &num_fail, s.spans.data(),
              &num_left, &ok, &rc);
    if (rc != 0) return rc;
    for (int pass = 0; !ok && pass < kMaxPasses; ++pass) {
        int32_t nm = 0;
        for (int32_t i = 0; i < num_fail; ++i) {
            const int32_t sp = s.spans[i];
            const double m = 0.5 * (refined->knots[sp] + refined->knots[sp + 1]);
            if (std::find(s.mids.data(), s.mids.data() + nm, m) == s.mids.data() + nm) s.mids[nm++] = m;
        }
        // A failing sample on the last span's first knot is counted in the
        // span before, which would leave the last span whole.
        const double lastk = refined->knots[refined->num_poles - 1];
        if (num_left > 0 && std::fabs(s.params[num_left - 1] - lastk) < ktol) {
            const double m = 0.5 * (lastk + refined->knots[refined->num_poles]);
            if (std::find(s.mids.data(), s.mids.data() + nm, m) == s.mids.data() + nm) s.mids[nm++] = m;
        }
        {
            TolGuard guard(&rc, BSTOLKNOT, ktol);
            const int32_t one = 1;
            for (int32_t i = 0; i < nm && rc == 0; ++i)
                if (!BSadd_kt(&rc, refined, &s.mids[i], &one) && rc == 0) rc = -1;
        }
        if (rc != 0) return rc;
        rc = move_into(out, refined);
        if (rc == 0) rc = set_all_spans(refined, dist, normal, side, out);
        if (rc != 0) return rc;
        BStstspn1(num_left, 0.01 * len, s.params.data(), s.points.data(), refined, out, &num_fail,
                  s.spans.data(), &num_left, &ok, &rc);
        if (rc != 0) return rc;
        if (ok) {
            rc = take_samples(refined, ktol, dist, normal, side, s);
            if (rc != 0) return rc;
            BStstspn1(s.count, 0.01 * len, s.params.data(), s.points.data(), refined, out, &num_fail,
                      s.spans.data(), &num_left, &ok, &rc);
            if (rc != 0) return rc;
        }
    }
    return ok ? 0 : -1;
}

int32_t spn_offset(const BScurve* piece, double dist, const double* normal, int32_t side, BScurve* out) {
    int32_t rc = 0;
    OwnedRecord refined_rec;
    rc = copy_curve(refined_rec, piece);
    if (rc != 0) return rc;
    BScurve* refined = refined_rec.get();
    const int16_t order = refined->order;

    // Exact arcs.
    if (refined->rational && order > 3 && refined->num_poles >= 3) {
        int16_t planar = 0;
        double nf[3] = {0, 0, 0};
        BStst_plan(refined->num_poles, refined->poles, refined->weights, &planar, nf, &rc);
        if (rc != 0) return rc;
        const double c = dot3(normal, nf);
        if (planar && std::fabs(1.0 - std::fabs(c)) < BSparameters[BSTOLANGLE]) {
            ScratchRecord arc;
            rc = arc.make(7, true, 10);
            if (rc != 0) return rc;
            int16_t kind = 0;
            double centre[3] = {0, 0, 0}, radius = 0.0;
            BStstcvfarc(refined, &kind, centre, &radius, arc.get(), &rc);
            if (rc != 0) return rc;
            if (kind != 0) return offset_arc(refined, kind, centre, radius, dist, normal, side, out);
        }
    }

    // Pole offsets.
    double ktol = 0.0;
    BScvkttol2(order, refined->knots, refined->num_poles, refined->poles,
               refined->rational ? refined->weights : nullptr, &ktol, &rc);
    if (rc != 0) return rc;
    BScv_copy(&rc, refined, out);
    if (rc != 0) return rc;
    double len = 0.0;
    for (int32_t k = 1; k < refined->num_poles; ++k) {
        double a[3], b[3];
        cart_pole(refined, k - 1, a);
        cart_pole(refined, k, b);
        len += std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    rc = set_all_spans(refined, dist, normal, side, out);
    if (rc != 0) return rc;

    int16_t degenerate = 0;
    BStstcvdegn(out, &degenerate, &rc);
    if (rc != 0) return rc;
    if (!degenerate && order >= 3) {
        rc = refine(refined, ktol, len, dist, normal, side, out);
        if (rc != 0) return rc;
    }
    for (int32_t k = 0; k < out->num_poles; ++k)
        out->poles[3 * k + 2] = refined->poles[3 * k + 2];
    return 0;
}

} // namespace

extern "C" {

void BSsetq(int32_t index, const BScurve* piece, double dist, const double* normal, int32_t side,
            BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsetq");
    if (!piece || !out || index < 1 || index >= piece->num_poles - 1) {
        *rc = 5;
        return;
    }
    double prev[3], p[3], next[3];
    cart_pole(piece, index - 1, prev);
    cart_pole(piece, index, p);
    cart_pole(piece, index + 1, next);
    double leg1[3], leg2[3], across[3], perp1[3], perp2[3];
    sub3(leg1, prev, p);
    sub3(leg2, p, next);
    sub3(across, prev, next);
    if (!leg_perp(leg1, normal, perp1) && !leg_perp(across, normal, perp1)) {
        *rc = -6;
        return;
    }
    if (!leg_perp(leg2, normal, perp2) && !leg_perp(across, normal, perp2)) {
        *rc = -6;
        return;
    }
    const double ds = dist * side;
    const double A[3] = {p[0] + ds * perp1[0], p[1] + ds * perp1[1], 0.0};
    const double B[3] = {p[0] + ds * perp2[0], p[1] + ds * perp2[1], 0.0};
    double q[3] = {0, 0, 0};
    if (std::hypot(A[0] - B[0], A[1] - B[1]) < BSparameters[BSTOLDIST]) {
        q[0] = 0.5 * (A[0] + B[0]);
        q[1] = 0.5 * (A[1] + B[1]);
    } else {
        double u[3] = {A[0] - p[0], A[1] - p[1], 0.0}, v[3] = {B[0] - p[0], B[1] - p[1], 0.0};
        const double l = len3(u);
        const double lv = len3(v);
        for (int c = 0; c < 2; ++c) {
            u[c] /= l;
            v[c] /= lv;
        }
        const double cosine = dot3(u, v);
        if (cosine >= BSparameters[BSTOLANGLE] - 1.0) {
            double m[3] = {0.5 * (u[0] + v[0]), 0.5 * (u[1] + v[1]), 0.0};
            const double lm = len3(m);
            m[0] /= lm;
            m[1] /= lm;
            const double reach = l / dot3(u, m);
            q[0] = p[0] + m[0] * reach;
            q[1] = p[1] + m[1] * reach;
        } else {
            q[0] = A[0];
            q[1] = A[1];
        }
    }
    put_pole(piece, out, index, q);
}

void BSsetspn(int32_t span, const BScurve* piece, double dist, const double* normal, int32_t side,
              BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsetspn");
    if (!piece || !out || !normal || span < piece->order - 1 || span > piece->num_poles - 1 ||
        piece->num_poles < 2) {
        *rc = -2;
        return;
    }
    const int32_t n = piece->num_poles;
    if (span == piece->order - 1) {
        double p0[3], pk[3], L[3];
        cart_pole(piece, 0, p0);
        // The first leg that has a length; the search ends at the last pole.
        int32_t k = 1;
        for (; k < n; ++k) {
            cart_pole(piece, k, pk);
            if (is_leg(p0, pk)) break;
        }
        if (k == n) {
            *rc = -6;
            return;
        }
        sub3(L, p0, pk);
        *rc = set_end_pole(piece, out, 0, L, dist, normal, side);
        for (int32_t j = 1; j <= piece->order - 3 && *rc == 0; ++j)
            BSsetq(j, piece, dist, normal, side, out, rc);
        if (*rc != 0) return;
    }
    if (span >= 2) {
        BSsetq(span - 1, piece, dist, normal, side, out, rc);
        if (*rc != 0) return;
    }
    if (span < n - 1) {
        BSsetq(span, piece, dist, normal, side, out, rc);
        return;
    }
    double pn[3], pk[3], L[3];
    cart_pole(piece, n - 1, pn);
    int32_t k = n - 2;
    for (; k >= 0; --k) {
        cart_pole(piece, k, pk);
        if (is_leg(pk, pn)) break;
    }
    if (k < 0) {
        *rc = -6;
        return;
    }
    sub3(L, pk, pn);
    *rc = set_end_pole(piece, out, n - 1, L, dist, normal, side);
}

void BStstspn1(int32_t count, double lim, double* params, double* points, const BScurve* piece,
               BScurve* offset, int32_t* num_fail, int32_t* fail_spans, int32_t* num_left, int16_t* ok,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstspn1");
    if (count < 0 || !params || !points || !piece || !offset || !num_fail || !fail_spans || !num_left ||
        !ok) {
        *rc = -2;
        return;
    }
    *num_fail = 0;
    *num_left = 0;
    *ok = 1;
    if (count == 0) return;
    const double tol = BSparameters[BSTOLOFFSET];
    const double tol2 = tol * tol;
    // The drift of the offset's parametrisation is a length: it is compared
    // with the distance itself.
    const double limit = std::max(tol, lim);
    int32_t left = 0, nf = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double* e = points + 3 * i;
        double u = 0.0, f[3] = {0, 0, 0}, q[3] = {0, 0, 0}, d = 0.0;
        if (!local_foot(offset, e, params[i], f, q)) {
            BScvarrev0(rc, offset, params + i, 1, q);
            if (*rc != 0) return;
            BSmdstptcv(offset, e, &u, f, &d, rc);
            if (*rc != 0) return;
        }
        const double d1 = distsq3(e, f);
        const double d2 = dist3(f, q);
        if (d1 > tol2 || d2 > limit) {
            int32_t s = 0;
            BSfindspn(rc, &piece->order, &piece->num_poles, piece->knots, params + i, &s);
            if (*rc != 0) return;
            fail_spans[nf++] = s;
            *ok = 0;
            params[left] = params[i];
            for (int c = 0; c < 3; ++c)
                points[3 * left + c] = e[c];
            ++left;
        }
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < nf; ++i)
        if (i + 1 == nf || fail_spans[i] != fail_spans[i + 1]) fail_spans[kept++] = fail_spans[i];
    *num_fail = kept;
    *num_left = left;
}

void BSspnoffset(const BScurve* piece, double dist, const double* normal, int32_t side, BScurve* out,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSspnoffset");
    if (!valid_curve(piece) || !normal || !out || !out->poles || !out->knots || (side != 1 && side != -1) ||
        piece->num_poles < 2 || piece->num_knots != piece->num_poles + piece->order) {
        *rc = -2;
        return;
    }
    if (piece->order < 2 || piece->order > 16 || piece->num_poles < piece->order) {
        *rc = 2;
        return;
    }
    if (piece->rational && !out->weights) {
        *rc = -2;
        return;
    }
    *rc = spn_offset(piece, dist, normal, side, out);
}

} // extern "C"
