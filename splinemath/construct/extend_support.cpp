// Helpers shared by the merging and extension routines.
#include "construct/extend_support.h"

#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_knotins.h"

#include <cmath>

namespace splinemath::detail {

int32_t check_extend_input(BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots) return BSNULL;
    if (cv->rational && !cv->weights) return BSNULL;
    // The caller's record itself is changed here, so that later code can take a non-null weights
    // pointer as a sign of a rational curve.
    if (!cv->rational) cv->weights = nullptr;
    // The upper limit on the order also protects fixed arrays sized by kMaxExtendOrder, such as
    // the pole and knot arrays in Extended::straight(). For order 4 and 7 poles the knot count
    // must be 11.
    if (cv->order < 2 || cv->order > kMaxExtendOrder || cv->num_poles < cv->order ||
        cv->num_knots != cv->order + cv->num_poles)
        return BSINARG;
    return 0;
}

// Only the array pointers and the rational flag are set; order and counts stay zero until a
// routine fills the record. The record points into this object's own arrays, so it is valid only
// as long as the object lives.
WorkCurve::WorkCurve(int32_t poles, int32_t knots, bool rational)
    : poles_(3 * static_cast<std::size_t>(poles)), knots_(static_cast<std::size_t>(knots)),
      weights_(rational ? static_cast<std::size_t>(poles) : 0) {
    ok_ = poles_.ok() && knots_.ok() && weights_.ok();
    cv_.poles = poles_.data();
    cv_.knots = knots_.data();
    cv_.weights = rational ? weights_.data() : nullptr;
    cv_.rational = rational ? 1 : 0;
}

namespace {

// With knots in ascending order, equal outer values mean that all k knots at that end coincide.
// For order 4 and 7 poles these are knots 0 to 3 and 7 to 10. The comparison is exact, without a
// tolerance.
bool clamped(const BScurve* cv) {
    const int32_t k = cv->order, n = cv->num_poles;
    return cv->knots[0] == cv->knots[k - 1] && cv->knots[n] == cv->knots[n + k - 1];
}

} // namespace

