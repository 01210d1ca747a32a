// Projection of points onto a surface along a direction, and Newton
// refinement of curve/surface intersection points.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_sfproj.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

using namespace splinemath::detail;

namespace {

// Clamps x into [lo, hi], snapping to an end within tolerance.
void clamp_snap(double& x, double lo, double hi, double tl) {
    // Both distances are taken before x changes. In a range shorter than tl both tests can hold,
    // and hi wins. With range 0 .. 1 and tl = 0.01, 0.995 becomes 1 and -3 becomes 0.
    const double e1 = x - lo, e2 = hi - x;
    if (std::fabs(e1) < tl || e1 < 0.0) x = lo;
    if (std::fabs(e2) < tl || e2 < 0.0) x = hi;
}

// S_u and S_v for a point where one of them vanishes: taken a little
// inside the surface, first along v, then along u (s: 9 doubles, S, S_u,
// S_v, replaced in place).
bool substitute(const BSsurface* sf, double u, double v, double* s, int32_t* rc) {
    // The spans are found once at (u, v) and used for the shifted samples too, which keeps them on
    // the same polynomial piece.
    int32_t su = 0, sv = 0;
    BSfindspn(rc, &sf->u_order, &sf->u_num_poles, sf->u_knots, &u, &su);
    if (*rc == 0) BSfindspn(rc, &sf->v_order, &sf->v_num_poles, sf->v_knots, &v, &sv);
    if (*rc != 0) return false;
    BSsfeval1(sf, u, v, su, sv, s, rc);
    if (*rc != 0) return false;
    const double zt = tol(BSTOLZERO), ft = tol(BSTOLFINE);
    // A sample serves if both tangents have length and differ in direction: for unit vectors the
    // squared cross product is the squared sine of their angle.
    auto good = [&](const double* e) {
        double a[3], b[3], x[3];
        std::memcpy(a, e + 3, sizeof a);
        std::memcpy(b, e + 6, sizeof b);
        if (len3(a) <= zt || len3(b) <= zt) return false;
        normalize3(a), normalize3(b);
        cross3(a, b, x);
        return lensq3(x) > tol(BSTOLSQANGLE);
    };
    const double* vk = sf->v_knots;
    const double* uk = sf->u_knots;
    const double vs = vk[sf->v_order - 1], us = uk[sf->u_order - 1];
    // The steps point into the surface: forward at the start of the domain, otherwise backward, at
    // a thousandth of the first or last span. With a first span of 2, hv is 0.002 and the five
    // tries reach 0.01.
    const double hv = std::fabs(v - vs) <= ft ? 0.001 * (vk[sf->v_order] - vs)
                                               : -0.001 * (vk[sf->v_num_poles] - vk[sf->v_num_poles - 1]);
    const double hu = std::fabs(u - us) <= ft ? 0.001 * (uk[sf->u_order] - us)
                                               : -0.001 * (uk[sf->u_num_poles] - uk[sf->u_num_poles - 1]);
    double e[9];
    // S_u vanishes along a side v = const that has shrunk to a point, but not a little way off it.
    // Only S_u is taken from the sample; S and S_v keep their values at (u, v).
    for (int i = 1; i <= 5; ++i) {
        BSsfeval1(sf, u, v + i * hv, su, sv, e, rc);
        if (*rc != 0) return false;
        if (good(e)) {
            std::memcpy(s + 3, e + 3, 3 * sizeof(double));
            return true;
        }
    }
    // The same for S_v, which vanishes on a collapsed side u = const and is found again by moving
    // along u.
    for (int i = 1; i <= 5; ++i) {
        BSsfeval1(sf, u + i * hu, v, su, sv, e, rc);
        if (*rc != 0) return false;
        if (good(e)) {
            std::memcpy(s + 6, e + 6, 3 * sizeof(double));
            return true;
        }
    }
    // True means only that no evaluation failed. If no sample served, s still holds the tangents
    // at (u, v), and the caller's test of the denominator has to deal with them.
    return true;
}

// Out-of-memory code of BSpjmptssf, also set by final_cell when the store cannot grow.
constexpr int32_t kNoMemory = -13;

// Hits in the order found: point, (u, v) and owning point index; local for
// 200 entries, then scratch blocks 200 entries larger each time.
class HitStore {
  public:
    HitStore() = default;
    // The pointers may refer to the object's own local arrays, so a member-wise copy would point
    // into its source.
    HitStore(const HitStore&) = delete;
    HitStore& operator=(const HitStore&) = delete;
    ~HitStore() { release(); }
    int32_t size() const { return n_; }
    // Valid only until a push that grows the store, which moves the entries.
    const double* point(int32_t i) const { return pts_ + 3 * i; }
    const double* param(int32_t i) const { return par_ + 2 * i; }
    int32_t owner(int32_t i) const { return own_[i]; }
    bool push(const double* p, double u, double v, int32_t owner) {
        // Capacity is a multiple of kStep, so the store is full just when n_ reaches 200, 400 and
        // so on. If growing fails, the new hit is not stored and the earlier ones stay as they
        // are.
        if (n_ > 0 && n_ % kStep == 0 && !grow()) return false;
        std::memcpy(pts_ + 3 * n_, p, 3 * sizeof(double));
        par_[2 * n_] = u, par_[2 * n_ + 1] = v;
        own_[n_++] = owner;
        return true;
    }

