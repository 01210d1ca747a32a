// Curve/surface intersection: the driver with its box test, the projection
// shortcut for straight lines, the frame choice, the planar case and the
// hand-over to the candidate search.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/curve_surface.h"
#include "intersect/intersect_detail.h"
#include "splinemath/bs_cvsfint.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_sfdist.h"
#include "splinemath/bs_sfproj.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Whether the pole boxes of curve and surface are apart by more than
// dist_tol on some axis.
bool boxes_apart(const BScurve* cv, const BSsurface* sf) {
    int32_t rc = 0;
    double cmin[3], cmax[3], smin[3], smax[3];
    const int32_t nc = cv->num_poles, ns = sf->u_num_poles * sf->v_num_poles;
    BSbx2(&rc, &nc, cv->poles, cv->rational ? cv->weights : nullptr, cmin, cmax);
    BSbx2(&rc, &ns, sf->poles, sf->rational ? sf->weights : nullptr, smin, smax);
    // A curve or surface with positive weights stays inside the box of its poles, so a gap on a
    // single axis rules out any hit. With d = 0.001, cmax = 1.0 and smin = 1.002 the test reads
    // 1.001 < 1.002 and the pair is apart. Boxes that overlap prove nothing; the search must then
    // decide.
    const double d = BSparameters[BSTOLDIST];
    for (int c = 0; c < 3; ++c)
        if (cmax[c] + d < smin[c] || smax[c] + d < cmin[c]) return true;
    return false;
}

// The range is closed and widened by tl at both ends. Callers clamp what passes: for the range 0
// to 1 and tl = 0.01, a parameter of 1.005 is accepted and then stored as 1.
bool within(double x, const double* r, double tl) {
    return x >= r[0] - tl && x <= r[1] + tl;
}

// Scratch copies of curve and surface turned into a frame; freed on every
// exit, a code from freeing kept only when rc is still 0.
class FrameCopies {
  public:
    // The destructor writes through this pointer, so the caller's rc must outlive the object.
    explicit FrameCopies(int32_t* rc) : rc_(rc) {}
    FrameCopies(const FrameCopies&) = delete;
    FrameCopies& operator=(const FrameCopies&) = delete;
    ~FrameCopies() {
        // Arrays go before the record that holds their pointers. The two releases use separate
        // codes, so a failure on the surface does not keep the curve from being freed, and the
        // surface's code wins when both fail.
        int32_t rc2 = 0;
        if (sf_) {
            if (sf_filled_) BSstfresffl(&rc2, sf_);
            BSdbgsfree(sf_);
        }
        if (cv_) {
            int32_t rc3 = 0;
            if (cv_filled_) BSstfrecvfl(&rc3, cv_);
            BSdbgsfree(cv_);
            if (rc2 == 0) rc2 = rc3;
        }
        if (rc2 != 0 && *rc_ == 0) *rc_ = rc2;
    }
    bool make(const BScurve* cv, const BSsurface* sf) {
        cv_ = static_cast<BScurve*>(BSdbgsalloc(sizeof(BScurve)));
        sf_ = static_cast<BSsurface*>(BSdbgsalloc(sizeof(BSsurface)));
        // If only one record was obtained, the destructor frees it. Both filled flags are still
        // false here, so it does not look for arrays in uninitialised memory.
        if (!cv_ || !sf_) {
            *rc_ = BSNOSTKMEMORY;
            return false;
        }
        // Zeroing has to come before the flags are set: after a fill that stops halfway the
        // destructor still hands the record to the release routine, which must not find
        // indeterminate pointers.
        std::memset(static_cast<void*>(cv_), 0, sizeof(BScurve));
        std::memset(static_cast<void*>(sf_), 0, sizeof(BSsurface));
        // A partly filled record is emptied as well.
        cv_filled_ = true;
        if (!BSstallcvfl(cv->num_poles, cv->rational, cv->num_knots, cv_, rc_)) return false;
        sf_filled_ = true;
        return BSstallsffl(sf->u_num_poles, sf->v_num_poles, sf->rational, sf->u_num_knots, sf->v_num_knots,
                           sf_, rc_) &&
               *rc_ == 0;
    }
    BScurve* curve() { return cv_; }
    BSsurface* surface() { return sf_; }

  private:
    int32_t* rc_;
    BScurve* cv_ = nullptr;
    BSsurface* sf_ = nullptr;
    bool cv_filled_ = false, sf_filled_ = false;
};

