// Building blocks shared by the chain walk, its corner treatments and the
// closing of a closed chain.
#pragma once

#include "splinemath/bs_records.h"

#include "offset/offset_detail.h"

#include <cstdint>

namespace splinemath::detail::offset::chain {

constexpr int32_t kStraightBridge = -61;

// A parameter range noted before a piece is trimmed.
struct Range {
    double t0 = 0.0, t1 = 0.0;
    static Range of(const BScurve* cv) { return {start_of(cv), end_of(cv)}; }
};

// The piece mapped back onto a range (BSofrparcv).
int32_t reparam(BScurve* cv, const Range& r);

// Cuts the piece back to its part from its closest point (in xy) to p, or
// makes it a point curve at p when that point is its end; the piece keeps
// its range. The record may be exchanged for a new one.
int32_t start_trim(OwnedRecord& piece, const double* p);

// Makes a(ua) and b(ub) meet when they lie more than dist_tol apart: mode 1
// moves a's last pole onto b(ub), mode 0 b's first pole onto a(ua).
int32_t end_snap(int mode, BScurve* a, BScurve* b, double ua, double ub);

// The record replaced by a 2-pole point curve at p (order 2, not
// rational): a piece that a corner swallowed.
int32_t point_curve(OwnedRecord& piece, const double* p);

// Extends last (at its end) and next (at its start) along their
// polynomials until they meet and cuts them there, z kept; knots then 0 to
// 1, a former 2-pole line a 2-pole line again. -12 when they do not meet
// or meet too close to an end to be cut (the records are then unchanged).
int32_t extend_to_meet(OwnedRecord& last, OwnedRecord& next);

// BSexttrmcmp on the two records, which it replaces by its results (ranges
// kept as given); a line bridge lands in bridge; poly tells whether the
// polynomial extension was taken.
int32_t extend_and_trim(OwnedRecord& last, OwnedRecord& next, double d_last, double d_next,
                        int16_t* pending_trim, const double* pending_point, OwnedRecord& bridge,
                        int16_t* poly, const Range& r_last, const Range& r_next);

// After a trim at an inside corner: the pending point located on next (in
// xy), and the end pole of last chosen by nearness to that point (compare:
// the nearer of the two; otherwise the last pole first) moved onto it when
// it lies more than dist_tol away.
int32_t snap_to_pending(BScurve* last, BScurve* next, const double* pending_point, bool compare);

// BScvcvint of the two curves with their z set to 0.
int32_t flat_hits(const BScurve* a, const BScurve* b, Hits& h);

// Appends one piece to the walk's lists.
inline void append(int32_t* count, int32_t* src, double* dist, int32_t index, double d) {
    src[*count] = index;
    dist[*count] = d;
    ++*count;
}

// Result slots nulled on entry, released again unless the call succeeds.
class Results {
  public:
    Results(std::initializer_list<BScurve**> slots, const int32_t* rc) : rc_(rc) {
        for (BScurve** s : slots) {
            if (s) *s = nullptr;
            slots_[n_++] = s;
        }
    }
    Results(const Results&) = delete;
    Results& operator=(const Results&) = delete;
    ~Results() {
        if (*rc_ == 0) return;
        for (int i = 0; i < n_; ++i)
            if (slots_[i] && *slots_[i]) {
                int32_t r = 0;
                BSfreecv(&r, *slots_[i]);
                *slots_[i] = nullptr;
            }
    }
    bool all_given() const {
        for (int i = 0; i < n_; ++i)
            if (!slots_[i]) return false;
        return true;
    }

  private:
    BScurve** slots_[5] = {};
    int n_ = 0;
    const int32_t* rc_;
};

} // namespace splinemath::detail::offset::chain
