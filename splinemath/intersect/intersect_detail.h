// Helpers shared by the intersection routines.
#pragma once

#include "splinemath/bs_memory.h"

#include <cstdint>

namespace splinemath::detail {

// Caller-owned block of n doubles (n >= 1), or null.
inline double* result_doubles(int64_t n) {
    if (n < 1 || n > INT32_MAX / 8) return nullptr;
    return static_cast<double*>(BSdbgalloc(static_cast<int32_t>(n * 8)));
}

// Room for the results of the convention: the caller's buffers when count
// fits capacity, else three new arrays of count entries (per entry: `per`
// points and `per` parameters on each curve), flag set before the first
// allocation. False (-13) when an allocation failed; arrays made so far stay
// in the out pointers.
inline bool result_room(int32_t count, int32_t capacity, int per, double* buf_pts, double* buf_p1, double* buf_p2,
                        int16_t* alloc_flag, double** pts, double** p1, double** p2, double** use_pts,
                        double** use_p1, double** use_p2) {
    if (count == 0 || count <= capacity) {
        *use_pts = buf_pts;
        *use_p1 = buf_p1;
        *use_p2 = buf_p2;
        return true;
    }
    *alloc_flag = 1;
    if (!(*pts = result_doubles(3 * static_cast<int64_t>(per) * count))) return false;
    if (!(*p1 = result_doubles(static_cast<int64_t>(per) * count))) return false;
    if (!(*p2 = result_doubles(static_cast<int64_t>(per) * count))) return false;
    *use_pts = *pts;
    *use_p1 = *p1;
    *use_p2 = *p2;
    return true;
}

} // namespace splinemath::detail