  private:
    static constexpr int32_t kStep = 200;
    bool grow() {
        const std::size_t room = static_cast<std::size_t>(n_) + kStep;
        auto* p = static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(room * 3 * sizeof(double))));
        auto* q = static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(room * 2 * sizeof(double))));
        auto* o = static_cast<int32_t*>(BSdbgsalloc(static_cast<int32_t>(room * sizeof(int32_t))));
        // All three blocks or none: a partial success is given back and the old arrays stay in
        // use.
        if (!p || !q || !o) {
            if (p) BSdbgsfree(p);
            if (q) BSdbgsfree(q);
            if (o) BSdbgsfree(o);
            return false;
        }
        std::memcpy(p, pts_, 3 * n_ * sizeof(double));
        std::memcpy(q, par_, 2 * n_ * sizeof(double));
        std::memcpy(o, own_, n_ * sizeof(int32_t));
        // Must come after the copies, which read the old blocks, and before the pointers change,
        // since it frees what they point to.
        release();
        pts_ = p, par_ = q, own_ = o;
        return true;
    }
    void release() {
        // The three arrays move together, so pts_ alone tells whether they are still the local
        // ones, which must not be freed.
        if (pts_ == lp_) return;
        BSdbgsfree(pts_), BSdbgsfree(par_), BSdbgsfree(own_);
    }
    double lp_[3 * kStep];
    double lq_[2 * kStep];
    int32_t lo_[kStep];
    double* pts_ = lp_;
    double* par_ = lq_;
    int32_t* own_ = lo_;
    int32_t n_ = 0;
};

// Parameters a + k (b - a)/3, k = 0..3, the last the end itself.
void thirds(double a, double b, double* out) {
    // The last value is b itself and not a + 3 h, so that rounding opens no gap between
    // neighbouring cells.
    const double h = (b - a) / 3.0;
    out[0] = a, out[1] = a + h, out[2] = a + 2.0 * h, out[3] = b;
}

// Whether the xy of p lies in the xy extent of the four points, widened by m.
bool in_xy(const double* p, const double* const* c, double m) {
    // z is ignored because the projection line runs along z in the pass's coordinates: the line
    // can meet a cell only where the xy extents agree.
    for (int k = 0; k < 2; ++k) {
        double lo = c[0][k], hi = c[0][k];
        for (int i = 1; i < 4; ++i)
            lo = std::min(lo, c[i][k]), hi = std::max(hi, c[i][k]);
        if (p[k] < lo - m || p[k] > hi + m) return false;
    }
    return true;
}

// A cell of 4 x 4 surface points at the thirds of its rectangle.
struct Cell {
    // The points are stored with u running fastest: point (i, j) starts at 3 * (4 j + i), so point
    // (2, 1) starts at pts[18].
    double us[4], vs[4];
    double pts[48];
    // Corners of subcell (i, j) in the order (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1). They
    // point into this cell and change when it is filled again.
    void corners(int i, int j, const double** c) const {
        c[0] = pts + 3 * (4 * j + i), c[1] = pts + 3 * (4 * j + i + 1);
        c[2] = pts + 3 * (4 * (j + 1) + i), c[3] = pts + 3 * (4 * (j + 1) + i + 1);
    }
};

