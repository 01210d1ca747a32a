// Allocation, release and copies of curve and surface records.
#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"

#include <cstring>
#include <limits>

using splinemath::detail::RcLog;

namespace {

// Byte count of n doubles, or 0 (which the allocators refuse) when it does not
// fit their 32-bit size argument.
int32_t doubles(long long n) {
    // The product is formed in 64 bits before the range check. With 8-byte doubles the largest n
    // that fits is 268435455.
    long long bytes = n * static_cast<long long>(sizeof(double));
    if (n <= 0 || bytes > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(bytes);
}

// Clearing the pointer keeps a second release of the same field from freeing it again. fn must
// match the allocator: BSdbgfree for BSdbgalloc, BSdbgsfree for BSdbgsalloc.
template <class T>
void release(T*& p, void (*fn)(void*)) {
    if (p) {
        fn(p);
        p = nullptr;
    }
}

// memmove allows the two ranges to overlap, and a count of zero or less touches neither pointer.
void move_doubles(long long n, const double* src, double* dst) {
    if (n > 0) std::memmove(dst, src, static_cast<size_t>(n) * sizeof(double));
}

} // namespace

// Sizes the arrays but does not store order, num_poles or num_knots; the caller fills those in. On
// failure nothing is freed here: *curve keeps the partly built record, which the caller can pass
// to BSfreecv.
void BSalloccv(int16_t order, int32_t num_poles, BSboolean rational, int16_t num_boundaries,
               BScurve** curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSalloccv");
    BScurve* cv = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
    *curve = cv;
    if (!cv) {
        *rc = BSNOMEMORY;
        return;
    }
    // Must come before the first array allocation, so that after an early return BSfreecv finds
    // null in the fields not yet reached.
    cv->poles = cv->knots = cv->weights = cv->boundaries = nullptr;
    if (!(cv->poles = static_cast<double*>(BSdbgalloc(doubles(3LL * num_poles))))) {
        *rc = BSNOMEMORY;
        return;
    }
    cv->rational = rational ? TRUE : FALSE;
    if (rational && !(cv->weights = static_cast<double*>(BSdbgalloc(doubles(num_poles))))) {
        *rc = BSNOMEMORY;
        return;
    }
    // A curve needs order + num_poles knots: order 4 with 7 poles takes 11.
    if (!(cv->knots = static_cast<double*>(BSdbgalloc(doubles(static_cast<long long>(order) + num_poles))))) {
        *rc = BSNOMEMORY;
        return;
    }
    // A negative count is stored as 0, which matches the null boundaries pointer.
    cv->num_boundaries = num_boundaries > 0 ? num_boundaries : 0;
    if (num_boundaries > 0 &&
        !(cv->boundaries = static_cast<double*>(BSdbgalloc(doubles(2LL * num_boundaries))))) {
        *rc = BSNOMEMORY;
        return;
    }
}

// Surface counterpart of BSalloccv, with the same handling of failures. The boundary count is
// ignored, so the record starts without boundaries, and the orders and pole counts are not stored.
void BSallocsf(int16_t u_order, int16_t v_order, int32_t u_num_poles, int32_t v_num_poles,
               BSboolean rational, int16_t /*num_boundaries*/, BSsurface** surface, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSallocsf");
    BSsurface* sf = static_cast<BSsurface*>(BSdbgalloc(sizeof(BSsurface)));
    *surface = sf;
    if (!sf) {
        *rc = BSNOMEMORY;
        return;
    }
    sf->poles = sf->weights = sf->u_knots = sf->v_knots = nullptr;
    sf->boundaries = nullptr;
    long long n = static_cast<long long>(u_num_poles) * v_num_poles;
    // Two negative counts would multiply to a positive size, such as -2 * -3 = 6; zero makes the
    // allocation be refused.
    if (u_num_poles <= 0 || v_num_poles <= 0) n = 0;
    if (!(sf->poles = static_cast<double*>(BSdbgalloc(doubles(3 * n))))) {
        *rc = BSNOMEMORY;
        return;
    }
    sf->rational = rational ? TRUE : FALSE;
    if (rational && !(sf->weights = static_cast<double*>(BSdbgalloc(doubles(n))))) {
        *rc = BSNOMEMORY;
        return;
    }
    if (!(sf->u_knots = static_cast<double*>(BSdbgalloc(doubles(static_cast<long long>(u_order) + u_num_poles)))) ||
        !(sf->v_knots = static_cast<double*>(BSdbgalloc(doubles(static_cast<long long>(v_order) + v_num_poles))))) {
        *rc = BSNOMEMORY;
        return;
    }
    sf->num_boundaries = 0;
    sf->on_off = TRUE;
    sf->pos_orient = TRUE;
}

// Frees the arrays in the reverse order of BSalloccv, then the record. num_boundaries and rational
// decide whether their arrays are freed, so they must still describe what was allocated. A null
// curve sets rc to BSNULL but still returns TRUE.
BSboolean BSfreecv(int32_t* rc, BScurve* curve) {
    *rc = 0;
    if (!curve) {
        *rc = BSNULL;
        BSdbgrc(*rc, "BSfreecv");
        return TRUE;
    }
    if (curve->num_boundaries > 0) release(curve->boundaries, BSdbgfree);
    release(curve->knots, BSdbgfree);
    if (curve->rational) release(curve->weights, BSdbgfree);
    release(curve->poles, BSdbgfree);
    BSdbgfree(curve);
    return TRUE;
}

BSboolean BSfreesf(int32_t* rc, BSsurface* surface) {
    *rc = 0;
    if (!surface) {
        *rc = BSNULL;
        BSdbgrc(*rc, "BSfreesf");
        return TRUE;
    }
    if (surface->boundaries) {
        // The points of each boundary go first, because the array that holds their pointers is
        // freed next.
        for (int i = surface->num_boundaries - 1; i >= 0; --i) release(surface->boundaries[i].points, BSdbgfree);
        release(surface->boundaries, BSdbgfree);
    }
    release(surface->v_knots, BSdbgfree);
    release(surface->u_knots, BSdbgfree);
    if (surface->rational) release(surface->weights, BSdbgfree);
    release(surface->poles, BSdbgfree);
    BSdbgfree(surface);
    return TRUE;
}

// Fills a record the caller provides with arrays from BSdbgsalloc, to be given back through
// BSstfrecvfl. The knot count is passed directly instead of being derived from an order. Arrays
// obtained before a failure stay in the record.
BSboolean BSstallcvfl(int32_t num_poles, BSboolean rational, int32_t num_knots, BScurve* curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSstallcvfl");
    curve->poles = curve->knots = curve->weights = curve->boundaries = nullptr;
    if (!(curve->poles = static_cast<double*>(BSdbgsalloc(doubles(3LL * num_poles))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    curve->rational = rational ? TRUE : FALSE;
    if (rational && !(curve->weights = static_cast<double*>(BSdbgsalloc(doubles(num_poles))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    if (!(curve->knots = static_cast<double*>(BSdbgsalloc(doubles(num_knots))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    return TRUE;
}

// Same scheme as BSstallcvfl for surfaces, paired with BSstfresffl; it also marks the surface as
// having no boundaries.
BSboolean BSstallsffl(int32_t u_num_poles, int32_t v_num_poles, BSboolean rational, int32_t u_num_knots,
                      int32_t v_num_knots, BSsurface* surface, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSstallsffl");
    surface->poles = surface->weights = surface->u_knots = surface->v_knots = nullptr;
    surface->boundaries = nullptr;
    long long n = static_cast<long long>(u_num_poles) * v_num_poles;
    if (u_num_poles <= 0 || v_num_poles <= 0) n = 0;
    if (!(surface->poles = static_cast<double*>(BSdbgsalloc(doubles(3 * n))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    surface->rational = rational ? TRUE : FALSE;
    if (rational && !(surface->weights = static_cast<double*>(BSdbgsalloc(doubles(n))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    if (!(surface->u_knots = static_cast<double*>(BSdbgsalloc(doubles(u_num_knots)))) ||
        !(surface->v_knots = static_cast<double*>(BSdbgsalloc(doubles(v_num_knots))))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    surface->num_boundaries = 0;
    surface->on_off = TRUE;
    surface->pos_orient = TRUE;
    return TRUE;
}

// Releases only the arrays, last allocated first; the record itself stays with the caller. Unlike
// BSfreecv it returns FALSE for null.
BSboolean BSstfrecvfl(int32_t* rc, BScurve* curve) {
    *rc = 0;
    if (!curve) {
        *rc = BSNULL;
        BSdbgrc(*rc, "BSstfrecvfl");
        return FALSE;
    }
    release(curve->knots, BSdbgsfree);
    if (curve->rational) release(curve->weights, BSdbgsfree);
    release(curve->poles, BSdbgsfree);
    return TRUE;
}

BSboolean BSstfresffl(int32_t* rc, BSsurface* surface) {
    *rc = 0;
    if (!surface) {
        *rc = BSNULL;
        BSdbgrc(*rc, "BSstfresffl");
        return FALSE;
    }
    release(surface->v_knots, BSdbgsfree);
    release(surface->u_knots, BSdbgsfree);
    if (surface->rational) release(surface->weights, BSdbgsfree);
    release(surface->poles, BSdbgsfree);
    return TRUE;
}

// Copies into arrays the target already owns, which must be large enough for the source's counts,
// as no size is checked. The scalar fields are written before the arrays are tested, so a failure
// leaves the target partly updated.
BSboolean BScv_copy(int32_t* rc, const BScurve* source, BScurve* target) {
    *rc = 0;
    RcLog log(rc, "BScv_copy");
    if (source == target) return TRUE;
    if (!target) {
        *rc = BSNULL;
        return FALSE;
    }
    target->order = source->order;
    target->periodic = source->periodic;
    target->non_uniform = source->non_uniform;
    target->num_poles = source->num_poles;
    target->num_knots = source->num_knots;
    target->rational = source->rational;
    target->planar = source->planar;
    target->phy_closed = source->phy_closed;
    // Boundaries are not carried over; the copy ends up with none.
    target->boundaries = nullptr;
    target->num_boundaries = 0;
    if (!target->poles) {
        *rc = BSNULL;
        return FALSE;
    }
    move_doubles(3LL * source->num_poles, source->poles, target->poles);
    if (!target->knots) {
        *rc = BSNULL;
        return FALSE;
    }
    move_doubles(source->num_knots, source->knots, target->knots);
    if (source->rational) {
        // A rational source without weights is a bad argument, while a target without room for
        // them is reported as BSNULL.
        if (!source->weights) {
            *rc = BSINARG;
            return FALSE;
        }
        if (!target->weights) {
            *rc = BSNULL;
            return FALSE;
        }
        move_doubles(source->num_poles, source->weights, target->weights);
    } else {
        target->weights = nullptr;
        target->rational = FALSE;
    }
    return TRUE;
}

BSboolean BSsf_copy(int32_t* rc, const BSsurface* source, BSsurface* target) {
    *rc = 0;
    RcLog log(rc, "BSsf_copy");
    if (source == target) return TRUE;
    if (!target) {
        *rc = BSNULL;
        return FALSE;
    }
    // The structure assignment below overwrites every field, so the target's own array pointers
    // are saved first and put back after it. Otherwise both records would share the source's
    // arrays.
    double* poles = target->poles;
    double* weights = target->weights;
    double* u_knots = target->u_knots;
    double* v_knots = target->v_knots;
    BSboundary* boundaries = target->boundaries;
    *target = *source;
    target->poles = poles;
    target->weights = weights;
    target->u_knots = u_knots;
    target->v_knots = v_knots;
    target->boundaries = boundaries;

    long long n = static_cast<long long>(source->u_num_poles) * source->v_num_poles;
    const struct {
        const double* from;
        double* to;
        long long count;
    } arrays[] = {{source->poles, poles, 3 * n},
                  {source->u_knots, u_knots, source->u_num_knots},
                  {source->v_knots, v_knots, source->v_num_knots}};
    // Stops at the first array missing in the target; those before it have already been copied.
    for (const auto& a : arrays) {
        if (!a.to) {
            *rc = BSNULL;
            return FALSE;
        }
        move_doubles(a.count, a.from, a.to);
    }
    if (source->rational) {
        if (!source->weights) {
            *rc = BSINARG;
            return FALSE;
        }
        if (!weights) {
            *rc = BSNULL;
            return FALSE;
        }
        move_doubles(n, source->weights, weights);
    } else {
        target->weights = nullptr;
        target->rational = FALSE;
    }
    // Boundaries are copied only if the target brings its own array, which needs at least
    // num_boundaries entries, each with room for its points. Otherwise the copy has none.
    if (source->num_boundaries > 0 && source->boundaries && boundaries) {
        for (int i = 0; i < source->num_boundaries; ++i) {
            const BSboundary& sb = source->boundaries[i];
            BSboundary& tb = boundaries[i];
            if (!sb.points) {
                *rc = BSINARG;
                return FALSE;
            }
            if (!tb.points) {
                *rc = BSNULL;
                return FALSE;
            }
            // Each boundary point takes two doubles.
            move_doubles(2LL * sb.num_points, sb.points, tb.points);
            tb.num_points = sb.num_points;
        }
    } else {
        target->boundaries = nullptr;
        target->num_boundaries = 0;
    }
    return TRUE;
}

// size counts bytes, and the source comes before the destination, the reverse of memmove.
// Overlapping blocks are allowed, and a size of zero or less does nothing.
void BSblkmv(int32_t size, const void* source, void* destination) {
    if (size <= 0) return;
    std::memmove(destination, source, static_cast<size_t>(size));
}
