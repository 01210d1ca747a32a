// Helpers shared by the merging and extension routines.
#pragma once

#include "core/detail.h"
#include "splinemath/bs_records.h"

#include <cstdint>
#include <optional>

namespace splinemath::detail {

// Highest order the continuation and extrapolation kernels take.
constexpr int32_t kMaxExtendOrder = 16;

// 3 for a null record or a missing pole, knot or (rational) weight array;
// -2 for an order outside 2 to 16, fewer poles than the order or a knot
// count other than order + num_poles. A non-rational record gets a null
// weights pointer.
int32_t check_extend_input(BScurve* cv);

// A curve record over working arrays: local up to 100 poles, scratch memory
// above. ok() is false when the scratch could not be had (code 33).
class WorkCurve {
  public:
    WorkCurve(int32_t poles, int32_t knots, bool rational);
    WorkCurve(const WorkCurve&) = delete;
    WorkCurve& operator=(const WorkCurve&) = delete;
    bool ok() const { return ok_; }
    BScurve* get() { return &cv_; }

  private:
    static constexpr std::size_t kLocal = 100;
    WorkArray<double, 3 * kLocal> poles_;
    WorkArray<double, kLocal + 2 * kMaxExtendOrder> knots_;
    WorkArray<double, kLocal> weights_;
    BScurve cv_{};
    bool ok_ = false;
};

// The input itself when both ends have full-multiplicity knots, else a
// clamped copy (BScnvtomkt, pole count unchanged): the joins and pole
// splices below need the worked end clamped, and the poles at the ends are
// then the end points.
class ClampedCurve {
  public:
    // rc: 33 when the copy cannot get scratch memory, codes of BScv_copy and
    // BScnvtomkt.
    ClampedCurve(BScurve* in, int32_t* rc);
    ClampedCurve(const ClampedCurve&) = delete;
    ClampedCurve& operator=(const ClampedCurve&) = delete;
    BScurve* get() { return cv_; }

  private:
    std::optional<WorkCurve> copy_;
    BScurve* cv_ = nullptr;
};

// A record from BSalloccv released at scope exit (its weights array too,
// whatever the rational flag says at that time).
class OwnedRecord {
  public:
    OwnedRecord() = default;
    OwnedRecord(const OwnedRecord&) = delete;
    OwnedRecord& operator=(const OwnedRecord&) = delete;
    ~OwnedRecord() { reset(); }
    // -13 when an allocation failed (what was allocated is released).
    int32_t allocate(int16_t order, int32_t poles, bool rational);
    BScurve* get() const { return cv_; }
    BScurve** slot() { return &cv_; }
    // The code of BSfreecv.
    int32_t reset();

  private:
    BScurve* cv_ = nullptr;
};

inline double range_start(const BScurve* cv) {
    return cv->knots[cv->order - 1];
}
inline double range_end(const BScurve* cv) {
    return cv->knots[cv->num_poles];
}
inline double range_at(const BScurve* cv, bool at_end) {
    return at_end ? range_end(cv) : range_start(cv);
}

// The end of the curve nearer to the closest point of point: the start when
// that point's parameter lies below the middle of the range, else the end.
// all_minima: the closest point from BSmdistptcv (its first isolated
// minimum, else the start of its first interval); otherwise BSmdstptcv.
int32_t choose_end(BScurve* cv, const double* point, bool all_minima, bool* at_end);

// The curve's arc length over its whole range (BSarclength).
int32_t total_length(BScurve* cv, double* length);

// The class of the poles (weights divided out) by BSlsqptlnpl with the
// class limit 2: 1 they coincide, 2 they lie on one line, else 4;
// direction: the unit line direction for class 2 (may be null).
int32_t pole_class(BScurve* cv, int32_t* cls, double* direction);

// Whether collinear poles run one way along their line: the chord from the
// first to the last pole is longer than dist_tol and no leg runs back along
// it by more than dist_tol. Folded poles run back over themselves.
bool poles_run_one_way(const BScurve* cv);

// The Cartesian end pole and the unit direction of the end leg, from the
// nearest pole farther than dist_tol from it towards the end pole. -6 when
// every pole lies within dist_tol of the end pole.
int32_t end_leg(const BScurve* cv, bool at_end, double* end_pole, double* direction);

// A rational result's weight at one end (side 0 the start, 1 the end)
// brought to 1 (BSchgcvewlr), the caller's arrays kept: when the end span
// has to be made a Bezier span first the work runs in a temporary record
// and the result is copied back. Nothing for a non-rational curve or an end
// weight that is already 1.
int32_t unit_end_weight(BScurve* cv, int32_t side);

// BScvcvint into buffers for up to 100 hits and 20 overlaps; arrays it had
// to allocate are released at scope exit.
class CurveHits {
  public:
    CurveHits(int32_t hit_room, int32_t over_room)
        : hit_room_(hit_room < 100 ? hit_room : 100), over_room_(over_room < 20 ? over_room : 20) {}
    CurveHits(const CurveHits&) = delete;
    CurveHits& operator=(const CurveHits&) = delete;
    ~CurveHits() { release(); }
    // The code of BScvcvint.
    int32_t run(BScurve* a, BScurve* b, int16_t merge_by_point);
    int32_t hits() const { return n_int_; }
    int32_t overlaps() const { return n_over_; }
    const double* point(int32_t i) const { return (pts_ ? pts_ : pts_buf_) + 3 * i; }
    double par1(int32_t i) const { return (par1_ ? par1_ : par1_buf_)[i]; }
    double par2(int32_t i) const { return (par2_ ? par2_ : par2_buf_)[i]; }

  private:
    void release();
    int32_t hit_room_, over_room_;
    double pts_buf_[300], par1_buf_[100], par2_buf_[100];
    double over_pts_buf_[120], over_par1_buf_[40], over_par2_buf_[40];
    int32_t n_int_ = 0, n_over_ = 0;
    int16_t pts_alloc_ = 0, over_alloc_ = 0;
    double *pts_ = nullptr, *par1_ = nullptr, *par2_ = nullptr;
    double *over_pts_ = nullptr, *over_par1_ = nullptr, *over_par2_ = nullptr;
};

// The result is an unchanged copy of the input (the caller's arrays).
int32_t copy_curve(BScurve* in, BScurve* out);

// out = in with every field a result gets: no boundaries.
void finish_result(BScurve* out);

} // namespace splinemath::detail