ClampedCurve::ClampedCurve(BScurve* in, int32_t* rc) {
    *rc = 0;
    // Here get() hands back the caller's own record, so writing through it would change the input.
    if (clamped(in)) {
        cv_ = in;
        return;
    }
    copy_.emplace(in->num_poles, in->num_knots, in->rational != 0);
    if (!copy_->ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // The conversion works in place, hence on the copy. cv_ is set only after both steps succeed
    // and stays null on failure, so rc must be tested before get() is used.
    BScurve* c = copy_->get();
    if (!BScv_copy(rc, in, c)) return;
    if (!BScnvtomkt(rc, c)) return;
    cv_ = c;
}

int32_t OwnedRecord::allocate(int16_t order, int32_t poles, bool rational) {
    // A record held from an earlier call is released first, since the allocation overwrites the
    // pointer.
    reset();
    int32_t rc = 0;
    BSalloccv(order, poles, rational ? 1 : 0, 0, &cv_, &rc);
    if (rc != 0) reset();
    return rc;
}

// The pointer is cleared even if the release reports an error, so a later call, such as the
// destructor's, does nothing and returns 0.
int32_t OwnedRecord::reset() {
    int32_t rc = 0;
    if (cv_) {
        // BSfreecv releases the weights of a rational record only; a record
        // whose flag was cleared by a copy still owns its array.
        if (cv_->weights) cv_->rational = 1;
        BSfreecv(&rc, cv_);
    }
    cv_ = nullptr;
    return rc;
}

int32_t choose_end(BScurve* cv, const double* point, bool all_minima, bool* at_end) {
    int32_t rc = 0;
    double u = 0.0;
    if (all_minima) {
        int16_t n_int = 0, n_min = 0;
        double *params = nullptr, *intervals = nullptr, dist = 0.0;
        BSmdistptcv(cv, point, &n_int, &n_min, &params, &dist, &intervals, &rc);
        if (rc == 0) {
            // An isolated minimum takes precedence over an interval of equally near points. With a
            // range of 0 to 2, a parameter of 0.9 selects the start, while exactly 1 selects the
            // end.
            if (n_min > 0)
                u = params[0];
            else if (n_int > 0)
                u = intervals[0];
            else
                rc = BSFAIL;
        }
        // These arrays come from the library and are released before the error test, so a failing
        // code does not skip it.
        if (n_min > 0 && params) BSdbgfree(params);
        if (n_int > 0 && intervals) BSdbgfree(intervals);
        if (rc != 0) return rc;
    } else {
        double foot[3], dist = 0.0;
        BSmdstptcv(cv, point, &u, foot, &dist, &rc);
        if (rc != 0) return rc;
    }
    *at_end = !(u < 0.5 * (range_start(cv) + range_end(cv)));
    return 0;
}

int32_t total_length(BScurve* cv, double* length) {
    int32_t rc = 0;
    const double a = range_start(cv), b = range_end(cv);
    BSarclength(&rc, cv, &a, &b, length);
    return rc;
}

int32_t pole_class(BScurve* cv, int32_t* cls, double* direction) {
    int32_t rc = 0;
    // The zero vector is what direction receives if the fit sets none; on an error direction is
    // left untouched.
    double point[3], vector[3] = {0, 0, 0}, deviation = 0.0;
    *cls = 0;
    BSlsqptlnpl(cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, 2, cls, point, vector,
                &deviation, &rc);
    if (rc != 0) return rc;
    if (direction)
        for (int c = 0; c < 3; ++c)
            direction[c] = vector[c];
    return 0;
}

bool poles_run_one_way(const BScurve* cv) {
    const int32_t n = cv->num_poles;
    const double dtol = BSparameters[BSTOLDIST];
    double first[3], last[3], d[3];
    cartesian_pole(cv, 0, first);
    cartesian_pole(cv, n - 1, last);
    sub3(d, first, last);
    // Normalizing the chord turns each dot product below into a signed length that can be compared
    // with the tolerance. A chord that is too short, as when the poles return to their start,
    // counts as folded.
    if (len3(d) <= dtol || !normalize3(d)) return false;
    double p[3], q[3], leg[3];
    cartesian_pole(cv, 0, p);
    for (int32_t i = 1; i < n; ++i) {
        cartesian_pole(cv, i, q);
        sub3(leg, p, q);
        // Poles at 0, 3, 2 and 5 fail on the second leg, which advances by -1, unless the
        // tolerance is at least 1. Legs are tested singly, not summed.
        if (dot3(leg, d) < -dtol) return false;
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
    }
    return true;
}

int32_t end_leg(const BScurve* cv, bool at_end, double* end_pole, double* direction) {
    const int32_t n = cv->num_poles;
    const int32_t a = at_end ? n - 1 : 0, step = at_end ? -1 : 1;
    cartesian_pole(cv, a, end_pole);
    const double dtol = BSparameters[BSTOLDIST];
    double q[3];
    // Walking inward skips poles that repeat the end pole, which would give no direction. For
    // poles 0, 4, 5, 5 at the end, the second 5 is skipped and 4 gives a direction pointing
    // outward along +x.
    for (int32_t i = a + step; i >= 0 && i < n; i += step) {
        cartesian_pole(cv, i, q);
        if (dist3(q, end_pole) > dtol) {
            sub3(direction, q, end_pole);
            int32_t rc = 0;
            return norvec(&rc, direction) ? 0 : rc;
        }
    }
    return BSDEGEN;
}

int32_t unit_end_weight(BScurve* cv, int32_t side) {
    if (!cv->rational) return 0;
    const int32_t k = cv->order, n = cv->num_poles;
    if (cv->weights[side ? n - 1 : 0] == 1.0) return 0;
    int32_t rc = 0;
    // The end span is a Bezier span when its inner knot already has
    // multiplicity order - 1; then nothing is inserted and the arrays stay.
    const bool bezier =
        n == k || (side ? cv->knots[n - k + 1] == cv->knots[n - 1] : cv->knots[k] == cv->knots[2 * k - 2]);
    // For order 4 and 7 poles the test asks whether knots 4 to 6 are equal, at either side. The
    // weight can then be changed within the caller's arrays.
    if (bezier) {
        BSchgcvewlr(cv, cv, side, &rc);
        return rc;
    }
    // Inserted knots add poles, so the caller's arrays must have room for the longer result copied
    // back below. Early returns leave the release to the destructor; the last line does it
    // explicitly to report its code.
    OwnedRecord tmp;
    if ((rc = tmp.allocate(cv->order, cv->num_poles, true)) != 0) return rc;
    BSchgcvewlr(cv, tmp.get(), side, &rc);
    if (rc != 0) return rc;
    BScv_copy(&rc, tmp.get(), cv);
    if (rc != 0) return rc;
    return tmp.reset();
}

int32_t CurveHits::run(BScurve* a, BScurve* b, int16_t merge_by_point) {
    // Arrays from a previous run go first, because the accessors prefer an allocated array over
    // the built-in buffer and would otherwise read old hits.
    release();
    int32_t rc = 0;
    BScvcvint(a, b, merge_by_point, hit_room_, over_room_, pts_buf_, par1_buf_, par2_buf_, over_pts_buf_,
              over_par1_buf_, over_par2_buf_, &n_int_, &n_over_, &pts_alloc_, &over_alloc_, &pts_, &par1_,
              &par2_, &over_pts_, &over_par1_, &over_par2_, &rc);
    // After a failure both counts are zero, so loops over hits() read nothing from partly filled
    // arrays.
    if (rc != 0) n_int_ = n_over_ = 0;
    return rc;
}

void CurveHits::release() {
    // Looping over the addresses lets each pointer be cleared as well as freed, which stops a
    // second release and returns the accessors to the built-in buffers.
    for (double** p : {&pts_, &par1_, &par2_, &over_pts_, &over_par1_, &over_par2_}) {
        if (*p) BSdbgfree(*p);
        *p = nullptr;
    }
    n_int_ = n_over_ = 0;
    pts_alloc_ = over_alloc_ = 0;
}

int32_t copy_curve(BScurve* in, BScurve* out) {
    int32_t rc = 0;
    BScv_copy(&rc, in, out);
    return rc;
}

void finish_result(BScurve* out) {
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    // As in check_extend_input(), the rational flag decides and the pointer follows it.
    if (!out->rational) out->weights = nullptr;
}

} // namespace splinemath::detail
