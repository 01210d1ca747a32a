// The seam of a closed compound chain: the last piece joined to the first
// by the class of the corner between the last and the first element.
#include "splinemath/bs_cmpoffset.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "offset/chain_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;
using namespace splinemath::detail::offset::chain;

namespace {

// Working state of one seam: copies of up to four neighbouring pieces, the parameter range each
// had before any trimming, and its offset distance. The helpers below change these copies in
// place, and the entry point hands them out once the whole seam has succeeded. p and s stay empty
// when the caller gives no such piece, so they are tested before use.
struct Seam {
    OwnedRecord p, l, f, s; // before the last, last, first, second
    Range rp, rl, rf, rs;
    double dp = 0, dl = 0, df = 0, ds = 0;
};

// Classifies the corner from the chain elements themselves, not from their offset pieces. The unit
// tangents at the corner give one point a unit before it and one a unit after it; with the corner
// at (5, 0) and tangents (1, 0) and (0, 1), BSzigzag gets (4, 0), (5, 0) and (5, 1). Heights are
// dropped, so the class depends on the plan view alone.
int32_t seam_class(BScurve* last_element, BScurve* first_element, const double* normal, int32_t side,
                   int32_t* cls) {
    double e[6], b[6];
    int32_t rc = 0;
    BScveval(last_element, end_of(last_element), 1, e, &rc);
    if (rc == 0) BScveval(first_element, start_of(first_element), 1, b, &rc);
    if (rc != 0) return rc;
    double t[3] = {e[3], e[4], 0.0}, v[3] = {b[3], b[4], 0.0};
    if (!BSnorvec(&rc, t) || !BSnorvec(&rc, v)) return rc;
    const double pt[3] = {e[0], e[1], 0.0};
    const double before[3] = {pt[0] - t[0], pt[1] - t[1], 0.0}, after[3] = {pt[0] + v[0], pt[1] + v[1], 0.0};
    BSzigzag(&rc, before, pt, after, normal, &side, cls);
    return rc;
}

// Joins tangent-continuous pieces in up to three stages: accept ends that already meet, trim at a
// crossing, then extend copies. A bridge made here is never passed on, so a smooth seam adds no
// entry to the chain.
int32_t smooth_seam(Seam& z, int16_t* pending_trim, double* pending_point) {
    BScurve* l = z.l.get();
    BScurve* f = z.f.get();
    double e[3], s[3];
    cart_pole(l, l->num_poles - 1, e);
    cart_pole(f, 0, s);
    // The gap is measured in x and y only. Ends that meet in plan but differ in height are closed
    // by moving the last pole of l onto the start of f.
    if (std::hypot(e[0] - s[0], e[1] - s[1]) < BSparameters[BSTOLDIST]) {
        const double dz = e[2] - s[2];
        if (dz * dz > BSparameters[BSTOLSQDIST]) set_pole(l, l->num_poles - 1, s);
        return 0;
    }
    Hits h;
    int32_t rc = flat_hits(l, f, h);
    if (rc != 0) return rc;
    if (h.hits() > 0) {
        // Of several crossings, the one furthest along l is taken, so the least of its end is
        // lost: parameters 0.2 and 0.9 give 0.9.
        int32_t w = 0;
        for (int32_t i = 1; i < h.hits(); ++i)
            if (h.par1(i) > h.par1(w)) w = i;
        const double ua = h.par1(w);
        *pending_trim = 0;
        int32_t status = 0;
        BScvinttrmd(z.dl, z.df, l, f, 3, pending_point, pending_trim, &status, &rc);
        if (rc == 0) {
            if ((rc = end_snap(0, l, f, std::min(ua, end_of(l)), start_of(f))) != 0) return rc;
            if ((rc = reparam(l, z.rl)) != 0) return rc;
            return reparam(f, z.rf);
        }
        // Code -12 means that no trim was found and leads on to the extension; any other code ends
        // the seam.
        if (rc != -12) return rc;
        // Touching ends that the trim does not take: extend instead.
    }
    // The extension works on copies because its result may be rejected. If it needs a bridge, the
    // copies are dropped and l is pulled onto the start of f instead; otherwise they replace the
    // originals.
    OwnedRecord bridge, el, ef;
    if ((rc = copy_curve(el, l)) != 0 || (rc = copy_curve(ef, f)) != 0) return rc;
    int16_t poly = 0;
    if ((rc = extend_and_trim(el, ef, z.dl, z.df, pending_trim, pending_point, bridge, &poly, z.rl, z.rf)) !=
        0)
        return rc;
    if (bridge.get()) {
        set_pole(l, l->num_poles - 1, s);
        return 0;
    }
    z.l.reset(el.take());
    z.f.reset(ef.take());
    return 0;
}

// Tries the trim of a against b at an inside seam; on success b's start
// is cut back to the crossing and both keep their ranges.
int32_t seam_trim(BScurve* a, OwnedRecord& b, double da, double db, const Range& ra, const Range& rb,
                  int16_t* pending_trim, double* pending_point, bool* trimmed) {
    int32_t status = 0, rc = 0;
    *trimmed = false;
    BScvinttrmd(da, db, a, b.get(), 4, pending_point, pending_trim, &status, &rc);
    // No crossing is a normal outcome here: the caller sees success with trimmed still false and
    // tries the next pair.
    if (rc == -12) return 0;
    if (rc != 0) return rc;
    if ((rc = start_trim(b, pending_point)) != 0) return rc;
    *pending_trim = 0;
    if ((rc = reparam(a, ra)) != 0 || (rc = reparam(b.get(), rb)) != 0) return rc;
    *trimmed = true;
    return 0;
}

// Tries last against first, then last against second, then the piece before the last against
// first, and extends only when none of them cross. The order matters, since each successful trim
// alters the pieces it was given.
int32_t inside_seam(Seam& z, int32_t g, int16_t* pending_trim, double* pending_point, OwnedRecord& bridge) {
    *pending_trim = 0;
    int32_t status = 0, rc = 0;
    BScvinttrmd(z.dl, z.df, z.l.get(), z.f.get(), 4, pending_point, pending_trim, &status, &rc);
    if (rc != 0 && rc != -12) return rc;
    if (rc == 0) {
        if ((rc = reparam(z.l.get(), z.rl)) != 0 || (rc = reparam(z.f.get(), z.rf)) != 0) return rc;
        return snap_to_pending(z.l.get(), z.f.get(), pending_point, false);
    }
    bool first_swallowed = false, last_swallowed = false;
    // Skipping over a piece needs at least four elements. In a closed chain of three, the second
    // piece and the one before the last are the same element, held here as two separate copies.
    if (g >= 4 && z.s.get() &&
        (rc = seam_trim(z.l.get(), z.s, z.dl, z.ds, z.rl, z.rs, pending_trim, pending_point,
                        &first_swallowed)) != 0)
        return rc;
    if (!first_swallowed && g >= 4 && z.p.get() &&
        (rc = seam_trim(z.p.get(), z.f, z.dp, z.df, z.rp, z.rf, pending_trim, pending_point,
                        &last_swallowed)) != 0)
        return rc;
    // A piece that was jumped over is not removed but collapsed to a point at the crossing, so the
    // chain keeps its number of pieces.
    if (first_swallowed) return point_curve(z.f, pending_point);
    if (last_swallowed) return point_curve(z.l, pending_point);
    int16_t poly = 0;
    return extend_and_trim(z.l, z.f, z.dl, z.df, pending_trim, pending_point, bridge, &poly, z.rl, z.rf);
}

int32_t close_seam(BScurve* last_element, BScurve* first_element, Seam& z, int32_t g, int16_t corner_mode,
                   const double* normal, int32_t side, int32_t* count, int32_t* src, double* dist,
                   int16_t* pending_trim, double* pending_point, BScurve** r5) {
    int32_t cls = 0;
    int32_t rc = seam_class(last_element, first_element, normal, side, &cls);
    if (rc != 0) return rc;
    OwnedRecord bridge;
    int32_t kind = kStraightBridge;
    if (cls == 1) {
        rc = smooth_seam(z, pending_trim, pending_point);
    } else if (cls == 2) {
        rc = inside_seam(z, g, pending_trim, pending_point, bridge);
    } else {
        // Here -12 also serves as the request for a corner join: it comes from a failed extension
        // or is set directly when corner_mode is not 0.
        rc = corner_mode == 0 ? extend_to_meet(z.l, z.f) : -12;
        if (rc == -12) {
            BScurve* join = nullptr;
            rc = 0;
            BSofk3arc(last_element, first_element, z.l.get(), z.f.get(), corner_mode, z.dl, z.df, normal,
                      side, &kind, &join, &rc);
            // The join is taken over before rc is checked, so it has an owner even if the call
            // reported an error.
            bridge.reset(join);
        }
    }
    if (rc != 0) return rc;
    if (bridge.get()) {
        *r5 = bridge.take();
        // The bridge is recorded with the larger of the two distances, so 2 and 3 give 3. Its kind
        // stays kStraightBridge unless BSofk3arc changed it.
        append(count, src, dist, kind, std::max(z.dl, z.df));
    }
    return 0;
}

} // namespace