// A straight two-pole curve projected along itself onto the surface; the
// projected points on the segment, inside the curve range, sorted by
// parameter.
void projection_case(BScurve* cv, BSsurface* sf, const CvsfRanges& r, double ktol_c, int32_t size,
                     double* pts_buf, double* par_buf, double* uv_buf, int32_t* n_int, int16_t* alloc,
                     double** pts, double** par, double** uv, int32_t* rc) {
    double P0[3], P1[3], d[3];
    point_at(cv->poles, cv->rational ? cv->weights : nullptr, 0, P0);
    point_at(cv->poles, cv->rational ? cv->weights : nullptr, 1, P1);
    sub3(d, P0, P1);
    int32_t count = 0;
    int16_t palloc = 0;
    double *np = nullptr, *nuv = nullptr;
    // The hits are the surface points reached from P0 along the line's direction, so one point and
    // one direction suffice. Candidates may lie beyond the segment's ends; the loop below removes
    // those.
    BSpjmptssf(sf, 1, P0, 1, d, r.u, r.v, 0, size, pts_buf, uv_buf, &palloc, &count, &np, &nuv, rc);
    // The arrays are handed to the caller before rc is tested, so alloc and the pointers already
    // agree when the projection returns an error.
    if (palloc) {
        *alloc = 1;
        *pts = np;
        *uv = nuv;
    }
    if (*rc != 0) return;
    double* P = palloc ? np : pts_buf;
    double* UV = palloc ? nuv : uv_buf;
    double* T = par_buf;
    // The projection returns points and surface parameters but no curve parameters, so the third
    // array is allocated here to match the other two.
    if (palloc) {
        if (!(*par = result_doubles(count))) {
            *rc = BSNOMEMORY;
            return;
        }
        T = *par;
    }
    int32_t kept = 0;
    for (int32_t k = 0; k < count; ++k) {
        double t = 0.0;
        BSboolean on = 0;
        BSprptoncv(rc, cv, P + 3 * k, &t, &on);
        if (*rc != 0) return;
        if (!on || !within(t, r.t, ktol_c)) continue;
        // Hits are compacted in place. Since kept never exceeds k, a write cannot overrun a hit
        // that is still to be read.
        if (kept != k) {
            std::memcpy(P + 3 * kept, P + 3 * k, 3 * sizeof(double));
            UV[2 * kept] = UV[2 * k];
            UV[2 * kept + 1] = UV[2 * k + 1];
        }
        T[kept] = std::clamp(t, r.t[0], r.t[1]);
        // Insertion step: the new hit moves down while its left neighbour has a larger parameter,
        // taking point and surface parameters along. After 0.2 and 0.7, a hit at 0.5 is exchanged
        // once and the order is 0.2, 0.5, 0.7. Equal parameters stay in place and are both kept.
        for (int32_t i = kept; i > 0 && T[i - 1] > T[i]; --i)
            BScvsfswp1(P + 3 * (i - 1), UV + 2 * (i - 1), T + i - 1, P + 3 * i, UV + 2 * i, T + i);
        ++kept;
    }
    // Filtering may shrink the result until it fits the caller's buffers. With size 4, count 6 and
    // kept 3, the copies move 72, 24 and 48 bytes, the arrays are freed and alloc returns to 0.
    if (palloc && kept <= size) {
        if (kept > 0) {
            BSblkmv(24 * kept, P, pts_buf);
            BSblkmv(8 * kept, T, par_buf);
            BSblkmv(16 * kept, UV, uv_buf);
        }
        BSdbgfree(*pts);
        BSdbgfree(*par);
        BSdbgfree(*uv);
        *pts = *par = *uv = nullptr;
        *alloc = 0;
    }
    *n_int = kept;
}

