// Internal pieces of the self-intersection routines.
#pragma once

#include "splinemath/bs_base.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// K caller-owned double arrays of one result list (hits: a, b; overlaps:
// a0, a1, b0, b1) with their common count and room. A failed enlargement
// leaves the entries and the count as they were (-13).
template <int K> struct ResultList {
    double* arr[K] = {};
    int32_t count = 0;
    int32_t cap = 0;

    // First allocation of room entries per array.
    bool reserve(int32_t* rc, int32_t room) {
        for (int k = 0; k < K; ++k) {
            arr[k] = room > 0 && room <= INT32_MAX / 8 ? static_cast<double*>(BSdbgalloc(room * 8)) : nullptr;
            if (!arr[k]) {
                release();
                *rc = BSNOMEMORY;
                return false;
            }
        }
        cap = room;
        return true;
    }
    // Every array reallocated to room entries (BSdbgralloc).
    bool grow(int32_t* rc, int32_t room) {
        if (room <= cap) return true;
        if (room > INT32_MAX / 8) {
            *rc = BSNOMEMORY;
            return false;
        }
        for (int k = 0; k < K; ++k) {
            auto* p = static_cast<double*>(BSdbgralloc(arr[k], room * 8));
            if (!p) {
                *rc = BSNOMEMORY;
                return false;
            }
            arr[k] = p;
        }
        cap = room;
        return true;
    }
    // Appends one entry; a full list grows to exactly one more entry when
    // exact, else to twice its room.
    bool append(int32_t* rc, const double (&v)[K], bool exact) {
        if (count == cap && !grow(rc, exact ? count + 1 : 2 * cap + 1)) return false;
        for (int k = 0; k < K; ++k)
            arr[k][count] = v[k];
        ++count;
        return true;
    }
    void erase(int32_t i) {
        for (int k = 0; k < K; ++k)
            for (int32_t j = i; j + 1 < count; ++j)
                arr[k][j] = arr[k][j + 1];
        --count;
    }
    void release() {
        for (int k = 0; k < K; ++k) {
            if (arr[k]) BSdbgfree(arr[k]);
            arr[k] = nullptr;
        }
        cap = 0;
    }
};

using HitList = ResultList<2>;
using OverlapList = ResultList<4>;

// False in *may when the polygon of the curve does not cross itself
// (BSls_slfint) and neither end pole lies in the box of the others
// (BSendptinbx): the curve cannot meet itself. rc: 33 scratch memory,
// codes of the tests.
bool may_meet_itself(int32_t* rc, BScurve* curve, bool* may);

// BSspnslfint with hit arrays that start with room entries (8 order^2
// when room is 0) and grow as needed.
BSboolean spnslfint(int32_t* rc, BScurve* span, int32_t room, int32_t* n, double** par1, double** par2);

// Joins consecutive overlaps V and V + 1 whose first ranges meet (a1 of V
// and a0 of V + 1 within tol) and whose second ranges continue each other
// (b1 of V and b0 of V + 1 within tol); V then ends where V + 1 ended and
// V + 1 goes. Equal ranges are left apart.
void join_overlaps(OverlapList& overs, double tol);

} // namespace splinemath::detail