extern "C" {

// Only before and second may be null, and side must be 1 or -1; other bad input gives -2. The
// first four results are handed over only after the seam has closed without error.
void BScmpoffcls(BScurve* last_element, BScurve* first_element, BScurve* before, BScurve* last,
                 BScurve* first, BScurve* second, double dist_before, double dist_last, double dist_first,
                 double dist_second, int32_t num_elements, int16_t corner_mode, const double* normal,
                 int32_t side, int32_t* count, int32_t* src, double* dist, int16_t* pending_trim,
                 double* pending_point, BScurve** result1, BScurve** result2, BScurve** result3,
                 BScurve** result4, BScurve** result5, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpoffcls");
    Results results({result1, result2, result3, result4, result5}, rc);
    if (!sound_curve(last_element) || !sound_curve(first_element) || (before && !sound_curve(before)) ||
        !sound_curve(last) || !sound_curve(first) || (second && !sound_curve(second)) || !normal ||
        (side != 1 && side != -1) || !count || !src || !dist || !pending_trim || !pending_point ||
        !results.all_given()) {
        *rc = -2;
        return;
    }
    Seam z;
    z.dp = dist_before, z.dl = dist_last, z.df = dist_first, z.ds = dist_second;
    if ((*rc = copy_curve(z.l, last)) != 0 || (*rc = copy_curve(z.f, first)) != 0 ||
        (before && (*rc = copy_curve(z.p, before)) != 0) || (second && (*rc = copy_curve(z.s, second)) != 0))
        return;
    // Ranges are recorded before any trimming, because the later reparam calls need the original
    // values.
    z.rl = Range::of(z.l.get());
    z.rf = Range::of(z.f.get());
    if (z.p.get()) z.rp = Range::of(z.p.get());
    if (z.s.get()) z.rs = Range::of(z.s.get());
    *rc = close_seam(last_element, first_element, z, num_elements, corner_mode, normal, side, count, src,
                     dist, pending_trim, pending_point, result5);
    if (*rc != 0) return;
    *result1 = z.p.take();
    *result2 = z.l.take();
    *result3 = z.f.take();
    *result4 = z.s.take();
}

} // extern "C"
