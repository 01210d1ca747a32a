// Helpers shared by the offset routines.
#pragma once

#include "splinemath/bs_records.h"

#include "construct/work_records.h"
#include "core/detail.h"
#include "core/vec.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace splinemath::detail::offset {

using work::OwnedRecord;
using work::ScratchRecord;

// The smallest squared coordinate difference that still counts as a leg.
constexpr double kLegFloor = 1.401298464324817e-45;

// Cartesian pole k of a curve.
inline void cart_pole(const BScurve* cv, int32_t k, double* out) {
    point_at(cv->poles, cv->rational ? cv->weights : nullptr, k, out);
}

// Whether q differs from p by a leg the offsets can use: the largest
// coordinate difference, squared, above the floor.
inline bool is_leg(const double* p, const double* q) {
    const double m = std::fmax(std::fabs(q[0] - p[0]), std::fmax(std::fabs(q[1] - p[1]), std::fabs(q[2] - p[2])));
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

} // namespace splinemath::detail::offset