// A planar surface cut by the plane of its poles; hits of the plane on the
// surface inside the ranges, in the plane intersection's order.
void planar_case(BScurve* cv, BSsurface* sf, double* N, const CvsfRanges& r, double ktol_c, double ktol_s,
                 int32_t size, double* pts_buf, double* par_buf, double* uv_buf, int32_t* n_int,
                 int16_t* alloc, double** pts, double** par, double** uv, int32_t* rc) {
    double B[3];
    // The mean of the poles of a planar surface lies in its plane, so B together with N fixes the
    // cutting plane.
    BSavgpts(rc, sf->u_num_poles * sf->v_num_poles, sf->poles, sf->rational ? sf->weights : nullptr, B);
    // The plane intersection's stated room: order entries a span and two.
    const int64_t spans = std::max<int64_t>(1, static_cast<int64_t>(cv->num_poles) - cv->order + 1);
    // Order 4 with 7 poles gives 4 spans and room for 18 entries.
    const std::size_t room = static_cast<std::size_t>(spans * cv->order + 2);
    WorkArray<double, 3 * 100> wp(3 * room);
    WorkArray<double, 100> wt(room), os(room), oe(room);
    if (!wp.ok() || !wt.ok() || !os.ok() || !oe.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t nhit = 0, nover = 0;
    BSpl_cv_int(rc, cv, B, N, &nhit, wp.data(), wt.data(), &nover, os.data(), oe.data());
    if (*rc != 0) return;
    double *P = pts_buf, *T = par_buf, *UV = uv_buf;
    // The choice rests on nhit, before any hit is filtered out. Results can therefore come back
    // allocated even when the kept ones would fit into size, and the caller must go by alloc.
    if (nhit > size) {
        *alloc = 1;
        *pts = result_doubles(3 * static_cast<int64_t>(nhit));
        if (*pts) *par = result_doubles(nhit);
        if (*pts && *par) *uv = result_doubles(2 * static_cast<int64_t>(nhit));
        // The tests stop at the first null, so a pointer whose allocation was skipped is not read.
        if (!*pts || !*par || !*uv) {
            *rc = BSNOMEMORY;
            return;
        }
        P = *pts, T = *par, UV = *uv;
    }
    int32_t kept = 0;
    for (int32_t k = 0; k < nhit; ++k) {
        const double t = wt[k];
        if (!within(t, r.t, ktol_c)) continue;
        double u = 0.0, v = 0.0;
        int16_t on = 0;
        // The cutting plane is unbounded, so each hit still has to be located on the surface,
        // which also yields its u and v.
        BSprptonsf(rc, sf, wp.data() + 3 * k, &u, &v, &on);
        if (*rc != 0) return;
        if (!on || !within(u, r.u, ktol_s) || !within(v, r.v, ktol_s)) continue;
        std::memcpy(P + 3 * kept, wp.data() + 3 * k, 3 * sizeof(double));
        T[kept] = std::clamp(t, r.t[0], r.t[1]);
        UV[2 * kept] = std::clamp(u, r.u[0], r.u[1]);
        UV[2 * kept + 1] = std::clamp(v, r.v[0], r.v[1]);
        ++kept;
    }
    if (*alloc && kept == 0) {
        BSdbgfree(*pts);
        BSdbgfree(*par);
        BSdbgfree(*uv);
        *pts = *par = *uv = nullptr;
        *alloc = 0;
    }
    *n_int = kept;
}

// For a unit vector, 0.99 is an angle of about 8 degrees: (0.6, 0.8, 0) is off axis, (0.995, 0.1,
// 0) is not.
bool off_axis(const double* D) {
    return std::fabs(D[0]) <= 0.99 && std::fabs(D[1]) <= 0.99 && std::fabs(D[2]) <= 0.99;
}

} // namespace

