// Helpers shared by the offset routines.
#pragma once

#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"

#include "construct/work_records.h"
#include "core/detail.h"
#include "core/vec.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace splinemath::detail::offset {

using work::OwnedRecord;
using work::ScratchRecord;

// The smallest squared coordinate difference that still counts as a leg.
constexpr double kLegFloor = 1.401298464324817e-45;

// Cartesian pole k of a curve.
inline void cart_pole(const BScurve* cv, int32_t k, double* out) {
    point_at(cv->poles, cv->rational ? cv->weights : nullptr, k, out);
}

// Pole k set to the Cartesian point x (weighted by the pole's own weight).
inline void set_pole(BScurve* cv, int32_t k, const double* x) {
    const double w = cv->rational ? cv->weights[k] : 1.0;
    for (int c = 0; c < 3; ++c)
        cv->poles[3 * k + c] = x[c] * w;
}

// Whether q differs from p by a leg the offsets can use: the largest
// coordinate difference, squared, above the floor.
inline bool is_leg(const double* p, const double* q) {
    const double m =
        std::fmax(std::fabs(q[0] - p[0]), std::fmax(std::fabs(q[1] - p[1]), std::fabs(q[2] - p[2])));
    return m * m > kLegFloor;
}

// A BSalloccv record with room for n poles, filled by the caller.
inline int32_t alloc_curve(OwnedRecord& rec, int16_t order, int32_t n, bool rational) {
    int32_t rc = 0;
    BSalloccv(order, n, rational ? TRUE : FALSE, 0, rec.slot(), &rc);
    if (rc == 0 && rec.get()) {
        BScurve* c = rec.get();
        c->order = order;
        c->num_poles = n;
        c->num_knots = n + order;
        c->periodic = c->non_uniform = c->planar = c->phy_closed = FALSE;
    }
    return rc;
}

// A copy of cv in a new BSalloccv record.
inline int32_t copy_curve(OwnedRecord& rec, const BScurve* cv) {
    int32_t rc = alloc_curve(rec, cv->order, cv->num_poles, cv->rational != 0);
    if (rc == 0) BScv_copy(&rc, cv, rec.get());
    return rc;
}

// Grows out's pole, weight and knot arrays to hold n poles of the given
// order (BSdbgralloc); on failure out keeps its old arrays and -13 comes
// back.
inline int32_t grow_curve(BScurve* out, int32_t n, int16_t order, bool rational) {
    const long pbytes = 24L * n, kbytes = 8L * (n + order), wbytes = 8L * n;
    if (pbytes > 0x7FFFFFFF) return -13;
    void* p = BSdbgralloc(out->poles, static_cast<int32_t>(pbytes));
    if (!p) return -13;
    out->poles = static_cast<double*>(p);
    void* k = BSdbgralloc(out->knots, static_cast<int32_t>(kbytes));
    if (!k) return -13;
    out->knots = static_cast<double*>(k);
    if (rational) {
        void* w = out->weights ? BSdbgralloc(out->weights, static_cast<int32_t>(wbytes))
                               : BSdbgalloc(static_cast<int32_t>(wbytes));
        if (!w) return -13;
        out->weights = static_cast<double*>(w);
    }
    return 0;
}

// BScvcvint without caller buffers: every result array is allocated by the
// intersector and released here at scope exit.
class Hits {
  public:
    Hits() = default;
    Hits(const Hits&) = delete;
    Hits& operator=(const Hits&) = delete;
    ~Hits() { release(); }
    int32_t run(BScurve* a, BScurve* b) {
        release();
        int32_t rc = 0;
        BScvcvint(a, b, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n_int_, &n_over_,
                  &pts_alloc_, &over_alloc_, &pts_, &par1_, &par2_, &over_pts_, &over_par1_, &over_par2_,
                  &rc);
        if (rc != 0) n_int_ = n_over_ = 0;
        return rc;
    }
    int32_t hits() const { return n_int_; }
    int32_t overlaps() const { return n_over_; }
    const double* point(int32_t i) const { return pts_ + 3 * i; }
    double par1(int32_t i) const { return par1_[i]; }
    double par2(int32_t i) const { return par2_[i]; }
    // End e (0 or 1) of overlap j.
    const double* over_point(int32_t j, int e) const { return over_pts_ + 6 * j + 3 * e; }
    double over_par1(int32_t j, int e) const { return over_par1_[2 * j + e]; }
    double over_par2(int32_t j, int e) const { return over_par2_[2 * j + e]; }

  private:
    void release() {
        for (double** p : {&pts_, &par1_, &par2_, &over_pts_, &over_par1_, &over_par2_}) {
            if (*p) BSdbgfree(*p);
            *p = nullptr;
        }
        n_int_ = n_over_ = 0;
    }
    int32_t n_int_ = 0, n_over_ = 0;
    int16_t pts_alloc_ = 0, over_alloc_ = 0;
    double *pts_ = nullptr, *par1_ = nullptr, *par2_ = nullptr;
    double *over_pts_ = nullptr, *over_par1_ = nullptr, *over_par2_ = nullptr;
};

// A scratch copy of a curve with every pole's z set to 0 (weighted poles
// keep their weights).
inline int32_t flat_copy(ScratchRecord& rec, const BScurve* cv) {
    int32_t rc = rec.make(cv->num_poles, cv->rational != 0, cv->num_knots);
    if (rc == 0) BScv_copy(&rc, cv, rec.get());
    if (rc == 0)
        for (int32_t k = 0; k < cv->num_poles; ++k)
            rec.get()->poles[3 * k + 2] = 0.0;
    return rc;
}

// A 2-pole line extended along its own polynomial comes back with the cut
// as a middle pole: drop it.
inline void back_to_two_poles(BScurve* cv) {
    if (cv->order != 2 || cv->num_poles != 3) return;
    for (int c = 0; c < 3; ++c)
        cv->poles[3 + c] = cv->poles[6 + c];
    if (cv->rational) cv->weights[1] = cv->weights[2];
    cv->knots[2] = cv->knots[3];
    cv->knots[3] = cv->knots[4];
    cv->num_poles = 2;
    cv->num_knots = 4;
    cv->non_uniform = FALSE;
}

inline double start_of(const BScurve* cv) {
    return cv->knots[cv->order - 1];
}
inline double end_of(const BScurve* cv) {
    return cv->knots[cv->num_poles];
}

} // namespace splinemath::detail::offset

namespace splinemath::detail::offset {

// Keeps the whole tolerance table as it was on entry and puts it back,
// bit for bit, on every way out: deriving the entries again from a saved
// basis would lose any entry a client set apart from the derivation rule.
class TableGuard {
  public:
    TableGuard() {
        for (int i = 0; i < BSNUMTOLS; ++i)
            saved_[i] = BSparameters[i];
    }
    TableGuard(const TableGuard&) = delete;
    TableGuard& operator=(const TableGuard&) = delete;
    ~TableGuard() {
        for (int i = 0; i < BSNUMTOLS; ++i)
            BSparameters[i] = saved_[i];
    }
    double saved(int index) const { return saved_[index]; }

  private:
    double saved_[BSNUMTOLS];
};

inline bool sound_curve(const BScurve* cv) {
    return cv && cv->poles && cv->knots && cv->order >= 2 && cv->order <= 16 && cv->num_poles >= cv->order &&
           (!cv->rational || cv->weights);
}

} // namespace splinemath::detail::offset