bool make_cell(const BSsurface* sf, double ua, double ub, double va, double vb, Cell& cell, int32_t* rc) {
    thirds(ua, ub, cell.us);
    thirds(va, vb, cell.vs);
    BSsfarrev0(rc, sf, 4, cell.us, 4, cell.vs, cell.pts);
    return *rc == 0;
}

// What stays fixed over one call.
struct Search {
    BSsurface* sf;  // the surface of the pass (framed or not)
    // Projection direction in the coordinates of sf: the caller's vector, or +z when there is a
    // frame.
    const double* w;
    const double* M;  // null when the pass has no frame
    double dt, ktol, us, ue, vs, ve;
    // Whether the sides at us, ue, vs and ve are collapsed to a point.
    bool cus, cue, cvs, cve;
    // Hits behind the point, against w, count as well.
    bool both;
    // Number of hits at which the search for one point in one patch ends.
    int32_t limit;
    // The caller's array, one entry for each point. During the search it counts raw hits, repeats
    // included.
    int32_t* counts;
    HitStore* store;
};

// One final cell: a Newton hit of the line through p along w. False ends
// the call with rc set.
bool final_cell(const Search& s, const Cell& c3, int i, int j, const double* p, int32_t owner, double m,
                int32_t& found, int32_t* rc) {
    const double* c[4];
    c3.corners(i, j, c);
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = hi[k] = c[0][k];
        for (int q = 1; q < 4; ++q)
            lo[k] = std::min(lo[k], c[q][k]), hi[k] = std::max(hi[k], c[q][k]);
        lo[k] -= m, hi[k] += m;
    }
    // The line is a degree 1 curve over 0 .. 1 whose record borrows these two local arrays;
    // BSmklnintbx supplies the part of the line inside the widened box.
    double lp[6], lk[4] = {0.0, 0.0, 1.0, 1.0};
    BScurve line{};
    line.order = 2;
    line.num_poles = 2;
    line.poles = lp;
    line.num_knots = 4;
    line.knots = lk;
    BSmklnintbx(p, s.w, lo, hi, TRUE, &line, rc);
    if (*rc != 0) return false;
    double e[3];
    sub3(e, p, lp);
    // a and b are the positions of the segment's ends along w, measured from p and negative behind
    // it. In one-way mode a segment wholly behind is dropped here. With ends at -2 and 3 the
    // decision waits for the hit itself.
    const double a = dot3(e, s.w);
    sub3(e, p, lp + 3);
    const double b = dot3(e, s.w);
    const bool behind = a < -s.dt || b < -s.dt;
    if (!s.both && a < -s.dt && b < -s.dt) return true;
    const double tol_t = curve_ktol(&line, rc);
    if (*rc != 0) return false;
    const double ua = c3.us[i], ub = c3.us[i + 1], va = c3.vs[j], vb = c3.vs[j + 1];
    // Newton starts in the middle of the cell, but on the side of the surface if the cell begins
    // there, where a hit on the edge is reached directly. A collapsed side is a bad start, as a
    // tangent vanishes on it, so the middle is used.
    const double u0 = ((std::fabs(ua - s.us) < s.ktol && !s.cus) || (std::fabs(ua - s.ue) < s.ktol && !s.cue))
                          ? ua
                          : 0.5 * (ua + ub);
    const double v0 = ((std::fabs(va - s.vs) < s.ktol && !s.cvs) || (std::fabs(va - s.ve) < s.ktol && !s.cve))
                          ? va
                          : 0.5 * (va + vb);
    double t = 0.0, u = 0.0, v = 0.0, hit[3];
    int16_t converged = 0;
    {
        // The iteration runs to a tenth of the distance tolerance, so that the same hit found from
        // two cells agrees well within dt. The guard lives only for this block.
        TolGuard lowered(rc, BSTOLDIST, 0.1 * s.dt);
        if (*rc != 0) return false;
        BScvsf_iter(&line, s.sf, 0.5, u0, v0, tol_t, s.ktol, &t, &u, &v, hit, &converged, rc);
    }
    if (*rc != 0) return false;
    if (!converged) return true;
    if (!s.both && behind) {
        // Measured while hit, p and w are all still in the pass's coordinates; after the mapping
        // below they would no longer match.
        sub3(e, p, hit);
        if (dot3(e, s.w) < -s.dt) return true;
    }
    if (s.M) {
        // Stored hits are in the caller's coordinates, so a hit of a framed pass is turned back,
        // in place.
        const double origin[3] = {0.0, 0.0, 0.0}, one = 1.0;
        BSptnwtold(rc, origin, s.M, &one, hit, hit);
        if (*rc != 0) return false;
    }
    const HitStore& st = *s.store;
    const int32_t n = st.size();
    // A cheap test against the latest hit only, which catches repeats from adjoining cells.
    // Repeats of older hits are removed when BSpjmptssf gathers the results.
    if (n > 0 && st.owner(n - 1) == owner && s.counts[owner] > 0) {
        const double d = BSdistptpt(rc, hit, st.point(n - 1));
        if (*rc != 0) return false;
        if (d < s.dt) return true;
    }
    if (!s.store->push(hit, u, v, owner)) {
        *rc = kNoMemory;
        return false;
    }
    // counts runs over the whole call, found only over the current patch.
    ++s.counts[owner];
    ++found;
    return true;
}