extern "C" {

// Picks the dominant direction of the pair and builds a frame from it. M may be used only when
// rotate is 1; without a main direction, or with one already close to an axis, rotate stays 0 and
// rc stays 0.
int32_t BSfxcvsfdir(const BScurve* curve, const BSsurface* surface, int16_t* rotate, double* M, int32_t* rc) {
    *rc = 0;
    *rotate = 0;
    RcLog log(rc, "BSfxcvsfdir");
    int32_t scode = -1, ccode = -1;
    double Du[3], Dv[3], Dc[3], Lu = 0.0, Lv = 0.0, Lc = 0.0;
    BSsfmajdir(surface, &scode, Du, Dv, &Lu, &Lv, rc);
    if (*rc != 0) return *rc;
    BScvmajdir(curve, &ccode, Dc, &Lc, rc);
    if (*rc != 0) return *rc;
    const bool has_s = scode >= 0, has_c = ccode == 1;
    if (!has_s && !has_c) return *rc;
    enum { kU, kV, kC } winner = kC;
    if (has_s && !has_c) {
        winner = scode == 1 ? kV : kU;
    } else if (has_s) {
        // The longest direction wins, and ties go to u, then v, then the curve. Lengths 5, 5, 5
        // choose u; 2, 3, 4 leave the curve as preset.
        if (Lu >= Lv && Lu >= Lc)
            winner = kU;
        else if (Lv >= Lu && Lv >= Lc)
            winner = kV;
    }
    const double* D = winner == kU ? Du : winner == kV ? Dv : Dc;
    if (!off_axis(D)) return *rc;
    if (winner != kC && scode == 2) {
        const double* other = winner == kU ? Dv : Du;
        if (!off_axis(other)) return *rc;
        const double origin[3] = {0.0, 0.0, 0.0};
        const int16_t right = 1;
        // A failure to build the frame from both surface directions is not an error: its code
        // stays in rc2 and the frame is built from the winning direction alone.
        int32_t rc2 = 0;
        if (BSlocalcord(&rc2, origin, Du, Dv, &right, M) && rc2 == 0) {
            *rotate = 1;
            return *rc;
        }
    }
    BStrans2(D, 1, M, rc);
    if (*rc == 0) *rotate = 1;
    return *rc;
}

// Only point hits are reported: the overlap count and flag are set to 0 and the overlap buffers
// and pointers stay untouched. The pts, par and uv pointers carry results only when alloc is 1.
void BScvsfintrg(BScurve* curve, BSsurface* surface, const double* crv_range, const double* u_range,
                 const double* v_range, int32_t size, double* pts_buf, double* par_buf, double* uv_buf,
                 int32_t over_size, double* over_pts_buf, double* over_par_buf, double* over_uv_buf,
                 int16_t merge_by_dist, int32_t* n_int, int32_t* n_over, int16_t* alloc, int16_t* over_alloc,
                 double** pts, double** par, double** uv, double** over_pts, double** over_par,
                 double** over_uv, int32_t* rc) {
    (void)over_size, (void)over_pts_buf, (void)over_par_buf, (void)over_uv_buf;
    (void)over_pts, (void)over_par, (void)over_uv;
    *rc = 0;
    *n_int = 0;
    *n_over = 0;
    *alloc = 0;
    *over_alloc = 0;
    RcLog log(rc, "BScvsfintrg");
    if (crv_range[0] > crv_range[1] || u_range[0] > u_range[1] || v_range[0] > v_range[1]) {
        *rc = BSINARG;
        return;
    }
    // This changes the caller's records, so that a stale weight pointer on a non-rational curve or
    // surface cannot be taken for real weights further on.
    if (!curve->rational) curve->weights = nullptr;
    if (!surface->rational) surface->weights = nullptr;
    if (boxes_apart(curve, surface)) return;

    const double ktol_c = curve_ktol(curve, rc);
    if (*rc != 0) return;
    const double ktol_s = surface_ktol(surface, rc);
    if (*rc != 0) return;
    // For knots from 0 to 1, a caller's range of -1 to 0.5 becomes 0 to 0.5.
    const CvsfRanges r = clamped_ranges(curve, surface, crv_range, u_range, v_range);

    // A line against a surface of two by two poles does not take the shortcut and goes on to the
    // planar or general search.
    if (curve->order == 2 && curve->num_poles == 2 &&
        !(surface->u_num_poles == 2 && surface->v_num_poles == 2)) {
        projection_case(curve, surface, r, ktol_c, size, pts_buf, par_buf, uv_buf, n_int, alloc, pts, par, uv,
                        rc);
        return;
    }

    double M[9];
    int16_t rotate = 0;
    BSfxcvsfdir(curve, surface, &rotate, M, rc);
    if (*rc != 0) return;
    const double origin[3] = {0.0, 0.0, 0.0}, scale = 1.0;
    // Declared outside the block below because cv and sf may point into it until the search ends.
    // With a zero origin and unit scale the frame is a pure rotation, so parameters and distance
    // tolerances hold in it unchanged.
    FrameCopies copies(rc);
    BScurve* cv = curve;
    BSsurface* sf = surface;
    if (rotate) {
        if (!copies.make(curve, surface)) return;
        BSsfoton(origin, M, &scale, surface, copies.surface(), rc);
        if (*rc != 0) return;
        // The copy was allocated without any boundary sizes, so it must not claim to have
        // boundaries.
        copies.surface()->num_boundaries = 0;
        if (!BScvoton(rc, origin, M, &scale, curve, copies.curve()) || *rc != 0) return;
        cv = copies.curve();
        sf = copies.surface();
        // Boxes can be much tighter in the new frame: a segment from (0, 0, 0) to (1, 1, 0) fills
        // a unit square before turning and has no width once it runs along an axis.
        if (boxes_apart(cv, sf)) return;
    }

    bool planar = false;
    double N[3] = {0.0, 0.0, 0.0};
    if (sf->planar) {
        BSsfnormal(sf, N, rc);
        // A planar surface for which no normal can be found is handled by the general search
        // instead; any other code ends the call.
        if (*rc == BSFAIL)
            *rc = 0;
        else if (*rc != 0)
            return;
        else
            planar = true;
    }
    if (planar)
        planar_case(cv, sf, N, r, ktol_c, ktol_s, size, pts_buf, par_buf, uv_buf, n_int, alloc, pts, par, uv,
                    rc);
    else
        BScvsfnpint(cv, sf, r.t, r.u, r.v, size, pts_buf, par_buf, uv_buf, merge_by_dist, n_int, alloc, pts,
                    par, uv, rc);
    // Points were found in the turned frame and are turned back in place, in whichever array holds
    // them. Curve and surface parameters need no change.
    if (*rc != 0 || !rotate) return;
    double* P = *alloc ? *pts : pts_buf;
    for (int32_t k = 0; k < *n_int; ++k)
        BSptnwtold(rc, origin, M, &scale, P + 3 * k, P + 3 * k);
}

} // extern "C"