// Depth-first search of one point in one patch: three levels of 3 x 3
// subdivision with shrinking margins, Newton on the final cells.
bool search_patch(const Search& s, const Cell& patch, const double* p, int32_t owner, double m1, int32_t* rc) {
    int32_t found = 0;
    // Each level divides the sides by 3 and the margin by 6: m1 = 0.36 gives 0.06 and 0.01. The
    // bulge of a smooth cell over its corners falls about ninefold with sides a third as long, so
    // the margin shrinks more slowly than the bulge.
    const double m2 = m1 / 6.0, m3 = m1 / 36.0;
    Cell c2, c3;
    const double* c[4];
    for (int j1 = 0; j1 < 3; ++j1)
        for (int i1 = 0; i1 < 3; ++i1) {
            patch.corners(i1, j1, c);
            if (!in_xy(p, c, m1)) continue;
            // Surface points are computed only for cells that the line can meet, which is what
            // makes the three levels cheap.
            if (!make_cell(s.sf, patch.us[i1], patch.us[i1 + 1], patch.vs[j1], patch.vs[j1 + 1], c2, rc))
                return false;
            for (int j2 = 0; j2 < 3; ++j2)
                for (int i2 = 0; i2 < 3; ++i2) {
                    c2.corners(i2, j2, c);
                    if (!in_xy(p, c, m2)) continue;
                    if (!make_cell(s.sf, c2.us[i2], c2.us[i2 + 1], c2.vs[j2], c2.vs[j2 + 1], c3, rc)) return false;
                    for (int j3 = 0; j3 < 3; ++j3)
                        for (int i3 = 0; i3 < 3; ++i3) {
                            c3.corners(i3, j3, c);
                            if (!in_xy(p, c, m3)) continue;
                            if (!final_cell(s, c3, i3, j3, p, owner, m3, found, rc)) return false;
                            // Ends this point's search in this patch only; other patches begin
                            // again at zero.
                            if (found >= s.limit) return true;
                        }
                }
        }
    return true;
}

// The work surface of framed passes: the surface's arrays mapped into the
// frame, with the grid and the pass's points.
struct Framed {
    // The sizes depend on the surface, the grid and the points in a pass but not on the direction,
    // so one object serves all framed passes.
    Framed(const BSsurface* sf, std::size_t grid_points, std::size_t npts)
        : poles(3 * static_cast<std::size_t>(sf->u_num_poles) * sf->v_num_poles),
          weights(sf->rational ? static_cast<std::size_t>(sf->u_num_poles) * sf->v_num_poles : 0),
          uk(static_cast<std::size_t>(sf->u_num_knots)), vk(static_cast<std::size_t>(sf->v_num_knots)),
          grid(3 * grid_points), pts(3 * npts) {
        // Copies orders, counts and flags, and then turns the array pointers to this object's
        // storage, so that mapping into the frame does not write over the caller's surface.
        rec = *sf;
        rec.poles = poles.data();
        rec.weights = sf->rational ? weights.data() : nullptr;
        rec.u_knots = uk.data();
        rec.v_knots = vk.data();
        rec.num_boundaries = 0;
        rec.boundaries = nullptr;
    }
    bool ok() const {
        return poles.ok() && (!rec.rational || weights.ok()) && uk.ok() && vk.ok() && grid.ok() && pts.ok();
    }
    WorkArray<double, 600> poles;
    WorkArray<double, 200> weights;
    WorkArray<double, 100> uk, vk;
    WorkArray<double, 600> grid;
    WorkArray<double, 300> pts;
    // Points into the arrays above, so the object has to stay where it was built.
    BSsurface rec;
};

// Completes a node grid of two values in a direction to three.
void widen(double* values) {
    // The old end must move before the middle overwrites it: {0, 4} becomes {0, 2, 4}.
    values[2] = values[1];
    values[1] = 0.5 * (values[0] + values[2]);
}

} // namespace

namespace splinemath::detail {

// Newton iteration for equal points on curve and surface, kept inside the given ranges. Without
// convergence converged is 0 and point is not written, while t, u and v hold the last iterate. On
// success point is the midpoint of the two last evaluated points.
void cvsf_newton(BScurve* curve, BSsurface* surface, double t_init, double u_init, double v_init, double tol_t,
                 double tol_uv, const double* t_range, const double* u_range, const double* v_range, double* t,
                 double* u, double* v, double* point, int16_t* converged, int32_t* rc) {
    *converged = 0;
    *t = t_init, *u = u_init, *v = v_init;
    const BSsurface* sf = surface;
    const double cs = t_range[0], ce = t_range[1], us = u_range[0], ue = u_range[1];
    const double vs = v_range[0], ve = v_range[1];
    // Longest step accepted, a third of the full domain even if the given range is smaller.
    const double ht = (curve->knots[curve->num_poles] - curve->knots[curve->order - 1]) / 3.0;
    const double hu = (sf->u_knots[sf->u_num_poles] - sf->u_knots[sf->u_order - 1]) / 3.0;
    const double hv = (sf->v_knots[sf->v_num_poles] - sf->v_knots[sf->v_order - 1]) / 3.0;
    const double zt = tol(BSTOLZERO);
    double dt = 1.0, du = 1.0, dv = 1.0, s[9], q[6];
    int count = 0;
    bool stop = false;
    for (;;) {
        // Tested before evaluation, so a step this small ends the loop without evaluating the new
        // parameters. The initial steps of 1 let the first pass through.
        if ((std::fabs(du) < 0.1 * tol_uv && std::fabs(dv) < 0.1 * tol_uv && std::fabs(dt) < 0.1 * tol_t) || stop)
            break;
        clamp_snap(*u, us, ue, tol_uv);
        clamp_snap(*v, vs, ve, tol_uv);
        BSsfeval(sf, *u, *v, 1, s, rc);
        if (*rc != 0) return;
        clamp_snap(*t, cs, ce, tol_t);
        BScveval(curve, *t, 1, q, rc);
        if (*rc != 0) return;
        double D[3];
        for (int c = 0; c < 3; ++c)
            D[c] = s[c] - q[c];
        if (len3(D) < 0.1 * tol(BSTOLDIST)) {
            // Zero steps satisfy the test at the head of the loop, which then ends as converged.
            dt = du = dv = 0.0;
            continue;
        }
        // A vanishing tangent would make the normal zero and the step undefined, so a nearby one
        // takes its place.
        if ((len3(s + 3) < zt || len3(s + 6) < zt) && !substitute(sf, *u, *v, s, rc)) return;
        double N[3], E[3];
        cross3(s + 3, s + 6, N);
        const double den = dot3(q + 3, N);
        // The curve runs parallel to the tangent plane, or there is no normal, and the linear
        // system has no single solution. stop ends the loop as not converged.
        if (std::fabs(den) < zt) {
            stop = true;
            ++count;
            continue;
        }
        cross3(q + 3, D, E);
        // Cramer's rule for C' dt - S_u du - S_v dv = D. For the plane (u, v, 0) and the line (2,
        // 3, t) from u = v = 0, t = 5: D = (-2, -3, -5), den = 1, E = (3, -2, 0), giving steps -5,
        // 2 and 3, which meet at (2, 3, 0).
        const double st = dot3(D, N) / den, su = -dot3(s + 6, E) / den, sv = dot3(s + 3, E) / den;
        // So long a step means that the iteration is running away; it returns with converged still
        // 0.
        if (std::fabs(st) > ht || std::fabs(su) > hu || std::fabs(sv) > hv) return;
        dt = st, du = su, dv = sv;
        *t += dt, *u += du, *v += dv;
        // Leaves count at 10, which the test after the loop takes as failure.
        if (++count >= 10) break;
    }
    if (count < 10 && !stop) {
        *converged = 1;
        for (int c = 0; c < 3; ++c)
            point[c] = 0.5 * (s[c] + q[c]);
    }
}

} // namespace splinemath::detail

extern "C" {

// Grids the surface once, then makes one pass for each vector, in coordinates where that vector
// runs along z. Patches of two by two grid steps are sifted by their xy extent, and search_patch
// looks for hits in the rest. The raw hits are finally grouped by point and freed of repeats.
// num_vectors is 1 for a common direction, or num_points for one vector each.
void BSpjmptssf(BSsurface* surface, int32_t num_points, const double* points, int32_t num_vectors,
                const double* vectors, const double* u_range, const double* v_range, int16_t both_ways,
                int32_t capacity, double* out_points, double* out_params, int16_t* allocated, int32_t* counts,
                double** new_points, double** new_params, int32_t* rc) {
    *allocated = 0;
    *rc = 0;
    RcLog log(rc, "BSpjmptssf");
    // Exhausted memory has one code here, whichever routine ran out.
    struct OneMemoryCode {
        int32_t* rc;
        // Acts on every return path. It is declared after log and is therefore destroyed before
        // it.
        ~OneMemoryCode() {
            if (*rc == 33) *rc = kNoMemory;
        }
    } one_code{rc};
    if (num_vectors != 1 && num_vectors != num_points) {
        *rc = -2;
        return;
    }
    BSsurface* sf = surface;
    const double dt = tol(BSTOLDIST);
    // Points handled in one pass: all of them under a common vector, otherwise the single point
    // that belongs to the vector.
    const int32_t npts = num_vectors == 1 ? num_points : 1;
    WorkArray<int32_t, 100> cand(static_cast<std::size_t>(std::max(npts, 0)));
    if (!cand.ok()) {
        *rc = kNoMemory;
        return;
    }
    // At least one entry is cleared, so counts needs room for one even with no points.
    std::fill(counts, counts + std::max(num_points, 1), 0);
    const double ktol = 0.1 * surface_ktol(sf, rc);
    if (*rc != 0) return;
    const int32_t ui = sf->u_order == 3 ? 2 : 1, vi = sf->v_order == 3 ? 2 : 1;
    // Largest number of grid values: 5 poles give 2 * 4 + 1 = 9, or 3 * 4 + 1 = 13 for order 3,
    // which gets two inner values instead of one.
    const std::size_t nu_max = static_cast<std::size_t>(ui + 1) * (sf->u_num_poles - 1) + 1;
    const std::size_t nv_max = static_cast<std::size_t>(vi + 1) * (sf->v_num_poles - 1) + 1;
    WorkArray<double, 200> values(nu_max + nv_max);
    WorkArray<double, 600> grid(3 * nu_max * nv_max);
    if (!values.ok() || !grid.ok()) {
        *rc = kNoMemory;
        return;
    }
    double* uval = values.data();
    double* vval = uval + nu_max;
    double* G = grid.data();
    int32_t nu = 0, nv = 0, count = 0;
    BSsfnodptrg(sf, ui, vi, TRUE, u_range, v_range, &nu, &nv, uval, vval, &count, G, rc);
    if (*rc != 0) return;
    // The patch loop needs three nodes each way, so a direction with only two gets one in the
    // middle.
    if (nu < 3 && nv >= 3) {
        widen(uval);
        nu = 3;
        // The rows are spread from two points to three in place. Going from the last row back, and
        // moving the end point first, nothing is overwritten before it is read: row 1 moves points
        // 3 and 2 to places 5 and 3, and place 4 is evaluated.
        for (int32_t r = nv - 1; r >= 0; --r) {
            std::memmove(G + 3 * (3 * r + 2), G + 3 * (2 * r + 1), 3 * sizeof(double));
            std::memmove(G + 3 * (3 * r), G + 3 * (2 * r), 3 * sizeof(double));
            BSsfeval(sf, uval[1], vval[r], 0, G + 3 * (3 * r + 1), rc);
            if (*rc != 0) return;
        }
    } else if (nv < 3 && nu >= 3) {
        widen(vval);
        nv = 3;
        // The second row becomes the third, which frees its place for the new middle row.
        std::memmove(G + 3 * 2 * nu, G + 3 * nu, 3 * nu * sizeof(double));
        BSsfarrev0(rc, sf, nu, uval, 1, vval + 1, G + 3 * nu);
        if (*rc != 0) return;
    } else if (nu < 3 && nv < 3) {
        widen(uval), widen(vval);
        nu = nv = 3;
        BSsfarrev0(rc, sf, 3, uval, 3, vval, G);
        if (*rc != 0) return;
    }
    const int32_t U = sf->u_num_poles, V = sf->v_num_poles, last = U * V - 1;
    Search s{};
    s.dt = dt;
    s.ktol = ktol;
    s.us = sf->u_knots[sf->u_order - 1], s.ue = sf->u_knots[U];
    s.vs = sf->v_knots[sf->v_order - 1], s.ve = sf->v_knots[V];
    s.cus = side_collapsed(sf, 0, U, V, 0);
    s.cue = side_collapsed(sf, U - 1, U, V, last);
    s.cvs = side_collapsed(sf, 0, 1, U, 0);
    s.cve = side_collapsed(sf, (V - 1) * U, 1, U, last);
    s.both = both_ways != 0;
    s.limit = (sf->u_order + sf->v_order) / 2;
    s.counts = counts;
    HitStore store;
    s.store = &store;
    std::optional<Framed> framed;
    const double origin[3] = {0.0, 0.0, 0.0}, up[3] = {0.0, 0.0, 1.0};
    const double zt = tol(BSTOLZERO);
    const int32_t gn = nu * nv;
    Cell patch;
    for (int32_t k = 0; k < num_vectors; ++k) {
        const double* vec = vectors + 3 * k;
        const double* pts = num_vectors == 1 ? points : points + 3 * k;
        const int32_t first = num_vectors == 1 ? 0 : k;
        double M[9];
        const double* P = G;
        // A vector along z, of either sign, needs no frame: the surface is used as it is, and w
        // keeps the sign so that one-way projection still knows which side is behind.
        if (std::fabs(vec[0]) <= zt && std::fabs(vec[1]) <= zt && std::fabs(std::fabs(vec[2]) - 1.0) <= zt) {
            s.sf = sf, s.w = vec, s.M = nullptr;
        } else {
            BStrans2(vec, TRUE, M, rc);
            if (*rc != 0) return;
            // Built at the first vector that needs a frame and filled again for later ones.
            if (!framed) {
                framed.emplace(sf, static_cast<std::size_t>(gn), static_cast<std::size_t>(npts));
                if (!framed->ok()) {
                    *rc = kNoMemory;
                    return;
                }
            }
            const double one = 1.0;
            // Surface, grid and points must all go through the same M, since the searches compare
            // them with one another.
            BSsfoton(origin, M, &one, sf, &framed->rec, rc);
            if (*rc != 0) return;
            BSptsoldtnw(origin, M, 1.0, gn, FALSE, G, nullptr, framed->grid.data(), rc);
            if (*rc != 0) return;
            BSptsoldtnw(origin, M, 1.0, npts, FALSE, pts, nullptr, framed->pts.data(), rc);
            if (*rc != 0) return;
            s.sf = &framed->rec, s.w = up, s.M = M;
            P = framed->grid.data();
            pts = framed->pts.data();
        }
        for (int32_t iv = 0; iv < nv - 1; iv += 2) {
            // With an even number of nodes the last patch steps back by one to keep its two grid
            // steps: nv = 6 gives patches at 0, 2 and 3. Hits in the overlap can be found twice
            // and are removed at the end.
            if (nv - iv == 2) --iv;
            for (int32_t iu = 0; iu < nu - 1; iu += 2) {
                if (nu - iu == 2) --iu;
                auto node = [&](int a, int b) { return P + 3 * ((iv + b) * nu + iu + a); };
                double d2 = 0.0;
                // Measures how far an edge's middle node lies from the midpoint of its chord. The
                // largest value over the four edges tells how much the patch may bulge beyond its
                // corners.
                auto bend = [&](const double* e0, const double* e1, const double* mid) {
                    double q[3];
                    for (int c = 0; c < 3; ++c)
                        q[c] = 0.5 * (e0[c] + e1[c]) - mid[c];
                    d2 = std::max(d2, lensq3(q));
                };
                bend(node(0, 0), node(2, 0), node(1, 0));
                bend(node(0, 0), node(0, 2), node(0, 1));
                bend(node(2, 0), node(2, 2), node(2, 1));
                bend(node(0, 2), node(2, 2), node(1, 2));
                // The floor of 2 dt keeps a flat patch from losing points that lie on its edge.
                const double d = std::max(std::sqrt(d2), 2.0 * dt);
                const double* c[4] = {node(0, 0), node(2, 0), node(0, 2), node(2, 2)};
                int32_t nc = 0;
                for (int32_t i = 0; i < npts; ++i)
                    if (in_xy(pts + 3 * i, c, d)) cand[nc++] = i;
                // No line can meet this patch, so its finer points are not computed.
                if (nc == 0) continue;
                if (!make_cell(s.sf, uval[iu], uval[iu + 2], vval[iv], vval[iv + 2], patch, rc)) return;
                for (int32_t q = 0; q < nc; ++q) {
                    // i counts within the pass and first + i within the call. With one vector for
                    // each point, i is 0 and first is k.
                    const int32_t i = cand[q];
                    if (!search_patch(s, patch, pts + 3 * i, first + i, d / 7.0, rc)) return;
                }
            }
        }
    }
    const int32_t n = store.size();
    if (n == 0) return;
    double* op = out_points;
    double* oq = out_params;
    // Decided on the raw hits, so the caller's arrays cannot overflow while repeats are still
    // being sorted out.
    if (n > capacity) {
        op = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(24 * static_cast<int64_t>(n))));
        oq = op ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(16 * static_cast<int64_t>(n)))) : nullptr;
        // oq is null if either allocation failed, and op may then still have to be freed.
        if (!oq) {
            if (op) BSdbgfree(op);
            *rc = kNoMemory;
            return;
        }
    }
    int32_t total = 0;
    for (int32_t i = 0; i < num_points; ++i) {
        const int32_t begin = total;
        // Picks the hits of point i out of the order in which they were found; the scan stops once
        // all its counted hits have been seen.
        for (int32_t e = 0, seen = 0; e < n && seen < counts[i]; ++e) {
            if (store.owner(e) != i) continue;
            ++seen;
            const double* h = store.point(e);
            bool repeat = false;
            for (int32_t w = begin; w < total && !repeat; ++w) {
                const double* o = op + 3 * w;
                // Compared coordinate by coordinate with the results already kept for this point,
                // which start at begin.
                repeat = std::fabs(o[0] - h[0]) <= dt && std::fabs(o[1] - h[1]) <= dt && std::fabs(o[2] - h[2]) <= dt;
            }
            if (repeat) continue;
            std::memcpy(op + 3 * total, h, 3 * sizeof(double));
            std::memcpy(oq + 2 * total, store.param(e), 2 * sizeof(double));
            ++total;
        }
        // From here on the count is that of the distinct hits, which lie next to each other in the
        // output.
        counts[i] = total - begin;
    }
    if (n > capacity) {
        // Without the repeats the result may fit after all and is copied back. With capacity 10
        // and 12 raw hits, 9 distinct ones are copied, while 10 stay in the new arrays, which then
        // pass to the caller with allocated set.
        if (total < capacity) {
            std::memcpy(out_points, op, 3 * total * sizeof(double));
            std::memcpy(out_params, oq, 2 * total * sizeof(double));
            BSdbgfree(op);
            BSdbgfree(oq);
        } else {
            *allocated = 1;
            *new_points = op;
            *new_params = oq;
        }
    }
}

// Runs cvsf_newton with the full domains of curve and surface as its ranges.
void BScvsf_iter(BScurve* curve, BSsurface* surface, double t_init, double u_init, double v_init, double tol_t,
                 double tol_uv, double* t, double* u, double* v, double* point, int16_t* converged, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvsf_iter");
    const double tr[2] = {curve->knots[curve->order - 1], curve->knots[curve->num_poles]};
    const double ur[2] = {surface->u_knots[surface->u_order - 1], surface->u_knots[surface->u_num_poles]};
    const double vr[2] = {surface->v_knots[surface->v_order - 1], surface->v_knots[surface->v_num_poles]};
    cvsf_newton(curve, surface, t_init, u_init, v_init, tol_t, tol_uv, tr, ur, vr, t, u, v, point, converged, rc);
}

} // extern "C"
